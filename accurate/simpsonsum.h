// simpsonsum: one composite Simpson sum on 20 intervals of G(Y) = 3.5 Y +
// ln Y + 40 sin(1.57 Y) from 1 to 2 (the integrand of simpsonrule.h).
#pragma once

#include "accurate/accurate.h"
#include "accurate/simpsonrule.h"

namespace accurate {

// The closed-form integral from 1 to 2 beside the printed V; the bound is
// Simpson's own bias at h = 0.05, the single stores of the nodes, of the
// growing sum and of 1.57, and the printed digits.
std::vector<Row> simpsonsum(const RunView& run);

// The stores of the weighted sum, kept in single after the two ends and
// after each further node (odd nodes first, then the even ones), scaled by
// h/3, and the store of the scaled result.
double weighted_sum_stores();

}  // namespace accurate
