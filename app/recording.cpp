// The view of a run the accurate checks and pictures read, made of its
// recording: the data items named by the data layout with the numbers the
// console read, and the key results as printed.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/app.h"

namespace app {

using namespace console;

static_assert(kFreeFormat == accurate::Result::kFreeFormat, "the console and the check name free format alike");

namespace {

// A declared unit in `system`, as the console writes it.
std::function<std::string(std::string_view)> units_in(UnitSystem system) {
  return [system](std::string_view declared) { return unit_in(declared, system); };
}

// A number's text as the console reads it, in double: by one from_chars
// where it reads whole and within range, else by strtod (as before, which
// gives an out-of-range text its infinity or 0).
double decimal_of(const std::string& form) {
  double value = 0;
  const char* end = form.data() + form.size();
  if (auto [ptr, ec] = std::from_chars(form.data(), end, value); ec == std::errc() && ptr == end) return value;
  return std::strtod(form.c_str(), nullptr);
}

}  // namespace

accurate::RunView run_view(const record::Recording& recording) {
  accurate::RunView run;
  run.units = units_in(recording.units.of(0));
  run.items.reserve(recording.items.size());
  // Every item once, then every result once.
  for (const record::Item& item : recording.items) {
    accurate::Item& checked = run.items.emplace_back();
    checked.name = item.name;
    checked.index = item.index;
    checked.number = item.number;
    if (item.text) {
      checked.text = item.written;
      checked.decimal = checked.single = std::nan("");
    } else {
      checked.decimal = item.decimal;
      checked.single = item.single;
    }
  }
  run.results.reserve(recording.results.size());
  for (const record::Result& printed : recording.results) {
    accurate::Result& result = run.results.emplace_back();
    result.name = printed.declared->name;
    result.meaning = printed.declared->meaning;
    result.unit = recording.units.unit(printed.declared->unit, printed.set);
    result.group = printed.set;
    result.value = printed.value;
    result.decimals = printed.decimals;
    result.printed = printed.printed;
  }
  return run;
}

accurate::RunView written_view(std::span<const DataList::WrittenItem> items) {
  accurate::RunView run;
  run.items.reserve(items.size());
  // Every item of the record once.
  for (const DataList::WrittenItem& item : items) {
    accurate::Item& recorded = run.items.emplace_back();
    recorded.name = item.place.item->name;
    recorded.index = item.place.index;
    // The decimal as the console will read it (NaN for a quoted text, or
    // an item that does not read as a number), and its text as written, a
    // number's too: before the run nothing says which items the program
    // reads as texts, and an unquoted one (SI) must show as the program
    // will read it.
    const std::string form = item.quoted ? "" : numeric_form(item.text);
    recorded.decimal = form.empty() ? std::nan("") : decimal_of(form);
    recorded.single = static_cast<float>(recorded.decimal);
    recorded.text = item.text;
    if (item.place.item->settles != Settles::Nothing)
      run.units = units_in(settled_by(item.place.item->settles, recorded.decimal, item.text));
  }
  return run;
}

}  // namespace app
