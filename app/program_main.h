// The parts of a program's main (program_main.cpp, the run and the order
// of things), each in a file of its own by job:
//   main_options.cpp   what a run is asked for: the options read, --help, a usage error
//   data_file.cpp      the data file read whole, and --print-data
//   run_exports.cpp    the exports, opened first and written together or not at all
//   study_main.cpp     a study: its notes, its table and its exports
//   exit_status.cpp    the status a run ends with
//   std_streams.cpp    the standard streams, opened where they were closed at the start
// Not for use outside the command line's main.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/export_file.h"
#include "app/export_formats.h"
#include "app/options.h"
#include "app/run_once.h"
#include "app/study.h"

namespace app {

// ---- The options ------------------------------------------------------------------

// What a run is asked for besides its report.
struct Options {
  std::optional<std::string> data;  // --data FILE
  bool check = false;                // --check
  bool print_data = false;           // --print-data
  // Each export's file, by its row of kExportFormats (--csv FILE, ...).
  std::array<std::optional<std::string>, kExportCount> exports;
  std::optional<std::string> series;           // --series NAME: --csv writes it
  std::optional<std::string> results;          // --results NAMES
  double tolerance_fraction = kTolerance;      // --tolerance PCT: its fraction
  std::optional<console::UnitSystem> units;    // --units SYSTEM
  std::optional<StudySpec> study;              // --vary, with --results

  // The file of the export of that name ("csv"), if asked for.
  const std::optional<std::string>& export_path(std::string_view name) const;
};

// The options of a command line parsed by kProgramOptions, checked
// together; nothing, with the message said on standard error, where they
// cannot be run (`status` then holds the status to end with, 2).
std::optional<Options> read_options(const Program& program, std::string_view command, const ParsedOptions& parsed,
                                    int& status);

// --help of a program; `command` is how the program was called:
// "critbisect", or "hydraulics critbisect".
void print_help(const Program& program, std::string_view command);

// A command line that cannot be run: one line naming what to change, status 2.
int usage_error(const Program& program, std::string_view command, const UsageError& error);

// ---- The data file ----------------------------------------------------------------

// The whole text of a data file ("-": standard input), or nothing with the
// reason in `error`; a file of more than 16 MiB is refused.
std::optional<std::string> read_data_file(const std::string& path, std::string& error);

// --print-data of `data` (a data file's): status 1 where a line cannot be split.
int print_data_on(const Program& program, const console::DataList& data);

// ---- The exports ------------------------------------------------------------------

// The files of a run's or a study's exports, opened before anything is
// run, so that a picture that cannot be drawn or a file that cannot be
// written is said first. Each is written to a file of its own beside its
// target, and the targets are replaced together once all are written: a
// run whose exports did not all succeed changes no file.
struct Exports {
  struct Target {
    const ExportFormat* format;
    std::unique_ptr<ExportFile> file;
  };
  std::vector<Target> targets;  // in the table's order
  bool to_stdout = false;       // one of them writes to standard output
  bool any() const { return !targets.empty(); }
  bool has(std::string_view name) const;  // the export of that name ("picture") is asked for
  bool hold_report() const;               // one of them holds the report (ExportFormat::holds_report)
  bool read_back() const;                 // every one reads the recording back (ExportFormat::read_back)
  // Every one reads the recording back or is a picture that draws some
  // data sets alone (Program::pictured): a run may keep little past a set.
  bool apart_for(const Program& program) const;
};

// Opens the exports; false, with the message, if one cannot be written, a
// study has none of its format, or two name the same file. `study`: a
// study's (whose picture is its own).
bool open_exports(const Program& program, const Options& options, bool study, Exports& out);

// What writes one format's export, by its row's writer.
using FormatWriter = std::function<bool(const ExportFormat& format, ExportOut& out, std::string& error)>;

// Writes the exports asked for, in order, stopping at the first that fails,
// and puts them in place once all are written. False, with the message, if
// one could not be written (and then no file is changed) or put in place.
bool write_exports(const Program& program, Exports& exports, const FormatWriter& write);

// What a run's exports hold besides its outcome: the report as printed,
// and the data's name ("": the built-in data).
struct RunTexts {
  std::string_view report, source;
};

// A run's exports; false if one could not be written.
bool export_run(const Program& program, const Options& options, const RunOutcome& outcome, RunTexts texts,
                Exports& exports);

// ---- Studies ----------------------------------------------------------------------

// A study: its table on standard output in place of the reports, its
// exports, and one line on standard error counting the runs outside their
// bound. `note_unread`: the data are a file's, whose unread items are noted.
int study_on(const Program& program, const console::DataList& data, StudySpec study, bool note_unread,
             const Options& options);

// ---- The exit status --------------------------------------------------------------

// Output that is not a run's (the help, the printed data) is checked as a
// run's is: one line and status 1 if it could not be written.
int output_status(const Program& program);

// The status a run ends with: its own fault first (1, even when an export
// then fails too), then output that could not be written (1), then an export
// or picture that could not be written (2).
int final_status(int run, int output, bool exported);

// ---- The standard streams ---------------------------------------------------------

// Opens each standard stream closed at the start on /dev/null, before
// anything else, so that no file the run opens (an export, gnuplot's pipes)
// takes its number and gets the report or the messages. Standard output
// that was closed still cannot be written: std::cout is set bad, and
// stdout_closed() says so.
void repair_standard_streams();
bool stdout_closed();

}  // namespace app
