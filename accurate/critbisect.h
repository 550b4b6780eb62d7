// critbisect: the critical depth of a trapezoidal channel, Q^2 T = G A^3.
#pragma once

#include "accurate/accurate.h"

namespace accurate {

// The critical depth, bracketed out from the depth of a rectangle of the
// bottom width and refined to 1e-12, beside the printed YCR; the bound is
// half the last bracket of 14 halvings of [0, 100], the printed digits and
// single roundoff. A root above 100 or below 100/2^14 lies outside what
// the fixed bracket can reach, and the row says so.
std::vector<Row> critbisect(const Run& run);

// A bottom width that is not positive where the side slope cannot make up
// for it, or a discharge or gravity that is not positive.
std::vector<std::string> critbisect_data(const Run& record);

}  // namespace accurate
