// Results shown in the unit system asked for (--units SI or US, and the
// same choice of the server's API and the Python module): the check table,
// the exports, the study tables and the pictures take their values and
// units in that system, converted in double from what the run holds; the
// report stays in the data's own units, as the worked example prints it.
// A unit whose metric and feet forms are one ("s", "degrees", "unit of
// D1") is never touched, nor a data set already in the asked system.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accurate/accurate.h"
#include "console/console.h"
#include "record/record.h"
#include "units/units.h"

namespace app {

struct Program;

// The systems --units names: "SI" is Metric, "US" Feet (US customary);
// nothing for any other text.
std::optional<console::UnitSystem> asked_units(std::string_view text);
inline constexpr const char* kUnitsWanted = "SI or US is wanted";
// "SI" or "US", as --units and the JSON name them.
const char* units_name(console::UnitSystem system);

// Whether the program has an item that settles its data's unit system.
bool settles_units(const Program& program);

// How a refusal of the asked units names the choice it refuses: `before`
// and `after` the system's name ("--units US"), and the way to do without
// it ("leave out --units"). The command line's option by default; a caller
// that takes the choice in other words (the Python module's argument,
// units='US') gives its own, and the refusal is the same in them.
struct UnitsWording {
  std::string_view before = "--units ", after = "", leave = "leave out --units";
  std::string asked(console::UnitSystem system) const;
};

// Why results in `asked` cannot be shown for `program` whatever its data
// (the text after "NAME: "), or "": a program whose units no data settle.
std::string program_units_refusal(const Program& program, console::UnitSystem asked,
                                  const UnitsWording& wording = {});

// Why results in `asked` cannot be shown for `program` on `data` (the text
// after "NAME: "), or "": program_units_refusal's, or data whose item that
// settles the units settles no system (G = 9.5: consistent units), which
// could not be converted into any. Found before the run, from the data as
// written.
std::string units_refusal(const Program& program, const console::DataList& data, console::UnitSystem asked,
                          const UnitsWording& wording = {});

// The same of one value of the item at `place` (a study's), or "" where the
// item settles no units or the value settles a system.
std::string unsettled_refusal(console::UnitSystem asked, const console::ItemPlace& place, std::string_view text,
                              bool quoted, const UnitsWording& wording = {});

// Whether a change between a unit's two forms (units::between: value *
// scale + offset) leaves every value as it is.
inline bool unchanged(const units::Linear& change) { return change.scale == 1 && change.offset == 0; }

// Values and units as the exports, the check and the pictures show them:
// in the system asked, from the systems the run's data settled; in those
// systems, unchanged, where none is asked.
class ShownUnits {
 public:
  ShownUnits(const record::UnitSystems& data, std::optional<console::UnitSystem> asked);

  bool converts() const { return asked_.has_value(); }
  // A declared unit ("m or ft") as shown for data set `set`, and for the
  // whole run (as record::UnitSystems::unit says it where none is asked).
  std::string unit(std::string_view declared, int set) const;
  std::string unit(std::string_view declared) const;
  // The change of a value of data set `set` in that declared unit.
  units::Linear change(std::string_view declared, int set) const;
  // A value converted in double; a single converted in double and stored
  // again as a single, which the exports then write as they write one.
  double value(std::string_view declared, int set, double value) const;
  float single(std::string_view declared, int set, float value) const;
  // The systems the shown values are in: the asked one for every set, or
  // the data's.
  const record::UnitSystems& systems() const { return asked_ ? shown_ : data_; }
  // The system data set `set` settled.
  console::UnitSystem data_system(int set) const { return data_.of(set); }

 private:
  const record::UnitSystems& data_;
  std::optional<console::UnitSystem> asked_;
  record::UnitSystems shown_;
};

// The declared unit of a program's data item or key result, by name ("" for
// one it does not declare).
const char* item_unit(const Program& program, std::string_view name);
const char* result_unit(const Program& program, std::string_view name);

// A printed figure ("1.234", "%1000.000") converted: in seven significant
// digits, as free format prints a single ("%" kept where the report showed
// a number too wide for its template); unchanged by no change.
std::string printed_in(const std::string& printed, const units::Linear& change);

// The check's rows of a run in the asked system: each row of a result
// declared in two forms its unit, printed and accurate values, bound and
// rounding noise converted; its status (found in the data's units) and its
// reason (the data's own figures) kept.
void convert_rows(const Program& program, const ShownUnits& shown, std::vector<accurate::Row>& rows);

// The printed results of a run in the asked system, as convert_rows.
void convert_results(const Program& program, const ShownUnits& shown, std::vector<accurate::Result>& results);

// A run's view and recorded rows in the asked system, for its picture: each
// item, result and column in a unit of two forms converted.
accurate::RunView converted_view(const Program& program, const accurate::RunView& view, const ShownUnits& shown);
std::vector<console::RecordedRow> converted_rows(std::span<const console::RecordedRow> rows, const ShownUnits& shown);

}  // namespace app
