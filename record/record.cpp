// The recorder of a run: what the console reports, kept as it was read and printed.
#include "record/record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace record {

// Works in a fixed order: closes the previous set if this item opens a new one, builds the kept
// item, lets it settle a unit system, then appends it. Without a place the item keeps its
// defaults, an empty name with index and number 0, and can neither end a set nor settle units.
void Recorder::item_read(const std::optional<console::ItemPlace>& place, std::string_view text, float single,
                         double decimal, bool is_text) {
  if (place && place->record->repeat == console::DataRecord::UntilEnd && place->number != set_) {
    // Runs before set_ moves on and before the new item is appended, so the callback still sees a
    // recording that ends with the finished set. With items of sets 1, 1, 2 it is called once,
    // with 1, at the third item; the first set opens without a call because set_ is still 0. No
    // call comes from here for the last set, as no later item follows it.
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
  // Only a record repeating to the data end settles units for its own number; the others settle
  // entry 0, which of() falls back on for sets with none of their own.
  if (place && place->item->settles != console::Settles::Nothing)
    recording_.units.settle(place->record->repeat == console::DataRecord::UntilEnd ? place->number : 0,
                            console::settled_by(place->item->settles, single, text));
  // Room for a short run's items at once, not grown a few at a time.
  if (recording_.items.empty()) recording_.items.reserve(16);
  recording_.items.push_back(std::move(item));
}

// A later settlement of the same set replaces the earlier one, and a negative set is ignored.
// Settling set 3 first grows the vector to four entries and leaves 0 to 2 empty, which of() treats
// as unsettled.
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
  // Only a declaration holding " or " has alternatives to choose between; any other is the same in
  // every system.
  if (declared.find(" or ") == std::string_view::npos) return std::string(declared);
  std::vector<std::string> forms;
  // Bound: the sets, and the three forms a unit can take.
  for (const std::optional<console::UnitSystem>& system : by_set) {
    if (!system) continue;
    std::string form = console::unit_in(declared, *system);
    // Compares the resulting forms, not the systems, so two systems that give the same form yield
    // one entry.
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
  }
  if (forms.empty()) return console::unit_in(declared, console::UnitSystem::Unsettled);
  std::string text;
  for (const std::string& form : forms) text += (text.empty() ? "" : " or ") + form;
  return text;
}

void Recorder::result_printed(const console::ResultItem& item, int set, float value, std::string_view printed,
                              int decimals) {
  if (recording_.results.empty()) recording_.results.reserve(8);
  // Keeps the address of the declared item but copies the printed text, so the declaration must
  // outlive the recording.
  recording_.results.push_back({&item, set, value, std::string(printed), decimals});
}

Spill::~Spill() {
  if (file_ != nullptr) std::fclose(file_);
}

void Spill::put(const void* bytes, std::size_t size) {
  std::string& to = in_memory_ ? memory_ : chunk_;
  to.append(static_cast<const char*>(bytes), size);
  // The whole put is appended before the test, so a chunk may be larger than kChunk and one put is
  // never split between chunks.
  if (!in_memory_ && chunk_.size() >= kChunk) write_chunk();
}

void Spill::write_chunk() {
  if (in_memory_ || chunk_.empty()) return;
  // Unbuffered, since chunks are already gathered here: the count fwrite returns then tells what
  // was handed to the file, which in_file_ and the fallback below rely on.
  if (file_ == nullptr && (file_ = std::tmpfile()) != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  // A stream that was read needs a positioning call before it is written, and the new chunk must
  // follow the bytes already there.
  if (file_ != nullptr && reading_) {
    reading_ = false;
    read_.clear();
    std::fseek(file_, 0, SEEK_END);
  }
  const std::size_t wrote = file_ != nullptr ? std::fwrite(chunk_.data(), 1, chunk_.size(), file_) : 0;
  in_file_ += wrote;
  if (wrote == chunk_.size()) {
    chunk_.clear();
    return;
  }
  // What the file holds, then the rest of the chunk, to memory; the file closed.
  in_memory_ = true;
  if (file_ != nullptr) {
    // Example: the file holds 65536 bytes and takes only 20000 of the next 65536. in_file_ is then
    // 85536, that much is read back, and the append below adds the chunk from offset 20000, giving
    // 131072 bytes in order.
    memory_.resize(in_file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fread(memory_.data(), 1, in_file_, file_) != in_file_)
      lost_ = std::string("the temporary file of what the run put aside could not be read back: ") +
              std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
  }
  memory_.append(chunk_, wrote);
  chunk_.clear();
  chunk_.shrink_to_fit();
}

bool Spill::rewind(std::string& error) {
  // Must come first: it flushes the partial chunk, and that write may itself fail, moving
  // everything to memory and setting lost_, which is tested next.
  write_chunk();
  at_ = 0;
  if (!lost_.empty()) {
    error = lost_;
    return false;
  }
  if (file_ == nullptr) return true;
  reading_ = true;
  // An empty read_ with at_ at 0 makes the next read() fetch a chunk from the file.
  read_.clear();
  if (std::fseek(file_, 0, SEEK_SET) == 0) return true;
  error = std::strerror(errno);
  return false;
}

bool Spill::read(void* to, std::size_t size, std::string& error) {
  char* into = static_cast<char*>(to);
  if (file_ == nullptr) {
    if (memory_.size() - at_ < size) {
      error = "what the run put aside ended early";
      return false;
    }
    std::memcpy(into, memory_.data() + at_, size);
    at_ += size;
    return true;
  }
  // Bound: the chunks the bytes span.
  while (size > 0) {
    if (at_ == read_.size()) {
      read_.resize(kChunk);
      // Shrinks to what was actually read, so a short last chunk ends where the data ends and an
      // empty one means end or error.
      read_.resize(std::fread(read_.data(), 1, kChunk, file_));
      at_ = 0;
      if (read_.empty()) {
        error = std::ferror(file_) ? std::strerror(errno) : "what the run put aside ended early";
        return false;
      }
    }
    // A request may cross chunks: 16 bytes asked for at 65530 of 65536 take 6 here, then 10 after
    // the refill.
    const std::size_t n = std::min(size, read_.size() - at_);
    std::memcpy(into, read_.data() + at_, n);
    at_ += n;
    into += n;
    size -= n;
  }
  return true;
}

namespace {

// A row as the spill holds it: its series, its set and its values' count,
// then the values.
struct RowHead {
  // The head is stored as raw bytes, pointer included, so the series must still exist when the
  // rows are read back.
  const console::Series* series;
  int set;
  std::uint32_t values;
};

// An item: its name (the layout's), place and value, then its text.
struct ItemHead {
  const char* name;
  int index, number;
  float single;
  double decimal;
  bool text;
  std::uint32_t written;
};

// A result: what it is, its set and value, then its text as printed.
struct ResultHead {
  const console::ResultItem* declared;
  int set;
  float value;
  int decimals;
  std::uint32_t printed;
};

void put_text(Spill& spill, const std::string& text) { spill.put(text.data(), text.size()); }

bool read_text(Spill& spill, std::string& text, std::uint32_t size, std::string& error) {
  text.resize(size);
  return size == 0 || spill.read(text.data(), size, error);
}

// Reads `count` records back from `spill`, each by `one`, a call of `each`
// after each.
template <class Record, class ReadOne, class Each>
bool read_back(Spill& spill, std::size_t count, ReadOne one, const Each& each, std::string& error) {
  // Returns before the rewind, so a spill that was given no records is not touched.
  if (count == 0) return true;
  if (!spill.rewind(error)) return false;
  // One record is refilled for every call, so `each` must copy whatever it wants to keep. When a
  // later read fails, the earlier records have already been handed over.
  Record record{};
  // Bound: the records put.
  for (std::size_t k = 0; k < count; ++k) {
    if (!one(record)) return false;
    each(record);
  }
  return true;
}

}  // namespace

void Aside::add(const console::RecordedRow& row) {
  ++row_count_;
  last_set_ = std::max(last_set_, row.set);
  const RowHead head{row.series, row.set, static_cast<std::uint32_t>(row.values.size())};
  // Head first, then values: each_row reads in this same order, and the count in the head is its
  // only guide to where the next row starts.
  rows_.put(&head, sizeof head);
  rows_.put(row.values.data(), row.values.size() * sizeof(float));
}

void Aside::add(const Item& item) {
  ++item_count_;
  // Only the name's pointer is put aside, not its characters, while the written text follows the
  // head in full.
  const ItemHead head{item.name,    item.index, item.number,
                      item.single,  item.decimal, item.text,
                      static_cast<std::uint32_t>(item.written.size())};
  items_.put(&head, sizeof head);
  put_text(items_, item.written);
}

void Aside::add(const Result& result) {
  ++result_count_;
  const ResultHead head{result.declared, result.set, result.value, result.decimals,
                        static_cast<std::uint32_t>(result.printed.size())};
  results_.put(&head, sizeof head);
  put_text(results_, result.printed);
}

bool Aside::each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error) {
  return read_back<console::RecordedRow>(rows_, row_count_, [&](console::RecordedRow& row) {
    RowHead head;
    if (!rows_.read(&head, sizeof head, error)) return false;
    row.series = head.series;
    row.set = head.set;
    // Sizes the vector before reading into it; a head of 3 values is followed by 3 * sizeof(float)
    // bytes.
    row.values.resize(head.values);
    return head.values == 0 || rows_.read(row.values.data(), head.values * sizeof(float), error);
  }, each, error);
}

bool Aside::each_item(const std::function<void(const Item&)>& each, std::string& error) {
  return read_back<Item>(items_, item_count_, [&](Item& item) {
    ItemHead head;
    if (!items_.read(&head, sizeof head, error)) return false;
    item.name = head.name;
    item.index = head.index;
    item.number = head.number;
    item.single = head.single;
    item.decimal = head.decimal;
    item.text = head.text;
    return read_text(items_, item.written, head.written, error);
  }, each, error);
}

bool Aside::each_result(const std::function<void(const Result&)>& each, std::string& error) {
  return read_back<Result>(results_, result_count_, [&](Result& result) {
    ResultHead head;
    if (!results_.read(&head, sizeof head, error)) return false;
    result.declared = head.declared;
    result.set = head.set;
    result.value = head.value;
    result.decimals = head.decimals;
    return read_text(results_, result.printed, head.printed, error);
  }, each, error);
}

// Rows in memory come first and those put aside after, the reverse of items and results. Though
// const, it moves the shared aside's read position, so `each` must not start another walk over the
// same rows.
bool Recording::each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error) const {
  // Bound: the rows kept.
  for (const console::RecordedRow& row : rows) each(row);
  return aside == nullptr || aside->each_row(each, error);
}

bool Recording::each_item(const std::function<void(const Item&)>& each, std::string& error) const {
  if (aside != nullptr && !aside->each_item(each, error)) return false;
  // Bound: the items in memory, past those put aside.
  for (std::size_t k = aside != nullptr ? aside->items_kept : 0; k < items.size(); ++k) each(items[k]);
  return true;
}

bool Recording::each_result(const std::function<void(const Result&)>& each, std::string& error) const {
  if (aside != nullptr && !aside->each_result(each, error)) return false;
  // Bound: the results in memory, past those put aside.
  for (std::size_t k = aside != nullptr ? aside->results_kept : 0; k < results.size(); ++k) each(results[k]);
  return true;
}

int Recording::last_row_set() const {
  // The aside tracks its largest set as rows are added, so nothing is read back from it here; with
  // no rows at all the answer is 0.
  int last = aside != nullptr ? aside->last_set() : 0;
  // Bound: the rows kept.
  for (const console::RecordedRow& row : rows) last = std::max(last, row.set);
  return last;
}

}  // namespace record
