// Line output: items, separators, print zones and the column counter.
#include <ostream>

#include "console/console.h"

namespace console {

std::string spaces(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

Console::Console(DataList data, std::ostream& out, Clock clock, KeyWait key)
    : data_(std::move(data)), out_(out), clock_(std::move(clock)), key_(std::move(key)) {}

void Console::put(std::string_view text) {
  buffer_ += text;
  std::size_t newline = text.rfind('\n');
  column_ = newline == std::string_view::npos ? column_ + static_cast<int>(text.size())
                                              : static_cast<int>(text.size() - newline - 1);
}

void Console::separate(Sep sep) {
  if (sep == Newline) {
    put("\n");
  } else if (sep == Comma) {
    // To the start of the next zone; from a zone start, to the following one.
    put(spaces((column_ / kZoneWidth + 1) * kZoneWidth - column_));
  }
}

void Console::print_text(std::string_view text, Sep sep) {
  put(text);
  separate(sep);
}

void Console::print_int(Int value, Sep sep) {
  put(free_format(static_cast<float>(static_cast<int>(value))));
  separate(sep);
}

void Console::print_real(Real value, Sep sep) {
  put(free_format(value.single()));
  separate(sep);
}

void Console::print_using(std::string_view tmpl, Real value, Sep sep) { print_using(tmpl, {value}, sep); }

void Console::print_using(std::string_view tmpl, std::initializer_list<Real> values, Sep sep) {
  NumericTemplate parsed = parse_template(tmpl);
  for (Real value : values) put(format_with(parsed, value.single()));
  separate(sep);
}

void Console::tab_to(int col) {
  if (column_ < col - 1) put(spaces(col - 1 - column_));
}

bool Console::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
  return static_cast<bool>(out_);
}

}  // namespace console
