// The data list: items taken strictly in order across the data lines.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "console/console.h"

namespace console {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }



// A '#' that starts a comment: outside a quoted text, at the start of the
// line or after a blank. One right after a digit is a type mark (20#), one
// right after a comma belongs to its item (a text #x), as they always did.
bool starts_comment(std::string_view line, std::size_t i) {
  return line[i] == '#' && (i == 0 || is_blank(line[i - 1]));
}

// Where the first item of a line starts, or npos if the line holds none
// (blank, or only a comment).
std::size_t first_item(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  return i == line.size() || starts_comment(line, i) ? std::string_view::npos : 0;
}

// One item of a line, scanned from `i`: its text, and where the next item
// starts (npos after the last); or what is wrong with it.
struct Scan {
  std::string_view text;
  bool quoted = false;
  std::size_t next = std::string_view::npos;
  const char* error = nullptr;
};

Scan scan_item(std::string_view line, std::size_t i) {
  Scan s;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      s.error = "text without its closing quote";
      return s;
    }
    s.text = line.substr(i + 1, close - i - 1);
    s.quoted = true;
    i = close + 1;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size() || starts_comment(line, i)) return s;
    if (line[i] != ',') s.error = "text after a quoted item";
    s.next = i + 1;
    return s;
  }
  std::size_t end = i;
  for (; end < line.size() && line[end] != ',' && !starts_comment(line, end); ++end) {
    if (line[end] == '"') {
      s.error = "a quote inside an item";
      return s;
    }
  }
  s.text = trim(line.substr(i, end - i));
  if (end < line.size() && line[end] == ',') s.next = end + 1;
  return s;
}

// Checks that a whole line splits into items; returns "" or what is wrong,
// with the number of the item where it went wrong.
std::string check_line(std::string_view line) {
  int items = 0;
  for (std::size_t at = first_item(line); at != std::string_view::npos;) {
    Scan s = scan_item(line, at);
    ++items;
    if (s.error != nullptr) return "item " + std::to_string(items) + ": " + s.error;
    at = s.next;
  }
  return "";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Digits alone (at least one), after a sign where `sign` allows one.
bool digits_only(std::string_view s, bool sign) {
  if (sign && !s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  // Each character once.
  for (char ch : s)
    if (!is_digit(ch)) return false;
  return true;
}

// Whether `whole`, then `digits` right after it, are one number written with
// a decimal comma: on one line with a comma alone between them (both texts
// stand in the list's one text), `whole` a whole number with no point,
// exponent or type mark, `digits` two or three digits alone.
bool split_by_comma(std::string_view whole, std::string_view digits) {
  return digits_only(whole, true) && digits_only(digits, false) && digits.size() >= 2 && digits.size() <= 3 &&
         whole.data() + whole.size() + 1 == digits.data() && whole.data()[whole.size()] == ',';
}

// Whether the comma at `comma`, between digits, may join the two halves of
// a number written with a decimal comma as split_by_comma sees them: not
// where a point or an exponent stands in the digits' run before it (after
// its sign), or where the two or three digits after it run on into more
// digits, a point or an exponent. Either is inside one item, so that item
// is no whole number or no digits alone.
bool may_split_at(std::string_view text, std::size_t comma) {
  auto part_of_number = [](char c) { return is_digit(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd'; };
  std::size_t start = comma;
  // Bound: the digits before the comma.
  while (start > 0 && is_digit(text[start - 1])) --start;
  if (start > 0 && (text[start - 1] == '+' || text[start - 1] == '-')) --start;
  if (start > 0 && part_of_number(text[start - 1])) return false;
  std::size_t end = comma + 1;
  // Bound: three digits after the comma.
  while (end < text.size() && end - comma <= 3 && is_digit(text[end])) ++end;
  return end == text.size() || !part_of_number(text[end]);
}

}  // namespace

// A numeric item: [sign] digits [. digits] [E|D [sign] digits] [! or #],
// with at least one digit before the exponent.
std::string numeric_form(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    // Bound: the text's length.
    while (i < s.size() && is_digit(s[i])) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return "";
  std::size_t exponent = std::string_view::npos;  // where the exponent's letter stands
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    exponent = i++;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return "";
  }
  const std::size_t length = i;  // the form: the text up to a type mark, its exponent an E
  if (i < s.size() && (s[i] == '!' || s[i] == '#')) ++i;
  if (i != s.size()) return "";
  std::string out(s.substr(0, length));
  if (exponent != std::string_view::npos) out[exponent] = 'E';
  return out;
}

namespace {

// The number nearest a numeric form (numeric_form's): std::from_chars,
// several times faster than strtod and strtof and as exactly rounded to
// nearest; a form it leaves to them (past the range, below the normal
// range) is theirs, as before.
template <class Number>
Number nearest(const std::string& form) {
  const char* begin = form.data() + (form.starts_with('+') ? 1 : 0);
  const char* end = form.data() + form.size();
  Number value{};
  std::from_chars_result read = std::from_chars(begin, end, value);
  if (read.ec == std::errc{} && read.ptr == end) return value;
  if constexpr (std::is_same_v<Number, float>) {
    return std::strtof(form.c_str(), nullptr);
  } else {
    return std::strtod(form.c_str(), nullptr);
  }
}

}  // namespace

std::vector<SplitItem> split_data_line(std::string_view line, const std::string& where) {
  std::string error = check_line(line);
  if (!error.empty()) fail(Fault::SyntaxError, "in " + where + ", " + error);
  std::vector<SplitItem> items;
  for (std::size_t at = first_item(line); at != std::string_view::npos;) {
    Scan s = scan_item(line, at);
    items.push_back({std::string(s.text), s.quoted});
    at = s.next;
  }
  return items;
}

DataList::DataList(std::span<const std::string_view> lines) : source_("DATA") {
  int number = 0;
  for (std::string_view line : lines) {
    lines_.push_back({text_.size(), line.size(), ++number});
    text_.append(line);
  }
}

DataList::DataList(std::vector<DataLine> lines, std::string source) : source_(std::move(source)) {
  for (const DataLine& line : lines) {
    lines_.push_back({text_.size(), line.text.size(), line.number});
    text_.append(line.text);
  }
}

DataList::DataList(FileText, std::string text, std::string source)
    : text_(std::move(text)), file_(true), source_(std::move(source)) {
  if (std::string_view(text_).starts_with(kByteOrderMark)) cursor_.next = kByteOrderMark.size();
}

DataList data_file(std::string text, std::string source) {
  return DataList(DataList::FileText{}, std::move(text), std::move(source));
}

bool DataList::next_line(Cursor& c) const {
  if (!file_) {
    if (c.next == lines_.size()) return false;
    c.line = lines_[c.next++];
    return true;
  }
  if (c.next > text_.size() || (c.next == text_.size() && c.number > 0)) return false;
  std::size_t end = text_.find_first_of("\r\n", c.next);
  if (end == std::string::npos) end = text_.size();
  c.line = {c.next, end - c.next, ++c.number};
  // A line ends with LF, CR LF or CR; the text's last line may have no end.
  c.next = end + (text_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  return true;
}

DataList::Fill DataList::fill(Cursor& c, Line& bad, std::string& why) const {
  while (!c.in_line) {
    // The cursor passes a line only once it is known to split, so a bad
    // line is reported at every read that reaches it.
    Cursor ahead = c;
    if (!next_line(ahead)) return Fill::End;
    std::string_view line = text_of(ahead.line);
    why = check_line(line);
    if (!why.empty()) {
      bad = ahead.line;
      return Fill::Bad;
    }
    c = ahead;
    c.at = first_item(line);
    c.in_line = c.at != std::string_view::npos;
    c.item = 0;
  }
  return Fill::Ready;
}

DataList::Item DataList::take(Cursor& c) const {
  Scan s = scan_item(text_of(c.line), c.at);
  c.at = s.next;
  c.in_line = s.next != std::string_view::npos;
  return {s.text, s.quoted, {c.line.number, ++c.item, ++c.taken}};
}

const DataList::Item& DataList::next() {
  Line bad;
  std::string why;
  switch (fill(cursor_, bad, why)) {
    case Fill::End: {
      wanted_ = {0, 0, cursor_.taken + 1};
      std::string detail = reading();
      // The line of the last item read: where the data ran out.
      if (!detail.empty() && cursor_.taken > 0)
        detail.insert(detail.size() - 1, ", line " + std::to_string(last_.place.line));
      std::optional<ItemPlace> place = layout_ ? layout_->next() : std::nullopt;
      // A comma at the end of the last line left an empty last item, read
      // as a text: the record it began holds nothing else.
      bool trailing = cursor_.taken > 0 && !last_.quoted && last_.text.empty();
      if (place && trailing && place->record->repeat != DataRecord::Once && last_place_ &&
          last_place_->starts_record && last_place_->record == place->record && last_place_->number == place->number) {
        detail += "; " + std::string(place->record->name) + " " + std::to_string(place->number) +
                  " is only an empty item: a trailing comma on line " + std::to_string(last_.place.line) + "?";
      } else if (place && !place->starts_record) {
        LayoutCursor after = *layout_;
        after.advance("");
        detail += shortfall(*place, after, trailing);
      }
      fail(Fault::OutOfData, detail.empty() ? "" : detail.substr(1));
    }
    case Fill::Bad:
      wanted_ = {bad.number, 0, cursor_.taken + 1};
      fail(Fault::SyntaxError, "in " + source_ + " line " + std::to_string(bad.number) + ", " + why + reading());
    case Fill::Ready: break;
  }
  last_place_ = layout_ ? layout_->next() : std::nullopt;
  last_ = take(cursor_);
  last_decimal_ = std::nan("");
  if (layout_) layout_->advance(last_.text);
  wanted_ = last_.place;
  return last_;
}

std::string DataList::reading(const std::optional<ItemPlace>& place) {
  return place ? " (reading " + place->where() + ")" : "";
}

std::string DataList::refused(DataLayout layout) const {
  bool limited = false;
  for (const DataRecord& record : layout)
    for (const DataItem& item : record.items) limited = limited || item.most > 0;
  if (!limited) return "";
  // The items in order beside their places, to the layout's end or the
  // first line that cannot be split (the run reports that one).
  LayoutCursor places(layout);
  Cursor c = cursor_;
  Line bad;
  std::string why;
  while (fill(c, bad, why) == Fill::Ready) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    Item item = take(c);
    places.advance(item.text);
    int most = place->item->most;
    std::string form = item.quoted ? "" : numeric_form(item.text);
    if (most > 0 && !form.empty() && std::nearbyint(std::strtod(form.c_str(), nullptr)) > most)
      return place->where() + " = " + std::string(item.text) + " is too large: the largest value the program can " +
             "work with is " + std::to_string(most) + " (" + source_ + " line " + std::to_string(item.place.line) +
             ", item " + std::to_string(item.place.item) + ")";
  }
  return "";
}

std::vector<std::string> DataList::decimal_commas(DataLayout layout) const {
  // First the text alone: with no digit, comma and two digits in a row
  // that could be a split number, no item needs its place (most data, and
  // the largest inputs).
  bool any = false;
  // Every character once, until a first such row.
  for (std::size_t i = 1; !any && i + 2 < text_.size(); ++i)
    any = text_[i] == ',' && is_digit(text_[i - 1]) && is_digit(text_[i + 1]) && is_digit(text_[i + 2]) &&
          may_split_at(text_, i);
  if (!any) return {};
  constexpr std::size_t kNamed = 3;
  struct Pair {
    Item whole, digits;
    ItemPlace place;                // the whole number's
    std::optional<ItemPlace> next;  // the digits', none past the layout's end
  };
  std::vector<Pair> named;
  long pairs = 0;
  LayoutCursor places(layout);
  Cursor c = cursor_;
  Line bad;
  std::string why;
  Item previous;
  std::optional<ItemPlace> previous_place;
  long past_end = 0, of_record = 0;  // items beyond the layout's end; items of the record being read
  Fill f = Fill::End;
  // Every item once, to the data end or the first line that cannot be split.
  while ((f = fill(c, bad, why)) == Fill::Ready) {
    std::optional<ItemPlace> place = places.next();
    Item item = take(c);
    if (place) {
      places.advance(item.text);
      of_record = place->starts_record ? 1 : of_record + 1;
    } else {
      ++past_end;
    }
    if (previous_place && !previous_place->item->whole && !previous.quoted && !item.quoted &&
        previous.place.line == item.place.line && split_by_comma(previous.text, item.text)) {
      if (named.size() < kNamed) named.push_back({previous, item, *previous_place, place});
      ++pairs;
    }
    previous = item;
    previous_place = place;
  }
  // A decimal comma adds an item: one left over past the layout's end, or
  // one in a last record cut short where the layout repeats to the data
  // end. Items that fit, or run short of, the layout are not split numbers.
  std::optional<ItemPlace> next = places.next();
  long extra = past_end;
  if (next && !next->starts_record && next->record->repeat == DataRecord::UntilEnd) extra = of_record;
  if (f == Fill::Bad || extra < 1 || extra > pairs) return {};
  std::vector<std::string> warnings;
  // The named pairs, at most kNamed.
  for (const Pair& p : named) {
    std::string whole(p.whole.text), digits(p.digits.text);
    warnings.push_back("a decimal comma? " + whole + "," + digits + " (" + source_ + " line " +
                       std::to_string(p.whole.place.line) + ", items " + std::to_string(p.whole.place.item) +
                       " and " + std::to_string(p.digits.place.item) + ") is read as " + p.place.where() + " = " +
                       whole + ", then " + (p.next ? p.next->where() + " = " + digits : digits + " left over"));
  }
  if (pairs > static_cast<long>(kNamed))
    warnings.push_back("a decimal comma? " + std::to_string(pairs - static_cast<long>(kNamed)) + " more pair" +
                       (pairs - static_cast<long>(kNamed) == 1 ? "" : "s") + " of items like these");
  return warnings;
}

std::string DataList::reading() const { return reading(layout_ ? layout_->next() : std::nullopt); }

std::string DataList::shortfall(const ItemPlace& place, LayoutCursor after, bool trailing) const {
  int left = 1;
  // At most the items of one record: the cursor leaves it at the next
  // record's start or at the layout's end.
  for (std::optional<ItemPlace> p; (p = after.next()) && !p->starts_record; after.advance("")) ++left;
  std::string comma = trailing ? "a trailing comma on line " + std::to_string(last_.place.line) + "?" : "";
  std::string who;
  if (place.record->repeat != DataRecord::Once) {
    who = std::string(place.record->name) + " " + std::to_string(place.number) + " is";
  } else if (!after.next()) {
    who = "the data are";  // the layout's last record: the data lack these items alone
  } else {
    return comma.empty() ? "" : "; " + comma;
  }
  return "; " + who + " " + (left == 1 ? std::string("one item") : std::to_string(left) + " items") + " short" +
         (comma.empty() ? "" : ": " + comma);
}

std::string DataList::where(const Item& item) const {
  return "in " + source_ + " line " + std::to_string(item.place.line) + ", item " + std::to_string(item.place.item) +
         ": " + shown_item(item.text);
}

const ReadNumber* DataList::known_number() const {
  if (numbers_ == nullptr) return nullptr;
  long k = last_.place.number - 1 - numbers_from_;
  if (k < 0 || static_cast<std::size_t>(k) >= numbers_->size()) return nullptr;
  const ReadNumber& known = (*numbers_)[static_cast<std::size_t>(k)];
  return known.number ? &known : nullptr;
}

const DataList::Item& DataList::next_number(std::string& form) {
  const Item& item = next();
  if (const ReadNumber* known = known_number()) {
    last_decimal_ = known->decimal;
    return item;
  }
  if (item.quoted)
    fail(Fault::SyntaxError, where(item) + " is a quoted text where a number is expected" + reading(last_place_));
  form = numeric_form(item.text);
  if (form.empty()) {
    std::string hint;
    // An empty item that ends its line and the data: a trailing comma, and
    // the record it stands in is short by it and the items after it.
    Cursor ahead = cursor_;
    Line bad;
    std::string why;
    if (item.text.empty() && last_place_ && !cursor_.in_line && fill(ahead, bad, why) == Fill::End)
      hint = shortfall(*last_place_, *layout_, true);
    // A number and a unit with a blank in it ("8 L / s"): a unit holds none.
    if (std::size_t gap = item.text.find_first_of(" \t"); hint.empty() && gap != std::string_view::npos) {
      std::size_t rest = item.text.find_first_not_of(" \t", gap);
      std::string joined(item.text.substr(0, rest));
      // Each character of the rest once.
      for (std::size_t k = rest; k < item.text.size(); ++k)
        if (!is_blank(item.text[k])) joined += item.text[k];
      if (rest != std::string_view::npos && joined.size() < item.text.size() && number_with_unit(joined))
        hint = "; a unit is written without blanks (L/s, m^3.s^-1)";
    }
    fail(Fault::SyntaxError, where(item) + " is not a number" + reading(last_place_) + hint);
  }
  last_decimal_ = nearest<double>(form);
  return item;
}

Real DataList::read_real() {
  std::string form;
  const Item& item = next_number(form);
  const ReadNumber* known = known_number();
  float value = known != nullptr ? known->single : nearest<float>(form);  // the single nearest the decimal
  if (std::isinf(value)) fail(Fault::Overflow, where(item) + reading(last_place_));
  return value;
}

Int DataList::read_int() {
  std::string form;
  const Item& item = next_number(form);
  double whole = std::nearbyint(last_decimal_);  // half to even, as Int rounds
  if (!std::isfinite(whole) || whole < INT16_MIN || whole > INT16_MAX)
    fail(Fault::Overflow, where(item) + reading(last_place_));
  return Int(whole);
}

std::string DataList::read_text() { return std::string(next().text); }

// A line that cannot be split counts as data left: the read reports it.
bool DataList::exhausted() {
  Line bad;
  std::string why;
  return fill(cursor_, bad, why) == Fill::End;
}

int DataList::items_left() {
  Cursor c = cursor_;
  Line bad;
  std::string why;
  int left = 0;
  for (Fill f; (f = fill(c, bad, why)) != Fill::End;) {
    if (f == Fill::Bad) {
      // A line that cannot be split counts as one item; counting goes on after it.
      next_line(c);
      ++left;
      continue;
    }
    for (std::string_view line = text_of(c.line); c.in_line; c.in_line = c.at != std::string_view::npos) {
      c.at = scan_item(line, c.at).next;
      ++left;
    }
  }
  return left;
}

template <class Each>
void DataList::each_remaining(const Each& each) const {
  Cursor c = cursor_;
  Line bad;
  std::string why;
  // Bound: the items left.
  while (fill(c, bad, why) == Fill::Ready) each(take(c));
}

std::vector<SplitItem> DataList::remaining_items() const {
  std::vector<SplitItem> items;
  each_remaining([&](const Item& item) { items.push_back({std::string(item.text), item.quoted}); });
  return items;
}

std::vector<ReadNumber> DataList::remaining_numbers() const {
  std::vector<ReadNumber> numbers;
  each_remaining([&](const Item& item) {
    std::string form = item.quoted ? "" : numeric_form(item.text);
    numbers.push_back(form.empty() ? ReadNumber{} : ReadNumber{true, nearest<double>(form), nearest<float>(form)});
  });
  return numbers;
}

std::vector<UnreadItem> DataList::unread(int max) const {
  std::vector<UnreadItem> items;
  Cursor c = cursor_;
  Line bad;
  std::string why;
  for (Fill f; static_cast<int>(items.size()) < max && (f = fill(c, bad, why)) != Fill::End;) {
    if (f == Fill::Bad) {
      next_line(c);
      items.push_back({why, {bad.number, 0, ++c.taken}, false});
      continue;
    }
    Item item = take(c);
    items.push_back({shown_item(item.text), item.place, true});
  }
  return items;
}

namespace {

// The length of the valid UTF-8 sequence at the start of `s` and its code
// point, or 0 if it is not one (a stray or missing continuation byte, an
// overlong form, a surrogate, a code point beyond U+10FFFF).
std::size_t utf8_sequence(std::string_view s, char32_t& code) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || s.size() < length) return 0;
  code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void append_hex(std::string& out, const char* prefix, unsigned long value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*lx", prefix, digits, value);
  out += buf;
}

// `text` escaped as a message shows it, at most `limit` characters of it;
// `end` is where the escaping stopped.
std::string escaped_text(std::string_view text, std::size_t limit, std::size_t& end) {
  std::string out;
  std::size_t i = 0;
  // Bound: `limit` characters, each one to four bytes of the text.
  for (std::size_t shown = 0; i < text.size() && shown < limit; ++shown) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t code = 0;
    std::size_t length = c >= 0x80 ? utf8_sequence(text.substr(i), code) : 1;
    if (c >= 0x80 && length > 0) {
      append_hex(out, code > 0xFFFF ? "\\U" : "\\u", code, code > 0xFFFF ? 8 : 4);
    } else if (c >= 0x80) {
      append_hex(out, "\\x", c, 2);
      length = 1;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7F) {
      append_hex(out, "\\x", c, 2);
    } else {
      out += static_cast<char>(c);
    }
    i += length;
  }
  end = i;
  return out;
}

}  // namespace

std::string shown_item(std::string_view text) {
  constexpr std::size_t kShownCharacters = 40;
  std::size_t end = 0;
  std::string out = "\"";
  out += escaped_text(text, kShownCharacters, end);
  out += '"';
  if (end < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string utf8_text(std::string_view text) {
  // Bound: each pass moves past one character, one to four bytes.
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8_sequence(text.substr(i), code);
    if (length == 0) {
      std::size_t end = 0;
      return escaped_text(text, text.size(), end);
    }
    i += length;
  }
  return std::string(text);
}

}  // namespace console

namespace console {

std::vector<UnitSystem> settled_systems(DataLayout layout, std::span<const SplitItem> items) {
  auto settled = [&](const ItemPlace& place, std::size_t at) {
    return settled_by(place.item->settles, std::strtod(numeric_form(items[at].text).c_str(), nullptr), items[at].text);
  };
  // The places of the items, to the layout's last, and the run's system:
  // the first item that settles it outside a record that repeats to the
  // data end.
  std::vector<ItemPlace> places;
  LayoutCursor cursor(layout);
  std::optional<UnitSystem> run_units;
  // Bound: the items.
  for (const SplitItem& written : items) {
    std::optional<ItemPlace> place = cursor.next();
    if (!place) break;
    places.push_back(*place);
    if (!run_units && place->item->settles != Settles::Nothing && place->record->repeat != DataRecord::UntilEnd)
      run_units = settled(*place, places.size() - 1);
    cursor.advance(written.text);
  }
  std::vector<UnitSystem> systems(places.size(), run_units.value_or(UnitSystem::Unsettled));
  // A data set's own system for all its items, where one of them settles
  // it. Bound: the records, each item passed twice at most.
  for (std::size_t start = 0, end = 0; start < places.size(); start = end) {
    for (end = start + 1; end < places.size() && !places[end].starts_record;) ++end;
    if (places[start].record->repeat != DataRecord::UntilEnd) continue;
    for (std::size_t k = start; k < end; ++k)
      if (places[k].item->settles != Settles::Nothing) {
        std::fill(systems.begin() + static_cast<std::ptrdiff_t>(start),
                  systems.begin() + static_cast<std::ptrdiff_t>(end), settled(places[k], k));
        break;
      }
  }
  return systems;
}

std::optional<NumberWithUnit> number_with_unit(std::string_view text) {
  std::size_t i = 0, mantissa = 0;
  auto digits = [&] {
    std::size_t n = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++n;
    return n;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  // An exponent only where it is whole: "2d" is 2 days, "1e-6 m" 1E-6 m.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t at = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) i = at;
  }
  // A type mark as a number without a unit may carry ("20! m" is 20 m).
  if (i < text.size() && (text[i] == '!' || text[i] == '#')) ++i;
  std::string form = numeric_form(text.substr(0, i));
  std::size_t unit = i;
  while (unit < text.size() && is_blank(text[unit])) ++unit;
  std::string_view rest = text.substr(unit);
  if (form.empty() || rest.empty() || rest.front() == '!' || rest.front() == '#' ||
      (unit == i && (is_digit(rest.front()) || rest.front() == '.')))
    return std::nullopt;
  // Each byte once: no blank or control character in a unit, and only
  // whole UTF-8 characters beyond ASCII (degree signs, squares).
  for (std::size_t k = 0; k < rest.size();) {
    auto byte = static_cast<unsigned char>(rest[k]);
    char32_t code = 0;
    std::size_t length = byte < 0x80 ? 1 : utf8_sequence(rest.substr(k), code);
    if (length == 0 || byte <= ' ' || byte == 0x7F) return std::nullopt;
    k += length;
  }
  return NumberWithUnit{nearest<double>(form), rest, unit > i};
}

namespace {

// Whether some item of `text` may be a number with its unit: a digit or a
// point, then either blanks and anything an item goes on with, or right
// after it a character no number holds. One pass over the text, so that
// data without units cost no more.
bool may_hold_units(std::string_view text) {
  // Each character once, to the first such place.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // A number's last character: a digit, a point, or a type mark after a digit.
    bool mark = (text[i] == '!' || text[i] == '#') && i > 0 && is_digit(text[i - 1]);
    if (!is_digit(text[i]) && text[i] != '.' && !mark) continue;
    char next = text[i + 1];
    if (is_blank(next)) {
      std::size_t j = i + 1;
      while (j < text.size() && is_blank(text[j])) ++j;
      if (j < text.size() && std::string_view(",#\"\n").find(text[j]) == std::string_view::npos) return true;
    } else if (!is_digit(next) && std::string_view(".,!#\"\n+-").find(next) == std::string_view::npos) {
      return true;  // a letter (an exponent's too, at worst a closer look), '/', '%', ...
    }
  }
  return false;
}

// The shortest decimal that reads back to `value`: without an exponent
// unless that is more than three characters longer (0.0004, 1e+10).
std::string shortest(float value) {
  char fixed[64], scientific[32];
  char* f = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed).ptr;
  char* s = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  return f - fixed <= s - scientific + 3 ? std::string(fixed, f) : std::string(scientific, s);
}

}  // namespace

std::string DataList::convert_units(DataLayout layout, const UnitConverter& convert) {
  if (!convert || cursor_.taken > 0) return "";
  if (!layout.empty() && layout.data() == units_converted_for_) return "";  // converted already
  if (!may_hold_units(text_)) {
    units_converted_for_ = layout.data();
    return "";
  }
  // The item that settles the whole run's units, where the items do not
  // reach it: a unit that wants it is refused for that, not for consistent
  // units.
  const DataItem* unreached = nullptr;
  for (const DataRecord& record : layout)
    for (const DataItem& item : record.items)
      if (unreached == nullptr && item.settles != Settles::Nothing && record.repeat != DataRecord::UntilEnd)
        unreached = &item;
  // Which system an item is read in: the one an item settles (a plain
  // number's at once, a converted one's once it is converted), or the run's.
  // (A data file's items, fewer than its bytes, are counted in an int.)
  constexpr int kRun = -2, kPlain = -1;
  struct Settler {
    int entry = -2;  // an entry, or kPlain (`system`), or kRun
    UnitSystem system = UnitSystem::Unsettled;
  };
  // The items written with a unit, to the layout's last or to the first
  // line that cannot be split (the run reports that one), each with its
  // places; the items between them are passed once and kept no further.
  enum class Given : unsigned char { Pending, Converted, NotANumber };
  struct Written {
    std::string_view text;  // not quoted
    DataPlace place;
  };
  struct Entry {
    Written item;
    ItemPlace place;
    Settler settler;  // of its data set, or the run's
    float single = 0;
    Given given = Given::Pending;
  };
  std::deque<Entry> entries;
  auto settled = [](Settles settles, std::string_view text) {
    return settled_by(settles, std::strtod(numeric_form(text).c_str(), nullptr), text);
  };
  // The text an entry's item holds: as written, or as converted.
  auto text_of_entry = [](const Entry& e) {
    return e.given == Given::Converted ? shortest(e.single) : std::string(e.item.text);
  };
  std::optional<Settler> run;             // the first item that settles units outside a repeated data set
  struct Reached {
    const DataItem* item;
    std::string_view text;  // as written
  };
  std::optional<Reached> settling;        // where `unreached` is reached: that item
  int settling_entry = kPlain;  // its entry, where it carries a unit
  // The data set being passed: a repeated one's settler, and its first entry.
  bool own_system = false;
  std::optional<Settler> set_settler;
  std::size_t set_first = 0;
  auto end_set = [&] {
    if (own_system && set_settler)
      for (std::size_t k = set_first; k < entries.size(); ++k) entries[k].settler = *set_settler;
  };
  LayoutCursor places(layout);
  Cursor c = cursor_;
  Line bad;
  std::string why;
  Fill filled = Fill::End;
  // Bound: the items, each once.
  for (long k = 0; (filled = fill(c, bad, why)) == Fill::Ready; ++k) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    Item item = take(c);
    places.advance(item.text);
    if (k == 0 || place->starts_record) {
      end_set();
      own_system = place->record->repeat == DataRecord::UntilEnd;
      set_settler.reset();
      set_first = entries.size();
    }
    bool unit = !item.quoted && place->item->settles != Settles::SiText && number_with_unit(item.text).has_value();
    if (unit) entries.push_back({{item.text, item.place}, *place, {}, 0, Given::Pending});
    Settles settles = place->item->settles;
    auto self = [&] {
      return unit ? Settler{static_cast<int>(entries.size() - 1)} : Settler{kPlain, settled(settles, item.text)};
    };
    if (settles != Settles::Nothing && !run && place->record->repeat != DataRecord::UntilEnd) run = self();
    if (settles != Settles::Nothing && own_system && !set_settler) set_settler = self();
    if (unreached != nullptr && place->item == unreached) {
      settling = Reached{unreached, item.text};
      settling_entry = unit ? static_cast<int>(entries.size() - 1) : kPlain;
      unreached = nullptr;
    }
  }
  end_set();
  if (entries.empty()) {
    units_converted_for_ = layout.data();
    return "";
  }
  auto refusal = [&](const Entry& e, const std::string& what) {
    return "in " + source_ + " line " + std::to_string(e.item.place.line) + ", item " +
           std::to_string(e.item.place.item) + ": " + e.place.where() + ": " + what;
  };
  // The number, converted, as the list will hold it; or why not.
  auto converted = [&](Entry& e, UnitSystem system, UnitSystem& took, std::string& error) {
    const DataItem& item = *e.place.item;
    NumberWithUnit given = *number_with_unit(e.item.text);
    UnitValue value = convert(item, given.value, given.unit, system);
    if (!value.ok && value.not_a_unit && !given.spaced) {
      e.given = Given::NotANumber;  // "8x": not a number, which the read will say
      return true;
    }
    if (item.whole) {
      error = refusal(e, "takes no unit: it is a whole number");
      return false;
    }
    if (!value.ok && system == UnitSystem::Unsettled && unreached != nullptr && !value.not_a_unit) {
      std::string end = filled == Fill::Bad ? "line " + std::to_string(bad.number) + " cannot be split, before "
                                            : "the data end before ";
      error = refusal(e, "takes no unit here: " + end + unreached->name + ", which settles the units");
      return false;
    }
    if (!value.ok && system == UnitSystem::Unsettled && settling && !value.not_a_unit) {
      // Which value settles none, and a decimal comma that may have made it.
      const DataItem& by = *settling->item;
      std::string by_text = settling_entry >= 0 ? text_of_entry(entries[static_cast<std::size_t>(settling_entry)])
                                                : std::string(settling->text);
      std::string what = value.error + ", as " + by.name + " = " + by_text + " settles none (" +
                         settles_text(by.name, by.settles) + ")";
      std::vector<std::string> commas = decimal_commas(layout);
      if (!commas.empty()) what += "; " + commas.front();
      error = refusal(e, what);
      return false;
    }
    if (!value.ok) {
      error = refusal(e, value.error);
      return false;
    }
    float single = static_cast<float>(value.value);
    if (!std::isfinite(given.value) || !std::isfinite(single)) {
      error = refusal(e, shown_item(e.item.text) + " is too large for a number of the program");
      return false;
    }
    took = value.system;
    e.single = single;
    e.given = Given::Converted;
    return true;
  };
  std::string error;
  // The items that settle the units first: their units say which system.
  for (Entry& e : entries) {
    if (e.place.item->settles == Settles::Nothing) continue;
    UnitSystem took = UnitSystem::Unsettled;
    if (!converted(e, UnitSystem::Either, took, error)) return error;
    if (e.given != Given::Converted) continue;
    std::string text = shortest(e.single);
    if (settled_by(e.place.item->settles, std::strtod(text.c_str(), nullptr), text) != took)
      return refusal(e, shown_item(e.item.text) + " does not settle the units it is given in (" +
                            settles_text(e.place.item->name, e.place.item->settles) + ")");
  }
  auto system_of = [&](const Settler& s) {
    if (s.entry == kPlain) return s.system;
    const Entry& by = entries[static_cast<std::size_t>(s.entry)];
    return settled(by.place.item->settles, text_of_entry(by));
  };
  const UnitSystem run_system = run ? system_of(*run) : UnitSystem::Unsettled;
  // The others in order, and the text again in the same pass, each
  // converted item in place of its text as written; the lines and the
  // items' places on them stay.
  std::string text;
  text.reserve(text_.size());
  std::size_t from = 0;
  std::vector<std::pair<std::size_t, long>> shifts;  // given lines: where the text moved, and by how much after it
  long shift = 0;
  std::vector<ConvertedItem> done;
  done.reserve(entries.size());
  for (Entry& e : entries) {
    if (e.place.item->settles == Settles::Nothing) {
      UnitSystem took = UnitSystem::Unsettled;
      UnitSystem system = e.settler.entry == kRun ? run_system : system_of(e.settler);
      if (!converted(e, system, took, error)) return error;
    }
    if (e.given != Given::Converted) continue;
    std::size_t at = static_cast<std::size_t>(e.item.text.data() - text_.data());
    std::string by = shortest(e.single);
    text.append(text_, from, at - from).append(by);
    from = at + e.item.text.size();
    shift += static_cast<long>(by.size()) - static_cast<long>(e.item.text.size());
    if (!lines_.empty()) shifts.emplace_back(from, shift);
    done.push_back({e.item.place, std::string(e.item.text)});
  }
  text.append(text_, from);
  // Given lines start where they moved to (a file's are found as it is read).
  auto moved = [&](std::size_t offset) {
    auto after = std::upper_bound(shifts.begin(), shifts.end(), std::make_pair(offset, LONG_MAX));
    return after == shifts.begin() ? offset : static_cast<std::size_t>(static_cast<long>(offset) + std::prev(after)->second);
  };
  for (Line& line : lines_) {
    std::size_t end = moved(line.begin + line.size);
    line.begin = moved(line.begin);
    line.size = end - line.begin;
  }
  text_ = std::move(text);
  if (converted_.empty()) {
    converted_ = std::move(done);
  } else {
    converted_.insert(converted_.end(), done.begin(), done.end());
  }
  units_converted_for_ = layout.data();
  return "";
}

}  // namespace console
