// Line output: items, separators, print zones and the column counter.
#include <cmath>
#include <ostream>

#include "console/console.h"

namespace console {

// Gathers printed text in buffer_, sends it to the stream in chunks, and keeps column_, the
// characters since the last newline, in step with it. Zones and tabs are worked out from column_,
// so whatever adds text must also move the column; it outlives the emptying of the buffer. With
// the report dropped, the print functions write nothing but still format and record wanted
// results.
std::string spaces(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

Console::Console(DataList data, std::ostream& out, Clock clock, KeyWait key)
    : data_(std::move(data)), out_(out), clock_(std::move(clock)), key_(std::move(key)) {}

void Console::put(std::string_view text) {
  const std::size_t from = buffer_.size();
  buffer_ += text;
  wrote(from);
}

void Console::put_blanks(int n) {
  // A negative count cast to size_t would ask for an enormous string.
  if (n <= 0) return;
  // Blanks hold no newline: the column moves on by their count.
  buffer_.append(static_cast<std::size_t>(n), ' ');
  column_ += n;
  if (buffer_.size() >= kOutputChunk) write_out();
}

void Console::wrote(std::size_t from) {
  const std::string_view text = std::string_view(buffer_).substr(from);
  // Most texts hold no newline: one quick search says so.
  if (text.find('\n') == std::string_view::npos) {
    column_ += static_cast<int>(text.size());
  } else {
    // "ab\ncde" has size 6 and its newline at 2, which leaves column 3. The view into buffer_ must
    // not be used after write_out(), which empties the buffer.
    column_ = static_cast<int>(text.size() - text.rfind('\n') - 1);
  }
  if (buffer_.size() >= kOutputChunk) write_out();
}

// Use the returned reference only until the next call, which may overwrite or move the entry.
// Parsing comes before any change to the cache, so a template that fails to parse leaves it as it
// was.
const Console::ParsedTemplate& Console::parsed_template(std::string_view text) {
  // Bound: the templates kept.
  for (const ParsedTemplate& kept : templates_)
    if (kept.text == text) return kept;
  NumericTemplate fields = parse_template(text);
  const bool newline = text.find('\n') != std::string_view::npos;
  ParsedTemplate parsed{std::string(text), std::move(fields), newline};
  if (templates_.size() < kTemplatesKept) {
    templates_.push_back(std::move(parsed));
    return templates_.back();
  }
  // A full cache is overwritten slot by slot in a ring, however recently an entry was used.
  ParsedTemplate& replaced = templates_[next_template_];
  next_template_ = (next_template_ + 1) % kTemplatesKept;
  replaced = std::move(parsed);
  return replaced;
}

// Separators other than Newline and Comma add nothing, so the next item follows directly. Were
// zones 10 wide, a comma at column 3 would add 7 blanks and at column 10 a full 10.
void Console::separate(Sep sep) {
  if (sep == Newline) {
    buffer_ += '\n';
    column_ = 0;
    if (buffer_.size() >= kOutputChunk) write_out();
  } else if (sep == Comma) {
    // To the start of the next zone; from a zone start, to the following one.
    put_blanks((column_ / kZoneWidth + 1) * kZoneWidth - column_);
  }
}

// An infinity or NaN is formatted even when the report is dropped, because free_format raises the
// division fault: the run must stop there either way.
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
        // Tab columns count from 1 and column_ from 0: a tab to 10 at column 3 adds 6 blanks. A
        // position already passed adds nothing.
        if (column_ < item.col_ - 1) put_blanks(item.col_ - 1 - column_);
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
  const ParsedTemplate& kept = parsed_template(tmpl);
  const NumericTemplate& parsed = kept.parsed;
  bool ends_with_separator = false;
  for (const PrintItem& value : values) {
    ends_with_separator = false;
    if (value.kind_ == PrintItem::Kind::Number) {
      if (!formats(value)) continue;
      const std::size_t from = buffer_.size();
      append_formatted(buffer_, parsed, value.number_);
      // A template's literal text around the field is not the number.
      if (value.result_ && record_) {
        const std::string_view text = std::string_view(buffer_).substr(from);
        // The view points into buffer_, so recording comes before the buffer is cut back or
        // written out. With a prefix of 4 characters and a suffix of 3, a text of 15 records the
        // middle 8.
        record_result(*value.result_, value.number_,
                      text.substr(parsed.prefix.size(), text.size() - parsed.prefix.size() - parsed.suffix.size()),
                      parsed.after);
      }
      // A dropped report keeps no text: the result's alone was wanted.
      if (report_dropped_) {
        buffer_.resize(from);
      } else if (!kept.newline) {
        column_ += static_cast<int>(buffer_.size() - from);  // a number and text without a newline
        if (buffer_.size() >= kOutputChunk) write_out();
      } else {
        wrote(from);
      }
    } else if (value.kind_ == PrintItem::Kind::Separator) {
      if (!report_dropped_) separate(value.sep_);
      ends_with_separator = true;
    } else {
      fail(Fault::SyntaxError, "(a print-using statement takes numbers and separators)");
    }
  }
  if (!ends_with_separator && !report_dropped_) separate(Newline);
}

// The buffer is emptied even when the write fails, so lost text is not sent again; the caller
// learns of it from the result, which write_out() turns into OutputLost.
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
