// Drainage of a reservoir whose surface area grows with the level, through
// an outlet whose loss coefficient grows with time: the level followed in
// time by Heun's second-order scheme, a row after every 30th step.
#include "accurate/reservoirdrain.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Metric, as the table heading says: metres, seconds, m^2 and m^3/s.
constexpr DataItem kReservoir[] = {
    {"A1", "surface area at level 0", "m^2"},
    {"A2", "area coefficient of the level", "m^2 per m"},
    {"A3", "area coefficient of the level squared", "m^2 per m^2"},
    {"K1", "outlet loss coefficient at time 0"},
    {"K2", "loss coefficient of the time", "1/s"},
    {"K3", "loss coefficient of the time squared", "1/s^2"},
    {"Y", "initial level", "m"},
    {"TMAX", "end time", "s"},
    {"PI", "the number pi"},
    {"H", "time step", "s"},
    {"G", "gravitational acceleration", "m/s^2"},
    {"D", "outlet diameter", "m"},
};
constexpr DataRecord kLayout[] = {{"", kReservoir}};

constexpr std::string_view kData[] = {
    // A1, A2, A3, K1, K2, K3, Y, TMAX, PI, H, G, D
    " 4., .1, .01, 1.5, .04, .0001, 20!, 300!, 3.1416, 1., 9.806001, .15",
};

constexpr ResultItem kT{"T", "time at the last printed row", "s"};
constexpr ResultItem kY{"Y", "level at the last printed row", "m"};
constexpr ResultItem kQ{"Q", "outflow at the last printed row", "m^3/s"};
constexpr ResultItem kResults[] = {kT, kY, kQ};
// The printed table, a row at the start and after every 30th step; and
// every step of the march, of which the table shows one in 30.
constexpr Column kRowColumns[] = {{"T", "s"}, {"Y", "m"}, {"Q", "m^3/s"}, {"AREA", "m^2"}, {"K"}};
constexpr Column kStepColumns[] = {{"N"}, {"T", "s"}, {"Y", "m"}, {"Q", "m^3/s"}};
constexpr Series kSeries[] = {
    {"table", "level Y every 30 steps", kRowColumns},
    {"steps", "every step of the march", kStepColumns},
};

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

// The drain curve: the level against time on the left axis, the outflow on
// the right, each at the printed rows, with the level at the last row.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "table");
  script +=
      "set title 'Drainage of a reservoir: level and outflow against time'\n"
      "set xlabel 'time T (s)'\nset ylabel 'level Y (m)'\nset y2label 'outflow Q (m^3/s)'\n"
      "set ytics nomirror\nset y2tics\nset grid\nset key top right\nset offsets graph 0.03, graph 0.03, graph 0.05, graph 0.05\n";
  float last = 0;
  for (const RecordedRow& row : r.rows)
    if (row.series == &kSeries[0]) last = row.values[1];
  if (!r.rows.empty()) {
    script += "YEND = " + shortest(last) + "\n";
    script += "set arrow from graph 0, first YEND to graph 1, first YEND nohead dashtype 2 lc 'black'\n";
  }
  script +=
      "plot $table using 1:2 with linespoints pt 7 lw 2 title 'level Y every 30 steps', "
      "$table using 1:3 axes x1y2 with linespoints pt 5 lw 2 title 'outflow Q (right axis)'";
  if (!r.rows.empty()) script += ", NaN dashtype 2 lc 'black' title sprintf('level at the last row: %.3f m', YEND)";
  script += "\n";
  return script;
}

}  // namespace

extern const Method reservoirdrain_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program reservoirdrain{.name = "reservoirdrain",
                              .summary = "level of a draining reservoir in time, by Heun's scheme",
                              .method = reservoirdrain_method,
                              .check = accurate::reservoirdrain, .data_warnings = accurate::reservoirdrain_data,
                              .plot = plot};

}  // namespace programs
