// simpsonrule: what its method (simpsonrule.cpp) and its picture (simpsonrule_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace simpsonrule_series {

// Every node G is taken at, in the order taken (a pair's right node again
// as the next pair's left one): its index, abscissa and integrand; then the
// printed table, one row per pair.
inline constexpr console::Column kNodeColumns[] = {{"J"}, {"Y"}, {"G"}};
inline constexpr console::Column kPairColumns[] = {{"Y"}, {"V"}};
inline constexpr console::Series kSeries[] = {{"nodes", "integrand G(Y) at the nodes", kNodeColumns},
                                              {"pairs", "integral V up to each pair's right end", kPairColumns}};

}  // namespace simpsonrule_series

// The method of simpsonrule: its layout, built-in data, procedure, key results and series.
extern const console::Method simpsonrule_method;

}  // namespace programs
