#include "tests/support/items.h"

#include <cstdlib>

#include "tests/support/data.h"

namespace support {

Items::Items(const std::vector<std::string>& lines) : data_(data_list(lines)) {}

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

accurate::Item Items::item(const char* name, int index) {
  accurate::Item item;
  item.name = name;
  item.index = index;
  item.decimal = decimal();
  item.single = static_cast<float>(item.decimal);
  return item;
}

}  // namespace support
