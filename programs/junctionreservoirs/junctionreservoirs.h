// junctionreservoirs: what its method (junctionreservoirs.cpp) and its picture (junctionreservoirs_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace junctionreservoirs_series {

// The pipes as the report gives them: each pipe's number, length,
// diameter, roughness and reservoir elevation as echoed, its printed
// discharge and the head loss Z - HJ along it, which the method records,
// and the velocity, Darcy friction factor and Reynolds number the
// application works out from them (V, F, RE: app/pipe_table.h) (the main
// series); and the bisection on the junction
// elevation: each midpoint with the net inflow there.
inline constexpr console::Column kPipeColumns[] = {{"I"},          {"L", "m or ft"}, {"D", "m or ft"},
                                                   {"EP", "m or ft"}, {"Z", "m or ft"}, {"Q", "m^3/s or ft^3/s"},
                                                   {"V", "m/s or ft/s"}, {"HF", "m or ft"}, {"F"}, {"RE"}};
inline constexpr console::Column kStepColumns[] = {{"K"}, {"HJ", "m or ft"}, {"S", "m^3/s or ft^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"pipes", "each pipe and its discharge", kPipeColumns},
    {"bisection", "junction elevations tried by the bisection", kStepColumns},
};
}  // namespace junctionreservoirs_series

// The method of junctionreservoirs: its layout, built-in data, procedure, key results and series.
extern const console::Method junctionreservoirs_method;

}  // namespace programs
