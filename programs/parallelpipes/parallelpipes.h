// parallelpipes: what its method (parallelpipes.cpp) and its picture (parallelpipes_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace parallelpipes_series {

// The bisection on the square root of the head loss: each midpoint with the
// pipes' total discharge there; and the printed rows of the pipes.
inline constexpr console::Column kStepColumns[] = {{"K"}, {"SM", "ft^0.5"}, {"SQ", "ft^3/s"}};
inline constexpr console::Column kPipeColumns[] = {{"I"}, {"HFF", "ft"}, {"Q", "ft^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"bisection", "head losses tried by the bisection", kStepColumns},
    {"pipes", "discharge of each pipe at the final head loss", kPipeColumns},
};

}  // namespace parallelpipes_series

// The method of parallelpipes: its layout, built-in data, procedure, key results and series.
extern const console::Method parallelpipes_method;

}  // namespace programs
