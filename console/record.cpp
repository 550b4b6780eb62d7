// The record of a run: the data items read, named by the data layout, and
// the key results as printed, for the check against the accurate answers.
#include <cmath>
#include <cstdlib>

#include "console/console.h"

namespace console {

namespace {

// The item at `place` with its text as written and the single stored; a
// number that does not read as one has a NaN decimal.
accurate::Item item_at(const std::optional<ItemPlace>& place, std::string_view text, float single, bool is_text) {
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

}  // namespace

void Console::record_item(Real value, const std::string* text) {
  if (record_->items.size() >= kRecordedItems) {
    record_overflowed_ = true;
    return;
  }
  record_->items.push_back(item_at(data_.last_place(), data_.last_text(), value.single(), text != nullptr));
}

void Console::record_result(const ResultItem& item, float value, std::string_view printed, int decimals) {
  std::size_t first = printed.find_first_not_of(' '), last = printed.find_last_not_of(' ');
  accurate::Result result;
  result.name = item.name;
  result.meaning = item.meaning;
  result.unit = item.unit;
  result.group = data_.data_set();
  result.value = value;
  result.decimals = decimals;
  result.printed = first == std::string_view::npos ? "" : std::string(printed.substr(first, last - first + 1));
  record_->results.push_back(std::move(result));
}

void DataList::each_record(
    DataLayout layout, const std::function<void(const ItemPlace& first, const accurate::Run& items)>& record) const {
  LayoutCursor places(layout);
  Cursor c = cursor_;
  Line bad;
  std::string why;
  accurate::Run run;
  std::optional<ItemPlace> first;
  while (fill(c, bad, why) == Fill::Ready) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    if (place->starts_record) {
      if (!run.items.empty()) record(*first, run);
      run = accurate::Run{};  // afresh, with its own index
      first = place;
    }
    Item item = take(c);
    places.advance(item.text);
    accurate::Item recorded = item_at(place, item.text, 0, item.quoted);
    recorded.number = 0;
    recorded.single = static_cast<float>(recorded.decimal);
    // Its text as written, a number's too: before the run nothing says
    // which items the program reads as texts, and an unquoted one (SI)
    // must show as the program will read it.
    recorded.text = std::string(item.text);
    run.items.push_back(std::move(recorded));
  }
  // A record cut short by the data's end is the run's to report.
  std::optional<ItemPlace> next = places.next();
  if (!run.items.empty() && (!next || next->starts_record)) record(*first, run);
}

}  // namespace console
