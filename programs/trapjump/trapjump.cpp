// Hydraulic jump in a trapezoidal channel: the critical depth by bisection,
// the depth before the jump taken as half of it, the conjugate depth by a
// bisection on the momentum function, then velocities, head loss and power.
#include <string>

#include "accurate/trapjump.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Any consistent set of units works; the built-in data are SI (G = 9.806),
// so the printed power GAM Q LOSS / 1000 is in kW.
constexpr DataItem kJump[] = {
    {"G", "gravitational acceleration", "m/s^2"},
    {"Q", "discharge", "m^3/s"},
    {"B", "bottom width", "m"},
    {"M", "side slope of the banks", "horizontal per vertical"},
    {"GAM", "specific weight of water", "N/m^3"},
};
constexpr DataRecord kLayout[] = {{"", kJump}};

constexpr std::string_view kData[] = {
    " 9.806,16.,4.,.4,9806.",  // G, Q, B, M, GAM
};

constexpr ResultItem kYC{"YC", "critical depth", "m"};
constexpr ResultItem kY1{"Y1", "depth before the jump", "m"};
constexpr ResultItem kY2{"Y2", "conjugate depth after the jump", "m"};
constexpr ResultItem kV1{"V1", "mean velocity before the jump", "m/s"};
constexpr ResultItem kV2{"V2", "mean velocity after the jump", "m/s"};
constexpr ResultItem kLOSS{"LOSS", "head loss of the jump", "m"};
constexpr ResultItem kPOWER{"POWER", "power dissipated in the jump", "kW"};
constexpr ResultItem kResults[] = {kYC, kY1, kY2, kV1, kV2, kLOSS, kPOWER};
// The two searches pass by pass (the report prints only their ends): the
// conjugate depth tested with its momentum function, and the depth tested
// for the critical depth with the critical-flow function there.
constexpr Column kConjugateColumns[] = {{"I"}, {"Y2", "m"}, {"M2", "m^3"}};
constexpr Column kCriticalColumns[] = {{"I"}, {"YC", "m"}, {"FY", "m^7/s^2"}};
constexpr Series kSeries[] = {
    {"conjugate", "depths tested for the conjugate depth Y2", kConjugateColumns},
    {"critical", "depths tested for the critical depth YC", kCriticalColumns},
};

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

// The momentum-depth diagram of the channel: the momentum function
// against depth, the critical depth at its least value, and the jump from
// Y1 up to the depth of equal momentum, with the depths each search tested.
std::string plot(const Shown& r) {
  auto item = [&](const char* name) { return shortest(static_cast<float>(r.run.single(name))); };
  float yc = 0, y2 = 0;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[1]) yc = row.values[1];
    if (row.series == &kSeries[0]) y2 = row.values[1];
  }
  std::string script = gnuplot_block(r.rows, kSeries[0], "conjugate") + gnuplot_block(r.rows, kSeries[1], "critical");
  script += "Q = " + item("Q") + "; B = " + item("B") + "; M = " + item("M") + "; G = " + item("G") + "\n";
  script += "YC = " + shortest(yc) + "; Y1 = " + shortest(0.5f * yc) + "; Y2 = " + shortest(y2) + "\n";
  script +=
      "MF(y) = 0.5*y**2*B + y**3*M/3 + Q**2/((M*y + B)*y*G)\n"
      "M1 = MF(Y1); MT = MF(3*YC); MX = 1.1*(M1 > MT ? M1 : MT)\n"
      "set title 'Hydraulic jump: momentum function against depth'\n"
      "set xlabel 'momentum function M = A zbar + Q^2/(G A) (m^3)'\nset ylabel 'depth Y (m)'\n"
      "set grid\nset key top left box\nset samples 400\n"
      "set xrange [0:MX]\nset yrange [0:4.2*YC]\n"
      "set arrow from M1, Y1 to M1, Y2 head filled size screen 0.02,25 fixed lw 2 lc rgb '#1f5fbf'\n"
      "set label 'jump' at M1, 0.5*(Y1 + Y2) offset 1, 0\n"
      "plot sample [t=0.4*Y1:3.2*YC] '+' using (MF($1)):1 with lines lw 2 lc rgb 'black' title 'momentum function M(Y)', "
      "YC dashtype 3 lw 2 lc rgb '#c62828' title sprintf('critical depth YC = %.4f m', YC), "
      "'+' using (M1):(Y1) with points pt 9 ps 2 lc rgb '#1f5fbf' title sprintf('depth before the jump Y1 = %.4f m', Y1), "
      "$critical using (MF($2)):2 with points pt 6 ps 1.5 lc rgb '#c62828' title '" +
      std::string(kSeries[1].title) +
      " (within the picture)', "
      "$conjugate using 3:2 with linespoints pt 7 lc rgb '#e07b00' title '" +
      kSeries[0].title + "'\n";
  return script;
}

}  // namespace

extern const Method trapjump_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program trapjump{.name = "trapjump",
                              .summary = "hydraulic jump in a trapezoidal channel: depths, head loss and power",
                              .method = trapjump_method,
                              .check = accurate::trapjump, .data_warnings = accurate::trapjump_data,
                              .plot = plot};

}  // namespace programs
