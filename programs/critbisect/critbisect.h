// critbisect: what its method (critbisect.cpp) and its picture (critbisect_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace critbisect_series {

// Each pass of the bisection: the depth it tests and the critical-flow
// function there.
inline constexpr console::Column kPassColumns[] = {{"K"}, {"YCR", "m or ft"}, {"FY"}};
inline constexpr console::Series kSeries[] = {{"bisection", "depths tested by the bisection", kPassColumns}};

}  // namespace critbisect_series

// The method of critbisect: its layout, built-in data, procedure, key results and series.
extern const console::Method critbisect_method;

}  // namespace programs
