// A JSON document written as it goes.
#include "app/json_out.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/app.h"

namespace app {

using namespace console;

namespace {

// A finite number from a decimal text at [first, last) ("-1.2345e-05",
// "1354994688", "0.00025"), laid out as JSON dumps write a double, into
// `out`: positional while the point stays within 15 digits of the first
// digit and 4 places after the point, else d.ddde+XX; a whole number keeps
// ".0". The text has at most 17 significant digits. Returns the end of
// what it wrote (at most 32 characters).
char* json_number(const char* first, const char* last, char* out) {
  char digits[48];
  int k = 0;            // significant digits kept
  int whole = 0;        // significant digits before the point
  int zeros = 0;        // zeros after the point before the first significant digit
  bool after = false;   // past the point
  const char* p = first;
  if (p < last && *p == '-') *out++ = '-', ++p;
  // Bound: the characters of the text.
  for (; p < last && *p != 'e'; ++p) {
    if (*p == '.') {
      after = true;
    } else if (k == 0 && *p == '0') {
      zeros += after;
    } else {
      if (k < 48) digits[k++] = *p;
      whole += !after;
    }
  }
  int exponent = 0;
  if (p < last) std::from_chars(p + 1 < last && p[1] == '+' ? p + 2 : p + 1, last, exponent);
  if (k == 0) return std::memcpy(out, "0.0", 3), out + 3;
  // Bound: the trailing zeros of at most 48 digits.
  while (k > 1 && digits[k - 1] == '0') --k;
  constexpr int kMinExp = -4, kMaxExp = 15;
  int n = (whole > 0 ? whole : -zeros) + exponent;  // the point's place after the first digit
  auto put = [&](const char* from, int count) {
    std::memcpy(out, from, static_cast<std::size_t>(count));
    out += count;
  };
  if (k <= n && n <= kMaxExp) {
    put(digits, k);
    std::memset(out, '0', static_cast<std::size_t>(n - k));
    out += n - k;
    put(".0", 2);
  } else if (0 < n && n <= kMaxExp) {
    put(digits, n);
    *out++ = '.';
    put(digits + n, k - n);
  } else if (kMinExp < n && n <= 0) {
    put("0.", 2);
    std::memset(out, '0', static_cast<std::size_t>(-n));
    out += -n;
    put(digits, k);
  } else {
    *out++ = digits[0];
    if (k > 1) *out++ = '.', put(digits + 1, k - 1);
    int e = n - 1;
    *out++ = 'e';
    *out++ = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    if (e < 10) *out++ = '0';
    out = std::to_chars(out, out + 4, e).ptr;
  }
  return out;
}

}  // namespace

void JsonOut::write(const char* text, std::size_t size) {
  buffer_.append(text, size);
  if (buffer_.size() >= kChunk) {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
}

void JsonOut::line_break(int depth) {
  static const std::string kBlanks = "\n" + std::string(2 * kDepth, ' ');
  write(kBlanks.data(), static_cast<std::size_t>(1 + 2 * depth));
}

void JsonOut::next_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (depth_ == 0) return;
  Level& level = levels_[static_cast<std::size_t>(depth_ - 1)];
  if (level.inline_) {
    if (!level.empty) write(", ", 2);
  } else {
    if (!level.empty) write(",", 1);
    line_break(depth_);
  }
  level.empty = false;
}

void JsonOut::open(bool object, Layout layout) {
  next_value();
  if (depth_ == kDepth) throw std::logic_error("a JSON export nested too deep");
  bool inside_inline = depth_ > 0 && levels_[static_cast<std::size_t>(depth_ - 1)].inline_;
  write(object ? "{" : "[", 1);
  levels_[static_cast<std::size_t>(depth_++)] = {object, true, layout == Inline || inside_inline};
}

void JsonOut::object(Layout layout) { open(true, layout); }

void JsonOut::array(Layout layout) { open(false, layout); }

void JsonOut::end() {
  Level level = levels_[static_cast<std::size_t>(--depth_)];
  if (!level.empty && !level.inline_) line_break(depth_);
  write(level.object ? "}" : "]", 1);
}

void JsonOut::key(std::string_view name) {
  next_value();
  string(name);
  write(": ", 2);
  after_key_ = true;
}

void JsonOut::value(std::string_view text) {
  next_value();
  string(text);
}

void JsonOut::string(std::string_view text) {
  // nlohmann-json quotes and escapes the text; utf8_text has made it valid
  // UTF-8 first, so the dump cannot refuse it.
  const std::string quoted = nlohmann::json(utf8_text(text)).dump();
  write(quoted.data(), quoted.size());
}

void JsonOut::value(float number) {
  // The double of the single's shortest decimal (which for a large whole
  // single is its every digit, 1354994688), as the exports have given it:
  // that decimal's digits, as it has at most 15 of them.
  if (!std::isfinite(number)) return null();
  next_value();
  char buf[64], text[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
  (void)ec;
  write(text, static_cast<std::size_t>(json_number(buf, end, text) - text));
}

void JsonOut::value(double number) {
  if (!std::isfinite(number)) return null();
  next_value();
  char buf[64], text[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
  (void)ec;
  write(text, static_cast<std::size_t>(json_number(buf, end, text) - text));
}

void JsonOut::value(long long number) {
  next_value();
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
  (void)ec;
  write(buf, static_cast<std::size_t>(end - buf));
}

void JsonOut::value(std::size_t number) {
  next_value();
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number);
  (void)ec;
  write(buf, static_cast<std::size_t>(end - buf));
}

void JsonOut::value(bool truth) {
  next_value();
  truth ? write("true", 4) : write("false", 5);
}

void JsonOut::null() {
  next_value();
  write("null", 4);
}

void JsonOut::finish() {
  write("\n", 1);
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
}

}  // namespace app
