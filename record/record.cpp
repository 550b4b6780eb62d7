// The recorder of a run: what the console reports, kept as it was read and printed.
#include "record/record.h"

#include <algorithm>

namespace record {

void Recorder::item_read(const std::optional<console::ItemPlace>& place, std::string_view text, float single,
                         double decimal, bool is_text) {
  if (place && place->record->repeat == console::DataRecord::UntilEnd && place->number != set_) {
    if (set_ > 0 && on_set_end) on_set_end(set_);
    set_ = place->number;
  }
  Item item;
  if (place) {
    item.name = place->item->name;
    item.index = place->index;
    item.number = place->record->repeat == console::DataRecord::Once ? 0 : place->number;
  }
  item.written = std::string(text);
  item.single = is_text ? 0 : single;
  item.decimal = decimal;
  item.text = is_text;
  if (place && place->item->settles != console::Settles::Nothing)
    recording_.units.settle(place->record->repeat == console::DataRecord::UntilEnd ? place->number : 0,
                            console::settled_by(place->item->settles, single, text));
  recording_.items.push_back(std::move(item));
}

void UnitSystems::settle(int set, console::UnitSystem system) {
  if (set < 0) return;
  if (by_set.size() <= static_cast<std::size_t>(set)) by_set.resize(static_cast<std::size_t>(set) + 1);
  by_set[static_cast<std::size_t>(set)] = system;
}

console::UnitSystem UnitSystems::of(int set) const {
  if (set >= 0 && static_cast<std::size_t>(set) < by_set.size() && by_set[static_cast<std::size_t>(set)])
    return *by_set[static_cast<std::size_t>(set)];
  if (!by_set.empty() && by_set[0]) return *by_set[0];
  return console::UnitSystem::Unsettled;
}

std::string UnitSystems::unit(std::string_view declared) const {
  if (declared.find(" or ") == std::string_view::npos) return std::string(declared);
  std::vector<std::string> forms;
  // Bound: the sets, and the three forms a unit can take.
  for (const std::optional<console::UnitSystem>& system : by_set) {
    if (!system) continue;
    std::string form = console::unit_in(declared, *system);
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
  }
  if (forms.empty()) return console::unit_in(declared, console::UnitSystem::Unsettled);
  std::string text;
  for (const std::string& form : forms) text += (text.empty() ? "" : " or ") + form;
  return text;
}

void Recorder::result_printed(const console::ResultItem& item, int set, float value, std::string_view printed,
                              int decimals) {
  recording_.results.push_back({&item, set, value, std::string(printed), decimals});
}

}  // namespace record
