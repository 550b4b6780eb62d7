// Critical depth of a steady flow in a trapezoidal channel, by bisection of
// the bracket [0, 100] with exactly 14 halvings.
#include "console/console.h"

namespace programs {
namespace {

using namespace console;

constexpr std::string_view kData[] = {
    " 8.,2.,1.2,9.8",  // Q, B, M, G
};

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

  c.print_text("CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD", Newline);
  c.print_text("", Newline);
  Q = c.read_real();
  B = c.read_real();
  M = c.read_real();
  G = c.read_real();
  c.print_text("Q,B,M,G=", Semicolon);
  c.print_real(Q, Semicolon);
  c.print_real(B, Semicolon);
  c.print_real(M, Semicolon);
  c.print_real(G, Newline);

  YU = 100;
  YL = 0;
  YCR = (YU + YL) * 0.5;
  // Exactly 14 halvings, no convergence test (an exact 0 raises the lower
  // end); the result is the midpoint of the last bracket.
  for (K = 1; K <= 14; K = K + 1) {
    FY = FC(YCR);
    if (FY > 0) {
      YU = YCR;
    } else {
      YL = YCR;
    }
    YCR = (YU + YL) * 0.5;
  }
  c.print_text("YCR=", Semicolon);
  c.print_real(YCR, Newline);
  c.end_program();
}

}  // namespace

extern const Program critbisect{
    "critbisect", "critical depth in a trapezoidal channel by bisection",
    "Q discharge, B bottom width, M side slope, G gravitational acceleration", kData, run};

}  // namespace programs
