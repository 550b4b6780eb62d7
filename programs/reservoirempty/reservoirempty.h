// reservoirempty: what its method (reservoirempty.cpp) and its picture (reservoirempty_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace reservoirempty_series {

// The march, its start and every step; and the line across its last step,
// from the head before it (HP) to the head after it (H), that gives the time.
inline constexpr console::Column kStepColumns[] = {{"T", "s"}, {"H", "m or ft"}, {"V", "m/s or ft/s"}};
inline constexpr console::Column kEndColumns[] = {{"T", "s"}, {"HP", "m or ft"}, {"H", "m or ft"}};
inline constexpr console::Series kSeries[] = {
    {"march", "head H at every step", kStepColumns},
    {"end", "time at head 20 across the last step", kEndColumns},
};

}  // namespace reservoirempty_series

// The method of reservoirempty: its layout, built-in data, procedure, key results and series.
extern const console::Method reservoirempty_method;

}  // namespace programs
