// The formatting limit of a report: every number of a report, found in its
// text, formatted again by std::to_chars into the columns where the report
// shows it (its decimals, right-aligned to the column it ends in, the text
// between numbers copied), timed alone. A run that writes the report is set
// beside this time (scripts/bench.sh).
//
// Usage: report_format REPORT [PASSES]
// Prints one line: numbers, bytes, the least seconds of PASSES passes (5 by
// default) and the rate in MB/s.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A piece of a report's line: literal text, or a number ending in `column`.
struct Piece {
  std::string_view text;      // the text as the report has it
  bool number = false;
  float value = 0;            // the number as a single, as the programs hold it
  bool exponent = false;      // written with an exponent (1.5E+07)
  int decimals = 0;           // digits after the point (of the mantissa, with an exponent)
  int width = 0;              // the report's width for it, its text's length
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of `text`: [-]digits[.digits][E[+-]digits], or a
// point and digits; its length, 0 where none starts here.
std::size_t number_at(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i + 2 < text.size() && text[i] == 'E' && (text[i + 1] == '+' || text[i + 1] == '-') && digit(text[i + 2])) {
    i += 2;
    while (i < text.size() && digit(text[i])) ++i;
  }
  return i;
}

std::vector<Piece> pieces_of(std::string_view report) {
  std::vector<Piece> pieces;
  std::size_t literal = 0, i = 0;
  // Each character once: a number starts where the character before it is
  // neither a letter nor a digit (not the 2 of "Y2=").
  while (i < report.size()) {
    bool starts = i == 0 || !(std::isalnum(static_cast<unsigned char>(report[i - 1])) || report[i - 1] == '.');
    std::size_t n = starts ? number_at(report.substr(i)) : 0;
    if (n == 0) {
      ++i;
      continue;
    }
    std::string_view text = report.substr(i, n);
    // A blank or the line's start before the number is the column's padding.
    std::size_t pad = 0;
    while (i - pad > literal && report[i - pad - 1] == ' ') ++pad;
    if (i - pad > literal) pieces.push_back({report.substr(literal, i - pad - literal)});
    Piece p{text, true};
    std::string form(text);
    p.value = std::strtof(form.c_str(), nullptr);
    std::size_t e = text.find('E'), point = text.find('.');
    p.exponent = e != std::string_view::npos;
    std::size_t mantissa_end = p.exponent ? e : text.size();
    p.decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa_end - point - 1);
    p.width = static_cast<int>(pad + n);
    pieces.push_back(p);
    i += n;
    literal = i;
  }
  if (literal < report.size()) pieces.push_back({report.substr(literal)});
  return pieces;
}

// The report again: each number by std::to_chars at its decimals,
// right-aligned in its width.
std::size_t format_all(const std::vector<Piece>& pieces, std::vector<char>& out) {
  char* at = out.data();
  char* const end = out.data() + out.size();
  // Every piece once.
  for (const Piece& p : pieces) {
    if (!p.number) {
      at = std::copy(p.text.begin(), p.text.end(), at);
      continue;
    }
    char field[64];
    std::to_chars_result r = std::to_chars(field, field + sizeof field, p.value,
                                           p.exponent ? std::chars_format::scientific : std::chars_format::fixed,
                                           p.decimals);
    std::size_t n = static_cast<std::size_t>(r.ptr - field);
    std::size_t blanks = static_cast<std::size_t>(p.width) > n ? static_cast<std::size_t>(p.width) - n : 0;
    if (static_cast<std::size_t>(end - at) < blanks + n) break;  // cannot happen: room for twice the report
    at = std::fill_n(at, blanks, ' ');
    at = std::copy(field, field + n, at);
  }
  return static_cast<std::size_t>(at - out.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: report_format REPORT [PASSES]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "report_format: cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string report = text.str();
  const int passes = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<Piece> pieces = pieces_of(report);
  const long numbers = std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.number; });
  std::vector<char> out(2 * report.size() + 64);
  double least = 1e30;
  std::size_t bytes = 0;
  // `passes` passes, the least time kept.
  for (int k = 0; k < passes; ++k) {
    auto start = std::chrono::steady_clock::now();
    bytes = format_all(pieces, out);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    least = std::min(least, took.count());
  }
  std::printf("%ld numbers, %zu bytes, %.4f s, %.0f MB/s\n", numbers, bytes, least, bytes / least / 1e6);
  return 0;
}
