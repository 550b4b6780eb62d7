// The data list: items taken strictly in order across the data lines.
#include <cmath>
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

}  // namespace

namespace {

// Splits a line into `items`; returns "" or what is wrong, with the number
// of the item where it went wrong.
std::string split_into(std::string_view line, std::vector<SplitItem>& items) {
  if (trim(line).empty()) return "";
  std::size_t i = 0;
  while (true) {
    std::string index = "item " + std::to_string(items.size() + 1);
    while (i < line.size() && is_blank(line[i])) ++i;
    SplitItem item;
    if (i < line.size() && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return index + ": text without its closing quote";
      item.text = std::string(line.substr(i + 1, close - i - 1));
      item.quoted = true;
      i = close + 1;
      while (i < line.size() && is_blank(line[i])) ++i;
      if (i < line.size() && line[i] != ',') return index + ": text after a quoted item";
    } else {
      std::size_t comma = line.find(',', i);
      if (comma == std::string_view::npos) comma = line.size();
      std::string_view raw = trim(line.substr(i, comma - i));
      if (raw.find('"') != std::string_view::npos) return index + ": a quote inside an item";
      item.text = std::string(raw);
      i = comma;
    }
    items.push_back(std::move(item));
    if (i >= line.size()) return "";
    ++i;  // the comma
  }
}

}  // namespace

std::vector<SplitItem> split_data_line(std::string_view line, const std::string& where) {
  std::vector<SplitItem> items;
  std::string error = split_into(line, items);
  if (!error.empty()) fail(Fault::SyntaxError, "in " + where + ", " + error);
  return items;
}

DataList::DataList(std::span<const std::string_view> lines) : source_("DATA") {
  int number = 0;
  for (std::string_view line : lines) lines_.push_back({std::string(line), ++number});
}

DataList data_file(std::string_view text, std::string source) {
  std::vector<DataLine> lines;
  int number = 0;
  while (!text.empty() || number == 0) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = trim(line);
    if (!content.empty() && content.front() != '#') lines.push_back({std::string(line), number});
  }
  return DataList(std::move(lines), std::move(source));
}

DataList::DataList(std::vector<DataLine> lines, std::string source)
    : lines_(std::move(lines)), source_(std::move(source)) {}

DataList::Fill DataList::fill() {
  while (cursor_ == pending_.size()) {
    if (next_line_ == lines_.size()) return Fill::End;
    // The cursor passes a line only once it is split, so a bad line is
    // reported at every read that reaches it.
    const DataLine& line = lines_[next_line_];
    std::vector<SplitItem> items;
    std::string error = split_into(line.text, items);
    if (!error.empty()) {
      error_ = "in " + source_ + " line " + std::to_string(line.number) + ", " + error;
      return Fill::Bad;
    }
    ++next_line_;
    pending_.clear();
    cursor_ = 0;
    int index = 0;
    for (SplitItem& split : items) pending_.push_back({std::move(split.text), split.quoted, line.number, ++index});
  }
  return Fill::Ready;
}

const DataList::Item& DataList::next() {
  switch (fill()) {
    case Fill::End: fail(Fault::OutOfData);
    case Fill::Bad: fail(Fault::SyntaxError, error_);
    case Fill::Ready: break;
  }
  return pending_[cursor_++];
}

std::string DataList::where(const Item& item) const {
  return "in " + source_ + " line " + std::to_string(item.line) + ", item " + std::to_string(item.index) +
         ": \"" + item.text + "\"";
}

const DataList::Item& DataList::next_number(std::string& form) {
  const Item& item = next();
  form = item.quoted ? "" : numeric_form(item.text);
  if (form.empty()) fail(Fault::SyntaxError, where(item) + " is not a number");
  return item;
}

Real DataList::read_real() {
  std::string form;
  const Item& item = next_number(form);
  float value = std::strtof(form.c_str(), nullptr);  // the single nearest the decimal
  if (std::isinf(value)) fail(Fault::Overflow, where(item));
  return value;
}

Int DataList::read_int() {
  std::string form;
  const Item& item = next_number(form);
  double whole = std::nearbyint(std::strtod(form.c_str(), nullptr));  // half to even, as Int rounds
  if (!std::isfinite(whole) || whole < INT16_MIN || whole > INT16_MAX) fail(Fault::Overflow, where(item));
  return Int(whole);
}

std::string DataList::read_text() { return next().text; }

// A line that cannot be split counts as data left: the read reports it.
bool DataList::exhausted() { return fill() == Fill::End; }

int DataList::items_left() {
  int left = static_cast<int>(pending_.size() - cursor_);
  for (std::size_t i = next_line_; i < lines_.size(); ++i) {
    std::vector<SplitItem> items;
    // A line that cannot be split counts as one item, up to its fault.
    left += split_into(lines_[i].text, items).empty() ? static_cast<int>(items.size()) : 1;
  }
  return left;
}

}  // namespace console
