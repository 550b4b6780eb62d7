// How far each printed answer lies from the accurate answer of the same
// physical problem, and why: one row per key printed result. Each program's
// rows are built from its report in tests/accuracy/NAME.cpp, with its
// double-precision model of tests/models/NAME.h, and registered with
// ACCURACY_ROWS; the accuracy test checks them and the report prints them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/models/numerics.h"

namespace accuracy {

// A number as a report prints it, and where its text stands: line `line`
// (from 0), characters [begin, end).
struct Printed {
  double value = 0;
  std::size_t line = 0, begin = 0, end = 0;
};

// A program's report, as its rows read it.
class Report {
 public:
  explicit Report(const std::string& text);
  const std::vector<std::string>& lines() const { return lines_; }
  // The n-th number (from 0) of line `line`, counting from column `from`.
  Printed number(std::size_t line, std::size_t n, std::size_t from = 0) const;
  // The n-th number after `label` on the first line that starts with it.
  Printed after(const std::string& label, std::size_t n) const;

 private:
  std::vector<std::string> lines_;
};

struct Row {
  std::string program;   // "critbisect"
  std::string quantity;  // "critical depth YCR"
  Printed printed;       // the value as the report prints it
  double accurate = 0;   // the same physical problem solved accurately, in double
  double tolerance = 0;  // derived bound on |printed - accurate| (see `why`)
  std::string reason;    // for people: the method's limit, in a few words
  std::string why;       // for the tests: how the tolerance is made up
};

// |value - accurate| <= tolerance.
bool within(const Row& row, double value);

// A program's rows, built from the text of its report (none for a program
// without rows).
std::vector<Row> rows_of(const console::Program& program, const std::string& report);

// Every program's rows from its run on its built-in data, in the suite's order.
std::vector<Row> all_rows();

// docs/accuracy.md: the rows as one table for people.
std::string markdown(const std::vector<Row>& rows);

using RowSource = std::vector<Row> (*)(const Report& report);
bool register_rows(const char* program, RowSource source);
#define ACCURACY_ROWS(program, source) \
  static const bool accuracy_registered_##program = ::accuracy::register_rows(#program, source)

// ---- Bounds of the printed digits and of single precision ----

// Half a unit in the last place of a number printed with `significant`
// significant digits (free format prints seven), and of a template with
// `decimals` decimals.
double half_unit_free(double printed, int significant = 7);
double half_unit_decimals(int decimals);

// One unit of single-precision roundoff at x: x * 2^-24.
double single_ulp(double x);

// How far a datum moves when it is stored in single precision: |float(x) - x|
// (0 for 3., 1.5, 40 ...; 2.4e-7 for 9.806).
double single_rounding(double x);

// A bound on how far a Simpson sum (models::simpson) moves when the width h,
// every abscissa a + j h (formed from the stored h and rounded when stored)
// and every node value are kept in single precision, the weighted sum itself
// formed exactly: each abscissa off by up to j single_ulp(h) +
// single_ulp(a + j h), carried by |f'| there (a central difference); each
// node value off by single_ulp(f); the factor h/3 off by single_ulp(h)/h of
// the sum. a, b and f's constants as given.
double simpson_store_bound(const std::function<double(double)>& f, double a, double b, int n);

// x through a printf format ("%.1e"), for figures quoted in a reason.
std::string shown(double x, const char* format);

}  // namespace accuracy
