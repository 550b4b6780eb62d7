// Free format: sign position, at most seven significant digits, fixed or E
// form, one trailing blank.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/console.h"

namespace {

struct Case {
  float value;
  const char* printed;
};

TEST(FreeFormat, Table) {
  const Case cases[] = {
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {20.0f, " 20 "},
      {9.806001f, " 9.806001 "},
      {1234567.0f, " 1234567 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {1e-6f, " .000001 "},
      {1.1e-6f, " .0000011 "},
      {1.1e-7f, " 1.1E-07 "},
      {1.007e-6f, " 1.007E-06 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {-20.0f, "-20 "},
      {-1234.5f, "-1234.5 "},
      {0.9613037f, " .9613037 "},
      {std::nextafter(1.0f, 0.0f), " .9999999 "},  // 0.99999994 to seven digits
      {0.01f, " .01 "},          // stored as 0.0099999998: rounds up to the power of ten
      {99999997952.0f, " 1E+11 "},  // likewise, in the E form
      {99999992.0f, " 9.999999E+07 "},
      {1.0e-10f, " 1E-10 "},
      {-2.5e20f, "-2.5E+20 "},
      {3.4028235e38f, " 3.402823E+38 "},
      {123.456f, " 123.456 "},
      {0.1f, " .1 "},
      {0.0125f, " .0125 "},
      {1.0e-5f, " .00001 "},
      {1.5e-7f, " 1.5E-07 "},
      {12345665.0f, " 1.234567E+07 "},  // an exact half at the 7th digit goes away from zero
      {-123456.25f, "-123456.3 "},
      {123456.23f, " 123456.2 "},       // stored as 123456.234375
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(console::free_format(c.value), c.printed);
  }
}

TEST(FreeFormat, NoInfinityOrNaNIsEverPrinted) {
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_THROW(console::free_format(bad), console::RunError);
  }
}

}  // namespace
