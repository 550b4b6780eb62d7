// A study's table for people, its CSV and its JSON: a row per run, a
// column (or four: printed, accurate, error, status) per quantity, and in a
// study of two items a block, a column or a document for each value of the
// second.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/csv_out.h"
#include "app/json_out.h"
#include "app/study.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

namespace {

// The number a study's value stands for ("1D3" is 1000).
double study_value(const std::string& value) { return std::strtod(numeric_form(value).c_str(), nullptr); }

std::string cell(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text + " ";
}
// The same put at the end of `text`.
void put_cell(std::string& text, std::string_view value, std::size_t width) {
  if (value.size() < width) text.append(width - value.size(), ' ');
  text.append(value).append(" ");
}

// A value as the table shows it: a text in quotes, as data write it, so
// that an empty one or one with blanks shows.
std::string shown_value(const Study& study, const std::string& value) {
  return study.texts ? "\"" + value + "\"" : value;
}

// The values a study ran, for its heading: "from 1 to 100", or the texts
// "over "SI", "US"".
template <class Values>
std::string values_text(const Study& study, const Values& values) {
  if (values.empty()) return "";
  if (!study.texts) return "from " + values.front() + " to " + values.back();
  constexpr std::size_t kListed = 5;
  std::string text = "over ";
  for (std::size_t i = 0; i < std::min(values.size(), kListed); ++i)
    text += (i > 0 ? ", " : "") + shown_value(study, values[i]);
  return values.size() > kListed ? text + ", ... (" + std::to_string(values.size()) + " texts)" : text;
}

// The values of a table's runs, as values_text reads them.
struct RunValues {
  const std::vector<StudyRun>& runs;
  bool empty() const { return runs.empty(); }
  std::size_t size() const { return runs.size(); }
  const std::string& operator[](std::size_t i) const { return runs[i].value; }
  const std::string& front() const { return runs.front().value; }
  const std::string& back() const { return runs.back().value; }
};

std::string item_text(const Program& program, const std::string& item, const StudyRuns& runs) {
  std::string unit = study_unit(program, item, &runs);
  return item + (unit.empty() ? "" : " (" + unit + ")");
}

// The error of a row in per cent of its accurate value, where it has one that is not 0.
std::optional<double> error_percent(const StudyRow& row) {
  if (!row.accurate || *row.accurate == 0) return std::nullopt;
  return 100 * (row.printed_value - *row.accurate) / std::fabs(*row.accurate);
}

}  // namespace

std::string study_table(const Program& program, const StudyRuns& runs, const StudyColumns& columns) {
  std::ostringstream text;
  write_study_table(program, runs, columns, text);
  return text.str();
}

void write_study_table(const Program& program, const StudyRuns& runs, const StudyColumns& columns, std::ostream& out) {
  const StudySpec& spec = runs.spec;
  bool checked = columns.checked;
  static const std::vector<StudyRun> none;
  constexpr std::size_t kStretch = 1 << 16;
  std::vector<std::string> seconds;
  if (spec.second) seconds.assign(spec.second->values.begin(), spec.second->values.begin() + runs.tables.size());
  std::string text = "STUDY: " + std::string(program.name) + " with " + item_text(program, spec.first.item, runs) + " " +
                     values_text(spec.first, RunValues{runs.tables.empty() ? none : runs.tables.front()});
  if (spec.second) text += " for each " + item_text(program, spec.second->item, runs) + " " + values_text(*spec.second, seconds);
  text += ", " + std::to_string(runs.runs()) + " runs\n";

  // The legend: each quantity shown by its name, then in full.
  std::size_t name_width = 0;
  for (std::size_t q : columns.shown) name_width = std::max(name_width, columns.quantities[q].name.size());
  for (std::size_t q : columns.shown) {
    const StudyQuantity& quantity = columns.quantities[q];
    text += "  " + quantity.name + std::string(name_width - quantity.name.size() + 2, ' ') + quantity.key + "\n";
  }
  if (checked && !columns.shown.empty()) text += "  each result: printed, accurate, error %, status\n";

  // The column heads, each as wide as its name needs.
  std::vector<std::size_t> widths;
  std::string heads = cell(spec.first.item, 12);
  for (std::size_t q : columns.shown) {
    std::string head = columns.quantities[q].name + (checked ? " printed" : "");
    widths.push_back(std::max<std::size_t>(14, head.size()));
    heads += checked ? cell(head, widths.back()) + cell("accurate", 14) + cell("error %", 9) + cell("", 7)
                     : cell(head, widths.back());
  }
  heads += "\n";
  // Every run once, and each quantity shown once.
  for (std::size_t t = 0; t < runs.tables.size(); ++t) {
    if (spec.second)
      text += std::string(t > 0 ? "\n" : "") + "WITH " + spec.second->item + "=" + shown_value(*spec.second, spec.second->values[t]) + "\n";
    text += heads;
    for (std::size_t r = 0; r < runs.tables[t].size(); ++r) {
      const StudyRun& run = runs.tables[t][r];
      put_cell(text, spec.first.texts ? shown_value(spec.first, run.value) : run.value, 12);
      // Written out a stretch at a time, so that a long study's table is
      // never held whole.
      if (text.size() >= kStretch) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
      if (!run.fault.empty()) {
        text.append(run.fault).append("\n");
        continue;
      }
      if (checked) {
        std::vector<const StudyRow*> rows = columns.cells(t, r, run.rows);
        for (std::size_t i = 0; i < columns.shown.size(); ++i) {
          const StudyRow* row = rows[columns.shown[i]];
          if (row == nullptr) {
            put_cell(text, "-", widths[i]);
            put_cell(text, "-", 14);
            put_cell(text, "-", 9);
            put_cell(text, "-", 7);
            continue;
          }
          std::optional<double> error = error_percent(*row);
          put_cell(text, row->printed, widths[i]);
          put_cell(text, row->accurate ? accurate::shown(*row->accurate, "%.9g") : "none", 14);
          put_cell(text, error ? accurate::shown(*error, "%.4f") : "-", 9);
          put_cell(text, accurate::status_name(row->status), 7);
        }
      } else {
        std::vector<const accurate::Result*> results = columns.cells(t, r, run.results);
        for (std::size_t i = 0; i < columns.shown.size(); ++i) {
          const accurate::Result* result = results[columns.shown[i]];
          put_cell(text, result != nullptr ? std::string_view(result->printed) : "-", widths[i]);
        }
      }
      text += "\n";
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string study_csv(const StudyRuns& runs, const StudyColumns& columns) {
  const StudySpec& spec = runs.spec;
  bool checked = columns.checked;
  std::ostringstream text;
  CsvOut csv(text);
  if (spec.second) csv.field(spec.second->item);
  csv.field(spec.first.item);
  for (std::size_t q : columns.exported) {
    const std::string& key = columns.quantities[q].key;
    if (!checked) {
      csv.field(key);
      continue;
    }
    // Bound: the four columns of a quantity.
    for (const char* part : {" printed", " accurate", " error %", " status"}) csv.field(key + part);
  }
  csv.end_row();
  // Every run once, and each quantity exported once.
  for (std::size_t t = 0; t < runs.tables.size(); ++t) {
    for (std::size_t r = 0; r < runs.tables[t].size(); ++r) {
      const StudyRun& run = runs.tables[t][r];
      if (spec.second) csv.field(spec.second->values[t]);
      csv.field(run.value);
      if (!run.fault.empty()) {
        // A quantity's columns empty but its last, which names the fault.
        for (std::size_t i = 0; i < columns.exported.size(); ++i) {
          // Bound: the three empty columns of a checked quantity.
          for (int empty = checked ? 3 : 0; empty > 0; --empty) csv.field("");
          csv.field(run.fault);
        }
      } else if (checked) {
        std::vector<const StudyRow*> rows = columns.cells(t, r, run.rows);
        for (std::size_t q : columns.exported) {
          const StudyRow* row = rows[q];
          if (row == nullptr) {
            // Bound: the four columns of a quantity.
            for (int empty = 0; empty < 4; ++empty) csv.field("");
            continue;
          }
          std::optional<double> error = error_percent(*row);
          csv.field(row->printed);
          csv.field(row->accurate ? accurate::shown(*row->accurate, "%.17g") : "");
          csv.field(error ? accurate::shown(*error, "%.6g") : "");
          csv.field(accurate::status_name(row->status));
        }
      } else {
        std::vector<const accurate::Result*> results = columns.cells(t, r, run.results);
        for (std::size_t q : columns.exported)
          csv.field(results[q] != nullptr ? std::string_view(results[q]->printed) : std::string_view());
      }
      csv.end_row();
    }
  }
  return std::move(text).str();
}

namespace {

// A study's value in JSON: a number, or a text.
void json_value(JsonOut& json, const Study& study, const std::string& value) {
  if (study.texts) {
    json.value(value);
  } else {
    json.value(study_value(value));
  }
}

// The document of one table of a study: the program, the item, the
// quantities and the runs; "with" the second item's value first, in a
// study of two items.
void write_table_json(JsonOut& json, const Program& program, const StudyRuns& runs, const StudyColumns& columns,
                      std::size_t t) {
  const StudySpec& spec = runs.spec;
  json.object();
  if (spec.second) {
    json.key("with");
    json.object(JsonOut::Inline);
    json.key("item");
    json.value(spec.second->item);
    json.key("value");
    json_value(json, *spec.second, spec.second->values[t]);
    json.end();
  }
  json.key("program");
  json.value(program.name);
  if (spec.units) {
    json.key("units");
    json.value(units_name(*spec.units));
  }
  json.key("item");
  json.value(spec.first.item);
  json.key("unit");
  json.value(study_unit(program, spec.first.item, &runs));
  // Each run's rows stand in the order of the quantities, null where a run has none.
  json.key("quantities");
  json.array();
  if (columns.checked)
    for (std::size_t q : columns.exported) json.value(columns.quantities[q].key);
  json.end();
  json.key("names");
  json.array();
  if (columns.checked)
    for (std::size_t q : columns.exported) json.value(columns.quantities[q].name);
  json.end();
  json.key("runs");
  json.array();
  // Each run of the table once, and each quantity exported once.
  for (std::size_t r = 0; r < runs.tables[t].size(); ++r) {
    const StudyRun& run = runs.tables[t][r];
    json.object();
    json.key("value");
    json_value(json, spec.first, run.value);
    if (!run.fault.empty()) {
      json.key("fault");
      json.value(run.fault);
    }
    json.key("rows");
    json.array();
    if (run.fault.empty() && columns.checked) {
      std::vector<const StudyRow*> rows = columns.cells(t, r, run.rows);
      for (std::size_t q : columns.exported) {
        const StudyRow* row = rows[q];
        if (row == nullptr) {
          json.null();
          continue;
        }
        json.object(JsonOut::Inline);
        json.key("name");
        json.value(columns.quantities[q].name);
        json.key("quantity");
        json.value(row->said().quantity);
        json.key("unit");
        json.value(row->said().unit);
        if (row->said().group > 0) {
          json.key("set");
          json.value(row->said().group);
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
        json.value(accurate::status_name(row->status));
        json.key("reason");
        json.value(row->said().reason);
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
}

}  // namespace

void write_study_json(const Program& program, const StudyRuns& runs, const StudyColumns& columns, std::ostream& out) {
  JsonOut json(out);
  if (runs.spec.second) json.array();
  // One document for each table: the one (a study makes its first run
  // always), or one for each value of the second item.
  for (std::size_t t = 0; t < runs.tables.size(); ++t) write_table_json(json, program, runs, columns, t);
  if (runs.spec.second) json.end();
  json.finish();
}

std::string study_json(const Program& program, const StudyRuns& runs, const StudyColumns& columns) {
  std::ostringstream out;
  write_study_json(program, runs, columns, out);
  return out.str();
}

}  // namespace app
