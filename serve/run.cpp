// One run of a program in process, as its executable would run it, and a
// study of one or two of its items: what the page and the API show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/run_once.h"
#include "app/study.h"
#include "app/units_shown.h"
#include "serve/serve.h"

namespace serve {

using namespace console;
using namespace app;

// What counts is whether a text is given, not whether it holds anything: an empty text is still
// read as a data file and does not fall back to the built-in data. A new list is made on each
// call, so reading one to its end does not affect the next.
DataList data_of(const Program& program, const std::optional<std::string>& text, const std::string& source) {
  return text ? data_file(*text, source) : DataList(program.method.data);
}

std::string data_file_text(const Program& program, const std::optional<std::string>& text, const std::string& source) {
  if (!text) return print_data_text(program);
  DataList data = data_file(*text, source);
  // The items to the first line that cannot be split: all there are, or
  // the data stay as given; so do data whose units cannot be converted.
  std::vector<SplitItem> items = data.remaining_items();
  if (static_cast<std::size_t>(data.items_left()) > items.size()) return *text;
  if (!convert_data_units(program, data).empty()) return *text;
  // The numbers given with units converted, each as written in a comment.
  items = data.remaining_items();
  return print_data_text(program, items, written_texts(data, items.size()));
}

const std::optional<std::string>& RunAnswer::export_text(std::string_view name) const {
  return exports[export_row(name)];
}

const std::optional<std::string>& StudyAnswer::export_text(std::string_view name) const {
  return exports[export_row(name)];
}

RunAnswer run_once(const RunRequest& request, const RunBudget& budget) {
  const Program& program = *request.program;
  RunAnswer answer;
  answer.data_file = data_file_text(program, request.data, request.source);

  // Numbers given with their units converted before anything is run, as
  // the command line converts a data file's: a unit it cannot take stops
  // the run there, a data error, with nothing printed.
  DataList data = data_of(program, request.data, request.source);
  if (std::string refused = convert_data_units(program, data); !refused.empty()) {
    answer.status = 1;
    answer.fault = std::string(program.name) + ": " + refused;
    answer.err = answer.fault + "\n";
    return answer;
  }
  // Results in a system the data settle none of cannot be shown.
  if (request.units) {
    if (std::string refused = units_refusal(program, data, *request.units); !refused.empty()) {
      answer.refused = std::string(program.name) + ": " + page_words(refused);
      return answer;
    }
  }

  std::ostringstream report, err;
  bool exporting = std::find(request.exports.begin(), request.exports.end(), true) != request.exports.end();
  RunOutcome outcome = app::run_once(program, std::move(data),
                                     {.from_file = request.data.has_value(),
                                      .report = &report,
                                      .clock = request.clock,
                                      .record_rows = exporting,
                                      .row_limit = budget.rows + 1,  // one past the budget is enough to refuse
                                      .tolerance = request.tolerance,
                                      .report_budget = budget.report,
                                      .said = &err,
                                      .units = request.units});
  answer.status = outcome.status;
  answer.report = std::move(report).str();
  if (answer.status != 0) answer.fault = std::string(program.name) + ": " + outcome.fault;
  err << notes_text(program, outcome);

  const record::Recording& recording = outcome.recording;
  if (exporting && recording.rows.size() > budget.rows) {
    answer.exports_note = "the run recorded more than " + std::to_string(budget.rows) +
                          " rows: its exports are not made here (the command line writes them)";
  } else {
    app::SharedSvg svg;  // the picture, drawn once for the exports that hold it
    RunExport run{.program = program, .outcome = outcome, .report = answer.report, .series = "",
                  .source = request.data ? std::string_view(request.source) : std::string_view(), .path = "picture.svg", .svg = &svg};
    // Bound: the table's rows.
    for (std::size_t k = 0; k < kExportCount; ++k) {
      const ExportFormat& format = kExportFormats[k];
      if (!request.exports[k]) continue;
      if (format.made_for != nullptr && !format.made_for(program)) continue;
      std::string error;
      answer.exports[k] = run_export_text(format, run, error);
      if (!answer.exports[k] && answer.exports_note.empty()) answer.exports_note = error;
    }
  }

  // After a normal end: the warnings, and with --check the table.
  err << check_messages_text(program, outcome);
  answer.rows = std::move(outcome.rows);
  if (request.check && answer.status == 0 && program.check != nullptr && !outcome.record_overflowed)
    answer.check_table = check_table(answer.rows);
  answer.recording = std::move(outcome.recording);
  answer.err = err.str();
  answer.warnings = outcome.warnings_before;
  answer.warnings.insert(answer.warnings.end(), outcome.warnings_after.begin(), outcome.warnings_after.end());
  answer.notes = outcome.notes;
  answer.notes.insert(answer.notes.end(), outcome.check_notes.begin(), outcome.check_notes.end());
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
    // Generic because rows and results hold different element types. The new list follows the
    // order of kept, and numbers outside the list are dropped: {3, 1, 9} on four quantities leaves
    // the third, then the first.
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

std::string page_words(std::string text) {
  // The longer of two that start alike first.
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"--vary: ", "the study's values: "},
      {"--vary ", "the study of "},
      {" (--results all shows them)", " (tick the results to show, these among them)"},
      {"--plot: the picture shows", "the picture shows"},
      {"; --results chooses which", "; the results ticked choose which"},
      {"--results: ", "the results ticked: "},
      {"--units SI: ", "the results in SI units: "},
      {"--units US: ", "the results in US units: "},
      {"leave out --units", "show the results in the data's units"},
  };
  // Bound: each replacement moves past what it wrote.
  for (auto [from, to] : kWords)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

StudyAnswer study_once(const StudyRequest& request, const StudyBudget& budget) {
  const Program& program = *request.program;
  StudyAnswer answer;
  std::string name = program.name;
  std::string error;
  std::optional<StudySpec> spec = parse_studies(request.vary, error);
  if (!spec) {
    answer.error = name + ": " + page_words(error);
    return answer;
  }
  // The quantities kept are all shown, as --results names them.
  spec->choice.all = !request.results.empty();
  spec->tolerance = request.tolerance;
  spec->units = request.units;
  answer.planned = spec->first.values.size() * (spec->second ? spec->second->values.size() : 1);

  // One run at a time, while the budget lasts: its time, and the results
  // the runs made hold once the quantities asked for are kept.
  auto start = std::chrono::steady_clock::now();
  std::size_t held = 0;
  std::string over;
  StudyGoOn go_on = [&](const StudyRun& last) {
    std::size_t made = last.rows.empty() ? last.results.size() : last.rows.size();
    std::size_t kept = request.results.empty()
                           ? made
                           : static_cast<std::size_t>(std::count_if(request.results.begin(), request.results.end(),
                                                                    [&](int k) { return static_cast<std::size_t>(k) <= made; }));
    held += std::max<std::size_t>(kept, 1);
    if (budget.stop != nullptr && *budget.stop) {
      over = "the server is stopping";
    } else if (std::chrono::steady_clock::now() - start > budget.time) {
      over = "it passed the " + figure(static_cast<double>(budget.time.count()) / 1000, "%g") + " s a study may take here";
    } else if (held >= budget.results) {
      over = "its runs hold the " + std::to_string(budget.results) + " results a study may hold here";
    }
    return over.empty();
  };
  DataList data = data_of(program, request.data, request.source);
  if (std::string refused = convert_data_units(program, data); !refused.empty()) {
    answer.error = name + ": " + refused;
    answer.data_error = true;
    return answer;
  }
  std::optional<StudyRuns> runs = run_studies(program, data, *spec, error, go_on);
  if (!runs) {
    answer.error = name + ": " + page_words(error);
    return answer;
  }
  for (std::vector<StudyRun>& table : runs->tables) keep_quantities(table, request.results);
  std::optional<StudyColumns> columns = study_columns(*runs, error);
  if (!columns) {
    answer.error = name + ": " + page_words(error);
    return answer;
  }
  answer.runs = runs->runs();
  if (!over.empty())
    answer.stopped = "the study was stopped after " + std::to_string(answer.runs) + " of " +
                     std::to_string(answer.planned) + " runs: " + over + " (the command line runs it all)";
  for (std::string& note : study_notes(*runs, *columns, request.picture)) answer.notes.push_back(page_words(note));
  answer.summary = study_summary(program, *runs);
  answer.table = study_table(program, *runs, *columns);
  if (!runs->tables.empty()) answer.first = runs->tables.front();
  StudyExport study{program, *runs, *columns, "study.svg"};
  // Bound: the table's rows.
  for (std::size_t k = 0; k < kExportCount; ++k) {
    const ExportFormat& format = kExportFormats[k];
    if (format.study == nullptr) continue;
    // Those asked for, and the picture unless it is left out; the picture
    // may fail (no gnuplot): its note says why.
    bool picture = std::string_view(format.name) == "picture";
    if (!request.exports[k] && !(picture && request.picture)) continue;
    answer.exports[k] = study_export_text(format, study, error);
    if (!answer.exports[k] && picture) answer.picture_note = error;
  }
  return answer;
}

}  // namespace serve
