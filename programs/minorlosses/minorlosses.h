// minorlosses: what its method (minorlosses.cpp) and its picture (minorlosses_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace minorlosses_series {

// The four passes as the table prints them.
inline constexpr console::Column kPassColumns[] = {{"I"}, {"F"}, {"Q", "m^3/s or ft^3/s"}, {"R"}};
inline constexpr console::Series kSeries[] = {{"passes", "discharge of each pass", kPassColumns}};

}  // namespace minorlosses_series

// The method of minorlosses: its layout, built-in data, procedure, key results and series.
extern const console::Method minorlosses_method;

}  // namespace programs
