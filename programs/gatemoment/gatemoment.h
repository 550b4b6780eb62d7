// gatemoment: what its method (gatemoment.cpp) and its picture (gatemoment_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace gatemoment_series {

// The bisection as printed, a row a pass: the bracket before the pass, the
// trial angle at its midpoint and the moment there; and the steps of each
// pass's trapezoidal rule, with the moment summed so far.
inline constexpr console::Column kPassColumns[] = {
    {"ITER"}, {"TU", "rad"}, {"TL", "rad"}, {"TM", "rad"}, {"MH", "N m or ft-lb"}};
inline constexpr console::Column kStepColumns[] = {{"ITER"}, {"J"}, {"TJ", "rad"}, {"FJ", "N m/rad or ft-lb/rad"}, {"MH", "N m or ft-lb"}};
inline constexpr console::Series kSeries[] = {
    {"bisection", "moment at the trial angles", kPassColumns},
    {"integration", "steps of the moment integration", kStepColumns},
};

}  // namespace gatemoment_series

// The method of gatemoment: its layout, built-in data, procedure, key results and series.
extern const console::Method gatemoment_method;

}  // namespace programs
