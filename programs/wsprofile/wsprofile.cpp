// Steady gradually varied water-surface profiles in a trapezoidal channel,
// one per data set: critical and normal depth by bisection, the control
// section and direction, then distance stepped by Simpson's rule over equal
// depth increments, with energy and specific force along the way.
#include <string>

#include "programs/wsprofile/wsprofile.h"

namespace programs {
namespace {

using namespace console;
using namespace wsprofile_series;

// One data set per profile, to the end of the data. UNIT sets the units of
// the other items: "SI" metres and seconds, any other text feet and seconds.
constexpr DataItem kSet[] = {
    {.name = "UNIT", .meaning = "unit system: \"SI\" for metres or other text for feet", .settles = Settles::SiText},
    {"XL", "channel length", "m or ft"},
    {"B", "bottom width", "m or ft"},
    {"Z", "side slope of the banks", "horizontal per vertical"},
    {"RN", "Manning roughness"},
    {"S0", "bed slope"},
    {"Q", "discharge", "m^3/s or ft^3/s"},
    {"YD", "control depth or 0 for the critical depth", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"set", kSet, DataRecord::UntilEnd}};

constexpr std::string_view kData[] = {
    // UNIT, XL, B, Z, RN, S0, Q, YD: one data set per line
    " \"SI\",200.,2.5,.8,.012,.025,25.,.0",
    " \"SI\",600.,2.5,.8,.012,.0002,25., .907",
    " \"SI\",600.,2.5,.8,.012,.0002,25.,2.",
};

constexpr ResultItem kYN{"YN", "normal depth (3 YC where the bed slope is not positive)", "m or ft"};
constexpr ResultItem kYC{"YC", "critical depth", "m or ft"};
constexpr ResultItem kXEND{"XEND", "distance of the profile's last row from the control section", "m or ft"};
constexpr ResultItem kYXL{"YXL", "depth at the channel length", "m or ft"};
constexpr ResultItem kResults[] = {kYN, kYC, kXEND, kYXL};

void run(Console& c) {
  std::string UNIT, SI;           // unit system of the set; the reference text "SI"
  Real XL, B, Z, RN, S0, Q, YD;   // length, bottom width, side slope, Manning n, bed slope, discharge, control depth
  Real GAM, G, CF;                // specific weight, gravity, friction coefficient
  Real YC, YN, YU, YL, FY;        // critical and normal depth, bracket ends, tested function value
  Int I;                          // pass counter of the searches, first increment of a pair
  Real N, SG, DY;                 // increments, their direction sign, depth increment
  Real X, Y, E, FM;               // one table row: distance, depth, energy, F+M
  Int NS;                         // N as a whole number: the bound of the stepping loop
  Real Y2, F0, F1, F2, DX;        // end depth of a pair, dx/dy at its ends and middle, its length

  // The channel functions take their depth as YY (Y is the depth of the
  // current table row).
  // Flow area (Z*Y + B)*Y of the trapezoidal section.
  auto A = [&](Real YY) -> Real { return (Z * YY + B) * YY; };
  // Wetted perimeter B + 2 Y sqrt(Z^2 + 1): bottom plus both banks.
  auto P = [&](Real YY) -> Real { return B + 2 * YY * math::sqrt(math::pow(Z, 2) + 1); };
  // Critical-flow function 1 - Q^2 T / (A^3 G), one minus the Froude number
  // squared; the area is stored (rounded) before it is cubed.
  auto FC = [&](Real YY) -> Real {
    Real AY = A(YY);
    return 1 - math::pow(Q, 2) * (B + 2 * Z * YY) / (math::pow(AY, 3) * G);
  };
  // Normal-flow function 1 - Sf/S0 with Manning's friction slope; the
  // exponents are the decimals 1.333 and 3.333, not 4/3 and 10/3.
  auto FS = [&](Real YY) -> Real {
    Real AY = A(YY);
    Real PY = P(YY);
    return 1 - math::pow(Q, 2) * math::pow(PY, 1.333f) / math::pow(AY, 3.333f) * CF;
  };
  // dx/dy of gradually varied flow: (1 - Fr^2) / (S0 - Sf).
  auto DXDY = [&](Real YY) -> Real {
    Real FCY = FC(YY);
    Real FSY = FS(YY);
    return FCY / (S0 * FSY);
  };
  // Specific energy Q^2/(2 G A^2) + Y: velocity head plus depth.
  auto EY = [&](Real YY) -> Real {
    Real AY = A(YY);
    return math::pow(Q, 2) / (math::pow(AY, 2) * G * 2) + YY;
  };
  // Specific force times GAM: first moment of the area about the surface,
  // Y^2 (B/2 + Z Y/3), plus the momentum term Q^2/(A G).
  auto FPM = [&](Real YY) -> Real {
    Real AY = A(YY);
    return GAM * (math::pow(YY, 2) * (0.5 * B + Z * YY / 3) + math::pow(Q, 2) / (AY * G));
  };
  // One table row: distance, depth, energy, F+M. The profile's end row
  // records its distance (`x_key`) or its depth (`y_key`) as a key result.
  auto print_row = [&](const ResultItem* x_key = nullptr, const ResultItem* y_key = nullptr) {
    c.print(tab(5), Semicolon);
    c.print_using("    ####.#", x_key ? result(*x_key, X) : PrintItem(X), Semicolon);
    c.print_using("     ###.###", y_key ? result(*y_key, Y) : PrintItem(Y), E, Semicolon);
    c.print_using("    ########.", FM);
    // Its station from the channel's upstream end as well: a profile
    // computed upstream (SG -1) measures X from the downstream control.
    c.record(kSeries[0], X, Y, E, FM, SG < 0 ? Real(XL - X) : X);
  };

  c.print("PROFILES WATER SURFACE PROFILES IN STEADY STATE");
  c.print();
  c.print(spaces(14), "STEADY-STATE WATER-SURFACE PROFILES");
  c.print(spaces(14), "    DATE=", c.date_text(), " TIME=", c.time_text());
  SI = "SI";

  // One pass per data set of eight items; the run ends normally when the
  // data list is exhausted at the start of a set (a set cut short is out of data).
  while (true) {
    if (c.data_exhausted()) return c.end_program();
    c.read(UNIT, XL, B, Z, RN, S0, Q, YD);

    // Units: CF is formed before the units line, so a zero slope stops the
    // run ahead of it.
    if (UNIT == SI) {
      GAM = 9802;
      G = 9.806001f;
      CF = math::pow(RN, 2) / S0;
      c.print("SI UNITS");
    } else {
      GAM = 62.4f;
      G = 32.2f;
      CF = math::pow(RN / 1.486f, 2) / S0;
      c.print("  USC UNITS");
    }
    c.print();
    c.print(" CHANNEL LENGTH=", XL, " DISCHARGE=", Q, " B=", B, " Z=", Z, "RN=", RN, " S0=", S0);

    N = 30;
    YL = 0;
    YU = 30;
    YC = 15;
    // At most 15 midpoints of [0, 30]; leaves early only on an exact zero
    // of FC, keeping the tested depth.
    for (I = 1; I <= 15; I = I + 1) {
      FY = FC(YC);
      c.record(kSeries[2], I, YC, FY);
      if (FY == 0) break;
      if (FY < 0) {
        YL = YC;
      } else {
        YU = YC;
      }
      YC = (YU + YL) * 0.5;
    }
    if (YD == 0) YD = YC;

    if (S0 > 0) {
      YU = 40;
      YL = 0;
      YN = 20;
      // At most 15 midpoints of [0, 40]; leaves early only on an exact zero
      // of FS, without a new midpoint.
      for (I = 1; I <= 15; I = I + 1) {
        FY = FS(YN);
        c.record(kSeries[3], I, YN, FY);
        if (FY < 0) {
          YL = YN;
        } else if (FY > 0) {
          YU = YN;
        } else {
          break;
        }
        YN = (YU + YL) * 0.5;
      }
      c.print();
      c.print(" NORMAL DEPTH=", result(kYN, YN), " CRITICAL DEPTH=", result(kYC, YC));
    } else {
      // No normal depth on a flat or adverse slope: 3*YC keeps the
      // profile on the subcritical side.
      YN = 3 * YC;
      c.print();
      c.print(" CRITICAL DEPTH=", result(kYC, YC));
    }

    // Control section and direction. The 0.998 of cases 1 and 4 stops the
    // profile short of the normal depth, where dx/dy has no finite value.
    const char* control;
    if (YN >= YC && YD >= YC) {
      SG = -1;  // subcritical on a mild slope: upstream toward the normal depth
      DY = (YD - YN) * 0.998f / N;
      control = "CONTROLIS DOWNSTREAM,DEPTH=";
    } else if (YN >= YC) {
      SG = 1;  // supercritical on a mild slope: downstream toward the critical depth
      DY = (YC - YD) / N;
      control = "CONTROL IS UPSTREAM, DEPTH=";
    } else if (YD > YC) {
      SG = -1;  // subcritical on a steep slope: upstream toward the critical depth
      DY = (YD - YC) / N;
      control = " CONTROL IS DOWNSTREAM, DEPTH=";
    } else {
      N = 2 * N;  // supercritical on a steep slope: downstream toward the normal depth
      SG = 1;
      DY = (YN - YD) * 0.998f / N;
      control = " CONTROL IS UPSTREAM, DEPTH=";
    }
    c.print();
    c.print(control, YD);
    c.record(kSeries[1], YN, YC, YD, SG, DY);

    X = 0;
    Y = YD;
    E = EY(Y);
    FM = FPM(Y);
    c.print();
    c.print(" DISTANCE DEPTH ENERGY  F+M");
    print_row();

    NS = N;
    // One pair of depth increments per pass, NS/2 passes; leaves early once
    // the distance passes the channel length (equal to it goes on).
    for (I = 1; I <= NS; I = I + 2) {
      Y2 = YD + (I + 1) * SG * DY;
      F0 = DXDY(Y);
      F2 = DXDY(Y2);
      F1 = DXDY(YD + I * SG * DY);
      DX = (F0 + F2 + 4 * F1) * DY / 3;
      X = X + DX;
      if (X > XL) {
        // Last row at the channel length, the depth interpolated linearly
        // within the pair; then wait before the next data set.
        Y = Y2 - (X - XL) * SG * 2 * DY / DX;
        E = EY(Y);
        FM = FPM(Y);
        X = XL;
        print_row(nullptr, &kYXL);
        c.print("Press any key to continue");
        c.wait_key();
        break;
      }
      Y = Y2;
      E = EY(Y);
      FM = FPM(Y);
      if (I == N - 1 && X < 0) X = XL;
      print_row(I == N - 1 ? &kXEND : nullptr);
    }
  }
}

}  // namespace

extern const Method wsprofile_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
