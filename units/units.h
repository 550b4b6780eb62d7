// The units layer: numbers given in a unit of the user's choosing converted
// into the units the programs declare, on the UDUNITS-2 units library.
// Includes the console alone (its table of quantities, console/quantities.h);
// the application, the server, the Python module and a program's shown part
// use it.
//
// Units are written in the library's syntax: "m^3/s", "m3/s", "L/s",
// "ft^3/s", "mm", "cSt", "psi", "kW", "lbf.ft", "degC"; products with a
// '.' (or a blank, where a text may hold one). A few names read as this
// field means them: "gal" is the US gallon (231 in^3), and the gallon, the
// slug and the horsepower ("hp") are their exact definitions.
// "rev" is the revolution, and a rotational speed given as a rate alone
// (Hz, 1/min) counts revolutions, as a shaft's speed does; a pound ("lb",
// the library's pound of mass) where a force is wanted is a pound of force,
// as the programs' own units write it ("lb/ft^3", "ft-lb").
//
// The library's unit system is loaded once per process, on first use;
// every call here may be made from any thread (the library itself is not
// reentrant: its calls are made one at a time, under one lock). A system
// that cannot be loaded is no crash: every conversion then fails with the
// one-line load_error().
//
//   units::Conversion c = units::convert(900, "L/s", "m^3/s or ft^3/s", console::UnitSystem::Metric);
//   if (c.ok) use(c.value);              // 0.9
//   else report("Q: " + c.error);        // the reason, without the item's name
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/quantities.h"

namespace units {

// Whether the unit system is loaded (loading it on the first call).
bool available();

// Why it could not be loaded, one line ("the units library could not load
// its unit system (/usr/share/xml/udunits/udunits2.xml): ..."); "" once it is.
std::string load_error();

// The quantity a declared unit is: nullptr for a pure number (""), for a
// unit that names no quantity ("unit of D1", "any unit": consistent units)
// and for a unit the table lacks. Its `name` says what it is ("discharge"),
// its used units the examples (console::used_units_text: "m^3/s, L/s,
// ft^3/s or gal/min").
const console::Quantity* quantity(std::string_view declared);

// A value in a declared unit, or why there is none. `error` is a phrase
// for after the item's name and a colon, never naming the item itself:
//   "\"kgg\" is not a unit; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min"
//   "\"kg\" is a mass; a discharge is wanted, such as ..."
//   "takes no unit: it is a pure number"
//   "takes no unit: the data settle no unit system (consistent units)"
struct Conversion {
  bool ok = false;
  double value = 0;
  std::string error;
  bool not_a_unit = false;  // the error is that `unit` is no unit at all
};

// `value` given in `unit` (the library's syntax) converted into `declared`
// (as an item declares it, "m^3/s or ft^3/s") in `system`. The system must
// be settled, Metric or Feet (Unsettled and Either: the data settle none,
// so no unit is taken). A fixed unit ("s", "in", "degrees") is the same in
// both. An offset unit converts with its offset ("15 degC" into K is
// 288.15). In double: the caller stores it as it stores every number, and
// refuses a value past its range as it refuses any (1e308 km is infinite
// in m).
Conversion convert(double value, std::string_view unit, std::string_view declared, console::UnitSystem system);

// A conversion between the two forms of a declared unit, to = from * scale
// + offset: what `--units SI|US` applies to a value the run gave in `from`.
struct Linear {
  double scale = 1;
  double offset = 0;
  double operator()(double value) const { return value * scale + offset; }
};

// From the declared unit's form in `from` to its form in `to` (Metric or
// Feet): between("m or ft", Metric, Feet) is {1 / 0.3048, 0}. The identity
// where the two are the same system, or the unit is a fixed one ("s").
// None where the unit has no quantity ("unit of D1", "") or a system is
// neither Metric nor Feet (the value then stays as it is), or the unit
// system could not be loaded. Each call asks the library (under its lock):
// keep the answer where it is applied to many values.
std::optional<Linear> between(std::string_view declared, console::UnitSystem from, console::UnitSystem to);

// The library's form of a declared unit in a system (Metric or Feet), the
// unit a shown value is in: "lbf.ft" for "N m or ft-lb" in Feet, "m" for
// "m or ft" in Metric; the declared text itself where the table lacks it.
std::string form(std::string_view declared, console::UnitSystem system);

// The kind of a unit written in the library's syntax, with its article,
// for messages: "a mass", "a discharge", "an area", "a pure number" (a unit
// of no dimension, "percent"); by its dimensions, so "N.m" is "a torque"
// and "m^2/s" the first quantity of the table that has them. "" where the
// text is not a unit; "a unit of m-1.kg.s-3" for dimensions no quantity
// known here has.
std::string kind(std::string_view unit);

// Whether `unit` (the library's syntax) is a unit the library reads.
bool is_unit(std::string_view unit);

// Which of the declared unit's forms `unit` is, exactly (the same unit,
// scale 1 and no offset): Metric or Feet, Either where both forms are
// that unit (a fixed unit), none where it is neither form ("L/s" of
// "m^3/s or ft^3/s"). How a number with its unit on the item that settles
// the data's units says which system it settles.
std::optional<console::UnitSystem> system_of(std::string_view unit, std::string_view declared);

// The converter a data list installs (console::DataList::convert_units):
// convert() for each number written with its unit.
console::UnitConverter data_converter();

}  // namespace units
