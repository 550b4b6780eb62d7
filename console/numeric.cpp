// The numeric model: single-precision stores, 16-bit whole numbers and
// checked mathematical operations.
#include <cfloat>
#include <cmath>

#include "console/console.h"

namespace console {

void Real::refuse(double value) {
  if (!std::isfinite(value)) fail(Fault::DivisionByZero);
  // A double beyond the single range has no single to round to.
  fail(Fault::Overflow);
}

float Console::recorded_single(double value) {
  if (std::isnan(value)) return NAN;
  if (std::fabs(value) > FLT_MAX) return value > 0 ? INFINITY : -INFINITY;
  return static_cast<float>(value);
}

Real::Real(Int value) : value_(static_cast<float>(static_cast<int>(value))) {}

Int::Int(int value) {
  if (value < INT16_MIN || value > INT16_MAX) fail(Fault::Overflow);
  value_ = static_cast<std::int16_t>(value);
}

Int::Int(double value) {
  if (!std::isfinite(value)) fail(Fault::DivisionByZero);
  double whole = std::nearbyint(value);  // the default rounding: half to even
  if (whole < INT16_MIN || whole > INT16_MAX) fail(Fault::Overflow);
  value_ = static_cast<std::int16_t>(whole);
}

Int::Int(Real value) : Int(static_cast<double>(value)) {}

Counter& Counter::operator=(int value) {
  if (value > INT16_MAX) fail(Fault::Overflow, std::string("(") + what_ + " passed 32767)");
  if (value < INT16_MIN) fail(Fault::Overflow, std::string("(") + what_ + " passed -32768)");
  Int::operator=(Int(value));
  return *this;
}

namespace math {

namespace {

// An infinity or NaN can only come from a division by zero inside the
// expression; it stops the run here rather than vanish in the function.
double finite(double x) {
  if (!std::isfinite(x)) fail(Fault::DivisionByZero);
  return x;
}

}  // namespace

double sqrt(double x) {
  finite(x);
  if (x < 0) fail(Fault::IllegalFunctionCall, "(square root of a negative number)");
  return std::sqrt(x);
}

double abs(double x) { return std::fabs(finite(x)); }

double sgn(double x) { return finite(x) > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

double floor(double x) { return std::floor(finite(x)); }

double log(double x) {
  finite(x);
  if (!(x > 0)) fail(Fault::IllegalFunctionCall, "(logarithm of a number that is not positive)");
  return std::log(x);
}

double sin(double x) { return std::sin(finite(x)); }
double cos(double x) { return std::cos(finite(x)); }
double tan(double x) { return std::tan(finite(x)); }

namespace {

// A single cubed, as std::pow gives it: the square is exact, and the
// product of it and x is the cube correctly rounded. std::pow is within
// 0.52 of a unit in the last place, so it gives that same double wherever
// the exact cube lies farther than 0.1 of a unit from halfway between two
// doubles: the product's exact error (by a fused multiply-add) below 0.4
// of the unit, which is at least |cube| 2^-53. Elsewhere std::pow itself.
double cube(double x) {
  const double square = x * x, cube = square * x;
  const double error = std::fma(square, x, -cube);
  if (std::fabs(error) < 0.4 * 0x1p-53 * std::fabs(cube)) return cube;
  return std::pow(x, 3.0);
}

}  // namespace

double power(double x, double y) {
  // A positive base takes any finite power: none of the faults below.
  if (x > 0 && x <= DBL_MAX && std::isfinite(y)) {
    if (y == 3 && static_cast<double>(static_cast<float>(x)) == x) return cube(x);
    return std::pow(x, y);
  }
  finite(x);
  finite(y);
  bool whole = std::floor(y) == y;
  if (x < 0 && !whole) fail(Fault::IllegalFunctionCall, "(negative base to a non-whole power)");
  if (x == 0 && y < 0) fail(Fault::DivisionByZero, "(zero to a negative power)");
  if (y == 3 && static_cast<double>(static_cast<float>(x)) == x) return cube(x);
  return std::pow(x, y);
}

Int mod(Int a, Int b) {
  if (b == 0) fail(Fault::DivisionByZero, "(remainder by zero)");
  return static_cast<int>(a) % static_cast<int>(b);
}

}  // namespace math
}  // namespace console
