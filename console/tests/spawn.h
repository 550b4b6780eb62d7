// Running an executable as a user runs a program from a shell: arguments,
// a standard input, its output to a file, /dev/full or nowhere, and a limit
// on its address space.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace spawn {

enum class Output { Captured, Full, Closed };

struct Options {
  std::vector<std::string> args;
  std::string input;              // the content of its standard input
  Output out = Output::Captured;  // standard output: kept, /dev/full or closed
  rlim_t address_space = 0;       // bytes; 0: no limit
};

struct Result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output, when captured
  std::string err;  // standard error
};

Result run(const std::string& executable, const Options& options);

// The whole content of a file ("" if it cannot be read).
std::string read_file(const std::string& path);

}  // namespace spawn
