// Line output: items, separators, print zones and the column counter.
#include <cmath>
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
  if (buffer_.size() >= kOutputChunk) write_out();
}

void Console::separate(Sep sep) {
  if (sep == Newline) {
    put("\n");
  } else if (sep == Comma) {
    // To the start of the next zone; from a zone start, to the following one.
    put(spaces((column_ / kZoneWidth + 1) * kZoneWidth - column_));
  }
}

bool Console::formats(const PrintItem& number) const {
  return !report_dropped_ || (number.result_ && record_) || !std::isfinite(number.number_);
}

void Console::print_items(std::initializer_list<PrintItem> items) {
  past_end();
  if (report_dropped_) {
    // Bound: the statement's items.
    for (const PrintItem& item : items)
      if (item.kind_ == PrintItem::Kind::Number && formats(item)) {
        std::string text = free_format(item.number_);
        if (item.result_ && record_) record_result(*item.result_, item.number_, text, kFreeFormat);
      }
    return;
  }
  bool ends_with_separator = false;
  for (const PrintItem& item : items) {
    ends_with_separator = false;
    switch (item.kind_) {
      case PrintItem::Kind::Text: put(item.text_); break;
      case PrintItem::Kind::Number: {
        std::string text = free_format(item.number_);
        if (item.result_ && record_) record_result(*item.result_, item.number_, text, kFreeFormat);
        put(text);
        break;
      }
      case PrintItem::Kind::Tab:
        if (column_ < item.col_ - 1) put(spaces(item.col_ - 1 - column_));
        break;
      case PrintItem::Kind::Separator:
        separate(item.sep_);
        ends_with_separator = true;
        break;
    }
  }
  if (!ends_with_separator) separate(Newline);
}

void Console::print_using_items(std::string_view tmpl, std::initializer_list<PrintItem> values) {
  past_end();
  NumericTemplate parsed = parse_template(tmpl);
  bool ends_with_separator = false;
  for (const PrintItem& value : values) {
    ends_with_separator = false;
    if (value.kind_ == PrintItem::Kind::Number) {
      if (!formats(value)) continue;
      std::string text = format_with(parsed, value.number_);
      // A template's literal text around the field is not the number.
      if (value.result_ && record_)
        record_result(*value.result_, value.number_,
                      std::string_view(text).substr(parsed.prefix.size(), text.size() - parsed.prefix.size() - parsed.suffix.size()),
                      parsed.after);
      if (!report_dropped_) put(text);
    } else if (value.kind_ == PrintItem::Kind::Separator) {
      if (!report_dropped_) separate(value.sep_);
      ends_with_separator = true;
    } else {
      fail(Fault::SyntaxError, "(a print-using statement takes numbers and separators)");
    }
  }
  if (!ends_with_separator && !report_dropped_) separate(Newline);
}

bool Console::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
  return static_cast<bool>(out_);
}

void Console::write_out() {
  if (!flush()) throw OutputLost{};
}

}  // namespace console
