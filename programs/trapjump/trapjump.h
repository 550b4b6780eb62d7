// trapjump: what its method (trapjump.cpp) and its picture (trapjump_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace trapjump_series {

// The two searches pass by pass (the report prints only their ends): the
// conjugate depth tested with its momentum function, and the depth tested
// for the critical depth with the critical-flow function there.
inline constexpr console::Column kConjugateColumns[] = {{"I"}, {"Y2", "m or ft"}, {"M2", "m^3 or ft^3"}};
inline constexpr console::Column kCriticalColumns[] = {{"I"}, {"YC", "m or ft"}, {"FY", "m^7/s^2 or ft^7/s^2"}};
inline constexpr console::Series kSeries[] = {
    {"conjugate", "depths tested for the conjugate depth Y2", kConjugateColumns},
    {"critical", "depths tested for the critical depth YC", kCriticalColumns},
};

}  // namespace trapjump_series

// The method of trapjump: its layout, built-in data, procedure, key results and series.
extern const console::Method trapjump_method;

}  // namespace programs
