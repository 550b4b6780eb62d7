// Critical depth of a steady flow in a trapezoidal channel, by bisection of
// the bracket [0, 100] with exactly 14 halvings.
#include <algorithm>

#include "accurate/critbisect.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Any consistent set of units works; the built-in data are metric (G = 9.8).
constexpr DataItem kChannel[] = {
    {"Q", "discharge", "m^3/s"},
    {"B", "bottom width", "m"},
    {"M", "side slope of the banks", "horizontal per vertical"},
    {"G", "gravitational acceleration", "m/s^2"},
};
constexpr DataRecord kLayout[] = {{"", kChannel}};

constexpr std::string_view kData[] = {
    " 8.,2.,1.2,9.8",  // Q, B, M, G
};

constexpr ResultItem kYCR{"YCR", "critical depth", "m"};
constexpr ResultItem kResults[] = {kYCR};
// Each pass of the bisection: the depth it tests and the critical-flow
// function there.
constexpr Column kPassColumns[] = {{"K"}, {"YCR", "m"}, {"FY"}};
constexpr Series kSeries[] = {{"bisection", "depths tested by the bisection", kPassColumns}};

void run(Console& c) {
  Real Q, B, M, G;  // discharge, bottom width, side slope, gravity
  Real YCR, YU, YL, FY;
  Real K;  // pass counter: a Real, not an Int, kept on purpose

  // Critical-flow function: 1 - Q^2 T / (G A^3), one minus the Froude number
  // squared; zero at the critical depth, positive above it. The area is
  // formed inside the expression, not stored.
  auto FC = [&](Real Y) -> Real {
    return 1 - math::pow(Q, 2) * (B + 2 * M * Y) / (G * math::pow((B + M * Y) * Y, 3));
  };

  c.print("CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD");
  c.print();
  c.read(Q, B, M, G);
  c.print("Q,B,M,G=", Q, B, M, G);

  YU = 100;
  YL = 0;
  YCR = (YU + YL) * 0.5;
  // Exactly 14 halvings, no convergence test (an exact 0 raises the lower
  // end); the result is the midpoint of the last bracket.
  for (K = 1; K <= 14; K = K + 1) {
    FY = FC(YCR);
    c.record(kSeries[0], K, YCR, FY);
    if (FY > 0) {
      YU = YCR;
    } else {
      YL = YCR;
    }
    YCR = (YU + YL) * 0.5;
  }
  c.print("YCR=", result(kYCR, YCR));
  c.end_program();
}

// The critical-flow function of the channel against depth (a log scale:
// the bisection halves its way down from 50), with the depths each pass
// tested and the printed critical depth.
std::string plot(const Shown& r) {
  // The curve needs all four items; a run stopped before them shows its passes alone.
  bool channel = r.run.item("Q") && r.run.item("B") && r.run.item("M") && r.run.item("G");
  auto item = [&](const char* name) { return shortest(static_cast<float>(r.run.single(name))); };
  std::string ycr;
  for (const accurate::Result& result : r.run.results) ycr = shortest(static_cast<float>(result.value));
  float least = 100;  // the smallest depth tested sets the left end of the axis
  for (const RecordedRow& row : r.rows) least = std::min(least, row.values[1]);
  std::string script = gnuplot_block(r.rows, kSeries[0], "passes");
  if (channel) script += "Q = " + item("Q") + "; B = " + item("B") + "; M = " + item("M") + "; G = " + item("G") + "\n";
  script +=
      "FC(y) = 1 - Q**2 * (B + 2*M*y) / (G * ((B + M*y)*y)**3)\n"
      "set title 'Critical depth by bisection: 1 - Froude number squared against depth'\n"
      "set xlabel 'depth Y (m)'\nset ylabel '1 - Fr^2'\n"
      "set logscale x\nset yrange [-2:1.2]\nset samples 800\n"
      "set grid\nset key bottom right\nset zeroaxis\n";
  script += "set xrange [" + shortest(least / 4) + ":100]\n";
  if (!ycr.empty()) script += "set arrow from " + ycr + ", graph 0 to " + ycr + ", graph 1 nohead dashtype 2\n";
  script +=
      "plot FC(x) title 'critical-flow function FC(Y)' lw 2, "
      "NaN dashtype 2 lc 'black' title 'printed critical depth YCR', "
      "$passes using 2:(($3 < -2) ? -2 : $3) with linespoints pt 7 title 'depths tested by the bisection', "
      "$passes using 2:(($3 < -2) ? -2 : $3):(sprintf('%d', $1)) with labels offset 0, 1 notitle\n";
  return script;
}

}  // namespace

extern const Method critbisect_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program critbisect{.name = "critbisect",
                              .summary = "critical depth in a trapezoidal channel by bisection",
                              .method = critbisect_method,
                              .check = accurate::critbisect, .data_warnings = accurate::critbisect_data,
                              .plot = plot};

}  // namespace programs
