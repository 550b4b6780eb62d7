#include "tests/models/items.h"

#include <cstdlib>

namespace models {

namespace {

std::vector<console::DataLine> numbered(const std::vector<std::string>& lines) {
  std::vector<console::DataLine> out;
  int number = 0;
  for (const std::string& line : lines) out.push_back({line, ++number});
  return out;
}

}  // namespace

Items::Items(const std::vector<std::string>& lines) : data_(numbered(lines), "DATA") {}

double Items::decimal() {
  // A D exponent (1D-6) is an E exponent; a type mark (20!, 3#) ends the number.
  std::string form = data_.read_text();
  for (char& c : form) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  return std::strtod(form.c_str(), nullptr);
}

double Items::single() { return data_.read_real(); }

std::string Items::text() { return data_.read_text(); }

}  // namespace models
