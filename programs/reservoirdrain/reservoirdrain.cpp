// Drainage of a reservoir whose surface area grows with the level, through
// an outlet whose loss coefficient grows with time: the level followed in
// time by Heun's second-order scheme, a row after every 30th step.
#include "programs/reservoirdrain/reservoirdrain.h"

namespace programs {
namespace {

using namespace console;
using namespace reservoirdrain_series;

// Metric, as the table heading says: metres, seconds, m^2 and m^3/s.
constexpr DataItem kReservoir[] = {
    {"A1", "surface area at level 0", "m^2 or ft^2"},
    {"A2", "area coefficient of the level", "m^2 per m or ft^2 per ft"},
    {"A3", "area coefficient of the level squared", "m^2 per m^2 or ft^2 per ft^2"},
    {"K1", "outlet loss coefficient at time 0"},
    {"K2", "loss coefficient of the time", "1/s"},
    {"K3", "loss coefficient of the time squared", "1/s^2"},
    {"Y", "initial level", "m or ft"},
    {"TMAX", "end time", "s"},
    {"PI", "the number pi"},
    {"H", "time step", "s"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"D", "outlet diameter", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"", kReservoir}};

constexpr std::string_view kData[] = {
    // A1, A2, A3, K1, K2, K3, Y, TMAX, PI, H, G, D
    " 4., .1, .01, 1.5, .04, .0001, 20!, 300!, 3.1416, 1., 9.806001, .15",
};

constexpr ResultItem kT{"T", "time at the last printed row", "s"};
constexpr ResultItem kY{"Y", "level at the last printed row", "m or ft"};
constexpr ResultItem kQ{"Q", "outflow at the last printed row", "m^3/s or ft^3/s"};
constexpr ResultItem kResults[] = {kT, kY, kQ};

void run(Console& c) {
  Real A1, A2, A3;  // surface area A(y) = A1 + A2 y + A3 y^2, m^2
  Real K1, K2, K3;  // loss coefficient K(t) = K1 + K2 t + K3 t^2
  Real Y, TMAX, PI, H, G, D;
  Real C, T, AREA, Q, K;
  Real R0, R1, R2, R3, DY1, DY2;
  Counter N{"step counter N"};  // steps taken: 16 bits, so a run past 32767 steps is an overflow

  // Rate of fall of the level: outflow a sqrt(2 g y / K(t)) over the surface
  // area A(y), with C = 2 g a^2 (m/s).
  auto RATE = [&](Real y, Real t) -> Real {
    return math::sqrt(C / (K1 + K2 * t + K3 * (t * t)) * y) / (A1 + A2 * y + A3 * (y * y));
  };

  c.print();
  c.print("EXAMPLE 5.3-3 DRAINAGE  OF  RESERVOIR--2ND ORDER  RUNGE-KUTTA");
  c.print();
  c.read(A1, A2, A3, K1, K2, K3, Y, TMAX, PI, H, G, D);
  c.print();
  c.print("A1,A2,A3,K1,K2,K3=", A1, A2, A3, K1, K2, K3);
  c.print("Y,TMAX,PI,H,G,D=", Y, TMAX, PI, H, G, D);
  c.print();

  // 2 g times the outlet area squared; the area itself is not stored.
  double outlet = 0.25 * PI * (D * D);
  C = 2 * G * (outlet * outlet);

  T = 0;
  N = 0;
  AREA = A1 + A2 * Y + A3 * (Y * Y);
  R0 = RATE(Y, T);
  Q = R0 * AREA;
  K = K1;

  c.print("  T,s    Y,m    Q,m^3/s AREA, m^2   K");
  c.print();
  c.print_using("###.### ", T, Y, Q, AREA, K);
  c.record(kSeries[0], T, Y, Q, AREA, K);
  // Ends after the first printed row whose T is not below TMAX; the test
  // sees only printed rows, so the march always finishes its block.
  while (T < TMAX) {
    // One block: steps until the step count is a multiple of 30.
    do {
      N = N + 1;
      R1 = RATE(Y, T);
      DY1 = -H * R1;
      R2 = RATE(Y + DY1, T + H);
      DY2 = -H * R2;
      Y = Y + 0.5 * (DY1 + DY2);
      T = T + H;
      AREA = A1 + A2 * Y + A3 * (Y * Y);
      R3 = RATE(Y, T);
      Q = R3 * AREA;
      K = K1 + K2 * T + K3 * (T * T);
      c.record(kSeries[1], N, T, Y, Q);
    } while (math::mod(N, 30) != 0);
    c.record(kSeries[0], T, Y, Q, AREA, K);
    // The row that ends the march holds the key results.
    if (T < TMAX) {
      c.print_using("###.### ", T, Y, Q, AREA, K);
    } else {
      c.print_using("###.### ", result(kT, T), result(kY, Y), result(kQ, Q), AREA, K);
    }
  }

  c.print();
  c.print("T, TMAX =", T, TMAX);
  c.end_program();
}

}  // namespace

extern const Method reservoirdrain_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
