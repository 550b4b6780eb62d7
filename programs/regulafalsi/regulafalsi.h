// regulafalsi: what its method (regulafalsi.cpp) and its picture (regulafalsi_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace regulafalsi_series {

// Each step: its number, the new estimate of the depth and the surge
// function there.
inline constexpr console::Column kStepColumns[] = {{"I"}, {"Y", "m or ft"}, {"FY", "m^2 or ft^2"}};
// The two starting points of the first quotient: Y and Y - DYY.
inline constexpr console::Column kStartColumns[] = {{"Y", "m or ft"}, {"FY", "m^2 or ft^2"}};
inline constexpr console::Series kSeries[] = {{"estimates", "successive estimates of the depth Y", kStepColumns},
                                              {"start", "starting points of the first quotient", kStartColumns}};

}  // namespace regulafalsi_series

// The method of regulafalsi: its layout, built-in data, procedure, key results and series.
extern const console::Method regulafalsi_method;

}  // namespace programs
