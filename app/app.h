// The application around the console run-time: a program's registration,
// its check against the accurate answers, its exports (CSV, JSON) and
// pictures, and the executable's main (studies: app/study.h). Namespace
// app; the run-time it stands on keeps namespace console.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accurate/accurate.h"
#include "console/console.h"
#include "record/record.h"

namespace app {

// The view of a run the accurate checks and the picture read, made of its
// recording with the numbers the console read: each item's decimal as
// written and single as stored (NaN for a text), each key result with its
// declaration's meaning and unit. Nothing is parsed again.
accurate::RunView run_view(const record::Recording& recording);

// The view of one data record not yet read, as DataList::each_record hands
// it out, for the warnings on the data: each item numbered 0, with its
// text as written and the decimal the console will read of it (NaN where
// it reads none).
accurate::RunView written_view(std::span<const console::DataList::WrittenItem> items);

// The system's local time, and the keyboard wait of standard input: one key
// without echo on a terminal (the terminal restored by a signal that ends
// the program, kept as it was while the program is stopped, and the wait's
// mode set again when it continues; a signal the caller ignores stays
// ignored); otherwise one byte, returning at once at the end of input or on
// an error. With standard output not a terminal nobody sees the prompt: the
// wait returns at once.
std::tm system_clock_now();
void wait_key_on_stdin();

// ---- Programs -----------------------------------------------------------------

// A run as its picture plots it: its data items and key results, looked up
// by name in the view the checks read (run_view, whose index makes a
// look-up cost as much on a long run as on a short one), its series' rows
// as recorded, and how the run ended.
struct PlottedRun {
  const accurate::RunView& view;
  std::span<const console::RecordedRow> rows;
  bool complete = true;
  std::string_view fault;  // what stopped it, where it did not end normally
  const record::UnitSystems* units = nullptr;  // as its data settled them, or the asked system's (--units)
  // A figure in the data's own units that the program holds (its bracket's
  // end, 100 m) as the picture shows it: converted where the picture is in
  // the asked units, else itself.
  std::function<double(std::string_view declared, double value)> shown = nullptr;
  double in_shown(std::string_view declared, double value) const { return shown ? shown(declared, value) : value; }
  // Where the run kept only the sets its picture draws (Program::pictured):
  // the rows of the series naming a set that were left out.
  std::size_t left_out = 0;

  // A declared unit ("m or ft") as a label says it: in the run's units, or
  // in those of data set `set`; both forms where nothing is known.
  std::string unit(std::string_view declared, int set = -1) const;
  // A data item or key result of the run as a picture writes it: the
  // shortest decimal of its single.
  std::string item(std::string_view name) const;
};

// A program of the suite as the application shows it: its name, what it
// computes (one line, for --help), its method (layout, built-in data,
// procedure, key results and series: console::Method), the check of a run's
// key results against the accurate answers and the warnings on one data
// record before the run (none for a program without), and the gnuplot
// commands that draw a run's picture (draw_picture runs them). Registered with
// designated initializers, each field by its name:
//   extern const Program critbisect{.name = "critbisect", .summary = "...", .method = critbisect_method,
//                                   .check = accurate::critbisect, .data_warnings = accurate::critbisect_data,
//                                   .plot = plot};
struct Program {
  const char* name;
  const char* summary;
  const console::Method& method;
  accurate::Check check = nullptr;
  accurate::DataWarnings data_warnings = nullptr;
  std::string (*plot)(const PlottedRun& run) = nullptr;
  // Columns of its series that the application works out from the figures
  // the method records (the pipe table's velocity, friction factor and
  // Reynolds number): called with each row as it is recorded, the figures
  // the method gave it in double, and the recording so far; none for most.
  void (*derive_row)(console::RecordedRow& row, std::span<const double> given, const record::Recording& so_far) = nullptr;
  // Each data set is a problem of its own: its check reads that set's items
  // and results alone, so that a run can check each set as it ends; and
  // what the method does with a set depends on nothing an earlier set did,
  // so that a study's runs of a later set can start at that set.
  bool sets_apart = false;
  // Whether every row of the check is sure to be ok at a tolerance, at a
  // small part of the check's cost (false where it cannot tell): what a
  // run that wants the warnings alone asks first; none for most.
  bool (*check_sure_ok)(const accurate::RunView& run, double tolerance) = nullptr;
  // A picture that draws the first `sets` data sets that record `series`
  // and counts the rest (that series' rows in PlottedRun::left_out), and
  // reads nothing else of the run past those sets: a run may keep those
  // sets' rows, items and results alone for it. No series: a picture reads
  // the whole run.
  struct PicturedSets {
    const console::Series* series = nullptr;
    std::size_t sets = 0;
  };
  PicturedSets pictured = {};
};

// ---- Exports and pictures ------------------------------------------------------

// The main series as one CSV table (RFC 4180) on `out`: a header row
// "name (unit)", a "set" column first where the run read several data sets,
// each value the shortest decimal that reads back to the same single, every
// row recorded (those put aside read back in order; false, with the reason in
// `error`, where they could not be).
// `series` names the series to write instead of the main one (find_series).
// Every unit in the exports is in the unit system the run's data settled
// (record::UnitSystems): "m", not "m or ft"; or, with `units`, in that
// system, every value of a unit of two forms converted (app/units_shown.h).
bool write_csv(const Program& program, const record::Recording& recording, std::ostream& out,
               std::string_view series, std::string& error,
               std::optional<console::UnitSystem> units = std::nullopt);

// The program's series of that name, the main one for ""; nullptr where it
// has none such. series_names lists them: "profile, control, critical".
const console::Series* find_series(const Program& program, std::string_view name);
std::string series_names(const Program& program);

// Everything recorded as one JSON document on `out`, written as it goes: the
// program, its data items (name, record, value, unit), its key results,
// every series, and whether the run was complete; false as write_csv. With
// `units`, a "units" field ("SI", "US") after "complete" says the system
// its values are in, which every unit then names.
bool write_json(const Program& program, const record::Recording& recording, std::ostream& out, std::string& error,
                std::optional<console::UnitSystem> units = std::nullopt);

// The same documents as texts, for a caller that holds them whole.
std::string csv_text(const Program& program, const record::Recording& recording, std::string_view series = {},
                     std::optional<console::UnitSystem> units = std::nullopt);
std::string json_text(const Program& program, const record::Recording& recording,
                      std::optional<console::UnitSystem> units = std::nullopt);

// The shortest decimal that reads back to the same single ("0.1", "1e+38").
std::string shortest(float value);

// The same as a gnuplot real: a whole number keeps a point ("20.0"), or
// gnuplot would divide it as an integer.
std::string gnuplot_real(float value);

// A text from data, made safe inside a single-quoted gnuplot string: quotes
// doubled, and every character but letters, digits, blanks and . , : ; ( )
// [ ] / + - * _ = % ^ # replaced by '?', so no text can end the string or
// reach the command language (the terminals are set noenhanced, so none of
// these is markup).
std::string gnuplot_text(std::string_view text);

// A gnuplot datablock "$NAME << EOD" of the `rows` of `series` in data set
// `set` (-1: every set), one line a row, the values as shortest decimals.
std::string gnuplot_block(std::span<const console::RecordedRow> rows, const console::Series& series, const char* name,
                          int set = -1);

// The picture of a run in the format of `path`'s ending (.svg, .png, .pdf):
// gnuplot started without a shell, the program's script and the terminal
// on its standard input, the picture taken from its standard output.
// Returns the picture, or nothing with the reason in `error`.
// `view` is the recording's run_view. With `units`, the picture's values
// and labels are in that system (app/units_shown.h).
std::optional<std::string> draw_picture(const Program& program, const record::Recording& recording,
                                        const accurate::RunView& view, std::string_view path, std::string& error,
                                        std::optional<console::UnitSystem> units = std::nullopt);

// The gnuplot commands of that picture, before its terminal: the program's
// script (a run stopped by a fault labelled so), or nothing with the reason
// in `why`.
std::optional<std::string> picture_script(const Program& program, const record::Recording& recording,
                                          const accurate::RunView& view, std::string& why,
                                          std::optional<console::UnitSystem> units = std::nullopt);

// The picture format for a file name's ending, "" for an ending gnuplot is
// not asked to draw here.
std::string picture_terminal(std::string_view path);

// gnuplot as found on PATH, or "" where it is not.
std::string find_gnuplot();

// The time gnuplot is given for a picture, on the command line and in the
// server alike: 30 s, or the whole number of seconds (1 to 3600) that the
// environment variable HYDRAULICS_GNUPLOT_SECONDS gives. A gnuplot still
// running then is killed, with whatever it started, and the picture fails.
inline constexpr int kGnuplotSeconds = 30;
inline constexpr int kGnuplotSecondsMost = 3600;
inline constexpr const char* kGnuplotSecondsVariable = "HYDRAULICS_GNUPLOT_SECONDS";
// The limit in `seconds`; false, with the reason in `error`, where the
// variable is set to anything else.
bool gnuplot_seconds(int& seconds, std::string& error);

// The largest picture gnuplot may draw: 64 MiB (the suite's pictures are
// tens of kilobytes). A gnuplot writing more is killed, with whatever it
// started, and the picture fails; nothing is written.
inline constexpr std::size_t kPictureBytesMost = std::size_t{64} << 20;

// Runs gnuplot on `script` (its terminal and output set first for `path`'s
// ending); the picture, or nothing with the reason in `error`.
std::optional<std::string> draw_script(const std::string& script, std::string_view path, std::string& error);

// ---- Runs and checks --------------------------------------------------------------

// The tolerance of a check's statuses unless --tolerance says otherwise: 1 %.
inline constexpr double kTolerance = 0.01;

// A tolerance as --tolerance and the page's field take it: a percentage, a
// number 0 or more ("1" for 1 %) written as a data file writes one ("1",
// ".5", "2E-3", "1D-2"; not "0x10", " 5" or "inf"), within a number's range
// (not "1e-400", which reads as 0, nor "1E999"). Its fraction, or nothing
// for any other text (kToleranceWanted says what is wanted).
std::optional<double> tolerance_fraction(std::string_view percent);
inline constexpr const char* kToleranceWanted = "a percentage is wanted, a number 0 or more (1 for 1 %)";

// Runs a program on a console and ends the run (run_method).
inline int run_program(const Program& program, console::Console& console, std::ostream& err) {
  return console::run_method(program.name, program.method.layout, program.method.run, console, err);
}

// The built-in data as a data file: one data line per record of the
// layout, each under a '#' line naming the record and its items, in the
// form that data_file reads back to the same items.
std::string print_data_text(const Program& program);
// The same of `items` (a data file's, as DataList::remaining_items gives
// them); items past the layout's last item go on a line of their own under
// "# not read: ...". `written`, where given, holds for each item the text
// it was written as where that was a number with its unit ("900 L/s"; ""
// for the others): the line of such items ends with a comment naming each
// as written ("  # Q = 900 L/s, D = 300 mm"), its value being the converted one.
std::string print_data_text(const Program& program, std::span<const console::SplitItem> items,
                            std::span<const std::string> written = {});

// The numbers of `data` written with their units ("900 L/s") converted into
// the program's units (DataList::convert_units, by the units layer): where
// a data file is read, before anything else is done with it. "" or why the
// data cannot be run, one line, a data error: "in d.dat line 3, item 2: Q
// of pipe 1: \"kg\" is a mass; a discharge is wanted, such as ...".
std::string convert_data_units(const Program& program, console::DataList& data);

// Each of the first `items` items of converted data as written where
// convert_data_units converted it ("900 L/s"), else "": print_data_text's
// `written`.
std::vector<std::string> written_texts(const console::DataList& data, std::size_t items);

// The unit system in which each of `items` (as print_data_text takes them)
// is read, as the data settle it: its data set's own (a record that repeats
// to the data end), else the run's (settled by an item of another record),
// else Unsettled. One for each item the layout takes, in order.
std::vector<console::UnitSystem> item_systems(const Program& program, std::span<const console::SplitItem> items);

// The note on the `left` data items not read (a line "NAME: note: ..."),
// naming the first few and where they stand, so that a shifted item can be
// found. A run's other messages are its outcome's (app/run_once.h).
void note_leftovers(const Program& program, const console::DataList& data, int left, std::ostream& err);

// The check after a run: the table of key results beside the accurate
// answers that --check prints after the report, each with the status its
// row holds (accurate::Row::status, at the run's tolerance), and one
// warning line (after "NAME: warning: ") for a row that is not ok: outside
// its bound, without an accurate answer, or (unless it compares two
// models) farther off than the tolerance.
std::string check_table(const std::vector<accurate::Row>& rows);
// The same table in parts: its heading, then the rows' lines, for a run
// that writes them a set at a time.
std::string check_table_head();
std::string check_table_rows(const std::vector<accurate::Row>& rows);
std::optional<std::string> check_warning(const accurate::Row& row);

// A program's main: no arguments (the built-in data), or the options of
// kProgramOptions (app/options.h). `command` is how the program was
// called, for its help and its messages' "(try COMMAND --help)": its name
// (the default), or "hydraulics NAME".
int program_main(const Program& program, int argc, char** argv, std::string_view command = {});

}  // namespace app
