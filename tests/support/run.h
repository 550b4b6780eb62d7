// Running a program in-process, as its tests do: on its built-in data or on
// other data lines, with the clock fixed and the key waits counted.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/run_once.h"
#include "programs/all_programs.h"

namespace support {

struct Outcome {
  std::string out;  // standard output
  std::string err;  // standard error; in process, the fault's line alone (its warnings and notes below)
  int status = 0;   // exit status
  int keys = 0;     // how many times the program waited for a key
  // What the run recorded (its data items and key results), and the
  // program's check of it after a normal end (none without a check).
  accurate::RunView view;
  std::vector<accurate::Row> rows;
  // In process, the texts of the warnings (after "NAME: warning: ") on the
  // data and of the check, and of the notes (after "NAME: note: ").
  std::vector<std::string> warnings, notes;
};

// The clock of every in-process run: 01-02-2026 03:04:05.
std::tm fixed_clock();

// A report of an in-process run as a run at local time `t` prints it: the
// date and time of the fixed clock replaced by t's.
std::string at_time(std::string report, std::time_t t);

Outcome run(const app::Program& program);
Outcome run(const app::Program& program, const std::vector<std::string>& data_lines);
Outcome run(const app::Program& program, console::DataList data, long march_limit = console::kMarchStepLimit);

// What a run on `data_lines` recorded for its check (its data items and key
// results); a run that does not end with status 0 fails the test.
accurate::RunView view_of(const app::Program& program, const std::vector<std::string>& data_lines);

// Runs a program's executable (build/bin/NAME) with `args` and `input` on its
// standard input, as a user would from a shell.
// `env` ("PATH=/x") is set for the program alone.
Outcome execute(const std::string& name, const std::string& args, const std::string& input = "",
            const std::string& env = "");

// A run in-process with its series recorded row by row, as --csv and
// --json record them, and its report's lines.
struct Recorded {
  std::vector<console::RecordedRow> rows;
  std::string out;                 // the report
  std::vector<std::string> lines;  // its lines
  int status = 0;
  std::string err;  // the warnings on the data and the fault's line
  // The rows of one series, in order.
  std::vector<const console::RecordedRow*> of(const console::Series& series) const;
};
Recorded recorded(const app::Program& program, const std::vector<std::string>& data_lines);
Recorded recorded(const app::Program& program);  // on its built-in data

// A bisection's steps as recorded, a row a step, values[0] its number and
// values[1] its midpoint: numbered from 1, and each midpoint `width` / 2^(k+1)
// from the one before (the k-th move, from k = 1, of a bracket `width` wide),
// within `rounding`, up where `up` holds for the row before and down where not.
::testing::AssertionResult halves_each_step(const std::vector<const console::RecordedRow*>& steps, double width,
                                            double rounding, bool (*up)(const std::vector<float>& before));

// A pipe-table row's last four values V, HF, F, RE, checked against its
// discharge Q (values[q]) and the pipe's D, L, roughness EPS, and the head
// loss `hf` the test works out: V = Q / (pi D^2 / 4), HF = hf within
// `hf_rounding`, Darcy F = |HF| D 2G / (L V^2), RE = |V| D / KVIS, and F
// meeting the Colebrook relation 1/sqrt(F) = -2 log10(EPS / 3.7D + 2.51 /
// (RE sqrt(F))) within the relative `colebrook`.
::testing::AssertionResult pipe_columns(const std::vector<float>& values, std::size_t q, double d, double l, double eps,
                                        double hf, double hf_rounding, double g, double kvis, double colebrook);

// A row of the table that --check prints after the report: its whole line,
// its quantity (without its unit), its accurate figure ("none" where there
// is none), its verdict and the reason on the line below it.
struct CheckLine {
  std::string line, accurate, verdict;
  bool ok = false;  // the verdict is "ok" (not "COARSE" or "OUTSIDE")
  std::string quantity, reason;
  double accurate_number() const;  // NaN for "none"
};
std::vector<CheckLine> check_lines(const std::string& out);

// `NAME --check` on the built-in data: status 0, nothing on standard error,
// and one row for each of `accurate`, in order, ok at that accurate figure
// as the table prints it ("20.3254108").
::testing::AssertionResult checks_ok_at(const std::string& name, const std::vector<std::string>& accurate);

// A file's whole text ("" if it cannot be read).
std::string read_file(const std::filesystem::path& path);

// The output's lines, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The numbers of a report line, in order ("Q,B,M,G= 8  2 " gives 8, 2):
// every run of characters that reads as a number.
std::vector<double> numbers_in(std::string_view line);

// The same numbers with where each one's text stands in the line.
struct NumberText {
  double value = 0;
  std::size_t begin = 0, end = 0;  // the characters [begin, end) of the line
};
std::vector<NumberText> number_texts_in(std::string_view line);

// The run stopped with a fault: status 1, `err` on standard error, and the
// output before it kept: `lines` lines, the last of them `last`.
::testing::AssertionResult stopped_with(const Outcome& run, const std::string& err, std::size_t lines,
                                        const std::string& last);

// The golden report of a program: programs/NAME/expected.txt.
std::string golden_report(const std::string& name);

// Compares a run's output with programs/NAME/expected.txt byte for byte and
// its status with 0. The actual output is always written to
// BUILD/actual/NAME.txt (scripts/approve.sh copies it over the golden file);
// on a difference the assertion shows a unified diff.
::testing::AssertionResult matches_golden(const Outcome& run, const std::string& name);

}  // namespace support
