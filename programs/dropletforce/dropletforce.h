// dropletforce: what its method (dropletforce.cpp) and its picture (dropletforce_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace dropletforce_series {

// The table as printed: each whole-degree cone angle and the net force there.
inline constexpr console::Column kForceColumns[] = {{"AL", "deg"}, {"FORCE", "force unit of SIGMA"}};
inline constexpr console::Series kSeries[] = {{"force", "net force against cone angle", kForceColumns}};

}  // namespace dropletforce_series

// The method of dropletforce: its layout, built-in data, procedure, key results and series.
extern const console::Method dropletforce_method;

}  // namespace programs
