// The recorder of a run: what the console reports, kept as it was read and printed.
#include "record/record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

namespace {

// A row as the file holds it: its series, its set and its values' count,
// then the values.
struct RowHead {
  const console::Series* series;
  int set;
  std::uint32_t values;
};

}  // namespace

RowsAside::~RowsAside() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RowsAside::write(const void* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, file_) == size;
}

void RowsAside::add(const console::RecordedRow& row) {
  ++count_;
  last_set_ = std::max(last_set_, row.set);
  if (!in_memory_ && file_ == nullptr) file_ = std::tmpfile();
  if (file_ != nullptr) {
    const RowHead head{row.series, row.set, static_cast<std::uint32_t>(row.values.size())};
    if (write(&head, sizeof head) && write(row.values.data(), row.values.size() * sizeof(float))) {
      ++in_file_;
      return;
    }
    memory_ = read_back();
  }
  in_memory_ = true;
  memory_.push_back(row);
}

// The rows the file holds (its first in_file_), in memory, the file closed.
std::vector<console::RecordedRow> RowsAside::read_back() {
  std::vector<console::RecordedRow> rows;
  rows.reserve(in_file_);
  std::string error;
  each_row([&](const console::RecordedRow& row) { rows.push_back(row); }, error);
  std::fclose(file_);
  file_ = nullptr;
  in_file_ = 0;
  return rows;
}

bool RowsAside::each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error) const {
  if (file_ != nullptr && in_file_ > 0) {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
      error = std::strerror(errno);
      return false;
    }
    console::RecordedRow row{};
    std::size_t read = 0;
    // Bound: the rows the file holds.
    for (; read < in_file_; ++read) {
      RowHead head;
      if (std::fread(&head, sizeof head, 1, file_) != 1) break;
      row.series = head.series;
      row.set = head.set;
      row.values.resize(head.values);
      if (head.values > 0 && std::fread(row.values.data(), sizeof(float), head.values, file_) != head.values) break;
      each(row);
    }
    const bool whole = read == in_file_;
    std::fseek(file_, 0, SEEK_END);  // a row added later goes after the others
    if (!whole) {
      error = std::ferror(file_) ? std::strerror(errno) : "the file of the rows put aside ended early";
      return false;
    }
  }
  // Bound: the rows added after the file failed.
  for (const console::RecordedRow& row : memory_) each(row);
  return true;
}

bool Recording::each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error) const {
  // Bound: the rows kept.
  for (const console::RecordedRow& row : rows) each(row);
  return aside == nullptr || aside->each_row(each, error);
}

int Recording::last_row_set() const {
  int last = aside != nullptr ? aside->last_set() : 0;
  // Bound: the rows kept.
  for (const console::RecordedRow& row : rows) last = std::max(last, row.set);
  return last;
}

}  // namespace record
