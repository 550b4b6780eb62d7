// The record of a run: the data items read, named by the data layout, and
// the key results as printed, for the check against the accurate answers.
#include <cmath>
#include <cstdlib>

#include "app/app.h"

namespace console {

static_assert(kFreeFormat == accurate::Result::kFreeFormat, "the console and the check name free format alike");

accurate::Item recorded_item(const std::optional<ItemPlace>& place, std::string_view text, float single,
                             bool is_text) {
  accurate::Item item;
  if (place) {
    item.name = place->item->name;
    item.index = place->index;
    item.number = place->record->repeat == DataRecord::Once ? 0 : place->number;
  }
  if (is_text) {
    item.text = std::string(text);
    item.decimal = item.single = std::nan("");
  } else {
    std::string form(text);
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

accurate::Run written_record(std::span<const DataList::WrittenItem> items) {
  accurate::Run run;
  for (const DataList::WrittenItem& item : items) {
    accurate::Item recorded = recorded_item(item.place, item.text, 0, item.quoted);
    recorded.number = 0;
    recorded.single = static_cast<float>(recorded.decimal);
    // Its text as written, a number's too: before the run nothing says
    // which items the program reads as texts, and an unquoted one (SI)
    // must show as the program will read it.
    recorded.text = item.text;
    run.items.push_back(std::move(recorded));
  }
  return run;
}

void RunRecorder::item_read(const std::optional<ItemPlace>& place, std::string_view text, float single,
                            bool is_text) {
  run_.items.push_back(recorded_item(place, text, single, is_text));
}

void RunRecorder::result_printed(const ResultItem& item, int set, float value, std::string_view printed,
                                 int decimals) {
  accurate::Result result;
  result.name = item.name;
  result.meaning = item.meaning;
  result.unit = item.unit;
  result.group = set;
  result.value = value;
  result.decimals = decimals;
  result.printed = std::string(printed);
  run_.results.push_back(std::move(result));
}

}  // namespace console
