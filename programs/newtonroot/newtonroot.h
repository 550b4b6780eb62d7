// newtonroot: what its method (newtonroot.cpp) and its picture (newtonroot_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace newtonroot_series {

// Each step: its number, the new estimate and the function there.
inline constexpr console::Column kStepColumns[] = {{"I"}, {"X"}, {"FX"}};
inline constexpr console::Series kSeries[] = {{"steps", "successive estimates X", kStepColumns}};

}  // namespace newtonroot_series

// The method of newtonroot: its layout, built-in data, procedure, key results and series.
extern const console::Method newtonroot_method;

}  // namespace programs
