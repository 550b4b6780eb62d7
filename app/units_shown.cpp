// Results in the unit system asked for: the systems --units names, the
// refusal of data that settle none, and the conversion of a run's check
// rows, results, items and rows from the systems its data settled.
#include "app/units_shown.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"

namespace app {

using namespace console;

namespace {

bool two_forms(std::string_view declared) { return declared.find(" or ") != std::string_view::npos; }

bool settled(UnitSystem system) { return system == UnitSystem::Metric || system == UnitSystem::Feet; }

// The change between a declared unit's metric and feet forms, as the
// units layer gives it (the identity where it has none: a unit of no
// quantity, which no system decides). Asked of the layer once a process
// for each unit and pair of systems, and kept by each thread too: a study
// asks it for every value of every run, on many threads.
units::Linear between(std::string_view declared, UnitSystem from, UnitSystem to) {
  struct Found {
    std::string declared;
    UnitSystem from, to;
    units::Linear change;
  };
  auto find = [&](const std::vector<Found>& found) -> const Found* {
    // Bound: the units found, a few dozen at most.
    for (const Found& f : found)
      if (f.from == from && f.to == to && f.declared == declared) return &f;
    return nullptr;
  };
  thread_local std::vector<Found> mine;
  if (const Found* f = find(mine)) return f->change;
  static std::mutex lock;
  static std::vector<Found> shared;
  std::lock_guard<std::mutex> hold(lock);
  const Found* f = find(shared);
  if (f == nullptr)
    f = &shared.emplace_back(
        Found{std::string(declared), from, to, units::between(declared, from, to).value_or(units::Linear{})});
  mine.push_back(*f);
  return f->change;
}

}  // namespace

std::optional<UnitSystem> asked_units(std::string_view text) {
  if (text == "SI") return UnitSystem::Metric;
  if (text == "US") return UnitSystem::Feet;
  return std::nullopt;
}

const char* units_name(UnitSystem system) { return system == UnitSystem::Feet ? "US" : "SI"; }

bool settles_units(const Program& program) {
  // Bound: the layout's items.
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& item : record.items)
      if (item.settles != Settles::Nothing) return true;
  return false;
}

std::string UnitsWording::asked(UnitSystem system) const {
  std::string text(before);
  text.append(units_name(system)).append(after);
  return text;
}

namespace {

// The refusal of the value `text` of the item at `place`, which settles no system.
std::string unsettled_message(UnitSystem asked, const ItemPlace& place, std::string_view text, bool quoted,
                              const UnitsWording& wording) {
  const DataItem& declared = *place.item;
  const bool number = !quoted && !numeric_form(text).empty();
  return wording.asked(asked) + ": " + place.where() + " = " + (number ? std::string(text) : shown_item(text)) +
         " settles no unit system, and consistent units convert into none (" +
         settles_text(declared.name, declared.settles) + "): give " + declared.name + " in one of these ranges, or " +
         std::string(wording.leave);
}

}  // namespace

std::string unsettled_refusal(UnitSystem asked, const ItemPlace& place, std::string_view text, bool quoted,
                              const UnitsWording& wording) {
  const std::string form = quoted ? "" : numeric_form(text);
  const double value = form.empty() ? std::nan("") : std::strtod(form.c_str(), nullptr);
  if (place.item->settles == Settles::Nothing || settled(settled_by(place.item->settles, value, text))) return "";
  return unsettled_message(asked, place, text, quoted, wording);
}

std::string program_units_refusal(const Program& program, UnitSystem asked, const UnitsWording& wording) {
  if (settles_units(program)) return "";
  return wording.asked(asked) + ": " + program.name + " has units of its own, which no data item settles: " +
         std::string(wording.leave);
}

std::string units_refusal(const Program& program, const DataList& data, UnitSystem asked,
                          const UnitsWording& wording) {
  if (std::string refused = program_units_refusal(program, asked, wording); !refused.empty()) return refused;
  // Each item that settles the units, as the data settle them for it
  // (item_systems, as --print-data's comments and the server read them).
  const std::vector<SplitItem> items = data.remaining_items();
  const std::vector<UnitSystem> systems = item_systems(program, items);
  LayoutCursor places(program.method.layout);
  // Bound: the items the layout takes.
  for (std::size_t k = 0; k < systems.size(); ++k) {
    const std::optional<ItemPlace> place = places.next();
    if (!place) break;
    if (place->item->settles != Settles::Nothing && !settled(systems[k]))
      return unsettled_message(asked, *place, items[k].text, items[k].quoted, wording);
    places.advance(items[k].text);
  }
  return "";
}

ShownUnits::ShownUnits(const record::UnitSystems& data, std::optional<UnitSystem> asked) : data_(data), asked_(asked) {
  if (asked_) shown_.settle(0, *asked_);
}

std::string ShownUnits::unit(std::string_view declared, int set) const {
  if (!asked_ || !settled(data_.of(set))) return data_.unit(declared, set);
  return unit_in(declared, *asked_);
}

std::string ShownUnits::unit(std::string_view declared) const {
  if (!asked_) return data_.unit(declared);
  // Bound: the sets.
  for (const std::optional<UnitSystem>& system : data_.by_set)
    if (system && !settled(*system)) return data_.unit(declared);
  return unit_in(declared, *asked_);
}

units::Linear ShownUnits::change(std::string_view declared, int set) const {
  const UnitSystem from = data_.of(set);
  if (!asked_ || !two_forms(declared) || from == *asked_ || !settled(from)) return {};
  return between(declared, from, *asked_);
}

double ShownUnits::value(std::string_view declared, int set, double value) const {
  return asked_ ? change(declared, set)(value) : value;
}

float ShownUnits::single(std::string_view declared, int set, float value) const {
  if (!asked_) return value;
  const units::Linear c = change(declared, set);
  return unchanged(c) ? value : static_cast<float>(c(value));
}

const char* item_unit(const Program& program, std::string_view name) {
  // Bound: the layout's items.
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& item : record.items)
      if (name == item.name) return item.unit;
  return "";
}

const char* result_unit(const Program& program, std::string_view name) {
  // Bound: the program's results.
  for (const ResultItem& result : program.method.results)
    if (name == result.name) return result.unit;
  return "";
}

std::string printed_in(const std::string& printed, const units::Linear& change) {
  if (unchanged(change)) return printed;
  // The figure as Result::printed_value reads it.
  std::string figure = printed;
  std::erase(figure, '%');
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.7g", change(std::strtod(figure.c_str(), nullptr)));
  std::string text = printed.starts_with("%") ? "%" : "";
  text.append(buf);
  return text;
}

namespace {

// The change of a value in its result's declared unit, where `unit` is that
// unit in its data's system (else a quantity of its own: none).
units::Linear result_change(const Program& program, const ShownUnits& shown, std::string_view name, int set,
                            std::string_view unit) {
  const char* declared = result_unit(program, name);
  if (unit != unit_in(declared, shown.data_system(set))) return {};
  return shown.change(declared, set);
}

}  // namespace

void convert_rows(const Program& program, const ShownUnits& shown, std::vector<accurate::Row>& rows) {
  if (!shown.converts()) return;
  // Bound: the rows.
  for (accurate::Row& row : rows) {
    const units::Linear c = result_change(program, shown, row.result, row.group, row.unit);
    if (unchanged(c)) continue;
    row.unit = shown.unit(result_unit(program, row.result), row.group);
    row.printed_value = c(row.printed_value);
    row.printed = printed_in(row.printed, c);
    if (row.accurate) row.accurate = c(*row.accurate);
    row.allowed *= std::fabs(c.scale);
    row.noise *= std::fabs(c.scale);
  }
}

void convert_results(const Program& program, const ShownUnits& shown, std::vector<accurate::Result>& results) {
  if (!shown.converts()) return;
  // Bound: the results.
  for (accurate::Result& result : results) {
    const units::Linear c = result_change(program, shown, result.name, result.group, result.unit);
    if (unchanged(c)) continue;
    result.unit = shown.unit(result_unit(program, result.name), result.group);
    result.value = static_cast<float>(c(result.value));
    result.printed = printed_in(result.printed, c);
  }
}

accurate::RunView converted_view(const Program& program, const accurate::RunView& view, const ShownUnits& shown) {
  accurate::RunView out;
  out.items = view.items;
  out.results = view.results;
  if (!shown.converts()) {
    out.units = view.units;
    return out;
  }
  // Bound: the items.
  for (accurate::Item& item : out.items) {
    if (!item.text.empty()) continue;  // a text
    const units::Linear c = shown.change(item_unit(program, item.name), item.number);
    if (unchanged(c)) continue;
    item.decimal = c(item.decimal);
    item.single = static_cast<float>(c(item.single));
  }
  convert_results(program, shown, out.results);
  out.units = [systems = shown.systems()](std::string_view declared) { return systems.unit(declared, 0); };
  return out;
}

std::vector<RecordedRow> converted_rows(std::span<const RecordedRow> rows, const ShownUnits& shown) {
  std::vector<RecordedRow> out(rows.begin(), rows.end());
  if (!shown.converts()) return out;
  // Bound: the rows and their columns.
  for (RecordedRow& row : out) {
    std::span<const Column> columns = row.series->columns;
    for (std::size_t k = 0; k < row.values.size() && k < columns.size(); ++k)
      row.values[k] = shown.single(columns[k].unit, row.set, row.values[k]);
  }
  return out;
}

}  // namespace app
