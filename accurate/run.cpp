// One run as the program read and printed it, and the rows of a check.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "accurate/accurate.h"

namespace accurate {

double Result::printed_value() const {
  // A number as printed reads at once; one too wide for its field has its
  // "%" dropped first.
  double number = 0;
  const char* end = printed.data() + printed.size();
  if (auto [ptr, ec] = std::from_chars(printed.data(), end, number); ec == std::errc() && ptr == end) return number;
  std::string text = printed;
  text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
  return std::strtod(text.c_str(), nullptr);
}

double Result::half_unit() const {
  if (decimals != kFreeFormat) return half_unit_decimals(decimals);
  // Free format: the seventh significant digit, counted from the place of
  // the first nonzero digit of the text (an exponent moves it), not from
  // the last digit shown, which drops trailing zeros. A printed 0 is exact.
  std::size_t e = printed.find_first_of("Ee");
  std::string_view mantissa = std::string_view(printed).substr(0, e);
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  int place = first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
  if (e != std::string::npos) place += std::atoi(printed.c_str() + e + 1);
  return 0.5 * std::pow(10.0, place - 6);
}

namespace {

// FNV-1a over a name, then the two numbers of its key mixed in.
std::size_t key_hash(std::string_view name, int a, int b) {
  std::uint64_t h = 14695981039346656037u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  h = (h ^ static_cast<std::uint32_t>(a)) * 1099511628211u;
  h = (h ^ static_cast<std::uint32_t>(b)) * 1099511628211u;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t item_hash(const Item& item) { return key_hash(item.name, item.number, item.index); }
std::size_t result_hash(const Result& result) { return key_hash(result.name, result.group, 0); }

// An open-addressed table of positions in a list, a power of two of slots
// at least twice the list's length, each holding a position + 1 (0: empty);
// a key's slot is found by its hash and the positions' own keys compared.
class Slots {
 public:
  explicit Slots(std::size_t count) {
    std::size_t size = 8;
    // Doublings up to twice the count: at most 64.
    while (size < 2 * count) size *= 2;
    slots_.assign(size, 0);
  }
  // The position holding a key that `same` recognises, or kNone: the probe
  // ends at an empty slot, which a table at most half full always has.
  template <class Same>
  std::size_t find(std::size_t hash, const Same& same) const {
    std::size_t mask = slots_.size() - 1;
    // At most every slot once.
    for (std::size_t i = hash & mask, n = 0; n < slots_.size(); i = (i + 1) & mask, ++n) {
      if (slots_[i] == 0) return kNone;
      if (same(slots_[i] - 1)) return slots_[i] - 1;
    }
    return kNone;
  }
  // Puts `position` in the first empty slot of its probe unless one holds
  // the same key already (the list's first such stays).
  template <class Same>
  void add(std::size_t hash, std::size_t position, const Same& same) {
    std::size_t mask = slots_.size() - 1;
    // At most every slot once; the table is at most half full.
    for (std::size_t i = hash & mask, n = 0; n < slots_.size(); i = (i + 1) & mask, ++n) {
      if (slots_[i] == 0) {
        slots_[i] = position + 1;
        return;
      }
      if (same(slots_[i] - 1)) return;
    }
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  std::vector<std::size_t> slots_;
};

// The log of names looked up on this thread, if one is open.
thread_local NameLog* name_log = nullptr;

}  // namespace

NameLog::NameLog() : saved_(name_log) { name_log = this; }
NameLog::~NameLog() { name_log = saved_; }

// The lists' sizes and storage when it was built, its two tables, and the
// groups in order.
struct RunView::Index {
  std::size_t item_count = 0, result_count = 0;
  const Item* item_data = nullptr;
  const Result* result_data = nullptr;
  Slots items{0}, results{0};
  std::vector<int> groups;
};

const RunView::Index& RunView::index() const {
  if (index_ && index_->item_count == items.size() && index_->result_count == results.size() &&
      index_->item_data == items.data() && index_->result_data == results.data())
    return *index_;
  auto built = std::make_shared<Index>();
  built->item_count = items.size();
  built->result_count = results.size();
  built->item_data = items.data();
  built->result_data = results.data();
  built->items = Slots(items.size());
  // Every item once.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    built->items.add(item_hash(item), i, [&](std::size_t j) {
      return items[j].number == item.number && items[j].index == item.index &&
             std::string_view(items[j].name) == item.name;
    });
  }
  built->results = Slots(results.size());
  Slots groups(results.size());
  // Every result once.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Result& result = results[i];
    auto same = [&](std::size_t j) {
      return results[j].group == result.group && std::string_view(results[j].name) == result.name;
    };
    built->results.add(result_hash(result), i, same);
    // The group's first result stands for the group.
    std::size_t h = key_hash("", result.group, 0);
    auto same_group = [&](std::size_t j) { return results[j].group == result.group; };
    if (groups.find(h, same_group) == Slots::kNone) {
      groups.add(h, i, same_group);
      built->groups.push_back(result.group);
    }
  }
  index_ = std::move(built);
  return *index_;
}

namespace {
// A list this short is searched from its start, as its index would find
// the first entry of a name: cheaper than making the index.
constexpr std::size_t kScanned = 16;
}  // namespace

const Item* RunView::item(std::string_view name, int number, int index) const {
  if (name_log != nullptr) name_log->items.emplace(name);
  if (items.size() <= kScanned) {
    // Bound: the few items.
    for (const Item& item : items)
      if (item.number == number && item.index == index && name == item.name) return &item;
    return nullptr;
  }
  std::size_t at = this->index().items.find(key_hash(name, number, index), [&](std::size_t j) {
    return items[j].number == number && items[j].index == index && name == items[j].name;
  });
  return at == Slots::kNone ? nullptr : &items[at];
}

namespace {

const Item& needed(const RunView& run, std::string_view name, int number, int index) {
  const Item* item = run.item(name, number, index);
  if (item == nullptr) throw std::out_of_range("the run has no data item " + std::string(name));
  return *item;
}

}  // namespace

double RunView::decimal(std::string_view name, int number, int index) const {
  return needed(*this, name, number, index).decimal;
}
double RunView::single(std::string_view name, int number, int index) const {
  return needed(*this, name, number, index).single;
}
std::string RunView::text(std::string_view name, int number) const { return needed(*this, name, number, 0).text; }

const Result* RunView::result(std::string_view name, int group) const {
  if (name_log != nullptr) name_log->results.emplace(name);
  if (results.size() <= kScanned) {
    // Bound: the few results.
    for (const Result& result : results)
      if (result.group == group && name == result.name) return &result;
    return nullptr;
  }
  std::size_t at = index().results.find(key_hash(name, group, 0), [&](std::size_t j) {
    return results[j].group == group && name == results[j].name;
  });
  return at == Slots::kNone ? nullptr : &results[at];
}

namespace {

// Every entry of `list` named so, in order, the name noted in `logged`
// where a NameLog is open.
template <class Entry>
std::vector<const Entry*> entries_named(const std::vector<Entry>& list, std::string_view name,
                                std::set<std::string> NameLog::*logged) {
  if (name_log != nullptr) (name_log->*logged).emplace(name);
  std::vector<const Entry*> found;
  // Every entry once.
  for (const Entry& entry : list)
    if (name == entry.name) found.push_back(&entry);
  return found;
}

}  // namespace

std::vector<const Item*> RunView::items_named(std::string_view name) const {
  return entries_named(items, name, &NameLog::items);
}

std::vector<const Result*> RunView::results_named(std::string_view name) const {
  return entries_named(results, name, &NameLog::results);
}

const Result* RunView::last_result(std::string_view name) const {
  const std::vector<const Result*> printed = results_named(name);
  return printed.empty() ? nullptr : printed.back();
}

std::vector<int> RunView::groups() const {
  if (results.size() > kScanned) return index().groups;
  std::vector<int> groups;
  // Bound: the few results, and their groups.
  for (const Result& result : results)
    if (std::find(groups.begin(), groups.end(), result.group) == groups.end()) groups.push_back(result.group);
  return groups;
}

bool Row::ok() const {
  return accurate && std::isfinite(*accurate) && std::isfinite(allowed) &&
         std::fabs(printed_value - *accurate) <= allowed;
}

bool shows_non_finite(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Each word that holds an n once (each of "inf", "nan" and "infinity"
  // does): a run of letters, "inf", "nan" or "infinity" in any case.
  for (std::size_t i = 0; i < text.size();) {
    if ((text[i] | 0x20) != 'n') {
      ++i;
      continue;
    }
    // Back to the word's start, then to its end: at most the text's length.
    while (i > 0 && letter(text[i - 1])) --i;
    std::size_t end = i;
    while (end < text.size() && letter(text[end])) ++end;
    std::size_t n = end - i;
    if (n == 3 || n == 8) {
      char word[8];
      // Its three or eight letters.
      for (std::size_t k = 0; k < n; ++k) word[k] = lower(text[i + k]);
      std::string_view w(word, n);
      if (w == "inf" || w == "nan" || w == "infinity") return true;
    }
    i = end;
  }
  return false;
}

Status status(const Row& row, double tolerance) {
  if (!row.ok() || shows_non_finite(row.reason)) return Status::Outside;
  if (row.comparison || *row.accurate == 0 || std::fabs(row.difference()) <= row.noise) return Status::Ok;
  return std::fabs(row.difference()) <= tolerance * std::fabs(*row.accurate) ? Status::Ok : Status::Coarse;
}

const char* status_name(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::Coarse: return "COARSE";
    case Status::Outside: return "OUTSIDE";
  }
  return "OUTSIDE";
}

Row row(const Result& result, std::string quantity, std::optional<double> accurate, double allowed,
        std::string reason) {
  Row r;
  r.quantity = std::move(quantity);
  r.result = result.name;
  r.unit = result.unit;
  r.group = result.group;
  r.printed = result.printed;
  r.printed_value = result.printed_value();
  r.accurate = accurate;
  r.allowed = allowed;
  r.reason = std::move(reason);
  return r;
}

Row row(const Result& result, std::string quantity, std::string unit, std::optional<double> accurate, double allowed,
        std::string reason) {
  // The declared "m or ft" holds "m" and "ft"; a result recorded without a
  // declaration (unit "") takes the one given.
  const std::string_view declared = result.unit, sep = " or ";
  const std::size_t at = declared.find(sep);
  const bool agrees = declared.empty() || declared == unit ||
                      (at != std::string_view::npos &&
                       (declared.substr(0, at) == unit || declared.substr(at + sep.size()) == unit));
  if (!agrees)
    throw std::logic_error(std::string("the unit ") + unit + " is not the declared " + result.unit + " of " + result.name);
  Row r = row(result, std::move(quantity), accurate, allowed, std::move(reason));
  r.unit = std::move(unit);
  return r;
}

Reached reached(double clock, double step, const std::string& unit) {
  Reached r;
  const double count = clock > 0 && step > 0 ? std::round(clock / step) : 0;
  r.steps = count < 1e15 ? static_cast<long>(count) : 0;
  r.at = static_cast<double>(r.steps) * step;
  r.drifted = static_cast<float>(r.at) != static_cast<float>(clock);
  const std::string in = unit.empty() ? "" : " " + unit;
  r.label = shown(r.at, "%.7g") + in;
  if (r.drifted)
    r.label += " (the program's sum of its " + std::to_string(r.steps) + " steps: " + shown(clock, "%.7g") + in + ")";
  return r;
}

}  // namespace accurate
