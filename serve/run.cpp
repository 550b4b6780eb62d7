// One run of a program in process, as its executable would run it, and a
// study of one or two of its items: what the page and the API show.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "app/study.h"
#include "serve/serve.h"

namespace serve {

using namespace console;
using namespace app;

namespace {

// Thrown by the report's buffer once the report passes its budget.
struct ReportBudgetSpent {};

// The report of one run, kept up to its budget: the write that passes it
// keeps what fits and stops the run; nothing after that is kept.
class ReportBuffer : public std::streambuf {
 public:
  explicit ReportBuffer(std::size_t limit) : limit_(limit) {}
  std::string text;
  bool spent = false;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (spent) return n;
    std::size_t room = limit_ - text.size();
    if (static_cast<std::size_t>(n) <= room) {
      text.append(s, static_cast<std::size_t>(n));
      return n;
    }
    text.append(s, room);
    spent = true;
    throw ReportBudgetSpent{};
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }

 private:
  std::size_t limit_;
};

// The lines of `text` that start with `head`, without it.
std::vector<std::string> lines_after(const std::string& text, const std::string& head) {
  std::vector<std::string> found;
  std::istringstream in(text);
  // One pass over the lines of the text.
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(head)) found.push_back(line.substr(head.size()));
  return found;
}

std::string megabytes(std::size_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g MiB", static_cast<double>(bytes) / (1u << 20));
  return buf;
}

}  // namespace

DataList data_of(const Program& program, const std::optional<std::string>& text, const std::string& source) {
  return text ? data_file(*text, source) : DataList(program.method.data);
}

std::string data_file_text(const Program& program, const std::optional<std::string>& text, const std::string& source) {
  if (!text) return print_data_text(program);
  DataList data = data_file(*text, source);
  // The items to the first line that cannot be split: all there are, or
  // the data stay as given.
  std::vector<SplitItem> items = data.remaining_items();
  if (static_cast<std::size_t>(data.items_left()) > items.size()) return *text;
  return print_data_text(program, items);
}

RunAnswer run_once(const RunRequest& request, const RunBudget& budget) {
  const Program& program = *request.program;
  RunAnswer answer;
  answer.data_file = data_file_text(program, request.data, request.source);

  ReportBuffer report(budget.report);
  std::ostream out(&report);
  out.exceptions(std::ios::badbit);  // the budget's end reaches the run
  Console console(data_of(program, request.data, request.source), out, request.clock, [] {});
  std::ostringstream err;
  warn_on_data(program, console.data(), err);
  record::Recording& recording = answer.recording;
  bool exporting = request.csv || request.json || request.picture;
  record::Recorder recorder(recording);
  if (program.check != nullptr || exporting) console.record_to(&recorder);
  if (exporting) console.record_rows_to(&recording.rows);

  try {
    answer.status = run_program(program, console, err);
    recording.fault = console.fault();
  } catch (const ReportBudgetSpent&) {
    answer.status = 1;
    recording.fault = "Work budget spent (the report passed " + megabytes(budget.report) +
                      ", the most a run here may print; the command line prints it all)";
    err << program.name << ": " << recording.fault << '\n';
  }
  answer.report = std::move(report.text);
  if (answer.status != 0) answer.fault = std::string(program.name) + ": " + recording.fault;
  recording.complete = answer.status == 0;
  recording.rows_cut = console.rows_overflowed();
  int left = request.data && answer.status == 0 ? console.data().items_left() : 0;
  if (left > 0) note_leftovers(program, console.data(), left, err);

  accurate::Run run = accurate_run(recording);
  if (exporting && recording.rows.size() > budget.rows) {
    answer.exports_note = "the run recorded more than " + std::to_string(budget.rows) +
                          " rows: its exports are not made here (the command line writes them)";
  } else {
    if (request.csv) answer.csv = csv_text(program, recording);
    if (request.json) answer.json = json_text(program, recording);
    if (request.picture && program.plot != nullptr) {
      std::string error;
      answer.picture = draw_picture(program, recording, run, "picture.svg", error);
      if (!answer.picture) answer.exports_note = error;
    }
  }

  if (program.check != nullptr && answer.status == 0) {
    if (console.record_overflowed()) {
      err << program.name << ": note: too many data items to check the results\n";
    } else {
      // After a normal end: the warnings, and with --check the table.
      answer.rows = accurate::run_check(program.check, run);
      for (const accurate::Row& row : answer.rows)
        if (std::optional<std::string> warning = check_warning(row))
          err << program.name << ": warning: " << *warning << '\n';
      if (request.check) answer.check_table = check_table(answer.rows);
    }
  }
  answer.err = err.str();
  answer.warnings = lines_after(answer.err, std::string(program.name) + ": warning: ");
  answer.notes = lines_after(answer.err, std::string(program.name) + ": note: ");
  return answer;
}

namespace {

std::string figure(double x, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

// Keeps the quantities asked for, numbered from 1 as the table numbers
// them: of the check's rows, or of the results where there is no check.
void keep_quantities(std::vector<StudyRun>& runs, const std::vector<int>& kept) {
  if (kept.empty()) return;
  for (StudyRun& run : runs) {
    auto pick = [&](auto& list) {
      std::remove_reference_t<decltype(list)> chosen;
      for (int k : kept)
        if (k >= 1 && static_cast<std::size_t>(k) <= list.size()) chosen.push_back(list[static_cast<std::size_t>(k) - 1]);
      list = std::move(chosen);
    };
    pick(run.rows);
    pick(run.results);
  }
}

}  // namespace

StudyAnswer study_once(const StudyRequest& request, std::chrono::milliseconds budget) {
  const Program& program = *request.program;
  StudyAnswer answer;
  std::string name = program.name;
  std::string error;
  std::optional<StudySpec> spec = parse_studies(request.vary, error);
  if (!spec) {
    answer.error = name + ": " + error;
    return answer;
  }
  // The quantities kept are all shown, as --results names them.
  spec->choice.all = !request.results.empty();
  answer.planned = spec->first.values.size() * (spec->second ? spec->second->values.size() : 1);

  // One run at a time, while the budget lasts.
  auto start = std::chrono::steady_clock::now();
  bool over = false;
  StudyGoOn go_on = [&] { return !(over = std::chrono::steady_clock::now() - start > budget); };
  std::optional<StudyRuns> runs =
      run_studies(program, data_of(program, request.data, request.source), *spec, error, go_on);
  if (!runs) {
    answer.error = name + ": " + error;
    return answer;
  }
  for (std::vector<StudyRun>& table : runs->tables) keep_quantities(table, request.results);
  std::optional<StudyColumns> columns = study_columns(*runs, error);
  if (!columns) {
    answer.error = name + ": " + error;
    return answer;
  }
  answer.runs = runs->runs();
  if (over)
    answer.stopped = "the study was stopped after " + std::to_string(answer.runs) + " of " +
                     std::to_string(answer.planned) + " runs: it passed the " +
                     figure(static_cast<double>(budget.count()) / 1000, "%g") +
                     " s a study may take here (the command line runs it all)";
  answer.notes = study_notes(*runs, *columns, request.picture);
  answer.summary = study_summary(program, *runs);
  answer.table = study_table(program, *runs, *columns);
  answer.csv = study_csv(*runs, *columns);
  answer.json = study_json(program, *runs, *columns);
  if (!runs->tables.empty()) answer.first = runs->tables.front();
  if (request.picture) {
    answer.picture = draw_script(study_plot(program, *runs, *columns), "study.svg", error);
    if (!answer.picture) answer.picture_note = error;
  }
  return answer;
}

}  // namespace serve
