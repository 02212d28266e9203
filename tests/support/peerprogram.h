#pragma once
// Running an installed peer program (TMscore and the like) from a test.

#include <string>
#include <vector>

// Full path of an executable named `name` on PATH; "" when there is none.
std::string findprogram(const char* name);

// Runs prog with two arguments (fork/exec, no shell) and returns its
// standard output.
std::string runprogram(const std::string& prog, const std::string& a1, const std::string& a2);

// Runs argv[0] with the arguments argv[1..] (fork/exec, no shell) and
// returns its standard output; "" when argv is empty.
std::string runprogram(const std::vector<std::string>& argv);
