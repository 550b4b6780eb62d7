// The data layout: which item of which record each data item is.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/console.h"

namespace console {

// Walks a declared layout of records and items in step with the data, telling which item the next
// datum is, and writes layouts out as text. LayoutCursor holds a position and the counts read so
// far; next() describes that position, and advance() moves it on, taking the datum's text because
// a count in it can decide how often a record repeats. settle() keeps the position on a record
// with data left, which next() relies on. The text functions keep no state.
std::string ItemPlace::name() const {
  std::string text = item->name;
  if (index > 0) text.append("(").append(std::to_string(index)).append(")");
  return text;
}

std::string ItemPlace::where() const {
  if (record->repeat == DataRecord::Once) return name();
  return name() + " of " + record->name + " " + std::to_string(number);
}

// Settles at once, since the first record may have no items or no repeats, and next() would then
// index an empty list.
LayoutCursor::LayoutCursor(DataLayout layout) : layout_(layout) { settle(); }

std::optional<ItemPlace> LayoutCursor::next() const {
  if (record_ == layout_.size()) return std::nullopt;
  const DataRecord& record = layout_[record_];
  const DataItem& item = record.items[item_];
  // Index 0 marks an item that is not a table, which name() shows without a subscript; table
  // elements count from 1. With first = 0, the third repeat (repeat_ = 2) is number 2.
  return ItemPlace{&record, record.first + repeat_, &item, item.count > 1 ? index_ + 1 : 0,
                   item_ == 0 && index_ == 0};
}

void LayoutCursor::advance(std::string_view text) {
  if (record_ == layout_.size()) return;
  const DataRecord& record = layout_[record_];
  const DataItem& item = record.items[item_];
  if (item.count == 1 && counts_item(item.name)) {
    // A count is read as the program reads a whole number: rounded, and
    // none where the text is not a number.
    std::string form(text);
    char* end = nullptr;
    double value = std::strtod(form.c_str(), &end);
    // strtod leaves end at the start where it finds no number. "12abc" counts as 12, "2.5" as 2
    // (half to even by default), "1e7" and "inf" as 0; the 1e6 bound keeps the cast within int.
    int whole = end != form.c_str() && std::isfinite(value) && std::fabs(value) < 1e6 ? static_cast<int>(std::nearbyint(value)) : 0;
    counts_.emplace_back(item.name, whole);
  }
  // Index, item and repeat turn over like an odometer, fastest first. settle() waits for the
  // record's end, when any count in it has been stored.
  if (++index_ < item.count) return;
  index_ = 0;
  if (++item_ < record.items.size()) return;
  item_ = 0;
  ++repeat_;
  settle();
}

// Takes effect only on an untouched cursor whose first record runs to the end of the data. After
// skipping 3 with first = 1, the next datum belongs to number 4.
void LayoutCursor::skip_records(int records) {
  if (records > 0 && record_ == 0 && item_ == 0 && index_ == 0 && repeat_ == 0 && !layout_.empty() &&
      layout_[0].repeat == DataRecord::UntilEnd)
    repeat_ = records;
}

bool LayoutCursor::counts_item(std::string_view name) const {
  for (const DataRecord& record : layout_)
    if (record.repeat == DataRecord::Counted && name == record.count) return true;
  return false;
}

// Moves to the first record with a repeat left, or past the last. A count of 3 with extra 1 allows
// repeat_ 0 to 3; a total of zero or less skips the record, and a count not yet read adds nothing.
// An until-end record with items is never left.
void LayoutCursor::settle() {
  while (record_ < layout_.size()) {
    const DataRecord& record = layout_[record_];
    if (record.repeat == DataRecord::UntilEnd && !record.items.empty()) return;
    int times = 1;
    if (record.repeat == DataRecord::Counted) {
      times = record.extra;
      // Newest first, so a count read again overrides its earlier value.
      for (auto it = counts_.rbegin(); it != counts_.rend(); ++it)
        if (it->first == record.count) {
          times += it->second;
          break;
        }
    }
    if (repeat_ < times && !record.items.empty()) return;
    ++record_;
    repeat_ = 0;
  }
}

namespace {

// "Q", or "H1(1)..H1(15)" for a table item.
std::string shown_name(const DataItem& item) {
  std::string text = item.name;
  if (item.count > 1) text += "(1).." + std::string(item.name) + "(" + std::to_string(item.count) + ")";
  return text;
}

// "Q discharge (m^3/s)", "H1(1)..H1(15) measured head (ft)"; briefly, "Q (m^3/s)".
std::string item_text(const DataItem& item, bool brief, UnitSystem system) {
  std::string text = shown_name(item);
  if (!brief) text += std::string(" ") + item.meaning;
  if (*item.unit != '\0') text += " (" + unit_in(item.unit, system) + ")";
  return text;
}

}  // namespace

// Range ends are included: gravity 9.81 gives Metric, 32.2 Feet, 20 Unsettled. settles_text states
// the same limits in words, so the two must change together.
UnitSystem settled_by(Settles settles, double value, std::string_view text) {
  auto within = [&](double lo, double hi) { return value >= lo && value <= hi; };
  switch (settles) {
    case Settles::Nothing: break;
    case Settles::Gravity: return within(9.7, 9.9) ? UnitSystem::Metric : within(32.0, 32.3) ? UnitSystem::Feet : UnitSystem::Unsettled;
    case Settles::SpecificWeight:
      return within(9700, 9900) ? UnitSystem::Metric : within(62.0, 62.7) ? UnitSystem::Feet : UnitSystem::Unsettled;
    case Settles::SiText: return text == "SI" ? UnitSystem::Metric : UnitSystem::Feet;
  }
  return UnitSystem::Unsettled;
}

std::string unit_in(std::string_view declared, UnitSystem system) {
  constexpr std::string_view sep = " or ";
  // The metric unit must be declared first: "m or ft" splits at position 1 into "m" and "ft". A
  // unit without the separator is the same in every system.
  std::size_t at = declared.find(sep);
  if (at == std::string_view::npos || system == UnitSystem::Either) return std::string(declared);
  switch (system) {
    case UnitSystem::Metric: return std::string(declared.substr(0, at));
    case UnitSystem::Feet: return std::string(declared.substr(at + sep.size()));
    default: return "consistent units";
  }
}

std::string settles_text(const char* name, Settles settles) {
  std::string text = std::string(name) + " settles the units: ";
  switch (settles) {
    case Settles::Nothing: return "";
    case Settles::Gravity: return text + "9.7 to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units";
    case Settles::SpecificWeight: return text + "9700 to 9900 metric, 62.0 to 62.7 feet, otherwise consistent units";
    case Settles::SiText: return text + "\"SI\" metric, any other text feet";
  }
  return "";
}

std::string record_items_text(const DataRecord& record, bool brief, UnitSystem system) {
  std::string text;
  for (const DataItem& item : record.items) text += (text.empty() ? "" : ", ") + item_text(item, brief, system);
  return text;
}

std::string layout_text(DataLayout layout) {
  std::size_t width = 0;
  for (const DataRecord& record : layout)
    for (const DataItem& item : record.items) width = std::max(width, shown_name(item).size());
  std::string text;
  for (const DataRecord& record : layout) {
    switch (record.repeat) {
      case DataRecord::Once:
        if (*record.name != '\0') text += std::string(record.name) + ":\n";
        break;
      case DataRecord::Counted: {
        // count + extra records from `first`: the last is count + extra + first - 1.
        int offset = record.extra + record.first - 1;
        // For a count N, first = 1 and extra = 0 end at "N", first = 0 at "N - 1", and first = 1
        // with extra = 1 at "N + 1".
        std::string last = std::string(record.count) + (offset > 0 ? " + " : " - ") + std::to_string(std::abs(offset));
        if (offset == 0) last = record.count;
        text += "for each " + std::string(record.name) + ", numbered " + std::to_string(record.first) + " to " + last +
                ":\n";
        break;
      }
      case DataRecord::UntilEnd: text += "for each " + std::string(record.name) + ", to the end of the data:\n"; break;
    }
    for (const DataItem& item : record.items) {
      std::string name = shown_name(item);
      text += "  " + name + std::string(width + 2 > name.size() ? width + 2 - name.size() : 1, ' ') + item.meaning;
      if (*item.unit != '\0') text += " (" + std::string(item.unit) + ")";
      text += "\n";
    }
  }
  for (const DataRecord& record : layout)
    for (const DataItem& item : record.items)
      if (item.settles != Settles::Nothing) text += settles_text(item.name, item.settles) + ".\n";
  return text;
}

}  // namespace console
