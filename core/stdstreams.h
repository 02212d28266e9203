#pragma once
// The standard streams of a program run: descriptors a caller left closed,
// and the check that what went to standard output was written.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens takes its number: a model written there would
// receive the messages meant for the terminal. Standard output is opened
// read-only, so that every write to it fails and closestdout() reports it.
void openstdstreams();

// Pushes what the run has printed to standard output now. A run calls it
// after each progress line, so that a log file (standard output sent to a
// file, as under a batch scheduler) holds every line as it is printed, also
// when the run is stopped by a signal. A failure is kept for closestdout().
void flushprogress();

// Flushes and closes standard output. False, after one line on standard
// error, when anything written to it was lost (a full disk, /dev/full, a
// closed descriptor); the program then exits with its failure status.
bool closestdout();
