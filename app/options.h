// The command line's options: one table for a program's, one for the web
// server's and one for the command hydraulics' own, each row an option's
// name, argument and help. The parser, --help, the man page and the shell's
// completion are all made from these tables, so that a new option is one
// row and nothing can list an option that does not parse.
//
// The conventions are GNU's: --opt VALUE or --opt=VALUE; -- ends the
// options; --help (or -h) and --version anywhere before -- print their text
// and nothing else; a flag given twice is a flag; an option with an
// argument given twice is an error that names both (an export's target is
// never dropped), but for one that may be given again (--vary: a study of
// two items), which is an error given a third time. An argument that begins with '-' is not taken for the
// option before it ("--csv --check" would write a file named --check):
// --csv=--check or ./--check names such a file.
#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/export_formats.h"

namespace app {

// What the shell's completion offers for an option's argument.
enum class Completion { Nothing, Files, Items };

// The kind of an option's argument: how a message names what is wanted,
// what the shell offers, and how the table checks and reads it, so that
// each kind is checked in one place with one form of message
// (argument_message: `--tolerance: "x": a percentage is wanted, ...`).
struct ValueKind {
  const char* wants;                               // "a file name (- for standard input)"
  Completion complete = Completion::Nothing;
  // The message on an argument that will not do, "" for one that will;
  // nullptr: any text will (one checked against the program, as a series
  // name is, after the parse).
  std::string (*check)(std::string_view option, std::string_view text) = nullptr;
  // The number an argument of this kind stands for (ParsedOptions::number).
  std::optional<double> (*number)(std::string_view text) = nullptr;
};

std::string percentage_check(std::string_view option, std::string_view text);
std::optional<double> percentage_fraction(std::string_view text);
std::string study_range_check(std::string_view option, std::string_view text);
std::string result_names_check(std::string_view option, std::string_view text);
std::string unit_system_check(std::string_view option, std::string_view text);

inline constexpr ValueKind kInputFile{.wants = "a file name (- for standard input)", .complete = Completion::Files};
inline constexpr ValueKind kOutputFile{.wants = "a file name (- for standard output)", .complete = Completion::Files};
// A tolerance in percent, as the data write numbers: its fraction.
inline constexpr ValueKind kPercentage{.wants = "a percentage", .check = percentage_check,
                                       .number = percentage_fraction};
inline constexpr ValueKind kSeriesName{.wants = "a series name"};
inline constexpr ValueKind kStudyRange{.wants = "ITEM=FROM:TO:STEP or ITEM=V1,V2,...",
                                       .complete = Completion::Items, .check = study_range_check};
// A unit system as --units names it (asked_units, app/units_shown.h).
inline constexpr ValueKind kUnitSystem{.wants = "SI or US", .check = unit_system_check};
inline constexpr ValueKind kResultNames{.wants = "all or the names of results", .check = result_names_check};
// The server's: a whole number in a range, an address, names as a Host
// header gives them, a date and time.
std::string port_check(std::string_view option, std::string_view text);
std::string run_count_check(std::string_view option, std::string_view text);
std::optional<double> whole_number(std::string_view text);
std::string address_check(std::string_view option, std::string_view text);
std::string host_names_check(std::string_view option, std::string_view text);
std::string clock_text_check(std::string_view option, std::string_view text);
inline constexpr ValueKind kPort{.wants = "a port number from 0 to 65535", .check = port_check,
                                 .number = whole_number};
inline constexpr ValueKind kAddress{.wants = "an address", .check = address_check};
inline constexpr ValueKind kHostNames{.wants = "host names separated by commas", .check = host_names_check};
inline constexpr ValueKind kRunCount{.wants = "a number from 1 to 64", .check = run_count_check,
                                     .number = whole_number};
inline constexpr ValueKind kClockText{.wants = "a date and time \"MM-DD-YYYY HH:MM:SS\"", .check = clock_text_check};

// The readers of the kinds whose value is not a number: the names of
// kHostNames (an IPv6 address without its brackets), and the local time
// of kClockText ("01-02-2026 03:04:05"); both as the table has checked them.
std::vector<std::string> host_names(std::string_view text);
std::optional<std::tm> clock_time(std::string_view text);

struct Option {
  enum Does { Set, Help, Version };     // what giving it does
  const char* name = nullptr;           // "--data"
  const char* argument = nullptr;       // as the help shows it ("FILE"); nullptr: the option takes none
  const char* help = "";                // one line of --help and of the man page
  const ValueKind* kind = nullptr;      // its argument's, for one that takes one
  const char* short_name = nullptr;     // "-h"
  Does does = Set;
  // An option with an argument that may be given a second time: why not a
  // third, for the message ("a study varies one item or two"); nullptr:
  // once only.
  const char* again = nullptr;

  const char* wants() const { return kind != nullptr ? kind->wants : "an argument"; }
  Completion complete() const { return kind != nullptr ? kind->complete : Completion::Nothing; }
};

namespace program_option_rows {

// A program's options before its exports, and after them.
inline constexpr Option kBefore[] = {
    {.name = "--data", .argument = "FILE", .help = "run on the data lines of FILE; - reads standard input",
     .kind = &kInputFile},
    {.name = "--check", .help = "after the report, the key results beside the accurate answers"},
    {.name = "--tolerance", .argument = "PCT", .help = "a result more than PCT % off the accurate answer: COARSE (1)",
     .kind = &kPercentage},
    {.name = "--units", .argument = "SYSTEM",
     .help = "the check, exports, study tables and pictures in SI or US units, as SYSTEM names them; the report "
             "and the warnings stay in the data's",
     .kind = &kUnitSystem},
};
inline constexpr Option kAfter[] = {
    {.name = "--series", .argument = "NAME",
     .help = "with --csv, the series NAME in place of the main one (the help lists each program's)",
     .kind = &kSeriesName},
    {.name = "--vary", .argument = "ITEM=FROM:TO:STEP, ITEM=FROM:TO:*F or ITEM=V1,V2,...",
     .help = "a study: one run per value of one item (numbers, or texts as data write them: UNIT=SI,US), "
             "a table of the results; given twice, one run per pair of values of two items",
     .kind = &kStudyRange, .again = "a study varies one item or two"},
    {.name = "--results", .argument = "all or NAME,...",
     .help = "the results a study shows, named as its table names them (YN[3],YC[3]); by default those that "
             "change from run to run",
     .kind = &kResultNames},
    {.name = "--print-data", .help = "print the built-in data, or FILE's with --data, as a data file"},
    {.name = "--help", .help = "print the help", .short_name = "-h", .does = Option::Help},
    {.name = "--version", .help = "print the version", .does = Option::Version},
};

// The rows in order: those before, one a format of kExportFormats, those after.
constexpr auto table() {
  std::array<Option, std::size(kBefore) + kExportCount + std::size(kAfter)> rows{};
  std::size_t at = 0;
  for (const Option& option : kBefore) rows[at++] = option;
  for (const ExportFormat& format : kExportFormats)
    rows[at++] = {.name = format.option, .argument = "FILE", .help = format.help, .kind = &kOutputFile};
  for (const Option& option : kAfter) rows[at++] = option;
  return rows;
}

}  // namespace program_option_rows

// A program's options (NAME [OPTION...]): an export's from its row of
// kExportFormats (app/export_formats.h).
inline constexpr auto kProgramOptions = program_option_rows::table();

// The web server's options (hydraulics serve [OPTION...]).
inline constexpr Option kServeOptions[] = {
    {.name = "--port", .argument = "N", .help = "listen on port N (default 8765; 0: any free port)",
     .kind = &kPort},
    {.name = "--host", .argument = "ADDR",
     .help = "listen on ADDR instead of 127.0.0.1; an address not of this machine alone (as 127.0.0.0/8, ::1 "
             "and localhost are) lets others on the network run programs here",
     .kind = &kAddress},
    {.name = "--allow-host", .argument = "NAME,...",
     .help = "with --host, the names (beside ADDR) by which browsers may reach the page, as in http://NAME:PORT/",
     .kind = &kHostNames},
    {.name = "--runs", .argument = "N", .help = "runs and studies at once, 1 to 64 (default: the processors, at most 8)",
     .kind = &kRunCount},
    {.name = "--clock", .argument = "\"MM-DD-YYYY HH:MM:SS\"",
     .help = "the date and time every report shows (default: the time of the run)",
     .kind = &kClockText},
    {.name = "--help", .help = "print the help", .short_name = "-h", .does = Option::Help},
    {.name = "--version", .help = "print the version", .does = Option::Version},
};

// The command hydraulics' own options, given before any program or command.
inline constexpr Option kCommandOptions[] = {
    {.name = "--help", .help = "print the help", .short_name = "-h", .does = Option::Help},
    {.name = "--version", .help = "print the version", .does = Option::Version},
};

// What a command line asked for: the options given, each once (one that
// may be given again, as often as given), in the order given (a flag's
// value ""), and the arguments that are not options.
struct ParsedOptions {
  Option::Does ask = Option::Set;  // Help or Version: print that text and do nothing else
  std::vector<std::pair<const Option*, std::string>> given;
  std::vector<std::string> operands;

  // Whether the option of that name was given, and its argument; the name
  // must be one of the table's (else std::logic_error: a typo in the code).
  bool has(std::string_view name) const;
  std::optional<std::string> value(std::string_view name) const;
  // Every argument given to the option of that name, in order.
  std::vector<std::string> values(std::string_view name) const;
  // The number its argument stands for, as the option's kind reads it
  // (ValueKind::number; the parse has checked it); none where it was not given.
  std::optional<double> number(std::string_view name) const;

  std::span<const Option> table;
};

// Why a command line cannot be run (the text after "NAME: "), and whether
// "(try COMMAND --help)" helps: it does where the message cannot say what
// was wanted (an unknown option, an argument where none is taken).
struct UsageError {
  std::string message;
  bool try_help = false;
};

// Parses `args` by `table`, allowing at most `operands` arguments that are
// not options; nothing, with the reason in `error`, where they cannot be run.
std::optional<ParsedOptions> parse_options(std::span<const Option> table, std::span<const std::string> args,
                                           std::size_t operands, UsageError& error);

// The table as --help lists it: each option's names and argument in a
// column of 16, its help after them (or on the next line where they are
// wider), wrapped at 80 columns.
std::string options_help(std::span<const Option> table);

// An argument as a message shows it: in double quotes, escaped as
// shown_item escapes an item (so that a message stays one line), but
// whole up to 1024 bytes, since a file's path is seldom shorter than the 40
// characters an item is cut after.
std::string shown_argument(std::string_view text);

// "NAME: ARGUMENT: what is wrong", the form of every message on an
// option's argument: `--vary: "Q=1:2:0": the step must not be 0`.
std::string argument_message(std::string_view option, std::string_view argument, std::string_view what);

// The suite's version ("1.0.0"), and the line --version prints:
// "hydraulics 1.0.0", or for a program "critbisect (hydraulics) 1.0.0".
const char* suite_version();
std::string version_line(std::string_view name);

}  // namespace app
