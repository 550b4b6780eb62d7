// Critical depth of a steady flow in a trapezoidal channel, by bisection of
// the bracket [0, 100] with exactly 14 halvings.
#include "programs/critbisect/critbisect.h"

namespace programs {
namespace {

using namespace console;
using namespace critbisect_series;

// Any consistent set of units works; the built-in data are metric (G = 9.8).
constexpr DataItem kChannel[] = {
    {"Q", "discharge", "m^3/s or ft^3/s"},
    {"B", "bottom width", "m or ft"},
    {"M", "side slope of the banks", "horizontal per vertical"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
};
constexpr DataRecord kLayout[] = {{"", kChannel}};

constexpr std::string_view kData[] = {
    " 8.,2.,1.2,9.8",  // Q, B, M, G
};

constexpr ResultItem kYCR{"YCR", "critical depth", "m or ft"};
constexpr ResultItem kResults[] = {kYCR};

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

}  // namespace

extern const Method critbisect_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
