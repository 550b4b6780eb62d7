// The command hydraulics: every program of the suite and the web server
// under one name, as one command holds many tools.
//   hydraulics NAME [OPTION...]   program NAME, as its own executable runs it
//   hydraulics list               one line per program: its name and what it computes
//   hydraulics help [NAME]        the command's help, or NAME --help
//   hydraulics serve [OPTION...]  the web server, in a build that has it
//   hydraulics --help | -h | --version
// A program's messages name the program ("critbisect: ..."), as its own
// executable's do; the command's own name "hydraulics" or "hydraulics
// COMMAND".
#pragma once

#include <span>

#include "app/app.h"
#include "app/options.h"

namespace app {

// A command of hydraulics beside the programs: its name, its arguments as
// the help shows them, and one line of help.
struct Subcommand {
  const char* name;
  const char* arguments;
  const char* help;
};
inline constexpr Subcommand kCommands[] = {
    {"list", "", "one line per program: its name and what it computes"},
    {"help", "[NAME]", "this text, or program NAME's: its options and data items"},
    {"serve", "[OPTION...]", "the programs on a page in the browser (hydraulics help serve)"},
};

// The command's main. `server` is the web server's executable, which
// `hydraulics serve` runs in its place, as a path relative to the folder of
// this executable (the server's libraries are then loaded by it alone, not
// at every program's start); nullptr in a build without the server.
int hydraulics_main(std::span<const Program* const> programs, const char* server, int argc, char** argv);

}  // namespace app
