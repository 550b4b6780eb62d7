// The man page hydraulics.1 and the bash completion of hydraulics, made at
// build time (hydraulics-manual) from the option tables of app/options.h,
// the commands of app/hydraulics.h and each program's registration: its
// summary, its data layout and the item names --vary takes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/hydraulics.h"
#include "app/options.h"

namespace app {

// What the man page and the completion are made of; the tables are the
// suite's own unless a caller (a test) gives others.
struct Manual {
  std::span<const Program* const> programs;
  std::span<const Option> program_options = kProgramOptions;
  std::span<const Option> serve_options = kServeOptions;
  std::span<const Option> command_options = kCommandOptions;
  std::span<const Subcommand> commands = kCommands;
};

// The man page, in the man macros of roff.
std::string man_page(const Manual& manual);

// The bash completion: the programs and commands after hydraulics, then
// each one's options, a file name after an option that takes a file, and
// for --vary the names of the program's data items ("Q=", "D[2]=").
std::string bash_completion(const Manual& manual);

// The names --vary takes for the items of a program's built-in data, in
// reading order: "Q", "D[2]", "H1(4)".
std::vector<std::string> study_names(const Program& program);

}  // namespace app
