// The recorder of a run: what the console reports, kept as it was read and printed.
#include "record/record.h"

namespace record {

void Recorder::item_read(const std::optional<console::ItemPlace>& place, std::string_view text, float single,
                         bool is_text) {
  Item item;
  if (place) {
    item.name = place->item->name;
    item.index = place->index;
    item.number = place->record->repeat == console::DataRecord::Once ? 0 : place->number;
  }
  item.written = std::string(text);
  item.single = is_text ? 0 : single;
  item.text = is_text;
  recording_.items.push_back(std::move(item));
}

void Recorder::result_printed(const console::ResultItem& item, int set, float value, std::string_view printed,
                              int decimals) {
  recording_.results.push_back({&item, set, value, std::string(printed), decimals});
}

}  // namespace record
