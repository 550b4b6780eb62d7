// junctionreservoirs: what its method (junctionreservoirs.cpp) and its picture (junctionreservoirs_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace junctionreservoirs_series {

// The bisection on the junction elevation: each midpoint with the net
// inflow there; and the printed discharge of each pipe.
inline constexpr console::Column kStepColumns[] = {{"K"}, {"HJ", "m"}, {"S", "m^3/s"}};
inline constexpr console::Column kPipeColumns[] = {{"I"}, {"Q", "m^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"bisection", "junction elevations tried by the bisection", kStepColumns},
    {"pipes", "discharge of each pipe", kPipeColumns},
};

}  // namespace junctionreservoirs_series

// The method of junctionreservoirs: its layout, built-in data, procedure, key results and series.
extern const console::Method junctionreservoirs_method;

}  // namespace programs
