// Studies of one data item: the program run once per value, in process,
// every other item as given; the table, exports and picture of the runs.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <sstream>
#include <unordered_map>

#include "app/app.h"
#include "app/csv_out.h"
#include "app/json_out.h"
#include "app/options.h"
#include "app/run_once.h"

namespace app {

using namespace console;

namespace {


// A value of --vary read as the data list reads a number: its text without
// the blanks around it, and the number; "" where it is one a study can
// run, or why it is not.
// `whole` is --vary's argument, which the messages name.
std::string read_number(std::string_view whole, std::string_view text, std::string& written, double& value) {
  std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  written = first == std::string_view::npos ? "" : std::string(text.substr(first, last - first + 1));
  std::string form = numeric_form(written);
  if (form.empty()) return argument_message("--vary", whole, shown_item(text) + " is not a number");
  value = std::strtod(form.c_str(), nullptr);
  if (!std::isfinite(value)) return argument_message("--vary", whole, shown_item(text) + " is too large");
  return "";
}

// The number a study's value stands for ("1D3" is 1000).
double study_value(const std::string& value) { return std::strtod(numeric_form(value).c_str(), nullptr); }

}  // namespace

std::string study_name(const ItemPlace& place) {
  std::string name = place.name();
  if (place.record->repeat != DataRecord::Once) name += "[" + std::to_string(place.number) + "]";
  return name;
}

std::optional<Study> parse_study(std::string_view text, std::string& error) {
  std::size_t equals = text.find('=');
  auto refuse = [&](const std::string& what) {
    error = argument_message("--vary", text, what);
    return std::nullopt;
  };
  if (equals == std::string_view::npos || equals == 0) return refuse("ITEM=FROM:TO:STEP or ITEM=V1,V2,... is wanted");
  Study study{std::string(text.substr(0, equals)), {}};
  study.text = text;
  // An item's name is printable and has no blank, so every message and
  // heading that shows it stays one line.
  for (char c : study.item) {
    if (c <= ' ' || c > '~') return refuse(shown_item(study.item) + " is not an item's name");
  }
  std::string_view values = text.substr(equals + 1);
  if (values.find(':') != std::string_view::npos) {
    std::size_t a = values.find(':'), b = values.find(':', a + 1);
    if (b == std::string_view::npos || values.find(':', b + 1) != std::string_view::npos)
      return refuse("FROM:TO:STEP is three numbers");
    std::string_view parts[] = {values.substr(0, a), values.substr(a + 1, b - a - 1), values.substr(b + 1)};
    double numbers[3];
    std::string written;
    for (int i = 0; i < 3; ++i) {
      error = read_number(text, parts[i], written, numbers[i]);
      if (!error.empty()) return std::nullopt;
    }
    double from = numbers[0], to = numbers[1], step = numbers[2];
    if (step == 0) return refuse("the step must not be 0");
    if ((to - from) * step < 0)
      return refuse(std::string("the step must be ") + (step > 0 ? "negative" : "positive") + " to go from " +
                    accurate::shown(from, "%g") + " to " + accurate::shown(to, "%g"));
    // The values FROM + k STEP up to TO (a thousandth of a step of slack
    // for the decimals' rounding), each formed afresh.
    double count = std::floor((to - from) / step + 1e-3) + 1;
    if (!(count <= static_cast<double>(kStudyValues)))
      return refuse((std::isfinite(count) ? accurate::shown(count, "%.0f") + " values, " : "") + "more than " +
                    std::to_string(kStudyValues) + (std::isfinite(count) ? "" : " values"));
    // count values, at most kStudyValues.
    for (long k = 0; k < static_cast<long>(count); ++k) study.values.push_back(accurate::shown(from + k * step, "%.9g"));
  } else {
    // One value per comma, at most kStudyValues + 1 of them before the refusal.
    for (std::size_t at = 0; at <= values.size();) {
      std::size_t comma = values.find(',', at);
      if (comma == std::string_view::npos) comma = values.size();
      double v;
      std::string written;
      error = read_number(text, values.substr(at, comma - at), written, v);
      if (!error.empty()) return std::nullopt;
      study.values.push_back(std::move(written));
      if (study.values.size() > kStudyValues) return refuse("more than " + std::to_string(kStudyValues) + " values");
      at = comma + 1;
    }
  }
  if (study.values.empty()) return refuse("no value to run");
  return study;
}

std::optional<std::vector<StudyRun>> run_study(const Program& program, const DataList& data, const Study& study,
                                               std::string& error) {
  // The messages name --vary's argument as given (a study that a caller
  // made names its item alone).
  std::string given = study.text.empty() ? study.item : study.text;
  if (program.method.layout.empty()) {
    error = argument_message("--vary", given, std::string(program.name) + " reads no data, so it has no item to vary");
    return std::nullopt;
  }
  // The items as given, and which of them the study replaces: the one of
  // that name, or the one a bare name ("Q" for Q[1], "H1" for H1(1)) stands
  // for where it stands for only one.
  std::vector<SplitItem> items = data.remaining_items();
  LayoutCursor places(program.method.layout);
  std::optional<std::size_t> target;
  std::vector<std::pair<std::size_t, std::string>> bare;
  std::string names;
  std::size_t named = 0;
  // One place per item given, to the layout's last.
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    std::string name = study_name(*place);
    if (name == study.item) {
      target = i;
    } else if (study.item == place->item->name || study.item == place->name()) {
      bare.emplace_back(i, name);
    }
    if (named++ < 60) names += (names.empty() ? "" : ", ") + name;
    places.advance(items[i].text);
  }
  if (!target && bare.size() == 1) target = bare[0].first;
  if (!target && bare.size() > 1) {
    constexpr std::size_t kListed = 10;
    std::string names_of;
    for (std::size_t i = 0; i < std::min(bare.size(), kListed); ++i) names_of += (i > 0 ? ", " : "") + bare[i].second;
    if (bare.size() > kListed) names_of += " and " + std::to_string(bare.size() - kListed) + " more";
    error = argument_message("--vary", given,
                             study.item + " stands for " + std::to_string(bare.size()) + " items here: " + names_of +
                                 "; name one");
    return std::nullopt;
  }
  if (!target) {
    error = argument_message("--vary", given,
                             "no data item " + study.item + " in the data; " +
                                 (named == 0 ? "the data hold no items"
                                             : "the items are " + names + (named > 60 ? ", ..." : "")));
    return std::nullopt;
  }

  std::vector<StudyRun> runs;
  runs.reserve(study.values.size());
  RunSetup setup;  // the report and the messages dropped
  for (const std::string& value : study.values) {
    // One data line of every item, the study's one replaced. An item that
    // starts with '#' is quoted, so it cannot begin a comment.
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string& text = i == *target ? value : items[i].text;
      bool quote = i != *target && (items[i].quoted || text.starts_with("#"));
      line += (i > 0 ? "," : "") + (quote ? "\"" + text + "\"" : text);
    }
    RunOutcome outcome = run_once(program, DataList({{line, 1}}, "the study's data"), setup);
    StudyRun run{value, std::move(outcome.rows), std::move(outcome.run.results),
                 outcome.status == 0 ? "" : outcome.fault_name, std::nullopt, 0};
    // The items are recorded in the order they are read, as they stand on the line.
    const std::vector<record::Item>& read = outcome.recording.items;
    if (*target < read.size() && !read[*target].text) run.stored = read[*target].single;
    if (outcome.status == 0) run.read = static_cast<int>(items.size()) - outcome.items_left;
    runs.push_back(std::move(run));
  }
  return runs;
}

std::vector<std::string> study_notes(const Study& study, const std::vector<StudyRun>& runs) {
  std::vector<std::string> notes;
  // Values stored alike, by the stored value's bits: 0 and -0 differ for a program.
  std::unordered_map<std::uint64_t, std::size_t> first;
  std::size_t repeats = 0, example = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].stored) continue;
    auto [at, fresh] = first.emplace(std::bit_cast<std::uint64_t>(*runs[i].stored), i);
    if (!fresh && repeats++ == 0) example = i;
  }
  if (repeats > 0) {
    const StudyRun& run = runs[example];
    std::string earlier = runs[first.at(std::bit_cast<std::uint64_t>(*run.stored))].value;
    std::string stored = " (" + shortest(static_cast<float>(*run.stored)) + ")";
    notes.push_back("--vary " + study.item + ": " +
                    (repeats == 1 ? run.value + " is stored as " + earlier + " is" + stored + ": its run repeats that one"
                                  : std::to_string(repeats) + " values are stored as an earlier one is, the first " +
                                        run.value + " as " + earlier + stored + ": their runs repeat those"));
  }
  return notes;
}

namespace {

// A study's columns: one per quantity (its name, unit and data set) that
// some run ended normally with, in the order the runs give them, and where
// each run's rows (or printed results, for a program without a check)
// stand among them.
struct Columns {
  bool checked = false;  // the columns are the check's rows
  std::vector<std::string> names;
  std::vector<std::vector<std::size_t>> of_run;  // each run's rows' (or results') columns, in order

  // A run's rows (or results) by column, nullptr where it has none.
  template <class T>
  std::vector<const T*> cells(std::size_t run, const std::vector<T>& values) const {
    std::vector<const T*> out(names.size(), nullptr);
    for (std::size_t i = 0; i < values.size() && i < of_run[run].size(); ++i) out[of_run[run][i]] = &values[i];
    return out;
  }
};

std::string group_name(int group) { return group > 0 ? "set " + std::to_string(group) + ": " : ""; }

// The names of a run's columns, in its order: "set 2: critical depth YC (m)";
// a name the run gives twice is told apart by a count after it.
std::vector<std::string> column_keys(const StudyRun& run, bool checked) {
  std::vector<std::string> keys;
  if (checked) {
    for (const accurate::Row& row : run.rows)
      keys.push_back(group_name(row.group) + row.quantity + (row.unit.empty() ? "" : " (" + row.unit + ")"));
  } else {
    for (const accurate::Result& result : run.results) keys.push_back(group_name(result.group) + result.name);
  }
  std::unordered_map<std::string, int> seen;
  for (std::string& key : keys)
    if (int times = seen[key]++; times > 0) key += " #" + std::to_string(times + 1);
  return keys;
}

Columns columns_of(const std::vector<StudyRun>& runs) {
  Columns columns;
  for (const StudyRun& run : runs) columns.checked = columns.checked || (run.fault.empty() && !run.rows.empty());
  // Each run's new quantities go in after the last of its quantities that
  // an earlier run gave, so a quantity that one run lacks keeps its place
  // among the others.
  std::list<std::string> order;
  std::unordered_map<std::string, std::list<std::string>::iterator> placed;
  for (const StudyRun& run : runs) {
    if (!run.fault.empty()) continue;
    auto next = order.begin();
    for (std::string& key : column_keys(run, columns.checked)) {
      auto found = placed.find(key);
      if (found == placed.end()) found = placed.emplace(key, order.insert(next, key)).first;
      next = std::next(found->second);
    }
  }
  std::unordered_map<std::string, std::size_t> index;
  for (const std::string& key : order) {
    index.emplace(key, columns.names.size());
    columns.names.push_back(key);
  }
  for (const StudyRun& run : runs) {
    std::vector<std::size_t>& at = columns.of_run.emplace_back();
    if (!run.fault.empty()) continue;
    for (const std::string& key : column_keys(run, columns.checked)) at.push_back(index.at(key));
  }
  return columns;
}

std::string cell(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text + " ";
}

const char* item_unit(const Program& program, const std::string& item) {
  std::string base = item.substr(0, item.find_first_of("[("));
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& d : record.items)
      if (base == d.name) return d.unit;
  return "";
}

}  // namespace

std::string study_table(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  Columns columns = columns_of(runs);
  const std::vector<std::string>& names = columns.names;
  bool checked = columns.checked;
  std::string unit = item_unit(program, study.item);
  std::string text = "STUDY: " + std::string(program.name) + " with " + study.item +
                     (unit.empty() ? "" : " (" + unit + ")") + " from " + study.values.front() + " to " +
                     study.values.back() + ", " + std::to_string(runs.size()) + " runs\n";
  for (std::size_t q = 0; q < names.size(); ++q)
    text += "  [" + std::to_string(q + 1) + "] " + names[q] + (checked ? ": printed, accurate, error %, status" : "") + "\n";
  text += cell(study.item, 12);
  for (std::size_t q = 0; q < names.size(); ++q) {
    std::string n = "[" + std::to_string(q + 1) + "]";
    text += checked ? cell(n + " printed", 14) + cell("accurate", 14) + cell("error %", 9) + cell("", 7)
                    : cell(n + " printed", 14);
  }
  text += "\n";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const StudyRun& run = runs[r];
    text += cell(run.value, 12);
    if (!run.fault.empty()) {
      text += run.fault + "\n";
      continue;
    }
    if (checked) {
      for (const accurate::Row* row : columns.cells(r, run.rows)) {
        if (row == nullptr) {
          text += cell("-", 14) + cell("-", 14) + cell("-", 9) + cell("-", 7);
          continue;
        }
        bool relative = row->accurate && *row->accurate != 0;
        text += cell(row->printed, 14) + cell(row->accurate ? accurate::shown(*row->accurate, "%.9g") : "none", 14) +
                cell(relative ? accurate::shown(100 * row->difference() / std::fabs(*row->accurate), "%.4f") : "-", 9) +
                cell(accurate::status_name(accurate::status(*row, study.tolerance)), 7);
      }
    } else {
      for (const accurate::Result* result : columns.cells(r, run.results))
        text += cell(result != nullptr ? result->printed : "-", 14);
    }
    text += "\n";
  }
  return text;
}

std::string study_csv(const Study& study, const std::vector<StudyRun>& runs) {
  Columns columns = columns_of(runs);
  const std::vector<std::string>& names = columns.names;
  bool checked = columns.checked;
  std::ostringstream text;
  CsvOut csv(text);
  csv.field(study.item);
  for (const std::string& name : names) {
    if (!checked) {
      csv.field(name);
      continue;
    }
    // Bound: the four columns of a quantity.
    for (const char* part : {" printed", " accurate", " error %", " status"}) csv.field(name + part);
  }
  csv.end_row();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const StudyRun& run = runs[r];
    csv.field(run.value);
    if (!run.fault.empty()) {
      // A quantity's columns empty but its last, which names the fault.
      for (std::size_t q = 0; q < names.size(); ++q) {
        // Bound: the three empty columns of a checked quantity.
        for (int empty = checked ? 3 : 0; empty > 0; --empty) csv.field("");
        csv.field(run.fault);
      }
    } else if (checked) {
      for (const accurate::Row* row : columns.cells(r, run.rows)) {
        if (row == nullptr) {
          // Bound: the four columns of a quantity.
          for (int empty = 0; empty < 4; ++empty) csv.field("");
          continue;
        }
        bool relative = row->accurate && *row->accurate != 0;
        csv.field(row->printed);
        csv.field(row->accurate ? accurate::shown(*row->accurate, "%.17g") : "");
        csv.field(relative ? accurate::shown(100 * row->difference() / std::fabs(*row->accurate), "%.6g") : "");
        csv.field(accurate::status_name(accurate::status(*row, study.tolerance)));
      }
    } else {
      for (const accurate::Result* result : columns.cells(r, run.results))
        csv.field(result != nullptr ? std::string_view(result->printed) : std::string_view());
    }
    csv.end_row();
  }
  return std::move(text).str();
}

void write_study_json(const Program& program, const Study& study, const std::vector<StudyRun>& runs, std::ostream& out) {
  Columns columns = columns_of(runs);
  JsonOut json(out);
  json.object();
  json.key("program");
  json.value(program.name);
  json.key("item");
  json.value(study.item);
  json.key("unit");
  json.value(item_unit(program, study.item));
  // Each run's rows stand in the order of the quantities, null where a run has none.
  json.key("quantities");
  json.array();
  if (columns.checked)
    for (const std::string& name : columns.names) json.value(name);
  json.end();
  json.key("runs");
  json.array();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const StudyRun& run = runs[r];
    json.object();
    json.key("value");
    json.value(study_value(run.value));
    if (!run.fault.empty()) {
      json.key("fault");
      json.value(run.fault);
    }
    json.key("rows");
    json.array();
    if (run.fault.empty()) {
      for (const accurate::Row* row : columns.cells(r, run.rows)) {
        if (row == nullptr) {
          json.null();
          continue;
        }
        json.object(JsonOut::Inline);
        json.key("quantity");
        json.value(row->quantity);
        json.key("unit");
        json.value(row->unit);
        if (row->group > 0) {
          json.key("set");
          json.value(row->group);
        }
        json.key("printed");
        json.value(row->printed);
        json.key("accurate");
        if (row->accurate) {
          json.value(*row->accurate);
        } else {
          json.null();
        }
        json.key("allowed");
        json.value(row->allowed);
        json.key("status");
        json.value(accurate::status_name(accurate::status(*row, study.tolerance)));
        json.key("reason");
        json.value(row->reason);
        json.end();
      }
    }
    json.end();
    json.key("results");
    json.array();
    for (const accurate::Result& result : run.results) {
      json.object(JsonOut::Inline);
      json.key("name");
      json.value(result.name);
      json.key("printed");
      json.value(result.printed);
      json.key("value");
      json.value(result.value);
      json.end();
    }
    json.end();
    json.end();
  }
  json.end();
  json.end();
  json.finish();
}

std::string study_json(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  std::ostringstream out;
  write_study_json(program, study, runs, out);
  return out.str();
}

std::string study_plot(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  Columns columns = columns_of(runs);
  const std::vector<std::string>& names = columns.names;
  bool checked = columns.checked;
  std::string unit = item_unit(program, study.item);
  std::string xlabel = gnuplot_text(study.item + (unit.empty() ? "" : " (" + std::string(unit) + ")"));
  std::size_t panels = std::min<std::size_t>(names.size(), 4);
  std::string script;
  for (std::size_t q = 0; q < panels; ++q) {
    // Columns: the item, printed, accurate (NaN where none), printed where
    // outside its bound and where coarse (NaN elsewhere).
    script += "$q" + std::to_string(q) + " << EOD\n";
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const StudyRun& run = runs[r];
      if (!run.fault.empty()) continue;
      std::string x = accurate::shown(study_value(run.value), "%.17g");
      if (checked) {
        const accurate::Row* row = columns.cells(r, run.rows)[q];
        if (row == nullptr) continue;
        accurate::Status status = accurate::status(*row, study.tolerance);
        std::string printed = accurate::shown(row->printed_value, "%.9g");
        script += x + " " + printed + " " + (row->accurate ? accurate::shown(*row->accurate, "%.17g") : "NaN") + " " +
                  (status == accurate::Status::Outside ? printed : "NaN") + " " +
                  (status == accurate::Status::Coarse ? printed : "NaN") + "\n";
      } else if (const accurate::Result* result = columns.cells(r, run.results)[q]; result != nullptr) {
        script += x + " " + accurate::shown(result->printed_value(), "%.9g") + " NaN NaN NaN\n";
      }
    }
    script += "EOD\n";
  }
  script += "set multiplot layout " + std::to_string(std::max<std::size_t>(panels, 1)) + ",1 title '" +
            gnuplot_text(std::string(program.name) + ": how the results change with " + study.item) + "'\n";
  script += "set grid\nset key outside right top\nset xlabel '" + xlabel + "'\n";
  for (std::size_t q = 0; q < panels; ++q) {
    script += "set ylabel '" + gnuplot_text(names[q]) + "'\n";
    script += "plot $q" + std::to_string(q) + " using 1:2 with linespoints pt 7 ps 0.5 title 'printed (the method)', "
              "$q" + std::to_string(q) + " using 1:3 with lines lw 2 title 'accurate', "
              "$q" + std::to_string(q) + " using 1:4 with points pt 6 ps 1.2 lc 'red' title 'outside its bound', "
              "$q" + std::to_string(q) + " using 1:5 with points pt 8 ps 1.2 lc 'dark-orange' title 'coarse: more than " +
              accurate::shown(100 * study.tolerance, "%g") + " % off'\n";
  }
  script += "unset multiplot\n";
  return script;
}

}  // namespace app
