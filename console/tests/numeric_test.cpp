// The numeric model: evaluation in double, rounding at every store, 16-bit
// whole numbers, checked tables and mathematical operations.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "console/console.h"

namespace {

using namespace console;

TEST(NumericModel, ExpressionsAreEvaluatedInDouble) {
  Real a = 16777216;  // 2^24: adding 1 in single precision is lost
  Real b = 1;
  // In double the sum is 16777217 exactly, so taking a away leaves 1.
  Real r = a + b - a;
  EXPECT_EQ(static_cast<double>(r), 1.0);
  // single() gives floats, so the sum is rounded to single: 16777217 lies halfway between 16777216
  // and 16777218 and goes to the even one, which loses the 1.
  float in_single = a.single() + b.single() - a.single();
  EXPECT_EQ(in_single, 0.0f);
}

TEST(NumericModel, EveryStoreRoundsToSingle) {
  Real a = 16777216;
  Real b = 1;
  Real t = a + b;  // stored: rounds to 2^24
  Real r = t - a;
  EXPECT_EQ(static_cast<double>(r), 0.0);
  EXPECT_EQ(static_cast<double>(Real(0.1)), static_cast<double>(0.1f));
  EXPECT_NE(static_cast<double>(Real(0.1)), 0.1);
}

TEST(NumericModel, InternalFunctionArgumentsAndResultsAreRounded) {
  // The argument is stored in a Real before the call and the result before use.
  auto half = [](Real y) -> Real { return y / 3; };
  double third = 1.0 / 3.0;
  // Two roundings are expected, one of the argument as it enters y and one of the quotient as it
  // is returned; the inner and the outer cast to float stand for them.
  EXPECT_EQ(static_cast<double>(half(third)), static_cast<double>(static_cast<float>(static_cast<float>(third) / 3.0)));
}

TEST(NumericModel, IntRoundsHalfToEven) {
  struct Case {
    double value;
    int stored;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.6, 3}, {-32768.4, -32768}, {32767.4, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(static_cast<int>(Int(c.value)), c.stored);
    // Through a Real the value is rounded to single before it is rounded to a whole number, so the
    // expected side casts to float first.
    EXPECT_EQ(static_cast<int>(Int(Real(c.value))), static_cast<int>(Int(static_cast<double>(static_cast<float>(c.value)))));
  }
}

void expect_fault(Fault fault, const std::function<void()>& action, const char* what) {
  SCOPED_TRACE(what);
  try {
    action();
    // Reached only if the action returns. An exception of another type is not caught here and
    // fails the test by itself.
    ADD_FAILURE() << "no fault";
  } catch (const RunError& e) {
    EXPECT_EQ(e.fault, fault);
  }
}

TEST(NumericModel, Faults) {
  double zero = 0.0;
  // The division itself raises nothing: in double it gives an infinity, or a NaN for 0/0, and the
  // store into the Real reports it.
  expect_fault(Fault::DivisionByZero, [&] { Real r = 1 / zero; (void)r; }, "1/0 stored");
  expect_fault(Fault::DivisionByZero, [&] { Real r = zero / zero; (void)r; }, "0/0 stored");
  // 1e39 is finite in double but above the largest single, about 3.4E+38, so it is an overflow and
  // not a division by zero.
  expect_fault(Fault::Overflow, [] { Real r = 1e39; (void)r; }, "beyond the single range");
  expect_fault(Fault::Overflow, [] { Real r = -1e300; (void)r; }, "far beyond the single range");
  expect_fault(Fault::Overflow, [] { Int i = 32768; (void)i; }, "Int above 32767");
  expect_fault(Fault::Overflow, [] { Int i = -32769; (void)i; }, "Int below -32768");
  // The half goes to the even neighbour, 32768, which is one past the range; 32767.4 in the test
  // above still fits.
  expect_fault(Fault::Overflow, [] { Int i = 32767.5; (void)i; }, "rounds above 32767");
  expect_fault(Fault::Overflow, [] { Int i = 32767; Int j = i + 1; (void)j; }, "Int step past 32767");
  expect_fault(Fault::DivisionByZero, [&] { Int i = 1 / zero; (void)i; }, "Int from infinity");
  expect_fault(Fault::IllegalFunctionCall, [] { math::sqrt(-1e-30); }, "square root of a negative number");
  expect_fault(Fault::IllegalFunctionCall, [] { math::log(0); }, "logarithm of zero");
  expect_fault(Fault::IllegalFunctionCall, [] { math::log(-1); }, "logarithm of a negative number");
  expect_fault(Fault::IllegalFunctionCall, [] { math::pow(-2, 1.333f); }, "negative base, non-whole power");
  expect_fault(Fault::DivisionByZero, [] { math::pow(0, -1); }, "zero to a negative power");
  // An infinity or NaN inside an expression stops at the function it reaches.
  double inf = 1 / zero;
  expect_fault(Fault::DivisionByZero, [&] { math::sgn(zero / zero); }, "sgn of NaN");
  // The C library gives 1 for any base to the power 0, so an infinite base would vanish unless the
  // arguments are checked first.
  expect_fault(Fault::DivisionByZero, [&] { math::pow(inf, 0); }, "infinity to the power 0");
  // Minus infinity is negative too, yet the fault is not the one for -1e-30: the check for a
  // finite argument has to come before the check of the sign.
  expect_fault(Fault::DivisionByZero, [&] { math::sqrt(-inf); }, "square root of minus infinity");
  expect_fault(Fault::DivisionByZero, [&] { math::cos(inf); }, "cosine of infinity");
  expect_fault(Fault::DivisionByZero, [] { math::mod(7, 0); }, "remainder by zero");
  Table<10> t;
  // The bound itself is a valid subscript: Table<10> takes 0 to 10, so 11 is the first one
  // refused.
  expect_fault(Fault::SubscriptOutOfRange, [&] { t[11] = 1; }, "subscript above the bound");
  expect_fault(Fault::SubscriptOutOfRange, [&] { t[-1] = 1; }, "subscript below 0");
}

TEST(NumericModel, ACounterNamesItselfWhenItPasses16Bits) {
  Counter I{"step counter I"};
  I = 32766;
  I = I + 1;
  EXPECT_EQ(static_cast<int>(I), 32767);
  EXPECT_EQ(Real(I) * 2.0, 65534.0);  // used as a number like any Int
  try {
    // The sum 32768 is refused before it is stored, which is why the counter can still be read
    // after the fault.
    I = I + 1;
    FAIL() << "no fault";
  } catch (const RunError& e) {
    EXPECT_EQ(e.fault, Fault::Overflow);
    EXPECT_EQ(e.detail, "(step counter I passed 32767)");
  }
  EXPECT_EQ(static_cast<int>(I), 32767);  // the counter keeps its last value
}

TEST(NumericModel, TablesStartAtZeroAndHoldZeroToTheBound) {
  Table<36> t;
  // Table<36> has 37 elements, so the loop includes the bound.
  for (int i = 0; i <= 36; ++i) EXPECT_EQ(static_cast<double>(t[i]), 0.0);
  t[0] = 1.5;
  t[36] = 0.1;
  EXPECT_EQ(static_cast<double>(t[0]), 1.5);
  // An element is rounded to single when stored, as a Real is.
  EXPECT_EQ(static_cast<double>(t[36]), static_cast<double>(0.1f));
}

// Squares and cubes of singles come from products, not std::pow: the same
// doubles, for singles of any size and any bits, and for doubles that are
// not singles (which std::pow takes as before).
TEST(NumericModel, SquaresAndCubesAreStdPowsOwnDoubles) {
  std::mt19937_64 bits(31);
  int cases = 0;
  for (int i = 0; i < 400000; ++i) {
    const float single = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    if (!std::isfinite(single)) continue;
    const double x = i % 8 == 7 ? single * (1 + 0x1p-40) : single;  // now and then not a single
    for (double y : {2.0, 3.0}) {
      ++cases;
      ASSERT_EQ(math::pow(x, y), std::pow(x, y)) << std::hexfloat << x << " to the power " << y;
    }
  }
  EXPECT_GT(cases, 600000);
}

TEST(NumericModel, MathematicalOperations) {
  EXPECT_EQ(math::pow(-2, 2), 4.0);  // a negative base squared is positive
  EXPECT_EQ(math::pow(-2, 3), -8.0);
  EXPECT_DOUBLE_EQ(math::pow(2, 0.5), std::sqrt(2.0));
  // Zero to the power 0 is 1; only a negative power of zero is a fault.
  EXPECT_EQ(math::pow(0, 0), 1.0);
  EXPECT_EQ(math::sgn(-3), -1.0);
  EXPECT_EQ(math::sgn(0), 0.0);
  EXPECT_EQ(math::sgn(1e-30), 1.0);
  // Rounds towards minus infinity; cutting off the fraction would give -1.
  EXPECT_EQ(math::floor(-1.5), -2.0);
  EXPECT_EQ(math::floor(2.999), 2.0);
  EXPECT_EQ(math::abs(-2.5), 2.5);
  EXPECT_EQ(static_cast<int>(math::mod(61, 30)), 1);
  EXPECT_EQ(static_cast<int>(math::mod(-7, 4)), -3);  // the sign of the dividend
  EXPECT_EQ(static_cast<int>(math::mod(60, 30)), 0);
  EXPECT_EQ(math::sqrt(0), 0.0);
  EXPECT_DOUBLE_EQ(math::log(std::exp(1.0)), 1.0);
  EXPECT_DOUBLE_EQ(math::sin(0.5) / math::cos(0.5), math::tan(0.5));
}

}  // namespace
