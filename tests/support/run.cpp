/*
 * Runs a program for the tests in two ways and takes what it produced apart. In process, the `run`
 * overloads and `recorded` go through app::run_once with streams of their own and the fixed clock,
 * so a report does not depend on when the test runs. `execute` instead starts the built executable
 * through the shell and passes its input and output through files. The other functions work on the
 * text or rows that come back: lines_of and number_texts_in split text, check_lines builds on
 * lines_of, and the functions giving an AssertionResult describe the mismatch they meet.
 */
#include "tests/support/run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include <sys/wait.h>

namespace support {

std::tm fixed_clock() {
  std::tm t{};
  // A tm counts years from 1900 and months from 0, so month 0 is January; the day of the month
  // counts from 1.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  return t;
}

std::string at_time(std::string report, std::time_t t) {
  std::tm fixed = fixed_clock(), local{};
  localtime_r(&t, &local);
  for (const char* format : {"%m-%d-%Y", "%H:%M:%S"}) {
    char from[32], to[32];
    std::strftime(from, sizeof from, format, &fixed);
    std::strftime(to, sizeof to, format, &local);
    // The search resumes behind the text just put in. Were it to start at `at` again, a `t` equal
    // to the fixed clock would find its own replacement for ever.
    for (std::size_t at = report.find(from); at != std::string::npos; at = report.find(from, at + std::strlen(to)))
      report.replace(at, std::strlen(from), to);
  }
  return report;
}

namespace {

// The key_wait callback counts into `result` by reference, so `result` has to exist before the run
// starts and outlive it. The warnings from before and after the run are joined in that order, and
// so are the notes and the check's notes.
Outcome run_on(const app::Program& program, console::DataList data, long march_limit = console::kMarchStepLimit) {
  Outcome result;
  std::ostringstream out, said;
  app::RunOutcome outcome = app::run_once(program, std::move(data),
                                          {.report = &out,
                                           .clock = fixed_clock,
                                           .key_wait = [&result] { ++result.keys; },
                                           .march_limit = march_limit,
                                           .said = &said});
  result.status = outcome.status;
  result.out = out.str();
  // The fault's line is built here from the outcome, not taken from `said`; what the run wrote
  // there is dropped.
  if (outcome.status != 0) result.err = std::string(program.name) + ": " + outcome.fault + "\n";
  result.view = std::move(outcome.view);
  result.rows = std::move(outcome.rows);
  result.warnings = std::move(outcome.warnings_before);
  result.warnings.insert(result.warnings.end(), outcome.warnings_after.begin(), outcome.warnings_after.end());
  result.notes = std::move(outcome.notes);
  result.notes.insert(result.notes.end(), outcome.check_notes.begin(), outcome.check_notes.end());
  return result;
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that is empty or did not open puts no characters in, which sets only the stream's fail
  // state; str() then gives "".
  text << in.rdbuf();
  return text.str();
}

Outcome run(const app::Program& program) { return run_on(program, console::DataList(program.method.data)); }

Outcome run(const app::Program& program, const std::vector<std::string>& data_lines) {
  std::vector<console::DataLine> lines;
  int number = 0;
  // Lines are numbered from 1, as the count is raised before it is stored.
  for (const std::string& text : data_lines) lines.push_back({text, ++number});
  return run_on(program, console::DataList(std::move(lines), "DATA"));
}

Outcome run(const app::Program& program, console::DataList data, long march_limit) {
  return run_on(program, std::move(data), march_limit);
}

accurate::RunView view_of(const app::Program& program, const std::vector<std::string>& data_lines) {
  Outcome r = run(program, data_lines);
  // An EXPECT, not an ASSERT, since an ASSERT cannot return from a function with a value; after a
  // failure the caller still gets the view and goes on.
  EXPECT_EQ(r.status, 0) << r.err;
  return r.view;
}

// Call it only while a test is running, because the folder takes its name from the current test. A
// second call in the same test uses the same folder and overwrites in, out and err, which is why
// the texts are read back into the Outcome before returning.
Outcome execute(const std::string& name, const std::string& args, const std::string& input, const std::string& env) {
  namespace fs = std::filesystem;
  // A folder of the test's own, so that tests running at once keep apart.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::path(SUITE_BINARY_DIR) / "exec" / (std::string(test->test_suite_name()) + "." + test->name());
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // shell opens it.
  std::ofstream(dir / "in", std::ios::binary) << input;
  // `args` and `env` go in without quotes so that the shell splits them into words: "--data -
  // --check" arrives as three arguments.
  std::string command = "cd '" + dir.string() + "' && " + (env.empty() ? "" : "env " + env + " ") + "'" +
                        SUITE_BINARY_DIR + "/bin/" + name + "' " + args + " <in >out 2>err";
  int raw = std::system(command.c_str());
  Outcome result;
  // std::system gives a wait status, not the exit code, so the code has to be unpacked; -1 stands
  // for a shell that did not exit normally.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(dir / "out");
  result.err = read_file(dir / "err");
  return result;
}

// Series are matched by address, so pass the program's own series object, not a copy. The pointers
// point into `rows` and hold only while this Recorded lives and its rows stay unchanged.
std::vector<const console::RecordedRow*> Recorded::of(const console::Series& series) const {
  std::vector<const console::RecordedRow*> found;
  for (const console::RecordedRow& row : rows)
    if (row.series == &series) found.push_back(&row);
  return found;
}

Recorded recorded(const app::Program& program, const std::vector<std::string>& data_lines) {
  std::vector<console::DataLine> lines;
  int number = 0;
  for (const std::string& text : data_lines) lines.push_back({text, ++number});
  Recorded r;
  std::ostringstream out, err;
  // The check is off and the rows are recorded. Unlike run_on, this keeps everything written to
  // `said` as the error text.
  app::RunOutcome outcome = app::run_once(program, console::DataList(std::move(lines), "DATA"),
                                          {.report = &out, .clock = fixed_clock, .record_rows = true, .check = false, .said = &err});
  r.rows = std::move(outcome.recording.rows);
  r.status = outcome.status;
  r.out = out.str();
  r.err = err.str();
  r.lines = lines_of(r.out);
  return r;
}

Recorded recorded(const app::Program& program) {
  std::vector<std::string> lines(program.method.data.begin(), program.method.data.end());
  return recorded(program, lines);
}

::testing::AssertionResult halves_each_step(const std::vector<const console::RecordedRow*>& steps, double width,
                                            double rounding, bool (*up)(const std::vector<float>& before)) {
  // Every step once.
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const std::vector<float>& v = steps[k]->values;
    // The size is tested first, so v[0] and v[1] exist from here on. An empty `steps` passes, so
    // the caller has to test the number of steps itself.
    if (v.size() < 2 || v[0] != static_cast<float>(k + 1))
      return ::testing::AssertionFailure() << "step " << k + 1 << " is numbered " << (v.empty() ? NAN : v[0]);
    // The first midpoint has no row before it to move from; only its number is checked.
    if (k == 0) continue;
    const std::vector<float>& before = steps[k - 1]->values;
    float move = v[1] - before[1];
    // With a width of 16, the second row (k = 1) must move by 16/4 = 4 and the third by 16/8 = 2.
    double size = width / std::pow(2.0, static_cast<double>(k + 1));
    // Written as "not within" so that a NaN, for which every comparison is false, fails the step.
    if (!(std::fabs(std::fabs(move) - size) <= rounding) || (move > 0) != up(before))
      return ::testing::AssertionFailure() << "step " << k + 1 << " moves the midpoint by " << move << ", not "
                                           << (up(before) ? "up" : "down") << " by " << size << " (within "
                                           << rounding << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult pipe_columns(const std::vector<float>& values, std::size_t q, double d, double l, double eps,
                                        double hf, double hf_rounding, double g, double kvis, double colebrook) {
  if (values.size() != q + 5) return ::testing::AssertionFailure() << values.size() << " values, not Q and V, HF, F, RE";
  double v = values[q] / (std::numbers::pi * d * d / 4);
  // The tolerance scales with the wanted value, so a wanted 0 is met only by exactly 0.
  auto near = [](double got, double want, double relative) { return std::fabs(got - want) <= relative * std::fabs(want); };
  if (!near(values[q + 1], v, 1e-6)) return ::testing::AssertionFailure() << "V = " << values[q + 1] << ", not " << v;
  if (!(std::fabs(values[q + 2] - hf) <= hf_rounding))
    return ::testing::AssertionFailure() << "HF = " << values[q + 2] << ", not " << hf << " within " << hf_rounding;
  // F is worked out from the row's own HF, not from `hf`, so this tests that the row's columns
  // agree with each other.
  double f = std::fabs(values[q + 2]) * d * 2 * g / (l * v * v);
  if (!near(values[q + 3], f, 1e-5)) return ::testing::AssertionFailure() << "F = " << values[q + 3] << ", not " << f;
  double re = std::fabs(v) * d / kvis;
  if (!near(values[q + 4], re, 1e-6)) return ::testing::AssertionFailure() << "RE = " << values[q + 4] << ", not " << re;
  // This holds the right-hand side of the relation, so it is compared with 1/sqrt(F) and not with
  // F.
  double colebrook_f = -2 * std::log10(eps / (3.7 * d) + 2.51 / (re * std::sqrt(f)));
  if (!near(1 / std::sqrt(f), colebrook_f, colebrook))
    return ::testing::AssertionFailure() << "1/sqrt(F) = " << 1 / std::sqrt(f) << ", Colebrook " << colebrook_f;
  return ::testing::AssertionSuccess();
}

std::vector<CheckLine> check_lines(const std::string& out) {
  std::vector<CheckLine> rows;
  bool in_table = false;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind("quantity (unit)", 0) == 0) {
      in_table = true;
      continue;
    }
    // Everything above the table's heading is the report itself and is passed over.
    if (!in_table) continue;
    // A row ends in its verdict; the reason below it is indented.
    if (line.rfind("    ", 0) == 0) {
      // The indent of four is cut off. If several indented lines follow a row, the last one stays
      // as its reason.
      if (!rows.empty()) rows.back().reason = line.substr(4);
      continue;
    }
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.size() < 3 || (w.back() != "ok" && w.back() != "COARSE" && w.back() != "OUTSIDE")) continue;
    // The accurate figure is the fifth word from the end, unless the word before the verdict is
    // "none". Counting from the end keeps the spaces within a quantity's name from mattering. With
    // fewer than five words, at() throws.
    std::string accurate = w[w.size() - 2] == "none" ? "none" : w.at(w.size() - 5);
    std::string quantity = line.substr(0, line.find(" ("));
    // Without a " (" the substr above took the whole line; the quantity is then the first 34
    // columns without their trailing blanks.
    if (quantity.size() == line.size()) quantity = line.substr(0, line.find_last_not_of(' ', 33) + 1);
    rows.push_back({line, accurate, w.back(), w.back() == "ok", quantity, ""});
  }
  return rows;
}

double CheckLine::accurate_number() const { return accurate == "none" ? std::nan("") : std::stod(accurate); }

::testing::AssertionResult checks_ok_at(const std::string& name, const std::vector<std::string>& accurate) {
  Outcome run = execute(name, "--check");
  if (run.status != 0 || !run.err.empty())
    return ::testing::AssertionFailure() << "status " << run.status << ", stderr \"" << run.err << "\"";
  std::vector<CheckLine> rows = check_lines(run.out);
  // Equal counts are needed before the loop, which uses one index for both lists.
  if (rows.size() != accurate.size())
    return ::testing::AssertionFailure() << rows.size() << " rows, not " << accurate.size() << ":\n" << run.out;
  // Every row once.
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (rows[k].verdict != "ok" || rows[k].accurate != accurate[k])
      return ::testing::AssertionFailure() << "row " << k << " is not ok at " << accurate[k] << ": " << rows[k].line;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A line end at the very end adds no empty line, while blank lines within the text are kept:
  // "a\n\nb\n" gives three lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<NumberText> number_texts_in(std::string_view line) {
  std::vector<NumberText> numbers;
  // strtod needs a terminated text, which a string_view does not promise.
  std::string text(line);
  const char* start = text.c_str();
  const char* p = start;
  while (*p) {
    char* end = nullptr;
    // This test keeps strtod from skipping blanks or reading words such as "inf" as numbers. A
    // digit within a name still counts, so "Y1" gives 1, and a hyphen before a digit is a sign:
    // "01-02-2026" gives 1, -2, -2026.
    bool starts = (*p >= '0' && *p <= '9') || ((*p == '-' || *p == '.') && (p[1] == '.' || (p[1] >= '0' && p[1] <= '9')));
    double value = starts ? std::strtod(p, &end) : 0;
    if (starts && end != p) {
      numbers.push_back({value, static_cast<std::size_t>(p - start), static_cast<std::size_t>(end - start)});
      p = end;
    } else {
      // Also taken when strtod reads nothing, as at the first point of "..", so the scan always
      // moves on.
      ++p;
    }
  }
  return numbers;
}

std::vector<double> numbers_in(std::string_view line) {
  std::vector<double> numbers;
  for (const NumberText& number : number_texts_in(line)) numbers.push_back(number.value);
  return numbers;
}

::testing::AssertionResult stopped_with(const Outcome& run, const std::string& err, std::size_t lines,
                                        const std::string& last) {
  std::vector<std::string> printed = lines_of(run.out);
  // The test for zero lines comes before back(), which must not be called on an empty list.
  if (run.status == 1 && run.err == err && printed.size() == lines && (lines == 0 || printed.back() == last))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "status " << run.status << ", stderr \"" << run.err << "\", "
                                       << printed.size() << " lines, the last \""
                                       << (printed.empty() ? "" : printed.back()) << "\"; expected status 1, \""
                                       << err << "\", " << lines << " lines, the last \"" << last << "\"";
}

std::string golden_report(const std::string& name) {
  return read_file(std::filesystem::path(SUITE_SOURCE_DIR) / "programs" / name / "expected.txt");
}

::testing::AssertionResult matches_golden(const Outcome& run, const std::string& name) {
  namespace fs = std::filesystem;
  fs::path expected_path = fs::path(SUITE_SOURCE_DIR) / "programs" / name / "expected.txt";
  fs::path actual_path = fs::path(SUITE_BINARY_DIR) / "actual" / (name + ".txt");
  fs::create_directories(actual_path.parent_path());
  // Written before any comparison, so the actual report is there even when no golden file exists,
  // and closed by the end of the statement, so diff reads it whole.
  std::ofstream(actual_path, std::ios::binary) << run.out;

  if (!fs::exists(expected_path)) return ::testing::AssertionFailure() << "no golden file " << expected_path;
  std::string expected = read_file(expected_path);
  if (expected == run.out && run.status == 0) return ::testing::AssertionSuccess();

  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (run.status != 0) failure << "exit status " << run.status << ", stderr: " << run.err << "\n";
  // A wrong status and a differing report are both told; with equal texts only the status is.
  if (expected != run.out) {
    std::string command = "diff -u '" + expected_path.string() + "' '" + actual_path.string() + "'";
    std::string diff;
    // If diff cannot be started the text stays empty, and the failure still names both files.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[4096];
      // fread does not terminate the buffer, so exactly the `n` bytes read are appended.
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) diff.append(buf, n);
      pclose(pipe);
    }
    failure << "report differs from " << expected_path << " (actual in " << actual_path << "):\n" << diff;
  }
  return failure;
}

}  // namespace support
