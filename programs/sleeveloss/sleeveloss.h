// sleeveloss: what its method (sleeveloss.cpp) and its picture (sleeveloss_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace sleeveloss_series {

// The slider at each step of crank angle: where it stands, how fast it
// moves and the viscous force on it; and the energy summed by the
// trapezoidal rule up to each step.
inline constexpr console::Column kStrokeColumns[] = {
    {"I"}, {"PHI", "rad"}, {"XP", "ft"}, {"VP", "ft/s"}, {"FA", "lb"}};
inline constexpr console::Column kEnergyColumns[] = {{"I"}, {"E", "ft-lb"}};
inline constexpr console::Series kSeries[] = {
    {"stroke", "viscous force around the stroke", kStrokeColumns},
    {"energy", "energy summed along the stroke", kEnergyColumns},
};

}  // namespace sleeveloss_series

// The method of sleeveloss: its layout, built-in data, procedure, key results and series.
extern const console::Method sleeveloss_method;

}  // namespace programs
