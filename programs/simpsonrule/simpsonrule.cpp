// The integral of G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2 by
// Simpson's rule on 20 intervals, taken pair by pair with a running total.
#include "programs/simpsonrule/simpsonrule.h"

namespace programs {
namespace {

using namespace console;
using namespace simpsonrule_series;

constexpr ResultItem kV{"V", "integral of G(Y) from 1 to the pair's right end Y"};
constexpr ResultItem kResults[] = {kV};

void run(Console& c) {
  Int N;           // number of intervals
  Real YL, YU, H;  // limits of integration, interval width
  Real V;          // integral from YL up to the pair's right end
  Int I, J;        // middle node of the current pair, its left node
  Real G0, G2, G1;  // G at the left, right and middle node of the pair
  Real Y;          // right end of the pair

  // The integrand: (3.5 y + ln y) + sin(1.57 y) 40, in that order (radians).
  auto G = [&](Real y) -> Real { return (3.5 * y + math::log(y)) + math::sin(1.57f * y) * 40; };

  c.print("USE OF SIMPSON'S RULE TO INTEGRATE G(Y) FROM 1 TO 2");
  c.print();

  N = 20;
  YL = 1;
  YU = 2;
  H = (YU - YL) / N;
  V = 0;
  // One pass per pair of intervals, I = 1, 3, ..., up to the bound N - 1
  // taken once: ten passes for N = 20. Every abscissa is a whole node index
  // times H plus YL, never a sum of steps.
  const Int LAST = N - 1;
  for (I = 1; I <= LAST; I = I + 2) {
    J = I - 1;
    G0 = G(J * H + YL);
    c.record(kSeries[0], J, J * H + YL, G0);
    G2 = G((J + 2) * H + YL);
    c.record(kSeries[0], J + 2, (J + 2) * H + YL, G2);
    G1 = G((J + 1) * H + YL);
    c.record(kSeries[0], J + 1, (J + 1) * H + YL, G1);
    V = ((G0 + G2) + 4 * G1) * H / 3 + V;  // weights 1, 4, 1, times H/3, added to the total
    Y = (J + 2) * H + YL;
    c.record(kSeries[1], Y, V);
    c.print("  Y=", Y, "  V=", result(kV, V));
  }

  c.print();
  c.end_program();
}

}  // namespace

// No data items: the limits 1 and 2 and the 20 intervals are constants.
extern const Method simpsonrule_method{.run = run, .results = kResults, .series = kSeries};

}  // namespace programs
