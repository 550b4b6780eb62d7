// The data list: items taken strictly in order across the data lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// A numeric item: [sign] digits [. digits] [E|D [sign] digits] [! or #],
// with at least one digit before the exponent. Returns it in the form the
// C library reads ("E" exponent, no type mark), or "" if it is not one.
std::string numeric_form(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t n = 0;
    while (i < s.size() && is_digit(s[i])) out += s[i++], ++n;
    return n;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    out += s[i++];
    mantissa += digits();
  }
  if (mantissa == 0) return "";
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    out += 'E';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    if (digits() == 0) return "";
  }
  if (i < s.size() && (s[i] == '!' || s[i] == '#')) ++i;
  return i == s.size() ? out : "";
}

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
      fail(Fault::OutOfData, detail.empty() ? "" : detail.substr(1));
    }
    case Fill::Bad:
      wanted_ = {bad.number, 0, cursor_.taken + 1};
      fail(Fault::SyntaxError, "in " + source_ + " line " + std::to_string(bad.number) + ", " + why + reading());
    case Fill::Ready: break;
  }
  last_place_ = layout_ ? layout_->next() : std::nullopt;
  last_ = take(cursor_);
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

std::string DataList::reading() const { return reading(layout_ ? layout_->next() : std::nullopt); }

std::string DataList::where(const Item& item) const {
  return "in " + source_ + " line " + std::to_string(item.place.line) + ", item " + std::to_string(item.place.item) +
         ": " + shown_item(item.text);
}

const DataList::Item& DataList::next_number(std::string& form) {
  const Item& item = next();
  if (item.quoted)
    fail(Fault::SyntaxError, where(item) + " is a quoted text where a number is expected" + reading(last_place_));
  form = numeric_form(item.text);
  if (form.empty()) fail(Fault::SyntaxError, where(item) + " is not a number" + reading(last_place_));
  return item;
}

Real DataList::read_real() {
  std::string form;
  const Item& item = next_number(form);
  float value = std::strtof(form.c_str(), nullptr);  // the single nearest the decimal
  if (std::isinf(value)) fail(Fault::Overflow, where(item) + reading(last_place_));
  return value;
}

Int DataList::read_int() {
  std::string form;
  const Item& item = next_number(form);
  double whole = std::nearbyint(std::strtod(form.c_str(), nullptr));  // half to even, as Int rounds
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

std::vector<SplitItem> DataList::remaining_items() const {
  std::vector<SplitItem> items;
  Cursor c = cursor_;
  Line bad;
  std::string why;
  while (fill(c, bad, why) == Fill::Ready) {
    Item item = take(c);
    items.push_back({std::string(item.text), item.quoted});
  }
  return items;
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
