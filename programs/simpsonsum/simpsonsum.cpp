// The integral of G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2 on 20
// intervals as one composite Simpson sum (weights 1, 4, 2, ..., 4, 1).
#include "programs/simpsonsum/simpsonsum.h"

namespace programs {
namespace {

using namespace console;
using namespace simpsonsum_series;

constexpr ResultItem kV{"V", "integral of G(Y) from 1 to 2"};
constexpr ResultItem kResults[] = {kV};

void run(Console& c) {
  Int N;           // number of intervals
  Real YL, YU, H;  // limits of integration, interval width
  Real V;          // weighted sum of the node values; at the end, the integral
  Int I;           // node index
  Real GL, GU;     // G at the lower and the upper limit
  Real GI;         // G at node I

  // The integrand: (3.5 y + ln y) + sin(1.57 y) 40, in that order (radians).
  auto G = [&](Real y) -> Real { return (3.5 * y + math::log(y)) + math::sin(1.57f * y) * 40; };

  // The title names the trapezoidal rule; the sum below is Simpson's.
  c.print("USE OF TRAPEZOIDAL RULE TO INTEGRATE G(Y) FROM 1 TO 2");

  N = 20;
  YL = 1;
  YU = 2;
  H = (YU - YL) / N;
  // End nodes, weight 1: G(YL) is taken before G(YU), each rounded to single.
  GL = G(YL);
  c.record(kSeries[0], 0, YL, GL, 1);
  GU = G(YU);
  c.record(kSeries[0], N, YU, GU, 1);
  V = GL + GU;
  // Odd nodes, weight 4: I = 1, 3, ... while I <= N (bound taken once).
  // Every abscissa is a whole node index times H plus YL.
  const Int ODD_LAST = N;
  for (I = 1; I <= ODD_LAST; I = I + 2) {
    GI = G(I * H + YL);
    c.record(kSeries[0], I, I * H + YL, GI, 4);
    V = 4 * GI + V;
  }
  // Even interior nodes, weight 2: I = 2, 4, ... while I <= N - 1 (bound taken once).
  const Int EVEN_LAST = N - 1;
  for (I = 2; I <= EVEN_LAST; I = I + 2) {
    GI = G(I * H + YL);
    c.record(kSeries[0], I, I * H + YL, GI, 2);
    V = 2 * GI + V;
  }
  V = V * H / 3;  // the factor H/3, once, at the end

  c.print(" V=", result(kV, V));
  c.end_program();
}

}  // namespace

// No data items: the limits 1 and 2 and the 20 intervals are constants.
extern const Method simpsonsum_method{.run = run, .results = kResults, .series = kSeries};

}  // namespace programs
