// slotoutflow: what its method (slotoutflow.cpp) and its picture (slotoutflow_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace slotoutflow_series {

// The printed table, a row at the start and after every N-th step; every
// step of the march; and the last step's line to zero velocity, which
// gives the length.
inline constexpr console::Column kRowColumns[] = {{"H", "m or ft"}, {"V", "m/s or ft/s"}, {"X", "m or ft"}, {"Q", "m^3/s per m or ft^3/s per ft"}};
inline constexpr console::Column kStepColumns[] = {
    {"I"}, {"H", "m or ft"}, {"V", "m/s or ft/s"}, {"X", "m or ft"}, {"Q", "m^3/s per m or ft^3/s per ft"}};
inline constexpr console::Column kEndColumns[] = {{"VP", "m/s or ft/s"}, {"V", "m/s or ft/s"}, {"XF", "m or ft"}, {"LENGTH", "m or ft"}};
inline constexpr console::Series kSeries[] = {
    {"table", "head H at the printed rows", kRowColumns},
    {"steps", "every step of the march", kStepColumns},
    {"end", "the last step, to zero velocity", kEndColumns},
};

}  // namespace slotoutflow_series

// The method of slotoutflow: its layout, built-in data, procedure, key results and series.
extern const console::Method slotoutflow_method;

}  // namespace programs
