// The pipe table of the pipe-system programs (pumpjunction, parallelpipes,
// junctionreservoirs): the columns the application works out from each
// pipe's row as the method records it, which the methods themselves do not
// compute.
#pragma once

#include <span>

#include "console/console.h"
#include "record/record.h"

namespace app {

// A row of `series` as the method records it (every column of the series
// but V, F and RE, in order; `given` its figures in double, as the method
// gave them) rebuilt with those three in their places, in double from its
// Q, D, L and HF and the items G (gravity) and KVIS (kinematic viscosity)
// read so far:
//   V  = Q / (pi D^2 / 4), signed as Q (0 where Q = 0);
//   F  = |HF| D 2 G / (L V^2), the Darcy friction factor, none (NaN, an
//        empty CSV field) where V = 0;
//   RE = |V| D / KVIS, the Reynolds number.
// A row of another series, or of another length, is left as it is.
void add_pipe_columns(const console::Series& series, console::RecordedRow& row, std::span<const double> given,
                      const record::Recording& so_far);

}  // namespace app
