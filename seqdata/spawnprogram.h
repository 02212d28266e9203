#pragma once
// Running outside programs without a shell.
//
// The program and its arguments go to the program as they are (no shell
// ever re-reads them), standard output goes to a named file, and the exit
// status is waited for. Names that go into an argument are checked first
// with safename.

#include <string>
#include <vector>

// Runs argv[0] (searched in PATH when it holds no '/') with the arguments
// argv[1..]. With a non-empty outpath, standard output is written to that
// file (created or truncated); otherwise it is inherited. Returns the exit
// status, printing "<program> exited with status <s>" when it is not 0; -1
// with one message when the program could not be started or was killed.
int spawnprogram(const std::vector<std::string>& argv, const std::string& outpath);

// True when s can go into a command line as a file name: not empty (unless
// allowempty), only letters, digits and "._/+-", no leading '-', and with
// nodotdot no ".." anywhere. Otherwise prints "refused name <what> <s>" and
// returns false.
bool safename(const std::string& s, const char* what, bool allowempty, bool nodotdot);
