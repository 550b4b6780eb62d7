// Depth behind a surge in a wide rectangular channel, by Newton-Raphson steps
// whose derivative is the difference quotient of the last two estimates (an
// artificial derivative); no bracket is kept around the root.
#include "programs/regulafalsi/regulafalsi.h"

namespace programs {
namespace {

using namespace console;
using namespace regulafalsi_series;

// Any consistent set of units works; the built-in data are SI (G = 9.806).
constexpr DataItem kSurge[] = {
    {"V1", "velocity ahead of the surge", "m/s or ft/s"},
    {"Y1", "depth ahead of the surge", "m or ft"},
    {"Q2", "discharge per unit width behind the surge", "m^3/s per m or ft^3/s per ft"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"Y", "starting estimate of the depth", "m or ft"},
    {"DYY", "offset of the second starting point", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"", kSurge}};

constexpr std::string_view kData[] = {
    " 3.,2.,4.,9.806,29.,1E-4",  // V1, Y1, Q2, G, Y, DYY
};

constexpr ResultItem kY{"Y", "depth behind the surge, the last estimate", "m or ft"};
constexpr ResultItem kY2{"Y2", "depth behind the surge, to three decimals", "m or ft"};
constexpr ResultItem kResults[] = {kY, kY2};

void run(Console& c) {
  Real V1, Y1, Q2, G;  // velocity and depth ahead of the surge, discharge per width behind it, gravity
  Real Y, DYY;         // current estimate (read as the start), offset of the second starting point
  Real FY, YO, FO, DF, DY, TOL, YNEW;
  Int I;

  // Surge function: (y^2 - Y1^2) - ((V1 y - Q2)^2 / ((y - Y1) y G)) 2 Y1; zero
  // where continuity and momentum both hold across the surge.
  auto F = [&](Real y) -> Real {
    return (math::pow(y, 2) - math::pow(Y1, 2)) - (math::pow(V1 * y - Q2, 2) / ((y - Y1) * y * G)) * 2 * Y1;
  };

  c.print("REG-FAL EXAMPLE OF ARTIFICIAL DERIVATIVE METHOD OF NEWTON-RAPHSON");
  c.print();
  c.read(V1, Y1, Q2, G, Y, DYY);
  c.print("V1,Y1,Q2,G,Y,DYY=", V1, Y1, Q2, G, Y, DYY);

  // The first quotient is taken between Y and Y - DYY. DY is the difference
  // of the two stored estimates, not DYY itself.
  FY = F(Y);
  YO = Y - DYY;
  FO = F(YO);
  c.record(kSeries[1], Y, FY);
  c.record(kSeries[1], YO, FO);
  DF = FY - FO;
  DY = Y - YO;
  TOL = 0.5 * DYY;
  // At most 15 steps; leaves before a step once DF is exactly 0 or the last
  // change |DY| is below TOL (a change equal to TOL goes on).
  for (I = 1; I <= 15; I = I + 1) {
    if (!(math::abs(DF) > 0 && math::abs(DY) >= TOL)) break;
    YNEW = Y - FY * DY / DF;
    YO = Y;
    Y = YNEW;
    FO = FY;
    DY = Y - YO;
    FY = F(Y);
    DF = FY - FO;
    c.record(kSeries[0], I, Y, FY);
    c.print(result(kY, Y));  // the new estimate
  }

  c.print();
  c.print("Y2=", Semicolon);
  c.print_using("    ###.###   ", result(kY2, Y));
  c.end_program();
}

}  // namespace

extern const Method regulafalsi_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
