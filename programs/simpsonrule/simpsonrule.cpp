// The integral of G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2 by
// Simpson's rule on 20 intervals, taken pair by pair with a running total.
#include "accurate/simpsonrule.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

constexpr ResultItem kV{"V", "integral of G(Y) from 1 to the pair's right end Y"};
constexpr ResultItem kResults[] = {kV};
// Every node G is taken at, in the order taken (a pair's right node again
// as the next pair's left one): its index, abscissa and integrand; then the
// printed table, one row per pair.
constexpr Column kNodeColumns[] = {{"J"}, {"Y"}, {"G"}};
constexpr Column kPairColumns[] = {{"Y"}, {"V"}};
constexpr Series kSeries[] = {{"nodes", "integrand G(Y) at the nodes", kNodeColumns},
                              {"pairs", "integral V up to each pair's right end", kPairColumns}};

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

// The integrand over the limits with the area under it and its nodes, and
// on the right-hand axis the running integral at each pair's right end.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "nodes") + gnuplot_block(r.rows, kSeries[1], "pairs");
  script +=
      "G(y) = (3.5*y + log(y)) + sin(1.57*y)*40\n"
      "set title \"Simpson's rule by pairs: G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2\"\n"
      "set xlabel 'Y'\nset ylabel 'integrand G(Y)'\nset y2label 'integral V from 1 to Y'\n"
      "set xrange [0.95:2.05]\nset yrange [0:50]\nset y2range [0:35]\n"
      "set ytics nomirror\nset y2tics\nset grid\nset key bottom left\nset samples 400\n"
      "plot sample [1:2] '+' using 1:(G($1)) with filledcurves y1=0 fs transparent solid 0.15 lc 'royalblue' "
      "title 'area integrated, Y from 1 to 2', "
      "G(x) lw 2 lc 'royalblue' title 'integrand G(Y)', "
      "$nodes using 2:3 with points pt 7 ps 1.1 lc 'dark-red' title 'integrand G(Y) at the nodes', "
      "$pairs using 1:2 axes x1y2 with linespoints pt 5 lc 'dark-green' "
      "title \"integral V up to each pair's right end (right axis)\"\n";
  return script;
}

}  // namespace

// No data items: the limits 1 and 2 and the 20 intervals are constants.
extern const Method simpsonrule_method{.run = run, .results = kResults, .series = kSeries};

extern const Program simpsonrule{.name = "simpsonrule",
                              .summary = "Simpson's rule by pairs: 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2",
                              .method = simpsonrule_method,
                              .check = accurate::simpsonrule,
                              .plot = plot};

}  // namespace programs
