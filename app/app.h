// The application around the console run-time: a program's registration,
// its check against the accurate answers, its exports (CSV, JSON) and
// pictures, and the executable's main (studies: app/study.h).
#pragma once

#include <cstddef>
#include <ctime>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accurate/accurate.h"
#include "console/console.h"

namespace console {

// What a run recorded: its data items and key results (the accurate check
// reads them too) and its series' rows; whether it ran to its end, and the
// fault that stopped it if not.
struct Recording {
  accurate::Run run;
  std::vector<RecordedRow> rows;
  bool complete = true;
  std::string fault;
  bool rows_cut = false;  // more rows were computed than were kept
};

// The recorder that keeps what a console reports in `run`: each item read
// named by its layout (a number that does not read as one has a NaN
// decimal), each key result as printed with its declaration's meaning and
// unit. It must outlive the console's run.
// A record of the data items not yet read as DataList::each_record hands it
// out: each item numbered 0, with its text as written.
accurate::Run written_record(std::span<const DataList::WrittenItem> items);

class RunRecorder final : public Recorder {
 public:
  explicit RunRecorder(accurate::Run& run) : run_(run) {}
  void item_read(const std::optional<ItemPlace>& place, std::string_view text, float single, bool is_text) override;
  void result_printed(const ResultItem& item, int set, float value, std::string_view printed, int decimals) override;

 private:
  accurate::Run& run_;
};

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

// A program of the suite: its name, what it computes (one line, for --help),
// the layout of the data items it reads, its built-in data lines and its
// procedure.
struct Program {
  const char* name;
  const char* summary;
  DataLayout layout;
  std::span<const std::string_view> data;
  void (*run)(Console& console);
  // The check of a run's key results against the accurate answers, and the
  // warnings on one data record before the run; none for a program without.
  accurate::Check check = nullptr;
  accurate::DataWarnings data_warnings = nullptr;
  // Its key results and series, for the exports; the first series is the
  // main one (--csv), the one a user would plot.
  std::span<const ResultItem> results = {};
  std::span<const Series> series = {};
  // The gnuplot commands that draw the run's picture (PlotScript below).
  std::string (*plot)(const Recording& recording) = nullptr;
};

// ---- Exports and pictures ------------------------------------------------------

// The main series as one CSV table (RFC 4180) on `out`: a header row
// "name (unit)", a "set" column first where the run read several data sets,
// each value the shortest decimal that reads back to the same single; where
// the recorded rows were cut, a last line "# cut after row N: ...".
void write_csv(const Program& program, const Recording& recording, std::ostream& out);

// Everything recorded as one JSON document on `out`, written as it goes: the
// program, its data items (name, record, value, unit), its key results,
// every series, and whether the run was complete.
void write_json(const Program& program, const Recording& recording, std::ostream& out);

// The same documents as texts, for a caller that holds them whole.
std::string csv_text(const Program& program, const Recording& recording);
std::string json_text(const Program& program, const Recording& recording);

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

// A gnuplot datablock "$NAME << EOD" of the rows of `series` in data set
// `set` (-1: every set), one line a row, the values as shortest decimals.
std::string gnuplot_block(const Recording& recording, const Series& series, const char* name, int set = -1);

// The picture of a run in the format of `path`'s ending (.svg, .png, .pdf):
// gnuplot started without a shell, the program's script and the terminal
// on its standard input, the picture taken from its standard output.
// Returns the picture, or nothing with the reason in `error`.
std::optional<std::string> draw_picture(const Program& program, const Recording& recording, std::string_view path,
                                        std::string& error);

// The picture format for a file name's ending, "" for an ending gnuplot is
// not asked to draw here.
std::string picture_terminal(std::string_view path);

// gnuplot as found on PATH, or "" where it is not.
std::string find_gnuplot();

// Runs gnuplot on `script` (its terminal and output set first for `path`'s
// ending); the picture, or nothing with the reason in `error`.
std::optional<std::string> draw_script(const std::string& script, std::string_view path, std::string& error);

// ---- Runs and checks --------------------------------------------------------------

// The tolerance of a check's statuses unless --tolerance says otherwise: 1 %.
inline constexpr double kTolerance = 0.01;

// Runs a program on a console and ends the run (run_method).
inline int run_program(const Program& program, Console& console, std::ostream& err) {
  return run_method(program.name, program.layout, program.run, console, err);
}

// The built-in data as a data file: one data line per record of the
// layout, each under a '#' line naming the record and its items, in the
// form that data_file reads back to the same items.
std::string print_data_text(const Program& program);

// What a run writes on standard error besides its fault: the warnings on
// the data, record by record, before the run (a repeated record's named for
// it, "set 2: "); and after a normal end on a data file, the note on the
// `left` items not read, naming the first few and where they stand, so
// that a shifted item can be found.
void warn_on_data(const Program& program, const DataList& data, std::ostream& err);
void note_leftovers(const Program& program, const DataList& data, int left, std::ostream& err);

// The check after a run: the table of key results beside the accurate
// answers that --check prints after the report, each with its status at
// `tolerance` (a fraction, kTolerance unless --tolerance says otherwise:
// accurate::status), and one warning line (after "NAME: warning: ") for a
// row that is not ok: outside its bound, without an accurate answer, or
// (unless it compares two models) farther off than the tolerance.
std::string check_table(const std::vector<accurate::Row>& rows, double tolerance = kTolerance);
std::optional<std::string> check_warning(const accurate::Row& row, double tolerance = kTolerance);

// The executable's main: no arguments (the built-in data), --data FILE
// (FILE's data lines; "-" is standard input), --check, --print-data, or --help.
int program_main(const Program& program, int argc, char** argv);

}  // namespace console
