// simpsonsum: what its method (simpsonsum.cpp) and its picture (simpsonsum_app.cpp) share:
// the series the method records, which the picture reads, and the method.
#pragma once

#include "console/console.h"

namespace programs {

namespace simpsonsum_series {

// Every node in the order G is taken there: its index, abscissa, integrand
// and weight in the sum.
inline constexpr console::Column kNodeColumns[] = {{"I"}, {"Y"}, {"G"}, {"W"}};
inline constexpr console::Series kSeries[] = {{"nodes", "integrand G(Y) at the nodes", kNodeColumns}};

}  // namespace simpsonsum_series

// The method of simpsonsum: its layout, built-in data, procedure, key results and series.
extern const console::Method simpsonsum_method;

}  // namespace programs
