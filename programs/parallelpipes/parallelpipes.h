// parallelpipes: what its method (parallelpipes.cpp) and its picture (parallelpipes_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace parallelpipes_series {

// The pipes as the report gives them: each pipe's number, length,
// diameter and roughness as echoed, with the shared head loss and its
// discharge as printed and the head loss again, which the method records,
// and the velocity, Darcy friction factor and Reynolds number the
// application works out from them (V, F, RE: app/pipe_table.h) (the main
// series); and the bisection on the square
// root of the head loss: each midpoint with the pipes' total discharge there.
inline constexpr console::Column kPipeColumns[] = {{"I"},           {"L", "m or ft"},   {"D", "m or ft"},
                                                   {"EPS", "m or ft"}, {"HFF", "m or ft"}, {"Q", "m^3/s or ft^3/s"},
                                                   {"V", "m/s or ft/s"}, {"HF", "m or ft"}, {"F"}, {"RE"}};
inline constexpr console::Column kStepColumns[] = {{"K"}, {"SM", "m^0.5 or ft^0.5"}, {"SQ", "m^3/s or ft^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"pipes", "each pipe and its discharge at the final head loss", kPipeColumns},
    {"bisection", "head losses tried by the bisection", kStepColumns},
};
}  // namespace parallelpipes_series

// The method of parallelpipes: its layout, built-in data, procedure, key results and series.
extern const console::Method parallelpipes_method;

}  // namespace programs
