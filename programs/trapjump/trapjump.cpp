// Hydraulic jump in a trapezoidal channel: the critical depth by bisection,
// the depth before the jump taken as half of it, the conjugate depth by a
// bisection on the momentum function, then velocities, head loss and power.
#include "programs/trapjump/trapjump.h"

namespace programs {
namespace {

using namespace console;
using namespace trapjump_series;

// Any consistent set of units works; the built-in data are SI (G = 9.806),
// so the printed power GAM Q LOSS / 1000 is in kW.
constexpr DataItem kJump[] = {
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"Q", "discharge", "m^3/s or ft^3/s"},
    {"B", "bottom width", "m or ft"},
    {"M", "side slope of the banks", "horizontal per vertical"},
    {"GAM", "specific weight of water", "N/m^3 or lb/ft^3"},
};
constexpr DataRecord kLayout[] = {{"", kJump}};

constexpr std::string_view kData[] = {
    " 9.806,16.,4.,.4,9806.",  // G, Q, B, M, GAM
};

constexpr ResultItem kYC{"YC", "critical depth", "m or ft"};
constexpr ResultItem kY1{"Y1", "depth before the jump", "m or ft"};
constexpr ResultItem kY2{"Y2", "conjugate depth after the jump", "m or ft"};
constexpr ResultItem kV1{"V1", "mean velocity before the jump", "m/s or ft/s"};
constexpr ResultItem kV2{"V2", "mean velocity after the jump", "m/s or ft/s"};
constexpr ResultItem kLOSS{"LOSS", "head loss of the jump", "m or ft"};
constexpr ResultItem kPOWER{"POWER", "power dissipated in the jump", "kW or 1000 ft-lb/s"};
constexpr ResultItem kResults[] = {kYC, kY1, kY2, kV1, kV2, kLOSS, kPOWER};

void run(Console& c) {
  Real G, Q, B, M, GAM;  // gravity, discharge, bottom width, side slope, specific weight
  Real YU, YL, YC, FY;   // bracket ends, tested critical depth, FCD there
  Int I;                 // pass counter of both searches
  Real Y1, M1, Y2, M2;   // depths before and after the jump, their momentum functions
  Real A1, A2, V1, V2;   // flow areas and mean velocities before and after
  Real LOSS, POWER;      // head loss of the jump, power dissipated / 1000

  // Critical-flow function in difference form, Q^2 T - G A^3: positive
  // below the critical depth, negative above it. The area is not stored.
  auto FCD = [&](Real Y) -> Real {
    return math::pow(Q, 2) * (B + 2 * M * Y) - G * math::pow((M * Y + B) * Y, 3);
  };
  // Momentum function: first moment of the area about the surface,
  // Y^2 B/2 + Y^3 M/3, plus Q^2/(A G); equal at the two depths of a jump.
  auto MF = [&](Real Y) -> Real {
    return 0.5 * math::pow(Y, 2) * B + math::pow(Y, 3) * M / 3 + math::pow(Q, 2) / (((M * Y + B) * Y) * G);
  };

  c.print("EXAMPLE 7.5-2 JUMP IN A TRAPEZOIDAL CHANNEL");
  c.print();
  c.read(G, Q, B, M, GAM);
  YU = 16;
  YL = 0;
  c.print();
  c.print("G,Q,B,M,GAM=", G, Q, B, M, GAM);

  // Exactly 15 passes over [0, 16], no convergence test (an exact 0 lowers
  // the upper end); the midpoint is formed first, so YC is the 15th tested depth.
  for (I = 1; I <= 15; I = I + 1) {
    YC = (YU + YL) * 0.5;
    FY = FCD(YC);
    c.record(kSeries[1], I, YC, FY);
    if (FY > 0) {
      YL = YC;
    } else {
      YU = YC;
    }
  }
  c.print("Y1,YC=", 0.5 * YC, result(kYC, YC));

  Y1 = 0.5 * YC;
  YL = YC;
  YU = 3 * YC;
  M1 = MF(Y1);
  // Exactly 15 passes over [YC, 3 YC], no convergence test (a tie raises
  // the lower end); Y2 is the 15th tested depth.
  for (I = 1; I <= 15; I = I + 1) {
    Y2 = (YU + YL) * 0.5;
    M2 = MF(Y2);
    c.record(kSeries[0], I, Y2, M2);
    if (M2 - M1 > 0) {
      YU = Y2;
    } else {
      YL = Y2;
    }
  }

  A1 = (M * Y1 + B) * Y1;
  A2 = (M * Y2 + B) * Y2;
  V1 = Q / A1;
  V2 = Q / A2;
  // The drop of specific energy, velocity heads first.
  LOSS = (math::pow(V1, 2) - math::pow(V2, 2)) / (G * 2) + (Y1 - Y2);
  POWER = GAM * Q * LOSS / 1000;
  c.print("Y1,Y2, VI, V2, LOSS, POWER=", Semicolon);
  c.print_using("###.### ", result(kY1, Y1), result(kY2, Y2), result(kV1, V1), result(kV2, V2), result(kLOSS, LOSS),
                result(kPOWER, POWER));
  c.end_program();
}

}  // namespace

extern const Method trapjump_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
