// What a console reports to its recorder as it runs: the data items read
// and the key results printed; and the records of the data items not yet
// read, for the warnings before a run.
#include "console/console.h"

namespace console {

void Console::record_item(Real value, const std::string* text) {
  if (items_recorded_ >= kRecordedItems) {
    record_overflowed_ = true;
    return;
  }
  ++items_recorded_;
  record_->item_read(data_.last_place(), data_.last_text(), value.single(), data_.last_decimal(), text != nullptr);
}

void Console::record_result(const ResultItem& item, float value, std::string_view printed, int decimals) {
  std::size_t first = printed.find_first_not_of(' '), last = printed.find_last_not_of(' ');
  record_->result_printed(item, data_.data_set(), value,
                          first == std::string_view::npos ? "" : printed.substr(first, last - first + 1), decimals);
}

void DataList::each_record(
    DataLayout layout,
    const std::function<void(const ItemPlace& first, std::span<const WrittenItem> items)>& record) const {
  LayoutCursor places(layout);
  Cursor c = cursor_;
  Line bad;
  std::string why;
  std::vector<WrittenItem> items;
  std::optional<ItemPlace> first;
  while (fill(c, bad, why) == Fill::Ready) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    if (place->starts_record) {
      if (!items.empty()) record(*first, items);
      items.clear();
      first = place;
    }
    Item item = take(c);
    places.advance(item.text);
    items.push_back({*place, std::string(item.text), item.quoted});
  }
  // A record cut short by the data's end is the run's to report.
  std::optional<ItemPlace> next = places.next();
  if (!items.empty() && (!next || next->starts_record)) record(*first, items);
}

}  // namespace console
