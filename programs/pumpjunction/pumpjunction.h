// pumpjunction: what its method (pumpjunction.cpp) and its picture (pumpjunction_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace pumpjunction_series {

// The pipes as the report gives them: each pipe's number, elevation,
// length, diameter and roughness as echoed, its printed discharge and the
// head loss along it, which the method records, and the velocity, Darcy
// friction factor and Reynolds number the application works out from them
// (V, F, RE: app/pipe_table.h) (the main series); the bisection on the pump discharge: each midpoint with the
// junction head and the net inflow there; the bracket search before it in
// steps of DQQ.
inline constexpr console::Column kPipeColumns[] = {{"I"},           {"Z", "m or ft"},  {"L", "m or ft"},
                                                   {"D", "m or ft"}, {"EP", "m or ft"}, {"Q", "m^3/s or ft^3/s"},
                                                   {"V", "m/s or ft/s"}, {"HF", "m or ft"}, {"F"}, {"RE"}};
inline constexpr console::Column kStepColumns[] = {{"K"}, {"Q(0)", "m^3/s or ft^3/s"}, {"HJ", "m or ft"}, {"S", "m^3/s or ft^3/s"}};
inline constexpr console::Column kSearchColumns[] = {{"K"}, {"QQ", "m^3/s or ft^3/s"}, {"HJ", "m or ft"}, {"S", "m^3/s or ft^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"pipes", "each pipe and its discharge", kPipeColumns},
    {"bisection", "pump discharges tried by the bisection", kStepColumns},
    {"search", "bracket search in steps of DQQ", kSearchColumns},
};

}  // namespace pumpjunction_series

// The method of pumpjunction: its layout, built-in data, procedure, key results and series.
extern const console::Method pumpjunction_method;

}  // namespace programs
