// The table of declared units and their quantities.
#include "console/quantities.h"

#include <algorithm>

namespace console {

namespace {

// Sorted by nothing: looked up by a walk, a few dozen entries, and only
// where a unit is given or shown.
constexpr Quantity kQuantities[] = {
    // Units the data's system decides.
    {"m or ft", "length", nullptr, nullptr, "m mm cm km ft in yd"},
    {"m^2 or ft^2", "area", nullptr, nullptr, "m^2 cm^2 mm^2 ft^2 in^2"},
    {"m^3 or ft^3", "volume", nullptr, nullptr, "m^3 L ft^3 gal"},
    {"m^3/s or ft^3/s", "discharge", nullptr, nullptr, "m^3/s L/s ft^3/s gal/min"},
    {"m^3/s per m or ft^3/s per ft", "discharge per unit width", "m^3/s/m", "ft^3/s/ft", "m^3/s/m L/s/m ft^3/s/ft"},
    {"m/s or ft/s", "velocity", nullptr, nullptr, "m/s km/h ft/s mi/h"},
    {"m/s^2 or ft/s^2", "acceleration", nullptr, nullptr, "m/s^2 cm/s^2 ft/s^2"},
    {"m^2/s or ft^2/s", "kinematic viscosity", nullptr, nullptr, "m^2/s cSt St ft^2/s"},
    {"N/m^3 or lb/ft^3", "specific weight", "N/m^3", "lbf/ft^3", "N/m^3 kN/m^3 lbf/ft^3"},
    {"kg/m^3 or slug/ft^3", "density", nullptr, nullptr, "kg/m^3 g/cm^3 slug/ft^3"},
    // The programs' pressure is a force per area over 144 (psi from lb/ft^2):
    // a value of 1 is 144 Pa in metric data.
    {"Pa/144 or psi", "pressure", "144 Pa", "psi", "Pa kPa bar psi lbf/ft^2"},
    {"N or lb", "force", "N", "lbf", "N kN lbf"},
    {"N m or ft-lb", "torque", "N.m", "lbf.ft", "N.m kN.m lbf.ft lbf.in"},
    {"N m/rad or ft-lb/rad", "torque per angle", "N.m/rad", "lbf.ft/rad", "N.m/rad lbf.ft/rad"},
    {"kW or 1000 ft-lb/s", "power", "kW", "1000 ft.lbf/s", "W kW hp ft.lbf/s"},
    {"s/m^2 or s/ft^2", "head per discharge", nullptr, nullptr, "s/m^2 s/ft^2"},
    {"s^2/m^5 or s^2/ft^5", "head per discharge squared", nullptr, nullptr, "s^2/m^5 s^2/ft^5"},
    {"s^3/m^8 or s^3/ft^8", "head per discharge cubed", nullptr, nullptr, "s^3/m^8 s^3/ft^8"},
    {"m^2 per m or ft^2 per ft", "area per unit of level", "m^2/m", "ft^2/ft", "m^2/m ft^2/ft"},
    {"m^2 per m^2 or ft^2 per ft^2", "area per unit of level squared", "m^2/m^2", "ft^2/ft^2", "m^2/m^2 ft^2/ft^2"},
    {"m^7/s^2 or ft^7/s^2", "critical-flow function", nullptr, nullptr, "m^7/s^2 ft^7/s^2"},
    {"m^0.5 or ft^0.5", "square root of length", "m", "ft", "", 2},
    // Units the same whatever the data.
    {"s", "time", nullptr, nullptr, "s min h"},
    {"1/s", "rate", nullptr, nullptr, "1/s 1/min 1/h"},
    {"1/s^2", "rate per time", nullptr, nullptr, "1/s^2 1/min^2"},
    {"degrees", "angle", "degree", "degree", "degree rad"},
    {"deg", "angle", "degree", "degree", "degree rad"},
    {"rad", "angle", nullptr, nullptr, "rad degree"},
    {"rev/min", "rotational speed", "rpm", "rpm", "rpm rad/s"},
    {"ft", "length", nullptr, nullptr, "ft in m mm"},
    {"in", "length", nullptr, nullptr, "in ft mm cm"},
    {"ft/s", "velocity", nullptr, nullptr, "ft/s m/s mi/h"},
    {"lb", "force", "lbf", "lbf", "lbf N"},
    {"ft-lb", "torque", "lbf.ft", "lbf.ft", "lbf.ft N.m"},
    {"ft-lb/s", "power", "ft.lbf/s", "ft.lbf/s", "ft.lbf/s W hp"},
    {"lb-s/ft^2", "dynamic viscosity", "lbf.s/ft^2", "lbf.s/ft^2", "lbf.s/ft^2 Pa.s mPa.s"},
    // Units that name no quantity of their own: the item takes no unit.
    {"percent", ""},
    {"any unit", ""},
    {"unit of D1", ""},
    {"unit of H1", ""},
    {"unit of N1", ""},
    {"unit of Q", ""},
    {"unit of R", ""},
    {"horizontal per vertical", ""},
    {"force unit of SIGMA", ""},
    {"a force unit per unit of R", ""},
    {"radians per unit x", ""},
};

}  // namespace

// A view of the static table itself in its written order, so it stays valid for the whole run.
// Rows with an empty name, such as "percent", are in it too.
std::span<const Quantity> quantities() { return kQuantities; }

// Matches the whole declared text exactly, so "ft" and "m or ft" are different rows. A unit not in
// the table gives null. "percent" gives a row whose name is empty, so a caller after a real
// quantity has to test the name as well as the pointer.
const Quantity* find_quantity(std::string_view declared) {
  const Quantity* end = std::end(kQuantities);
  const Quantity* found =
      std::find_if(std::begin(kQuantities), end, [&](const Quantity& q) { return declared == q.declared; });
  return found == end ? nullptr : found;
}

// The row's own spelling for the system wins; where it is null, unit_in derives one from the
// declared text. "N or lb" gives "lbf" for Feet from its row, while "m or ft" has no spellings and
// goes through unit_in. Any system other than Feet counts as metric.
std::string quantity_form(const Quantity& quantity, UnitSystem system) {
  bool feet = system == UnitSystem::Feet;
  const char* given = feet ? quantity.feet : quantity.metric;
  if (given != nullptr) return given;
  return unit_in(quantity.declared, feet ? UnitSystem::Feet : UnitSystem::Metric);
}

// Splits the blank-separated list into views of the row's own text, in table order; an empty list
// gives an empty vector. "s min h" is cut at 1, then at 3, and the last piece "h" has no blank
// after it.
std::vector<std::string_view> used_units(const Quantity& quantity) {
  std::vector<std::string_view> units;
  std::string_view rest = quantity.used;
  // Each unit once.
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    // A blank at position 0 would make an empty unit, so it is only stepped over. With no blank
    // left, substr takes all the rest.
    if (blank != 0) units.push_back(rest.substr(0, blank));
    // Has to come before the step below: npos + 1 wraps to 0, which would remove nothing and
    // repeat the last unit without end.
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return units;
}

std::string used_units_text(const Quantity& quantity) {
  std::vector<std::string_view> units = used_units(quantity);
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The last unit is joined by "or", those before it by commas: "s, min or h". A single unit
    // gets no separator.
    if (i > 0) text += i + 1 == units.size() ? " or " : ", ";
    text += units[i];
  }
  return text;
}

// Walks the layout once to collect lines, then prints them in the order their quantities first
// appear. The result is empty when no item can carry a unit, so the heading never stands alone.
std::string units_help(DataLayout layout) {
  struct Line {
    const Quantity* quantity;
    std::vector<std::string_view> items;
  };
  std::vector<Line> lines;
  // Every item once; a quantity's line, and an item's name on it, found by
  // a walk of the few so far.
  for (const DataRecord& record : layout) {
    for (const DataItem& item : record.items) {
      const Quantity* q = find_quantity(item.unit);
      // The null test must stay ahead of the dereferences. A named quantity can still have no
      // units to offer, as the square root of length does, and is left out too.
      if (item.whole || q == nullptr || *q->name == '\0' || *q->used == '\0') continue;
      // Compared by name, not by row, so items in "deg" and in "rad" share the line "angle". The
      // row met first supplies that line's units: "deg" first shows "degree or rad".
      auto line = std::find_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return std::string_view(l.quantity->name) == q->name; });
      if (line == lines.end()) {
        lines.push_back({q, {item.name}});
      } else if (std::find(line->items.begin(), line->items.end(), item.name) == line->items.end()) {
        // Reached only for a name not yet on the line, so items that share a name and a quantity
        // are listed once.
        line->items.push_back(item.name);
      }
    }
  }
  if (lines.empty()) return "";
  std::string text = "Numbers may carry their units (900 L/s, 300mm):\n";
  for (const Line& line : lines) {
    text += "  " + std::string(line.quantity->name) + " (";
    for (std::size_t i = 0; i < line.items.size(); ++i) text += (i > 0 ? ", " : "") + std::string(line.items[i]);
    text += "): " + used_units_text(*line.quantity) + "\n";
  }
  return text;
}

}  // namespace console
