// The data items of a run, read in order as a program reads them, for the
// double-precision models of the tests: a number as the decimal written, or
// as the single nearest it (as the program holds it), or a text.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace support {

class Items {
 public:
  explicit Items(const std::vector<std::string>& lines);

  double decimal();    // the next item, a number, as the decimal written ("9.806" is 9.806)
  double single();     // the next item, a number, as the single nearest it
  std::string text();  // the next item as the program reads a text
  // The next item, a number, as a record of the run holds it: named so,
  // at table entry `index` (0 for a single item), its decimal, and the
  // single nearest that decimal.
  accurate::Item item(const char* name, int index = 0);
  bool exhausted() { return data_.exhausted(); }

 private:
  console::DataList data_;
};

}  // namespace support
