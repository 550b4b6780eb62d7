// pumpjunction: what its method (pumpjunction.cpp) and its picture (pumpjunction_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace pumpjunction_series {

// The bisection on the pump discharge: each midpoint with the junction head
// and the net inflow there; the bracket search before it in steps of DQQ;
// the printed discharge of each pipe.
inline constexpr console::Column kStepColumns[] = {{"K"}, {"Q(0)", "m^3/s"}, {"HJ", "m"}, {"S", "m^3/s"}};
inline constexpr console::Column kSearchColumns[] = {{"K"}, {"QQ", "m^3/s"}, {"HJ", "m"}, {"S", "m^3/s"}};
inline constexpr console::Column kPipeColumns[] = {{"I"}, {"Q", "m^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"bisection", "pump discharges tried by the bisection", kStepColumns},
    {"search", "bracket search in steps of DQQ", kSearchColumns},
    {"pipes", "discharge of each pipe", kPipeColumns},
};

}  // namespace pumpjunction_series

// The method of pumpjunction: its layout, built-in data, procedure, key results and series.
extern const console::Method pumpjunction_method;

}  // namespace programs
