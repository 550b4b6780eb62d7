// The run the accurate checks read, made of a run's recording: the data
// items named by the data layout, with the decimals they were written as,
// and the key results as printed.
#include <cmath>
#include <cstdlib>

#include "app/app.h"

namespace app {

using namespace console;

static_assert(kFreeFormat == accurate::Result::kFreeFormat, "the console and the check name free format alike");
static_assert(static_cast<int>(accurate::RunRecord::Units::Feet) == static_cast<int>(UnitSystem::Feet) &&
                  static_cast<int>(accurate::RunRecord::Units::Metric) == static_cast<int>(UnitSystem::Metric) &&
                  static_cast<int>(accurate::RunRecord::Units::Unsettled) == static_cast<int>(UnitSystem::Unsettled),
              "the check's unit systems are the console's");

namespace {

// An item as the checks read it: a text's text, or a number's decimal as
// written (NaN where it does not read as one) and the single stored.
accurate::Item checked_item(const char* name, int index, int number, std::string_view written, float single,
                            bool is_text) {
  accurate::Item item;
  item.name = name;
  item.index = index;
  item.number = number;
  if (is_text) {
    item.text = std::string(written);
    item.decimal = item.single = std::nan("");
  } else {
    std::string form(written);
    // The decimal as written, with a D exponent read as an E one; a type
    // mark (20!) ends the number.
    for (char& ch : form)
      if (ch == 'D' || ch == 'd') ch = 'E';
    char* end = nullptr;
    item.decimal = std::strtod(form.c_str(), &end);
    if (end == form.c_str()) item.decimal = std::nan("");
    item.single = single;
  }
  return item;
}

}  // namespace

accurate::RunRecord run_record(const record::Recording& recording) {
  accurate::RunRecord run;
  run.units = static_cast<accurate::RunRecord::Units>(recording.units.of(0));
  run.items.reserve(recording.items.size());
  // Every item once, then every result once.
  for (const record::Item& item : recording.items)
    run.items.push_back(checked_item(item.name, item.index, item.number, item.written, item.single, item.text));
  run.results.reserve(recording.results.size());
  for (const record::Result& printed : recording.results) {
    accurate::Result result;
    result.name = printed.declared->name;
    result.meaning = printed.declared->meaning;
    result.unit = recording.units.unit(printed.declared->unit, printed.set);
    result.group = printed.set;
    result.value = printed.value;
    result.decimals = printed.decimals;
    result.printed = printed.printed;
    run.results.push_back(std::move(result));
  }
  return run;
}

accurate::RunRecord written_record(std::span<const DataList::WrittenItem> items) {
  accurate::RunRecord run;
  // Every item of the record once.
  for (const DataList::WrittenItem& item : items) {
    accurate::Item recorded = checked_item(item.place.item->name, item.place.index, 0, item.text, 0, item.quoted);
    recorded.single = static_cast<float>(recorded.decimal);
    // Its text as written, a number's too: before the run nothing says
    // which items the program reads as texts, and an unquoted one (SI)
    // must show as the program will read it.
    recorded.text = item.text;
    if (item.place.item->settles != Settles::Nothing)
      run.units = static_cast<accurate::RunRecord::Units>(settled_by(item.place.item->settles, recorded.decimal, item.text));
    run.items.push_back(std::move(recorded));
  }
  return run;
}

}  // namespace app
