// The command hydraulics: a program by its name, list, help and serve.
#include "app/hydraulics.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace app {

using namespace console;

namespace {

// Runs one command line by its first word: an option, list or help, serve, or the name of a
// program. A program runs inside this process through program_main, while serve replaces the
// process with another executable. The command words are tested before the program names, so they
// win over a program of the same name. Usage errors go to standard error with status 2, and text
// printed here ends in output_status, which makes a failed write status 1.
constexpr const char* kName = "hydraulics";

// A command line that cannot be run: one line naming what to change, status 2.
int usage(const std::string& who, const std::string& message, bool try_help) {
  std::cerr << who << ": " << message << (try_help ? " (try hydraulics --help)" : "") << '\n';
  return 2;
}

int output_status() {
  // The flush brings out a write error, such as a full disk, while the exit status can still
  // report it.
  if (std::cout.flush()) return 0;
  std::cerr << kName << ": the output could not be written\n";
  return 1;
}

// `words` after `lead`, wrapped at 80 columns with `indent` blanks before
// each line after the first.
std::string wrapped(std::string lead, const std::vector<std::string>& words, std::size_t indent) {
  constexpr std::size_t kWidth = 80;
  std::string text;
  // Bound: the words.
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The comma is part of the word, so it counts towards the width.
    std::string word = words[i] + (i + 1 < words.size() ? "," : "");
    // A line breaks only if it already holds something beyond the indent, so a word too long for
    // any line stands alone instead of leaving blank lines. With 70 characters in `lead`, a word
    // of 9 with its comma still fits (70 + 1 + 9 = 80); one of 10 moves to the next line.
    if (lead.size() > indent && lead.size() + 1 + word.size() > kWidth) {
      text += lead + "\n";
      lead = std::string(indent, ' ');
    }
    lead += (lead.size() > indent ? " " : "") + word;
  }
  return text + lead + "\n";
}

void print_help(std::span<const Program* const> programs) {
  // Commands are recast as options so that options_help lays out both lists; an empty arguments
  // text becomes nullptr.
  std::vector<Option> commands;
  // Bound: the commands.
  for (const Subcommand& command : kCommands)
    commands.push_back({.name = command.name, .argument = *command.arguments != '\0' ? command.arguments : nullptr,
                        .help = command.help});
  std::vector<std::string> names;
  // Bound: the programs.
  for (const Program* program : programs) names.push_back(program->name);
  std::cout << kName << ": worked examples of hydraulics and fluid mechanics, one program each.\n"
            << "usage: hydraulics NAME [OPTION...]     program NAME (hydraulics help NAME: its options)\n"
            << "       hydraulics COMMAND [ARGUMENT...]\n"
            << "       hydraulics --help | -h | --version\n"
            << "Commands:\n"
            << options_help(commands) << "Options:\n"
            << options_help(kCommandOptions) << "Programs, in the order of their notes (hydraulics list: what each computes):\n"
            << wrapped("  ", names, 2)
            << "Exit status: a program's own (hydraulics help NAME); 2 a usage error.\n";
}

void print_list(std::span<const Program* const> programs) {
  // The longest name is found first, so the padding below is at least 2 and its unsigned
  // subtraction cannot wrap: with a longest name of 9, a name of 5 gets 9 + 2 - 5 = 6 blanks.
  std::size_t width = 0;
  // Bound: the programs.
  for (const Program* program : programs) width = std::max(width, std::strlen(program->name));
  // Bound: the programs.
  for (const Program* program : programs)
    std::cout << program->name << std::string(width + 2 - std::strlen(program->name), ' ') << program->summary << '\n';
}

const Program* program_named(std::span<const Program* const> programs, std::string_view name) {
  // Bound: the programs.
  for (const Program* program : programs)
    if (name == program->name) return program;
  return nullptr;
}

// The folder of this executable, "" where it cannot be found.
std::string own_folder() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string text(path, static_cast<std::size_t>(n));
  return text.substr(0, text.rfind('/'));
}

// hydraulics serve ARGUMENT...: the server's executable in this process's
// place, which returns only where it cannot be started.
int serve(const char* server, int argc, char** argv) {
  if (server == nullptr)
    return usage("hydraulics serve", "this build has no web server (it was built without cpp-httplib)", false);
  std::string folder = own_folder();
  if (folder.empty()) {
    std::cerr << "hydraulics serve: cannot find the folder of hydraulics itself: " << std::strerror(errno) << '\n';
    return 1;
  }
  std::string path = folder + "/" + server;
  // The server sees its own path as argv[0] in place of the word serve, so argv[0] must be present
  // and is skipped. The pointers reach into `path` and the caller's argv, which must stay
  // unchanged until execv.
  std::vector<char*> args = {path.data()};
  args.insert(args.end(), argv + 1, argv + argc);
  // execv finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  execv(path.c_str(), args.data());
  std::cerr << "hydraulics serve: cannot start the web server " << shown_argument(path) << ": "
            << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace

int hydraulics_main(std::span<const Program* const> programs, const char* server, int argc, char** argv) {
  // The copies serve the parsing here; a program or the server gets the original argv. argc must
  // be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty())
    return usage(kName, "a program or a command is wanted (hydraulics list names the programs)", true);
  const std::string& first = args[0];
  if (first.starts_with("-")) {
    UsageError error;
    std::optional<ParsedOptions> parsed = parse_options(kCommandOptions, args, 0, error);
    if (!parsed) return usage(kName, error.message, error.try_help);
    // Options that ask for neither help nor the version leave nothing to run, the same error as an
    // empty command line.
    if (parsed->ask == Option::Set)
      return usage(kName, "a program or a command is wanted (hydraulics list names the programs)", true);
    if (parsed->ask == Option::Help) {
      print_help(programs);
    } else {
      std::cout << version_line(kName);
    }
    return output_status();
  }
  if (first == "list" || first == "help") {
    std::string who = std::string(kName) + " " + first;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    UsageError error;
    std::optional<ParsedOptions> parsed = parse_options(kCommandOptions, rest, first == "help" ? 1 : 0, error);
    if (!parsed) return usage(who, error.message, error.try_help);
    if (parsed->ask == Option::Version) {
      std::cout << version_line(kName);
      return output_status();
    }
    if (first == "list" && parsed->ask == Option::Set) {
      print_list(programs);
      return output_status();
    }
    // A plain list has returned above, so an operand here belongs to help.
    if (parsed->ask == Option::Set && !parsed->operands.empty()) {
      // help NAME: NAME --help.
      const std::string& name = parsed->operands[0];
      // A writable array, since argv holds char* and a string literal is const.
      char help[] = "--help";
      if (name == "serve") {
        char serve_name[] = "serve";
        // The count passed on is 2: the closing null pointer is not an argument.
        char* serve_args[] = {serve_name, help, nullptr};
        return serve(server, 2, serve_args);
      }
      if (const Program* program = program_named(programs, name)) {
        char* program_args[] = {const_cast<char*>(program->name), help, nullptr};
        return program_main(*program, 2, program_args, std::string(kName) + " " + program->name);
      }
      // help list and help help have no text of their own and fall through to the general help, as
      // does list --help.
      if (name != "list" && name != "help")
        return usage(who, "no program or command " + shown_item(name) + " (hydraulics list names the programs)", false);
    }
    print_help(programs);
    return output_status();
  }
  // Shifting by one makes the command word argv[0]: "hydraulics NAME --help" with argc 3 reaches
  // program_main below as NAME --help with argc 2.
  if (first == "serve") return serve(server, argc - 1, argv + 1);
  if (const Program* program = program_named(programs, first))
    return program_main(*program, argc - 1, argv + 1, std::string(kName) + " " + program->name);
  return usage(kName, "no program or command " + shown_item(first) + " (hydraulics list names the programs)", false);
}

}  // namespace app
