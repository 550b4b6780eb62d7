// parabolicarea: what its method (parabolicarea.cpp) and its picture (parabolicarea_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace parabolicarea_series {

// The table as read: each entry's number, its elevation and its area; then
// the interpolation: the middle entry, the offset T in steps, Z and AREA.
inline constexpr console::Column kEntryColumns[] = {{"k"}, {"Z"}, {"A"}};
inline constexpr console::Column kInterpolationColumns[] = {{"I"}, {"T"}, {"Z"}, {"AREA"}};
inline constexpr console::Series kSeries[] = {{"table", "table of surface areas A(k)", kEntryColumns},
                                              {"interpolation", "area interpolated at Z", kInterpolationColumns}};

}  // namespace parabolicarea_series

// The method of parabolicarea: its layout, built-in data, procedure, key results and series.
extern const console::Method parabolicarea_method;

}  // namespace programs
