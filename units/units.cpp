// The units layer on UDUNITS-2: the unit system loaded once, and every call
// into the library made under one lock.
#include "units/units.h"

#include <udunits2.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace units {

using console::Quantity;
using console::UnitSystem;

namespace {

struct FreeUnit {
  void operator()(ut_unit* unit) const { ut_free(unit); }
};
using Unit = std::unique_ptr<ut_unit, FreeUnit>;

struct FreeConverter {
  void operator()(cv_converter* converter) const { cv_free(converter); }
};
using Converter = std::unique_ptr<cv_converter, FreeConverter>;

// The names this field reads otherwise than the library's tables: the US
// gallon for "gal" (there the galileo, cm/s^2, which no one here means),
// and the exact definitions of units the tables round to seven digits.
struct Redefined {
  const char* definition;
  const char* names[8];
  const char* symbol;
};
constexpr Redefined kRedefined[] = {
    {"231 in^3",
     {"gallon", "gallons", "US_liquid_gallon", "US_liquid_gallons", "liquid_gallon", "liquid_gallons", "gal", "gals"},
     nullptr},
    {"lbf.s^2/ft", {"slug", "slugs"}, nullptr},
    {"550 ft.lbf/s", {"horsepower", "horsepowers", "shaft_horsepower", "shaft_horsepowers"}, "hp"},
    // The revolution by the short name the programs' own unit (rev/min) writes.
    {"revolution", {"rev", "revs"}, nullptr},
};

// The unit system, loaded on first use; its calls one at a time.
class Library {
 public:
  Library() {
    // The library writes its own messages to standard error unless told
    // not to: its failures are ours to report.
    ut_set_error_message_handler(ut_ignore);
    system_ = ut_read_xml(nullptr);
    if (system_ == nullptr) {
      ut_status status = ut_get_status();
      const char* env = std::getenv("UDUNITS2_XML_PATH");
      std::string path = env != nullptr && *env != '\0' ? env : ut_get_path_xml(nullptr, &status);
      const char* why = status == UT_OPEN_ARG || status == UT_OPEN_ENV || status == UT_OPEN_DEFAULT
                            ? "it cannot be opened"
                        : status == UT_PARSE ? "it cannot be read"
                                             : "the system refused it";
      error_ = "the units library could not load its unit system (" + path + "): " + why;
      return;
    }
    redefine();
  }
  ~Library() {
    if (system_ != nullptr) ut_free_system(system_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  std::mutex lock;
  ut_system* system() const { return system_; }
  const std::string& error() const { return error_; }

  // A unit of text in the library's syntax; none if it is not one.
  Unit parse(std::string_view text) const {
    if (system_ == nullptr || text.empty()) return nullptr;
    return Unit(ut_parse(system_, std::string(text).c_str(), UT_UTF8));
  }

 private:
  void redefine() {
    // Bound: the table's rows, and each row's few names.
    for (const Redefined& r : kRedefined) {
      Unit unit = parse(r.definition);
      if (!unit) continue;
      for (const char* name : r.names) {
        if (name == nullptr) break;
        ut_unmap_name_to_unit(system_, name, UT_ASCII);
        ut_map_name_to_unit(name, UT_ASCII, unit.get());
      }
      if (r.symbol != nullptr) {
        ut_unmap_symbol_to_unit(system_, r.symbol, UT_ASCII);
        ut_map_symbol_to_unit(r.symbol, UT_ASCII, unit.get());
      }
    }
  }

  ut_system* system_ = nullptr;
  std::string error_;
};

Library& library() {
  static Library loaded;  // once per process, whichever thread comes first
  return loaded;
}

bool settled(UnitSystem system) { return system == UnitSystem::Metric || system == UnitSystem::Feet; }

// The quantity's form in `system` (for a root, the power's). Under the lock.
Unit quantity_unit(const Library& lib, const Quantity& q, UnitSystem system) {
  return lib.parse(console::quantity_form(q, system));
}

const Quantity* named(std::string_view declared) {
  const Quantity* q = console::find_quantity(declared);
  return q != nullptr && *q->name != '\0' ? q : nullptr;
}

std::string with_article(std::string_view name) {
  bool vowel = !name.empty() && std::string_view("aeiou").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(name);
}

// Kinds beside the table's quantities, by a unit of each.
struct OtherKind {
  const char* unit;
  const char* name;
};
constexpr OtherKind kOtherKinds[] = {
    {"kg", "mass"},       {"K", "temperature"},       {"kg/s", "mass flow"}, {"A", "electric current"},
    {"mol", "amount of substance"}, {"cd", "luminous intensity"}, {"V", "voltage"},
};

// A unit as the library defines it, in its base units with the radian
// kept ("0.10471975511966 s-1.rad" for rpm, "0.01 1" for percent); "" where
// it cannot be written. Under the lock.
std::string definition(const ut_unit* unit) {
  char text[128];
  int n = ut_format(unit, text, sizeof text, UT_ASCII | UT_DEFINITION);
  return n > 0 && n < static_cast<int>(sizeof text) ? std::string(text, static_cast<std::size_t>(n)) : "";
}

// Whether a unit names an angle in it (rad, degree, revolution, rpm), where
// the library takes a pure number for radians: a rotational speed given as
// a rate alone (Hz, 1/min) counts revolutions, as a shaft's speed does, and
// an angle is wanted as one ("percent" is none).
bool names_an_angle(const ut_unit* unit) { return definition(unit).find("rad") != std::string::npos; }
bool is_plane_angle(const ut_unit* unit) {
  std::string text = definition(unit);
  return text == "rad" || text.ends_with(" rad");
}

// `unit` with each "lb" a name of its own made "lbf" ("lb-s/ft^2" is
// "lbf-s/ft^2"); itself where it has none.
std::string pounds_of_force(std::string_view unit) {
  std::string out;
  auto letter = [&](std::size_t k) { return k < unit.size() && std::isalpha(static_cast<unsigned char>(unit[k])) != 0; };
  // Bound: the unit's characters, each once.
  for (std::size_t i = 0; i < unit.size(); ++i) {
    out += unit[i];
    if (unit.compare(i, 2, "lb") == 0 && !(i > 0 && letter(i - 1)) && !letter(i + 2)) {
      out += "bf";
      ++i;
    }
  }
  return out;
}

// The converter from `from` to `to`, as a scale and offset. None where the
// library's converter is no such line: it converts a unit into its
// reciprocal too ("Hz" into "s", 0 into infinity), which is another kind.
std::optional<Linear> linear(const ut_unit* from, const ut_unit* to) {
  if (!ut_are_convertible(from, to)) return std::nullopt;
  Converter converter(ut_get_converter(const_cast<ut_unit*>(from), const_cast<ut_unit*>(to)));
  if (!converter) return std::nullopt;
  double offset = cv_convert_double(converter.get(), 0.0);
  double scale = cv_convert_double(converter.get(), 1.0) - offset;
  if (!std::isfinite(offset) || !std::isfinite(scale)) return std::nullopt;
  return Linear{scale, offset};
}

// kind() under the lock.
std::string kind_of(const Library& lib, const ut_unit* unit) {
  if (ut_is_dimensionless(unit)) return "a pure number";
  // Bound: the table of quantities, then the few other kinds.
  for (const Quantity& q : console::quantities()) {
    if (*q.name == '\0' || q.root > 1) continue;
    Unit known = quantity_unit(lib, q, UnitSystem::Metric);
    if (known && linear(unit, known.get())) return with_article(q.name);
  }
  for (const OtherKind& other : kOtherKinds) {
    Unit known = lib.parse(other.unit);
    if (known && linear(unit, known.get())) return with_article(other.name);
  }
  // Its dimensions: the definition in base units ("3.28083989501312 m-1"
  // for "1/ft") without its factor.
  char text[128];
  int n = ut_format(unit, text, sizeof text, UT_ASCII | UT_DEFINITION);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return "a unit of no quantity known here";
  std::string_view definition(text, static_cast<std::size_t>(n));
  if (std::size_t blank = definition.find(' ');
      blank != std::string_view::npos && std::string_view("0123456789.-+").find(definition.front()) != std::string_view::npos)
    definition.remove_prefix(blank + 1);
  return "a unit of " + std::string(definition);
}


}  // namespace

bool available() { return library().system() != nullptr; }

std::string load_error() { return library().error(); }

const Quantity* quantity(std::string_view declared) { return named(declared); }

std::string form(std::string_view declared, UnitSystem system) {
  const Quantity* q = named(declared);
  return q != nullptr ? console::quantity_form(*q, system) : std::string(declared);
}

Conversion convert(double value, std::string_view unit, std::string_view declared, UnitSystem system) {
  Conversion out;
  Library& lib = library();
  if (lib.system() == nullptr) {
    out.error = lib.error();
    return out;
  }
  std::lock_guard<std::mutex> hold(lib.lock);
  // A text that is no unit is said to be none first, whatever the item.
  Unit given = lib.parse(unit);
  out.not_a_unit = !given;
  const Quantity* q = named(declared);
  bool decided = declared.find(" or ") != std::string_view::npos;
  if (q == nullptr) {
    out.error = declared.empty() ? "takes no unit: it is a pure number"
                                 : "takes no unit: its unit is \"" + std::string(declared) + "\"";
  } else if (q->root > 1) {
    out.error = "takes no unit: the units library writes no unit of " + std::string(declared);
  } else if (decided && !settled(system)) {
    out.error = "takes no unit: the data settle no unit system (consistent units)";
  }
  if (!out.error.empty()) {
    if (!given) out.error = console::shown_item(unit) + " is not a unit, and the item " + out.error;
    return out;
  }
  std::string wanted = with_article(q->name) + " is wanted, such as " + console::used_units_text(*q);
  if (!given) {
    out.error = console::shown_item(unit) + " is not a unit; " + wanted;
    return out;
  }
  Unit target = quantity_unit(lib, *q, decided ? system : UnitSystem::Metric);
  // A rotational speed given as a rate alone (Hz, 1/min) is in revolutions.
  const std::string_view name = q->name;
  if (target && name == "rotational speed" && !names_an_angle(given.get())) target = lib.parse("1/min");
  std::optional<Linear> to = target ? linear(given.get(), target.get()) : std::nullopt;
  // A pound where a force is wanted is a pound of force, as the programs'
  // own units write it (lb/ft^3, ft-lb, lb-s/ft^2): the library's is a mass.
  if (std::string force = pounds_of_force(unit); !to && target && force != unit) {
    Unit in_force = lib.parse(force);
    if (in_force) to = linear(in_force.get(), target.get());
  }
  if (name == "angle" && !is_plane_angle(given.get())) to = std::nullopt;
  if (!to) {
    out.error = console::shown_item(unit) + " is " + kind_of(lib, given.get()) + "; " + wanted;
    return out;
  }
  out.value = (*to)(value);
  out.ok = true;
  return out;
}

std::optional<Linear> between(std::string_view declared, UnitSystem from, UnitSystem to) {
  const Quantity* q = named(declared);
  if (q == nullptr || !settled(from) || !settled(to)) return std::nullopt;
  if (from == to) return Linear{};
  Library& lib = library();
  if (lib.system() == nullptr) return std::nullopt;
  std::lock_guard<std::mutex> hold(lib.lock);
  Unit a = quantity_unit(lib, *q, from), b = quantity_unit(lib, *q, to);
  std::optional<Linear> power = a && b ? linear(a.get(), b.get()) : std::nullopt;
  // The forms of a root are of its power (m for m^0.5): a scale alone.
  if (power && q->root > 1) power = Linear{std::pow(power->scale, 1.0 / q->root), 0};
  return power;
}

std::string kind(std::string_view unit) {
  Library& lib = library();
  std::lock_guard<std::mutex> hold(lib.lock);
  Unit given = lib.parse(unit);
  return given ? kind_of(lib, given.get()) : "";
}

bool is_unit(std::string_view unit) {
  Library& lib = library();
  std::lock_guard<std::mutex> hold(lib.lock);
  return lib.parse(unit) != nullptr;
}

std::optional<UnitSystem> system_of(std::string_view unit, std::string_view declared) {
  const Quantity* q = named(declared);
  if (q == nullptr) return std::nullopt;
  Library& lib = library();
  std::lock_guard<std::mutex> hold(lib.lock);
  Unit given = lib.parse(unit);
  if (!given) return std::nullopt;
  auto is_form = [&](UnitSystem system) {
    Unit form_unit = quantity_unit(lib, *q, system);
    std::optional<Linear> to = form_unit ? linear(given.get(), form_unit.get()) : std::nullopt;
    return to && std::abs(to->scale - 1) < 1e-12 && to->offset == 0;
  };
  bool metric = is_form(UnitSystem::Metric), feet = is_form(UnitSystem::Feet);
  // Its pounds of force where it is neither form with the library's pounds (lb/ft^3).
  if (std::string text = pounds_of_force(unit); !metric && !feet && text != unit) {
    Unit force = lib.parse(text);
    if (!force) return std::nullopt;
    given = std::move(force);
    metric = is_form(UnitSystem::Metric);
    feet = is_form(UnitSystem::Feet);
  }
  if (metric && feet) return UnitSystem::Either;
  if (metric) return UnitSystem::Metric;
  if (feet) return UnitSystem::Feet;
  return std::nullopt;
}

console::UnitConverter data_converter() {
  return [](const console::DataItem& item, double value, std::string_view unit, UnitSystem system) {
    console::UnitValue out;
    // The item that settles the data's units: its unit says which system
    // (its form in one of them), and any other unit of its kind is metric.
    if (system == UnitSystem::Either) {
      std::optional<UnitSystem> own = system_of(unit, item.unit);
      system = own == UnitSystem::Feet ? UnitSystem::Feet : UnitSystem::Metric;
    }
    Conversion c = convert(value, unit, item.unit, system);
    out.ok = c.ok;
    out.value = c.value;
    out.system = system;
    out.error = c.error;
    out.not_a_unit = c.not_a_unit;
    return out;
  };
}

}  // namespace units
