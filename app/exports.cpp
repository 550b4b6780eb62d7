// Exports of a run's recorded results: the main series as CSV, everything
// as JSON, each written to its stream as it goes.
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "app/app.h"
#include "app/csv_out.h"
#include "app/json_out.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

std::string shortest(float value) {
  char buf[64];
  // With no format or precision given, to_chars writes the fewest digits that read back as the
  // same float: 0.1f gives 0.1, not 0.100000001. It adds no terminating zero, so the string is
  // built from the range up to `end`.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

namespace {

// "name (unit)", or the name alone.
std::string headed(const char* name, const char* unit) {
  std::string text = name;
  // `unit` is dereferenced at once: a column without a unit needs an empty string, not a null
  // pointer.
  if (*unit != '\0') text.append(" (").append(unit).append(")");
  return text;
}

}  // namespace

const Series* find_series(const Program& program, std::string_view name) {
  // An empty name matches at the first pass, which makes the first declared series the main one.
  // The pointer returned is into the program's own list, and write_csv compares rows against it by
  // address.
  for (const Series& s : program.method.series)
    if (name.empty() || name == s.name) return &s;
  return nullptr;
}

std::string series_names(const Program& program) {
  std::string text;
  for (const Series& s : program.method.series) text += (text.empty() ? "" : ", ") + std::string(s.name);
  return text;
}

bool write_csv(const Program& program, const record::Recording& recording, std::ostream& out,
               std::string_view series, std::string& error, std::optional<UnitSystem> units) {
  const ShownUnits shown(recording.units, units);
  const Series* chosen = find_series(program, series);
  // A program with no series, or a name it does not have, gives empty output and still returns
  // true, with `error` left alone.
  if (chosen == nullptr) return true;
  const Series& main = *chosen;
  // Settled before the header is written, since the header and every row must agree on whether
  // there is a set column. A last set of 1 gives none, a last set of 2 gives one on all rows.
  bool sets = recording.last_row_set() > 1;
  CsvOut csv(out);
  if (sets) csv.field("set");
  for (const Column& column : main.columns) csv.field(headed(column.name, shown.unit(column.unit).c_str()));
  csv.end_row();
  bool read = recording.each_row([&](const RecordedRow& row) {
    // The recording hands over the rows of all series mixed together; the others are passed over
    // here.
    if (row.series != &main) return;
    if (sets) csv.field(std::to_string(row.set));
    // A value the run could not give (NaN, infinity) is an empty field.
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      // A value beyond the declared columns has no unit to convert from and is written as
      // recorded.
      const float value = k < main.columns.size() ? shown.single(main.columns[k].unit, row.set, row.values[k])
                                                  : row.values[k];
      // The test is on the converted value, so one that is no longer finite after conversion is
      // left empty too, and the later fields keep their columns.
      csv.field(std::isfinite(value) ? shortest(value) : std::string());
    }
    csv.end_row();
  }, error);
  return read;
}

bool write_json(const Program& program, const record::Recording& recording, std::ostream& out, std::string& error,
                std::optional<UnitSystem> units) {
  const ShownUnits shown(recording.units, units);
  JsonOut json(out);
  json.object();
  json.key("program");
  json.value(program.name);
  json.key("summary");
  json.value(program.summary);
  json.key("complete");
  json.value(recording.complete);
  if (!recording.complete) {
    json.key("stopped by");
    json.value(recording.fault);
  }
  if (units) {
    json.key("units");
    json.value(units_name(*units));
  }

  json.key("data");
  json.array();
  // `read` carries the first failure through the rest of the function. Later reads are then
  // skipped, which keeps the first reason in `error`, while the containers are still opened and
  // closed so that the document stays well formed.
  bool read = recording.each_item([&](const record::Item& item) {
    json.object(JsonOut::Inline);
    json.key("name");
    json.value(item.name);
    if (item.index > 0) {
      json.key("index");
      json.value(item.index);
    }
    // An indexed item gets its record number even when that is 0: index 3 of record 0 writes both
    // keys, while index 0 of record 2 writes the record alone.
    if (item.number > 0 || item.index > 0) {
      json.key("record");
      json.value(item.number);
    }
    const char* unit = item_unit(program, item.name);
    if (!item.text) {
      json.key("value");
      json.value(shown.single(unit, item.number, item.single));
    } else {
      json.key("text");
      json.value(item.written);
    }
    json.key("unit");
    json.value(shown.unit(unit, item.number));
    json.end();
  }, error);
  json.end();

  json.key("results");
  json.array();
  read = read && recording.each_result([&](const record::Result& result) {
    json.object(JsonOut::Inline);
    json.key("name");
    json.value(result.declared->name);
    if (result.set > 0) {
      json.key("set");
      json.value(result.set);
    }
    const units::Linear change = shown.change(result.declared->unit, result.set);
    json.key("value");
    // Where the units do not change, the recorded value is written itself, with no arithmetic that
    // could disturb its last digit.
    json.value(unchanged(change) ? result.value : static_cast<float>(change(result.value)));
    json.key("printed");
    json.value(printed_in(result.printed, change));
    json.key("unit");
    json.value(shown.unit(result.declared->unit, result.set));
    json.end();
  }, error);
  json.end();

  json.key("series");
  json.array();
  for (const Series& s : program.method.series) {
    json.object();
    json.key("name");
    json.value(s.name);
    json.key("title");
    json.value(s.title);
    json.key("columns");
    json.array();
    for (const Column& column : s.columns) {
      json.object(JsonOut::Inline);
      json.key("name");
      json.value(column.name);
      json.key("unit");
      json.value(shown.unit(column.unit));
      json.end();
    }
    json.end();
    json.key("rows");
    json.array();
    // The whole recording is walked once for each series, trading time for memory: no rows are
    // collected, however long the run.
    read = read && recording.each_row([&](const RecordedRow& row) {
      if (row.series != &s) return;
      json.object(JsonOut::Inline);  // a row a line
      if (row.set > 0) {
        json.key("set");
        json.value(row.set);
      }
      // This is the deepest point of the document: root, series list, series, rows, row and values
      // make six open containers, within the eight JsonOut allows before it throws.
      json.key("values");
      json.array();
      // JsonOut writes a value that is not finite as null, so each position still matches its
      // entry in "columns".
      for (std::size_t k = 0; k < row.values.size(); ++k)
        json.value(k < s.columns.size() ? shown.single(s.columns[k].unit, row.set, row.values[k]) : row.values[k]);
      json.end();
      json.end();
    }, error);
    json.end();
    json.end();
  }
  json.end();
  json.end();
  // JsonOut holds back up to 64 KiB, so without this call the end of the document would never
  // reach `out`. The result returned below speaks only of reading the recording; whether the
  // writing succeeded is in the stream's state.
  json.finish();
  return read;
}

std::string csv_text(const Program& program, const record::Recording& recording, std::string_view series,
                     std::optional<UnitSystem> units) {
  std::ostringstream out;
  std::string error;  // the rows of a recording in memory are always read
  write_csv(program, recording, out, series, error, units);
  return out.str();
}

std::string json_text(const Program& program, const record::Recording& recording, std::optional<UnitSystem> units) {
  std::ostringstream out;
  std::string error;
  write_json(program, recording, out, error, units);
  return out.str();
}

}  // namespace app
