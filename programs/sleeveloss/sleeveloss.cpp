// Mean power lost to viscous shear by a crank-driven slider in a lubricated
// sleeve: force against displacement by the trapezoidal rule over half a
// revolution of the crank, divided by the time of that half revolution.
#include "programs/sleeveloss/sleeveloss.h"

namespace programs {
namespace {

using namespace console;
using namespace sleeveloss_series;

// Feet, inches and seconds, for the power in ft-lb/s: the rod, the crank
// and the slider's travel in feet, the slider and its film in inches (the
// factor 12 in CV brings the sliding area and the film thickness to feet).
// N is at most 36, the size of the tables; a larger N stops at step 37,
// long before its loop counter could pass 16 bits.
constexpr DataItem kSleeve[] = {
    {"R", "connecting-rod length", "ft"},
    {"RR", "crank radius", "ft"},
    {"D", "slider diameter", "in"},
    {"L", "slider length", "in"},
    {"MU", "lubricant viscosity", "lb-s/ft^2"},
    {"DELTA", "film thickness", "in"},
    {"RPM", "crank speed", "rev/min"},
    {.name = "N", .meaning = "angle steps over half a revolution (at most 36)", .whole = true},
    {"PI", "the number pi"},
};
constexpr DataRecord kLayout[] = {{"", kSleeve}};

constexpr std::string_view kData[] = {
    " 2., .5, .8, 8., 1E-4, .001, 1200., 36, 3.1416",  // R, RR, D, L, MU, DELTA, RPM, N, PI
};

constexpr ResultItem kPOWER{"POWER", "mean power lost over half a revolution", "ft-lb/s"};
constexpr ResultItem kResults[] = {kPOWER};

void run(Console& c) {
  Real R, RR, D, L;    // connecting rod, crank radius, slider diameter and length
  Real MU, DELTA, RPM;  // lubricant viscosity, film thickness, crank speed
  Int N;                // angle steps over half a revolution
  Real PI;              // pi as the data give it
  Real OM, T, DT;       // crank angular speed, time of a revolution, time step
  Real CV, E;           // viscous force per unit velocity, energy of half a revolution
  Int I;
  Real PHI, XP, VP;  // crank angle, slider position and velocity at step I
  Table<36> XA, FA;  // slider positions and viscous forces, steps 0..N
  Real POWER;

  // Slider distance from the crank axis: R sqrt(1 - (sin t RR / R)^2) - cos t RR;
  // R - RR at t = 0, R + RR after half a revolution.
  auto POS = [&](Real t) -> Real {
    return R * math::sqrt(1 - math::pow(math::sin(t) * RR / R, 2)) - math::cos(t) * RR;
  };
  // Slider velocity, d POS/dt at crank speed OM:
  // sin t (1 - cos t / sqrt(R^2 - (sin t RR)^2) RR) OM RR.
  auto VEL = [&](Real t) -> Real {
    return math::sin(t) * (1 - math::cos(t) / math::sqrt(math::pow(R, 2) - math::pow(math::sin(t) * RR, 2)) * RR) *
           OM * RR;
  };

  c.print("EXAMPLE 1.4-2 ENERGY LOS5 IN SLEEVE");
  c.print();
  c.read(R, RR, D, L, MU, DELTA, RPM, N, PI);  // N, an Int, is read as a whole number
  c.print("R,RR,D,L=", R, RR, D, L);
  c.print("MU,DELTA,RPM,N,PI=", MU, DELTA, RPM, N, PI);

  OM = 2 * PI * RPM / 60;
  T = 2 * PI / OM;
  DT = T / (Real(N) * 2);
  // Grouped as written: viscosity over the film, then times the sliding area.
  CV = MU / (DELTA * 12) * PI * D * L;
  E = 0;
  // Steps 0..N, bound taken once; each angle is the whole step count times
  // OM DT, never a running sum. An N above 36 runs off the tables.
  for (I = 0; I <= N; I = I + 1) {
    PHI = Real(I) * OM * DT;
    XP = POS(PHI);
    XA[I] = XP;
    VP = VEL(PHI);
    FA[I] = CV * VP;
    c.record(kSeries[0], I, PHI, XP, VP, FA[I]);
  }
  // Steps 1..N, bound taken once: trapezoidal rule of force against the
  // slider's displacement.
  for (I = 1; I <= N; I = I + 1) {
    E = (FA[I] + FA[I - 1]) * (XA[I] - XA[I - 1]) * 0.5 + E;
    c.record(kSeries[1], I, E);
  }
  c.print();
  POWER = E / (T * 0.5);
  c.print("POWER=", result(kPOWER, POWER), " FT-LB/S");
  c.end_program();
}

}  // namespace

extern const Method sleeveloss_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
