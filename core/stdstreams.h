#pragma once
// The standard streams of a program run: descriptors a caller left closed,
// and the check that what went to standard output was written.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens takes its number: a model written there would
// receive the messages meant for the terminal. Standard output is opened
// read-only, so that every write to it fails and closestdout() reports it.
void openstdstreams();

// Flushes and closes standard output. False, after one line on standard
// error, when anything written to it was lost (a full disk, /dev/full, a
// closed descriptor); the program then exits with its failure status.
bool closestdout();
