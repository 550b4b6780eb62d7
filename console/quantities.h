// The quantities of the declared units: what each unit that a data item, a
// key result or a column declares measures, its metric and feet forms in
// the units library's syntax, and the units people give it in. Pure data:
// the units layer (units/) converts with it, the help names its examples.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

// One declared unit, as items declare it ("m^3/s or ft^3/s", "s", "unit of
// D1"), and the quantity it is.
//
// Forms are in the units library's syntax (UDUNITS-2: "m^3/s", "lbf.ft",
// "1000 ft.lbf/s"); where the declared text is already that, `metric` and
// `feet` stay null and its own forms are used ("m or ft": "m" and "ft"; a
// fixed unit such as "s" is its own form in both systems). A unit that
// names no quantity of its own ("unit of D1", "any unit", "percent": a pure
// number or consistent units) has an empty `name`: such an item takes no
// unit. `used` lists the units people give the quantity in, blank-separated,
// each one a data file may carry after a number ("m^3/s L/s ft^3/s gal/min"):
// the help's examples and the page's choosers.
struct Quantity {
  const char* declared;
  const char* name;              // "discharge", "kinematic viscosity"; "" for none
  const char* metric = nullptr;  // the metric form, where the declared text's is not one
  const char* feet = nullptr;    // the feet form, likewise
  const char* used = "";
  // The forms are of the quantity raised to this power: a unit the library
  // cannot write with a fractional exponent (m^0.5) is given as "m", root 2.
  int root = 1;
};

// Every declared unit of the suite, once.
std::span<const Quantity> quantities();

// The entry of a declared unit; nullptr where the table has none (a pure
// number declares "", which none has).
const Quantity* find_quantity(std::string_view declared);

// The quantity's form in `system` (Metric or Feet; Either and Unsettled
// give the metric form): "N.m" of "N m or ft-lb" in Metric.
std::string quantity_form(const Quantity& quantity, UnitSystem system);

// Its `used` units, in order.
std::vector<std::string_view> used_units(const Quantity& quantity);

// "m^3/s, L/s, ft^3/s or gal/min": its used units as a message lists them.
std::string used_units_text(const Quantity& quantity);

// The help's lines on the units a layout's numbers may carry: one line a
// quantity, in the order its first item is read, naming its items and the
// units people give it in (any of its kind is taken):
//   Numbers may carry their units (900 L/s, 300mm):
//     discharge (Q): m^3/s, L/s, ft^3/s or gal/min
// "" where no item takes a unit.
std::string units_help(DataLayout layout);

}  // namespace console
