// One run of a program in process, as its executable would run it, and a
// study of one or two of its items: what the page and the API show.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/run_once.h"
#include "serve/serve.h"

namespace serve {

using namespace console;
using namespace app;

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

  std::ostringstream report, err;
  bool exporting = request.csv || request.json || request.picture;
  RunOutcome outcome = app::run_once(program, data_of(program, request.data, request.source),
                                     {.from_file = request.data.has_value(),
                                      .report = &report,
                                      .clock = request.clock,
                                      .record_rows = exporting,
                                      .report_budget = budget.report,
                                      .said = &err});
  answer.status = outcome.status;
  answer.report = std::move(report).str();
  if (answer.status != 0) answer.fault = std::string(program.name) + ": " + outcome.fault;
  err << notes_text(program, outcome);

  const record::Recording& recording = outcome.recording;
  if (exporting && recording.rows.size() > budget.rows) {
    answer.exports_note = "the run recorded more than " + std::to_string(budget.rows) +
                          " rows: its exports are not made here (the command line writes them)";
  } else {
    if (request.csv) answer.csv = csv_text(program, recording);
    if (request.json) answer.json = json_text(program, recording);
    if (request.picture && program.plot != nullptr) {
      std::string error;
      answer.picture = draw_picture(program, recording, outcome.run, "picture.svg", error);
      if (!answer.picture) answer.exports_note = error;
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

// The data with the item a study names set to `value`, every other item as
// written; nothing where the data hold no such item.
std::optional<std::string> with_item(const Program& program, const DataList& data, const std::string& name,
                                     const std::string& value) {
  std::vector<SplitItem> items = data.remaining_items();
  LayoutCursor places(program.method.layout);
  std::optional<std::size_t> target;
  // One pass over the items, to the layout's end.
  for (std::size_t i = 0; i < items.size() && !target; ++i) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    // A bare name stands for the first record where the record repeats.
    bool first = place->record->repeat != DataRecord::Once && place->number == place->record->first;
    if (study_name(*place) == name || (first && name == place->name())) target = i;
    places.advance(items[i].text);
  }
  if (!target) return std::nullopt;
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& text = i == *target ? value : items[i].text;
    bool quote = i != *target && (items[i].quoted || text.starts_with("#"));
    line += (i > 0 ? "," : "") + (quote ? "\"" + text + "\"" : text);
  }
  return line + "\n";
}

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

// The picture of a study of two items: for each quantity (four at most),
// the printed value against the first item, one curve per value of the
// second, with the accurate curve dashed beside it, runs outside their
// bound marked.
std::string family_plot(const Program& program, const Study& first, const Study& second,
                        const std::vector<std::vector<StudyRun>>& tables) {
  std::size_t panels = 0;
  std::vector<std::string> names;
  for (const std::vector<StudyRun>& runs : tables)
    for (const StudyRun& run : runs)
      if (run.fault.empty() && names.empty()) {
        for (const accurate::Row& row : run.rows)
          names.push_back((row.group > 0 ? "set " + std::to_string(row.group) + ": " : "") + row.quantity +
                          (row.unit.empty() ? "" : " (" + row.unit + ")"));
        if (run.rows.empty())
          for (const accurate::Result& result : run.results) names.push_back(result.name);
      }
  panels = std::min<std::size_t>(names.size(), 4);
  std::string script;
  for (std::size_t q = 0; q < panels; ++q) {
    for (std::size_t t = 0; t < tables.size(); ++t) {
      script += "$q" + std::to_string(q) + "_" + std::to_string(t) + " << EOD\n";
      for (const StudyRun& run : tables[t]) {
        if (!run.fault.empty()) continue;
        double x = std::strtod(run.value.c_str(), nullptr);
        if (q < run.rows.size()) {
          const accurate::Row& row = run.rows[q];
          script += figure(x, "%.9g") + " " + figure(row.printed_value, "%.9g") + " " +
                    (row.accurate ? figure(*row.accurate, "%.17g") : "NaN") + " " +
                    (row.ok() ? "NaN" : figure(row.printed_value, "%.9g")) + "\n";
        } else if (run.rows.empty() && q < run.results.size()) {
          script += figure(x, "%.9g") + " " + figure(run.results[q].printed_value(), "%.9g") + " NaN NaN\n";
        }
      }
      script += "EOD\n";
    }
  }
  script += "set multiplot layout " + std::to_string(std::max<std::size_t>(panels, 1)) + ",1 title '" +
            gnuplot_text(std::string(program.name) + ": how the results change with " + first.item + ", one curve for each " +
                         second.item) +
            "'\n";
  std::string unit;
  std::string base = first.item.substr(0, first.item.find_first_of("[("));
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& item : record.items)
      if (base == item.name && *item.unit != '\0') unit = std::string(" (") + item.unit + ")";
  script += "set grid\nset key outside right top\nset xlabel '" + gnuplot_text(first.item + unit) + "'\n";
  if (panels == 0) script += "set xrange [0:1]\nset yrange [0:1]\nplot NaN notitle\n";
  for (std::size_t q = 0; q < panels; ++q) {
    script += "set ylabel '" + gnuplot_text(names[q]) + "'\nplot ";
    for (std::size_t t = 0; t < tables.size(); ++t) {
      std::string block = "$q" + std::to_string(q) + "_" + std::to_string(t);
      std::string title = gnuplot_text(second.item + " = " + figure(std::strtod(second.values[t].c_str(), nullptr), "%.6g"));
      script += block + " using 1:2 with linespoints pt 7 ps 0.5 lc " +
                std::to_string(t % 8 + 1) + " title '" + title + "', " + block + " using 1:3 with lines dt 2 lc " +
                std::to_string(t % 8 + 1) + " notitle, " + block + " using 1:4 with points pt 6 ps 1.2 lc 'red' notitle, ";
    }
    script += "NaN with lines dt 2 lc 'black' title 'accurate (dashed)', NaN with points pt 6 ps 1.2 lc 'red' title "
              "'outside its bound'\n";
  }
  script += "unset multiplot\n";
  return script;
}

}  // namespace

StudyAnswer study_once(const StudyRequest& request, std::chrono::milliseconds budget) {
  const Program& program = *request.program;
  StudyAnswer answer;
  std::string name = program.name;
  std::vector<Study> studies;
  for (const std::string& vary : request.vary) {
    std::string error;
    std::optional<Study> study = parse_study(vary, error);
    if (!study) {
      answer.error = name + ": " + error;
      return answer;
    }
    studies.push_back(std::move(*study));
  }
  if (studies.empty() || studies.size() > 2) {
    answer.error = name + ": a study varies one item or two";
    return answer;
  }
  if (studies.size() == 2 && studies[0].item == studies[1].item) {
    answer.error = name + ": a study of two items varies two different items, not " + studies[0].item + " twice";
    return answer;
  }
  const Study& first = studies[0];
  // The tables: one for each value of the second item, or the one.
  std::vector<std::string> second_values = studies.size() == 2 ? studies[1].values : std::vector<std::string>{""};
  answer.planned = first.values.size() * second_values.size();
  if (answer.planned > kStudyValues) {
    answer.error = name + ": " + std::to_string(answer.planned) + " runs, more than " + std::to_string(kStudyValues);
    return answer;
  }

  DataList given = data_of(program, request.data, request.source);
  auto start = std::chrono::steady_clock::now();
  std::vector<std::vector<StudyRun>> tables;
  std::vector<Study> done;  // each table's study, its values those that were run
  bool over = false;
  // One table for each value of the second item (one without it).
  for (std::size_t t = 0; t < second_values.size() && !over; ++t) {
    std::optional<DataList> data;
    if (studies.size() == 2) {
      std::optional<std::string> text = with_item(program, given, studies[1].item, second_values[t]);
      if (!text) {
        // run_study names the items there are.
        std::string error;
        run_study(program, given, Study{studies[1].item, {second_values[t]}, kTolerance, studies[1].text}, error);
        answer.error = name + ": " + error;
        return answer;
      }
      data = data_file(std::move(*text), request.source);
    }
    const DataList& table_data = data ? *data : given;
    tables.emplace_back();
    done.push_back(Study{first.item, {}});
    // One run for each value of the first item, while the budget lasts.
    for (const std::string& value : first.values) {
      if (answer.runs > 0 && std::chrono::steady_clock::now() - start > budget) {
        over = true;
        break;
      }
      std::string error;
      std::optional<std::vector<StudyRun>> runs =
          run_study(program, table_data, Study{first.item, {value}, kTolerance, first.text}, error);
      if (!runs) {
        answer.error = name + ": " + error;
        return answer;
      }
      keep_quantities(*runs, request.results);
      tables.back().push_back(std::move(runs->front()));
      done.back().values.push_back(value);
      ++answer.runs;
    }
    if (tables.back().empty()) {
      tables.pop_back();
      done.pop_back();
    }
  }
  if (over)
    answer.stopped = "the study was stopped after " + std::to_string(answer.runs) + " of " +
                     std::to_string(answer.planned) + " runs: it passed the " +
                     figure(static_cast<double>(budget.count()) / 1000, "%g") +
                     " s a study may take here (the command line runs it all)";

  long outside = 0, faults = 0;
  for (const std::vector<StudyRun>& runs : tables)
    for (const StudyRun& run : runs) {
      faults += !run.fault.empty();
      bool out = false;
      for (const accurate::Row& row : run.rows) out = out || !row.ok();
      outside += out;
    }
  std::string items = first.item + (studies.size() == 2 ? " and " + studies[1].item : "");
  answer.summary = name + ": study of " + items + ": " + std::to_string(answer.runs) + " runs, " +
                   std::to_string(outside) + " with a result outside its bound, " + std::to_string(faults) +
                   " stopped by a fault";

  if (studies.size() == 1) {
    answer.table = study_table(program, done[0], tables[0]);
    answer.csv = study_csv(done[0], tables[0]);
    answer.json = study_json(program, done[0], tables[0]);
  } else {
    // Each table under the value of the second item; the CSV with a column
    // for it, the JSON a list of the studies, each with its value.
    const Study& second = studies[1];
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t t = 0; t < tables.size(); ++t) {
      answer.table += (t > 0 ? "\n" : "") + std::string("WITH ") + second.item + "=" + second.values[t] + "\n" +
                      study_table(program, done[t], tables[t]);
      std::istringstream lines(study_csv(done[t], tables[t]));
      std::size_t row = 0;
      // One pass over the CSV's lines, the header first (once).
      for (std::string line; std::getline(lines, line); ++row) {
        if (row == 0 && t > 0) continue;
        answer.csv += (row == 0 ? second.item : second.values[t]) + "," + line + "\n";
      }
      nlohmann::ordered_json one;
      one["with"] = {{"item", second.item}, {"value", std::strtod(second.values[t].c_str(), nullptr)}};
      one.update(nlohmann::ordered_json::parse(study_json(program, done[t], tables[t])));
      list.push_back(std::move(one));
    }
    answer.json = list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  }
  if (!tables.empty()) answer.first = tables[0];

  if (request.picture) {
    std::string script = studies.size() == 1 ? study_plot(program, done[0], tables[0])
                                             : family_plot(program, first, studies[1], tables);
    std::string error;
    answer.picture = draw_script(script, "study.svg", error);
    if (!answer.picture) answer.picture_note = error;
  }
  return answer;
}

}  // namespace serve
