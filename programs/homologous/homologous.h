// homologous: what its method (homologous.cpp) and its picture (homologous_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace homologous_series {

// The characteristic point by point: measured, then of the resized machine
// at its chosen speed; and the two sizings the report prints: equal
// coefficients at the required duty, then the chosen synchronous speed.
inline constexpr console::Column kPointColumns[] = {{"I"},       {"Q", "unit of Q"},  {"H1", "unit of H1"},
                                                    {"E", "percent"}, {"QN", "unit of Q"}, {"H", "unit of H1"}};
inline constexpr console::Column kSizingColumns[] = {{"D", "unit of D1"}, {"N", "unit of N1"}, {"QQ", "unit of Q"}};
inline constexpr console::Series kSeries[] = {
    {"characteristics", "measured head H1 against discharge Q", kPointColumns},
    {"sizing", "diameter, speed and discharge of the resized machine", kSizingColumns},
};

}  // namespace homologous_series

// The method of homologous: its layout, built-in data, procedure, key results and series.
extern const console::Method homologous_method;

}  // namespace programs
