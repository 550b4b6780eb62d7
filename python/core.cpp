// The Python module's native part, hydraulics._core: the programs' layouts
// and built-in data, one run and one study in process, each made by the same
// functions as the command line's and the server's (app::run_once,
// app::run_studies). Nothing here writes to the process's standard streams:
// what a run says comes back in its answer, and the package
// (hydraulics/__init__.py) turns it into Python's values, warnings and errors.
// The interpreter's lock is released while a run or a study works, so that
// several threads run at once, each on a console of its own.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/export_formats.h"
#include "app/program_main.h"
#include "app/run_once.h"
#include "app/study.h"
#include "app/units_shown.h"
#include "programs/all_programs.h"
#include "units/units.h"

namespace py = pybind11;

namespace {

using namespace console;
using namespace app;

// A text of a run's as Python's str: a byte that is not UTF-8 (from the
// data's own texts) replaced, never an error.
py::str text_of(const std::string& text) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

py::list texts_of(const std::vector<std::string>& a, const std::vector<std::string>& b = {}) {
  py::list out;
  for (const std::string& t : a) out.append(text_of(t));
  for (const std::string& t : b) out.append(text_of(t));
  return out;
}

const Program& program_named(const std::string& name) {
  for (const Program* program : programs::all_programs)
    if (name == program->name) return *program;
  std::string names;
  for (const Program* program : programs::all_programs) names += std::string(names.empty() ? "" : ", ") + program->name;
  throw py::value_error("no program " + shown_item(name) + "; the programs are " + names);
}

py::list program_list() {
  py::list out;
  for (const Program* program : programs::all_programs) out.append(py::make_tuple(program->name, program->summary));
  return out;
}

// The layout: a dict a record, its items a dict each.
py::list layout_of(const std::string& name) {
  const Program& program = program_named(name);
  py::list records;
  for (const DataRecord& record : program.method.layout) {
    py::list items;
    for (const DataItem& item : record.items) {
      py::dict d;
      d["name"] = item.name;
      d["meaning"] = item.meaning;
      d["unit"] = item.unit;
      d["count"] = item.count;
      d["whole"] = item.whole;
      d["settles"] = item.settles != Settles::Nothing;
      d["text"] = item.settles == Settles::SiText;  // the one kind of item read as a text
      // What it measures and the units it may be given in, as the units
      // layer knows them ("discharge"; "m^3/s", "L/s", ...): none for a
      // pure number or consistent units.
      const Quantity* quantity = units::quantity(item.unit);
      d["quantity"] = quantity ? quantity->name : "";
      py::list choices;
      if (quantity)
        for (std::string_view used : used_units(*quantity)) choices.append(py::str(used.data(), used.size()));
      d["choices"] = choices;
      items.append(d);
    }
    py::dict r;
    r["record"] = record.name;
    r["repeat"] = record.repeat == DataRecord::Once ? "once" : record.repeat == DataRecord::Counted ? "counted" : "to the end";
    r["count"] = record.count ? py::object(py::str(record.count)) : py::object(py::none());
    r["extra"] = record.extra;
    r["first"] = record.first;
    r["items"] = items;
    records.append(r);
  }
  return records;
}

// The items of the built-in data, each placed in the layout as the reads
// take them: (record's place in the layout, record's number, item, index
// within a table item, text, quoted).
py::list builtin_items(const std::string& name) {
  const Program& program = program_named(name);
  DataList data(program.method.data);
  py::list out;
  LayoutCursor places(program.method.layout);
  // Bound: the data's items.
  for (const SplitItem& item : data.remaining_items()) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    out.append(py::make_tuple(place->record - program.method.layout.data(), place->number, place->item->name,
                              place->index, item.text, item.quoted));
    places.advance(item.text);
  }
  return out;
}

// A data file read as the command line reads --data: its text, or the
// reason it cannot be read (OSError in Python). A path "-" is the file of
// that name, never the process's standard input (the command line's "-").
std::string read_file(const std::string& path) {
  std::string error;
  std::optional<std::string> text;
  {
    // Other threads go on while the file is read (a slow disk, a pipe).
    py::gil_scoped_release unlocked;
    text = read_data_file(path == "-" ? "./-" : path, error);
  }
  if (!text) throw std::runtime_error(path + ": cannot read: " + error);
  return std::move(*text);
}

// Data refused before a run or a study: a number's unit that cannot be
// read as the item's, or data whose results cannot be shown in the units
// asked for (units="US" on data that settle no unit system). DataError in
// Python, nothing run.
struct DataRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The module's argument as its refusals name it: units='US', and "leave
// units out" to do without it.
constexpr UnitsWording kUnitsArgument{.before = "units='", .after = "'", .leave = "leave units out"};

// The system units="SI" or "US" asks for; none for None (the data's own).
std::optional<UnitSystem> asked_system(const std::optional<std::string>& units) {
  if (!units) return std::nullopt;
  std::optional<UnitSystem> asked = asked_units(*units);
  if (!asked) throw py::value_error("units: " + std::string(kUnitsWanted) + ", not " + shown_item(*units));
  return asked;
}

// units= as run() and study() take it, before their data are read: None,
// or "SI" or "US" for a program whose data settle their units (else
// ValueError, as --units refuses it); a wrong type is a TypeError.
std::optional<std::string> units_argument(const std::string& name, const py::object& units) {
  if (units.is_none()) return std::nullopt;
  if (!py::isinstance<py::str>(units))
    throw py::type_error("units: " + std::string(kUnitsWanted) + ", or None, not " +
                         units.get_type().attr("__name__").cast<std::string>());
  std::string text = units.cast<std::string>();
  const Program& program = program_named(name);
  if (std::string refused = program_units_refusal(program, *asked_system(text), kUnitsArgument); !refused.empty())
    throw py::value_error(std::string(program.name) + ": " + refused);
  return text;
}

// One run, kept whole for the picture, which is drawn from its recording
// when asked for.
struct Run {
  const Program* program = nullptr;
  std::unique_ptr<RunOutcome> outcome;
  std::string report, said;
};

std::shared_ptr<Run> run(const std::string& name, std::optional<std::string> text, const std::string& source,
                         bool check, double tolerance, const std::optional<std::string>& units) {
  const Program& program = program_named(name);
  const std::optional<UnitSystem> asked = asked_system(units);
  auto made = std::make_shared<Run>();
  made->program = &program;
  std::string refused;
  {
    py::gil_scoped_release unlocked;
    std::ostringstream report, said;
    DataList data = text ? data_file(std::move(*text), source) : DataList(program.method.data);
    if (asked) refused = units_refusal(program, data, *asked, kUnitsArgument);
    if (refused.empty()) {
      made->outcome = std::make_unique<RunOutcome>(run_once(program, std::move(data),
                                                            {.from_file = text.has_value(),
                                                             .report = &report,
                                                             .key_wait = [] {},
                                                             .record_rows = true,
                                                             .check = check,
                                                             .tolerance = tolerance,
                                                             .said = &said,
                                                             .units = asked}));
      made->report = std::move(report).str();
      made->said = std::move(said).str();
    }
  }
  if (!refused.empty()) throw DataRefused(std::string(program.name) + ": " + refused);
  return made;
}

// Whether the data stopped the run: an item that cannot be read (a syntax
// error, the data's end, a number beyond a single's range: each fault of a
// read names the item it was reading), or a value the program refuses
// before the run (beyond the largest it can work with).
bool data_fault(const RunOutcome& outcome) {
  return outcome.status != 0 &&
         (outcome.fault_name == fault_message(Fault::OutOfData) || outcome.fault_name == fault_message(Fault::SyntaxError) ||
          outcome.fault_name == "refused" || outcome.fault.find(" (reading ") != std::string::npos);
}

py::object optional_number(const std::optional<double>& x) { return x ? py::object(py::float_(*x)) : py::object(py::none()); }

// The key results as the report printed them, each with its check's row
// where it has one, in the units shown; then the rows left over.
py::list results_of(const Run& r) {
  const RunOutcome& outcome = *r.outcome;
  const record::Recording& recording = outcome.recording;
  const std::vector<record::Result>& results = recording.results;
  // Each printed result in the units its check rows are in: the asked
  // system's, as the JSON export shows them, or the data's own.
  const ShownUnits shown(recording.units, outcome.units);
  std::vector<std::string> printed(results.size());
  // The results by name, data set and printed figure, in order, and
  // whether a row of the result's own check took one.
  struct Printed {
    std::vector<std::size_t> results;
    bool checked = false;
  };
  std::map<std::tuple<std::string_view, int, std::string_view>, Printed> results_by;
  for (std::size_t i = 0; i < results.size(); ++i) {
    printed[i] = printed_in(results[i].printed, shown.change(results[i].declared->unit, results[i].set));
    results_by[{results[i].declared->name, results[i].set, printed[i]}].results.push_back(i);
  }
  // A row checks the latest result of its name and data set that printed
  // its figure (a program that prints a result at each pass is checked at
  // its last), one row a result; a row that compares with another model
  // after the others, and left over where the same figure's own check was
  // found (not set beside an earlier pass that printed it too). Time
  // linear in the rows.
  std::vector<std::optional<std::size_t>> row_of(results.size());
  std::vector<bool> taken(outcome.rows.size(), false);
  for (bool comparisons : {false, true}) {
    for (std::size_t k = 0; k < outcome.rows.size(); ++k) {
      const accurate::Row& row = outcome.rows[k];
      if (row.comparison != comparisons) continue;
      auto found = results_by.find({row.result, row.group, row.printed});
      if (found == results_by.end() || found->second.results.empty() || (comparisons && found->second.checked)) continue;
      row_of[found->second.results.back()] = k;
      found->second.results.pop_back();
      found->second.checked = !comparisons;
      taken[k] = true;
    }
  }
  py::list out;
  auto row_dict = [](const accurate::Row& row) {
    py::dict d;
    d["accurate"] = optional_number(row.accurate);
    d["difference"] = row.accurate ? py::object(py::float_(row.difference())) : py::object(py::none());
    d["allowed"] = row.allowed;
    d["status"] = accurate::status_name(row.status);
    d["reason"] = text_of(row.reason);
    d["quantity"] = row.quantity;
    d["comparison"] = row.comparison;
    return d;
  };
  // Bound: the results.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const record::Result& result = results[i];
    py::dict d;
    d["name"] = result.declared->name;
    d["record"] = result.set;
    d["meaning"] = result.declared->meaning;
    d["unit"] = shown.unit(result.declared->unit, result.set);
    d["printed"] = text_of(printed[i]);
    d["value"] = shown.single(result.declared->unit, result.set, result.value);
    if (row_of[i]) d["check"] = row_dict(outcome.rows[*row_of[i]]);
    out.append(d);
  }
  // Rows of quantities the report did not print as a key result, and the
  // second row of a result checked twice.
  for (std::size_t k = 0; k < outcome.rows.size(); ++k) {
    if (taken[k]) continue;
    const accurate::Row& row = outcome.rows[k];
    py::dict d;
    d["name"] = row.result;
    d["record"] = row.group;
    d["meaning"] = row.quantity;
    d["unit"] = row.unit;
    d["printed"] = text_of(row.printed);
    d["value"] = row.printed_value;
    d["check"] = row_dict(row);
    out.append(d);
  }
  return out;
}

py::object picture(const Run& r, const std::string& format) {
  std::string error;
  std::optional<std::string> drawn;
  {
    py::gil_scoped_release unlocked;
    drawn = draw_picture(*r.program, r.outcome->recording, r.outcome->view, "picture." + format, error, r.outcome->units);
  }
  if (!drawn) throw std::runtime_error(std::string(r.program->name) + ": " + error);
  if (format == "svg") return py::str(*drawn);
  return py::bytes(*drawn);
}

// A number as Python's repr writes it, in capitals (1.5, 100.0, 1E-05,
// 1.5E+16): the text Python's own package would give the data line, so that
// an array of numbers studies the values, and prints the table, of the same
// numbers given one by one.
std::string python_text(double x) {
  char digits[32];
  std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific);
  std::string_view form(digits, static_cast<std::size_t>(made.ptr - digits));  // [-]D[.DDD]e±XX
  std::string out;
  if (form.front() == '-') {
    out += '-';
    form.remove_prefix(1);
  }
  std::size_t e = form.find('e');
  std::string mantissa;
  for (char c : form.substr(0, e))
    if (c != '.') mantissa += c;
  int exponent = 0;
  std::string_view power = form.substr(e + 1);
  if (power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), exponent);
  int point = exponent + 1;  // the digits are 0.DDD times ten to `point`
  int n = static_cast<int>(mantissa.size());
  if (point <= -4 || point > 16) {
    out += mantissa[0];
    if (n > 1) out += "." + mantissa.substr(1);
    std::string power_text = std::to_string(std::abs(exponent));
    return out + (exponent < 0 ? "E-" : "E+") + (power_text.size() < 2 ? "0" : "") + power_text;
  }
  if (point <= 0) return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + mantissa;
  if (point >= n) return out + mantissa + std::string(static_cast<std::size_t>(point - n), '0') + ".0";
  return out + mantissa.substr(0, static_cast<std::size_t>(point)) + "." + mantissa.substr(static_cast<std::size_t>(point));
}

// One item's values of a study as --vary's ITEM=V1,V2,...: given as the
// text itself (values that are texts, or numbers of mixed kinds), or as an
// array of numbers, whole (int64) or not (doubles, finite: the package
// looked), written as Python writes each.
std::string vary_text(const py::handle& given) {
  if (py::isinstance<py::str>(given)) return given.cast<std::string>();
  auto pair = given.cast<py::tuple>();
  std::string text = pair[0].cast<std::string>() + "=";
  py::array values = pair[1].cast<py::array>();
  if (values.dtype().kind() == 'i') {
    auto whole = values.cast<py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>>();
    auto at = whole.unchecked<1>();
    char digits[24];
    for (py::ssize_t k = 0; k < at.shape(0); ++k) {
      if (k) text += ',';
      text.append(digits, std::to_chars(digits, digits + sizeof digits, at(k)).ptr);
    }
    return text;
  }
  auto numbers = values.cast<py::array_t<double, py::array::c_style | py::array::forcecast>>();
  auto at = numbers.unchecked<1>();
  for (py::ssize_t k = 0; k < at.shape(0); ++k) {
    if (k) text += ',';
    text += python_text(at(k));
  }
  return text;
}

// A list of n objects made by `item(k)` (each a new reference), built in
// place.
template <class Item>
py::list list_of(std::size_t n, Item item) {
  py::list out(static_cast<py::ssize_t>(n));
  for (std::size_t k = 0; k < n; ++k) PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(k), item(k).release().ptr());
  return out;
}

// A study as --vary makes it, kept whole for its picture.
struct StudyMade {
  const Program* program = nullptr;
  std::optional<StudyRuns> runs;
  std::optional<StudyColumns> columns;
  py::dict answer;  // its table, notes, summary and columns, for the package
};

// The values of the runs of a study's item as texts, in the order of its
// runs: the first item's (second = false) or the second's.
py::list study_values(const StudyMade& made, bool second) {
  const StudyRuns& runs = *made.runs;
  std::vector<const std::string*> texts;
  texts.reserve(runs.runs());
  for (std::size_t t = 0; t < runs.tables.size(); ++t)
    for (const StudyRun& one : runs.tables[t])
      texts.push_back(second ? &runs.spec.second->values[t] : &one.value);
  return list_of(texts.size(), [&](std::size_t k) { return text_of(*texts[k]); });
}

std::shared_ptr<StudyMade> study(const std::string& name, std::optional<std::string> text, const std::string& source,
                                 const py::list& vary, std::optional<std::string> results, double tolerance,
                                 const std::optional<std::string>& units) {
  const Program& program = program_named(name);
  const std::optional<UnitSystem> asked = asked_system(units);
  std::vector<std::string> texts;
  for (const py::handle& given : vary) texts.push_back(vary_text(given));
  std::string error;
  std::optional<StudySpec> spec = parse_studies(texts, error);
  texts.clear();
  if (!spec) throw py::value_error(std::string(program.name) + ": " + error);
  if (results) {
    std::optional<StudyChoice> choice = parse_results(*results, error);
    if (!choice) throw py::value_error(std::string(program.name) + ": " + error);
    spec->choice = std::move(*choice);
  }
  spec->tolerance = tolerance;
  spec->units = asked;
  spec->units_wording = kUnitsArgument;
  auto made = std::make_shared<StudyMade>();
  made->program = &program;
  std::optional<StudyRuns>& runs = made->runs;
  std::optional<StudyColumns>& columns = made->columns;
  std::string table, summary, refused;
  std::vector<std::string> notes;
  // The runs in order, and each one's cells by quantity shown.
  std::vector<const StudyRun*> order;
  std::vector<const StudyRow*> rows;
  std::vector<const accurate::Result*> printed_only;
  std::size_t shown = 0;
  {
    py::gil_scoped_release unlocked;
    DataList data = text ? data_file(std::move(*text), source) : DataList(program.method.data);
    // A number whose unit cannot be read stops it before its runs, as it
    // stops a run.
    refused = convert_data_units(program, data);
    // Its runs shared among threads, as the command line's are.
    if (refused.empty()) runs = run_studies(program, data, *spec, error);
    if (runs) columns = study_columns(*runs, error);
    if (columns) {
      table = study_table(program, *runs, *columns);
      summary = study_summary(program, *runs);
      notes = study_notes(*runs, *columns, false);
      shown = columns->shown.size();
      order.reserve(runs->runs());
      // Bound: the runs, by the quantities shown.
      for (std::size_t t = 0; t < runs->tables.size(); ++t) {
        for (std::size_t k = 0; k < runs->tables[t].size(); ++k) {
          const StudyRun& one = runs->tables[t][k];
          order.push_back(&one);
          if (columns->checked) {
            std::vector<const StudyRow*> cells = columns->cells(t, k, one.rows);
            for (std::size_t q : columns->shown) rows.push_back(cells[q]);
          } else {
            std::vector<const accurate::Result*> cells = columns->cells(t, k, one.results);
            for (std::size_t q : columns->shown) printed_only.push_back(cells[q]);
          }
        }
      }
    }
  }
  if (!refused.empty()) throw DataRefused(std::string(program.name) + ": " + refused);
  if (!runs || !columns) {
    if (asked && error.starts_with(kUnitsArgument.asked(*asked))) throw DataRefused(std::string(program.name) + ": " + error);
    throw py::value_error(std::string(program.name) + ": " + error);
  }
  // The table by columns: each quantity shown (its printed, accurate and
  // status), the faults; a row a run. The accurate values are an array
  // (NaN for a run without one) where any run has one.
  std::size_t n = order.size();
  py::list quantities, cells;
  for (std::size_t q : columns->shown) {
    const StudyQuantity& quantity = columns->quantities[q];
    quantities.append(py::make_tuple(quantity.name, quantity.key));
  }
  py::object none = py::none();
  for (std::size_t c = 0; c < shown; ++c) {
    if (!columns->checked) {
      py::list printed = list_of(n, [&](std::size_t k) {
        const accurate::Result* result = printed_only[k * shown + c];
        return result != nullptr ? py::object(text_of(result->printed)) : none;
      });
      py::list empty = list_of(n, [&](std::size_t) { return none; });
      cells.append(py::make_tuple(printed, empty, empty));
      continue;
    }
    auto cell = [&](std::size_t k) { return rows[k * shown + c]; };
    py::list printed = list_of(n, [&](std::size_t k) { return cell(k) ? py::object(text_of(cell(k)->printed)) : none; });
    // The few names of the statuses, one object each.
    std::vector<std::pair<accurate::Status, py::object>> names;
    py::list status = list_of(n, [&](std::size_t k) {
      if (!cell(k)) return none;
      for (const auto& [known, named] : names)
        if (known == cell(k)->status) return named;
      names.emplace_back(cell(k)->status, py::str(accurate::status_name(cell(k)->status)));
      return names.back().second;
    });
    bool any = false;
    for (std::size_t k = 0; k < n && !any; ++k) any = cell(k) && cell(k)->accurate;
    py::object accurate = none;
    if (any) {
      py::array_t<double> values(static_cast<py::ssize_t>(n));
      auto at = values.mutable_unchecked<1>();
      for (std::size_t k = 0; k < n; ++k)
        at(static_cast<py::ssize_t>(k)) = cell(k) && cell(k)->accurate ? *cell(k)->accurate : std::nan("");
      accurate = values;
    } else {
      accurate = list_of(n, [&](std::size_t) { return none; });
    }
    cells.append(py::make_tuple(printed, accurate, status));
  }
  py::list faults = list_of(n, [&](std::size_t k) {
    return order[k]->fault.empty() ? none : py::object(text_of(order[k]->fault));
  });
  py::dict& out = made->answer;
  out["first"] = spec->first.item;
  out["second"] = spec->second ? py::object(py::str(spec->second->item)) : none;
  out["table"] = py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(table.data(), static_cast<Py_ssize_t>(table.size()), "surrogateescape"));
  out["summary"] = text_of(summary);
  out["notes"] = texts_of(notes);
  out["quantities"] = quantities;
  out["runs"] = n;
  out["faults"] = faults;
  out["cells"] = cells;
  return made;
}

// The study's picture, as --plot draws it.
py::object study_picture(const StudyMade& made, const std::string& format) {
  const ExportFormat* picture = export_format("picture");
  if (picture == nullptr || picture->study == nullptr) throw std::logic_error("no study picture in the export table");
  std::string error, path = "study." + format;
  std::optional<std::string> drawn;
  {
    py::gil_scoped_release unlocked;
    drawn = study_export_text(*picture, {*made.program, *made.runs, *made.columns, path}, error);
  }
  if (!drawn) throw std::runtime_error(std::string(made.program->name) + ": " + error);
  if (format == "svg") return text_of(*drawn);
  return py::bytes(*drawn);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The native part of the module hydraulics (use hydraulics, not this).";
  m.def("programs", &program_list);
  m.def("layout", &layout_of, py::arg("name"));
  m.def("builtin_items", &builtin_items, py::arg("name"));
  m.def("builtin_text", [](const std::string& name) { return print_data_text(program_named(name)); }, py::arg("name"));
  m.def("read_file", &read_file, py::arg("path"));
  m.def("units_argument", &units_argument, py::arg("name"), py::arg("units"));
  py::class_<StudyMade, std::shared_ptr<StudyMade>>(m, "Study")
      .def_property_readonly("answer", [](const StudyMade& made) { return made.answer; })
      .def("values", &study_values, py::arg("second"))
      .def("picture", &study_picture, py::arg("format"));
  m.def("study", &study, py::arg("name"), py::arg("text"), py::arg("source"), py::arg("vary"), py::arg("results"),
        py::arg("tolerance"), py::arg("units"));
  m.attr("default_tolerance") = kTolerance;

  py::class_<Run, std::shared_ptr<Run>>(m, "Run")
      .def_property_readonly("program", [](const Run& r) { return std::string(r.program->name); })
      .def_property_readonly("status", [](const Run& r) { return r.outcome->status; })
      .def_property_readonly("fault", [](const Run& r) { return text_of(r.outcome->fault); })
      .def_property_readonly("fault_name", [](const Run& r) { return r.outcome->fault_name; })
      .def_property_readonly("data_fault", [](const Run& r) { return data_fault(*r.outcome); })
      .def_property_readonly("report", [](const Run& r) { return py::bytes(r.report); })
      .def_property_readonly("said", [](const Run& r) { return text_of(r.said); })
      .def_property_readonly("warnings",
                             [](const Run& r) { return texts_of(r.outcome->warnings_before, r.outcome->warnings_after); })
      .def_property_readonly("notes", [](const Run& r) { return texts_of(r.outcome->notes, r.outcome->check_notes); })
      .def_property_readonly("checked", [](const Run& r) {
        return r.outcome->status == 0 && r.program->check != nullptr && !r.outcome->record_overflowed;
      })
      .def_property_readonly("check_table", [](const Run& r) { return text_of(check_table(r.outcome->rows)); })
      .def_property_readonly("has_picture", [](const Run& r) { return r.program->plot != nullptr; })
      .def("results", &results_of)
      .def("json", [](const Run& r) { return text_of(json_text(*r.program, r.outcome->recording, r.outcome->units)); })
      .def("picture", &picture, py::arg("format"));

  m.def("run", &run, py::arg("name"), py::arg("text"), py::arg("source"), py::arg("check"), py::arg("tolerance"),
        py::arg("units"));
  py::register_exception<DataRefused>(m, "DataRefused", PyExc_ValueError);
}
