// Exports of a run's recorded results: the main series as CSV, everything
// as JSON.
#include <charconv>
#include <nlohmann/json.hpp>

#include "console/console.h"

namespace console {

std::string shortest(float value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

namespace {

// "name (unit)", or the name alone.
std::string headed(const char* name, const char* unit) {
  std::string text = name;
  if (*unit != '\0') text.append(" (").append(unit).append(")");
  return text;
}

// A CSV field: quoted where it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A set number of 0 or 1 on each row counts as a single set, and csv_text then leaves the set
// column out.
bool several_sets(const Recording& recording) {
  for (const RecordedRow& row : recording.rows)
    if (row.set > 1) return true;
  return false;
}

// Wrapping one side in a string_view compares the characters; == on two plain pointers would
// compare addresses. A name with no match gives "", which reads as no unit.
const char* unit_of(const Program& program, const char* result) {
  for (const ResultItem& item : program.results)
    if (std::string_view(item.name) == result) return item.unit;
  return "";
}

}  // namespace

// The header and the rows both test `sets` for the leading column and its comma, so the two must
// change together. A row of 1.5 and 2 in set 2 becomes "2,1.5,2", or "1.5,2" without the set
// column.
std::string csv_text(const Program& program, const Recording& recording) {
  if (program.series.empty()) return "";
  const Series& main = program.series.front();
  bool sets = several_sets(recording);
  std::string text = sets ? "set" : "";
  for (std::size_t i = 0; i < main.columns.size(); ++i)
    text.append(i > 0 || sets ? "," : "").append(csv_field(headed(main.columns[i].name, main.columns[i].unit)));
  text += "\r\n";
  for (const RecordedRow& row : recording.rows) {
    // Series are matched by address, so the rows must point into this very program's series; a row
    // pointing at an equal copy would be skipped.
    if (row.series != &main) continue;
    std::string line = sets ? std::to_string(row.set) : "";
    for (std::size_t i = 0; i < row.values.size(); ++i) line.append(i > 0 || sets ? "," : "").append(shortest(row.values[i]));
    text += line + "\r\n";
  }
  return text;
}

std::string json_text(const Program& program, const Recording& recording) {
  using nlohmann::ordered_json;
  // An ordered_json keeps its keys in the order of insertion, so the order of the assignments
  // below is the order in the output.
  ordered_json doc;
  doc["program"] = program.name;
  doc["summary"] = program.summary;
  doc["complete"] = recording.complete;
  if (!recording.complete) doc["stopped by"] = recording.fault;
  if (recording.rows_cut) doc["rows cut at"] = Console::kRecordedRows;

  // Units of the data items from the layout, by name.
  auto item_unit = [&](const char* name) -> const char* {
    for (const DataRecord& record : program.layout)
      for (const DataItem& item : record.items)
        if (std::string_view(item.name) == name) return item.unit;
    return "";
  };
  ordered_json data = ordered_json::array();
  for (const accurate::Item& item : recording.run.items) {
    ordered_json entry;
    entry["name"] = item.name;
    if (item.index > 0) entry["index"] = item.index;
    // An indexed item carries its record number even when that is 0.
    if (item.number > 0 || item.index > 0) entry["record"] = item.number;
    if (item.text.empty() && !std::isnan(item.single)) {
      // Going through the shortest text gives the double nearest to the short decimal, so the dump
      // shows 0.1 and not the widened single's long tail.
      entry["value"] = std::stod(shortest(static_cast<float>(item.single)));
    } else {
      entry["text"] = item.text;
    }
    entry["unit"] = item_unit(item.name);
    data.push_back(entry);
  }
  doc["data"] = data;

  ordered_json results = ordered_json::array();
  for (const accurate::Result& result : recording.run.results) {
    ordered_json entry;
    entry["name"] = result.name;
    if (result.group > 0) entry["set"] = result.group;
    entry["value"] = std::stod(shortest(static_cast<float>(result.value)));
    entry["printed"] = result.printed;
    entry["unit"] = unit_of(program, result.name);
    results.push_back(entry);
  }
  doc["results"] = results;

  ordered_json series = ordered_json::array();
  for (const Series& s : program.series) {
    ordered_json entry;
    entry["name"] = s.name;
    entry["title"] = s.title;
    ordered_json columns = ordered_json::array();
    for (const Column& column : s.columns) columns.push_back({{"name", column.name}, {"unit", column.unit}});
    entry["columns"] = columns;
    ordered_json rows = ordered_json::array();
    // Each series scans all the recorded rows, so rows interleaved during the run come out grouped
    // by series, still in recorded order.
    for (const RecordedRow& row : recording.rows) {
      if (row.series != &s) continue;
      ordered_json values = ordered_json::array();
      // A NaN or an infinity passes through the text and stod unchanged, and the dump writes it as
      // null.
      for (float v : row.values) values.push_back(std::stod(shortest(v)));
      ordered_json r;
      if (row.set > 0) r["set"] = row.set;
      r["values"] = values;
      rows.push_back(r);
    }
    entry["rows"] = rows;
    series.push_back(entry);
  }
  doc["series"] = series;
  return doc.dump(2) + "\n";
}

}  // namespace console
