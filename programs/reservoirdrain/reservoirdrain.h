// reservoirdrain: what its method (reservoirdrain.cpp) and its picture (reservoirdrain_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace reservoirdrain_series {

// The printed table, a row at the start and after every 30th step; and
// every step of the march, of which the table shows one in 30.
inline constexpr console::Column kRowColumns[] = {{"T", "s"}, {"Y", "m or ft"}, {"Q", "m^3/s or ft^3/s"}, {"AREA", "m^2 or ft^2"}, {"K"}};
inline constexpr console::Column kStepColumns[] = {{"N"}, {"T", "s"}, {"Y", "m or ft"}, {"Q", "m^3/s or ft^3/s"}};
inline constexpr console::Series kSeries[] = {
    {"table", "level Y every 30 steps", kRowColumns},
    {"steps", "every step of the march", kStepColumns},
};

}  // namespace reservoirdrain_series

// The method of reservoirdrain: its layout, built-in data, procedure, key results and series.
extern const console::Method reservoirdrain_method;

}  // namespace programs
