// How far each printed answer lies from the accurate answer of the same
// physical problem, and why: one row per key printed result. Each program's
// rows are built in tests/accuracy/NAME.cpp and registered with
// ACCURACY_ROWS; the accuracy test checks them and the report prints them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace accuracy {

struct Row {
  std::string program;   // "critbisect"
  std::string quantity;  // "critical depth YCR"
  double printed = 0;    // the value as the report prints it
  double accurate = 0;   // the same physical problem solved accurately, in double
  double tolerance = 0;  // derived bound on |printed - accurate| (see `why`)
  std::string reason;    // for people: the method's limit, in a few words
  std::string why;       // for the tests: how the tolerance is made up
};

// |value - accurate| <= tolerance.
bool within(const Row& row, double value);

// Every program's rows, in the suite's order.
std::vector<Row> all_rows();

// docs/accuracy.md: the rows as one table for people.
std::string markdown(const std::vector<Row>& rows);

using RowSource = std::vector<Row> (*)();
bool register_rows(const char* program, RowSource source);
#define ACCURACY_ROWS(program, source) \
  static const bool accuracy_registered_##program = ::accuracy::register_rows(#program, source)

// ---- Accurate numerical tools, all in double ----

// The root of f in [lo, hi] (f changes sign there), bisected to a width of
// `width` (default 1e-12 relative to the bracket's size, at least 1e-15).
double find_root(const std::function<double(double)>& f, double lo, double hi, double width = 0);

// The integral of f over [a, b] by adaptive Gauss-Kronrod (7-15) quadrature
// to an absolute error of about `tol`.
double integrate(const std::function<double(double)>& f, double a, double b, double tol = 1e-12);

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

// The composite Simpson rule on n (even) intervals of [a, b], in double with
// exact nodes: the method itself, to measure its own bias.
double simpson(const std::function<double(double)>& f, double a, double b, int n);

// A bound on how far that Simpson sum moves when the width h, every abscissa
// a + j h (formed from the stored h and rounded when stored) and every node
// value are kept in single precision, the weighted sum itself formed exactly:
// each abscissa off by up to j single_ulp(h) + single_ulp(a + j h), carried by
// |f'| there (a central difference); each node value off by single_ulp(f);
// the factor h/3 off by single_ulp(h)/h of the sum. a, b and f's constants as
// given.
double simpson_store_bound(const std::function<double(double)>& f, double a, double b, int n);

// x through a printf format ("%.1e"), for figures quoted in a reason.
std::string shown(double x, const char* format);

// ---- Marches of y' = f(t, y) for a state of a few values, in double ----

using State = std::vector<double>;
using Rates = std::function<State(double t, const State& y)>;

// One step of size h of the classical fourth-order Runge-Kutta scheme.
State rk4_step(const Rates& f, double t, const State& y, double h);

// One step of size h of Heun's second-order scheme, as the marching programs
// take it: the mean of the rate at the start and the rate at the end that
// the first rate predicts.
State heun_step(const Rates& f, double t, const State& y, double h);

}  // namespace accuracy
