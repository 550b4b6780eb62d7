// Homologous resizing of a turbomachine: from a measured characteristic at
// 15 operating points, the diameter and synchronous-derived speed of a
// similar machine that delivers a required head and discharge at the
// best-efficiency point, and the head and discharge tables of that machine.
#include "programs/homologous/homologous.h"

namespace programs {
namespace {

using namespace console;
using namespace homologous_series;

// Any units work: each quantity is compared only with its own kind (heads
// with heads, speeds with speeds), so the data settle no unit: each result
// is in the unit of the items of its kind. The built-in data are in feet,
// ft^3/s, inches and rpm, the efficiencies in percent.
constexpr DataItem kHeads[] = {{"H1", "measured head", "any unit", 15}};
constexpr DataItem kDischarges[] = {{"Q", "measured discharge", "any unit", 15}};
constexpr DataItem kEfficiencies[] = {{"E", "measured efficiency", "percent", 15}};
constexpr DataItem kSizing[] = {
    {"HH", "required head", "unit of H1"},
    {"QQ", "required discharge", "unit of Q"},
    {"NSYN", "synchronous speed", "unit of N1"},
    {"D1", "rotor diameter of the measured machine", "any unit"},
    {"N1", "speed of the measured machine", "any unit"},
};
constexpr DataRecord kLayout[] = {
    {"measured heads", kHeads},
    {"measured discharges", kDischarges},
    {"measured efficiencies", kEfficiencies},
    {"sizing", kSizing},
};

constexpr std::string_view kData[] = {
    // H1(1)..H1(15): head of the measured characteristic
    " 60., 57.5, 55., 52.5, 50., 47.5, 45., 42.5, 40., 37.5, 35., 32.5, 30., 27.5, 25.",
    // Q(1)..Q(15): discharge of the measured characteristic
    " 200., 228., 256., 280., 303., 330., 345., 362., 382., 396., 411., 425., 438., 449., 459.",
    // E(1)..E(15): efficiency of the measured characteristic
    " 69., 75., 80., 83.7, 86., 87.3, 88., 87.4, 86.3, 84.4, 82., 79., 75., 71., 66.5",
    // HH, QQ required head and discharge; NSYN synchronous speed; D1, N1 diameter and speed measured
    " 60., 200., 3600., 72., 225",
};

constexpr ResultItem kD{"D", "diameter for the required head and discharge, then at the chosen speed", "unit of D1"};
constexpr ResultItem kN{"N", "speed for the required head and discharge, then the chosen synchronous speed", "unit of N1"};
constexpr ResultItem kDSYNC{"DSYNC", "diameter at the chosen synchronous speed", "unit of D1"};
constexpr ResultItem kQQ{"QQ", "discharge at the chosen speed", "unit of Q"};
constexpr ResultItem kResults[] = {kD, kN, kDSYNC, kQQ};

void run(Console& c) {
  Table<20> H1, Q, E;  // measured head, discharge and efficiency
  Table<20> H, QN;     // head and discharge of the resized machine
  Int I, II;
  Real EMAX, HH, QQ, NSYN, D1, N1, D, N, NN1, NN2, FH, FQ;

  c.print("EXAMPLE 10.2 HOMOLOGOUS CHARACTERISTICS");
  c.print();
  c.print();
  c.print("EXAMPLE 10.2 HOMOLOGOUS CHARACTERISTICS OF TURBOMACHINARY");
  c.print();

  // Each table line: its label, then one template use per value, then the
  // end of the line. Every table loop runs I = 1 to 15, with no other exit.
  // I = 1 to 15, one item per point.
  for (I = 1; I <= 15; I = I + 1) c.read(H1[I]);
  c.print();
  c.print("H1=", Semicolon);
  // I = 1 to 15, one template use per point.
  for (I = 1; I <= 15; I = I + 1) c.print_using("##.# ", H1[I], Semicolon);
  c.print();  // ends the line

  // I = 1 to 15, one item per point.
  for (I = 1; I <= 15; I = I + 1) c.read(Q[I]);
  c.print();
  c.print("Q=", Semicolon);
  // I = 1 to 15, one template use per point.
  for (I = 1; I <= 15; I = I + 1) c.print_using("###.# ", Q[I], Semicolon);
  c.print();  // ends the line

  // I = 1 to 15, one item per point.
  for (I = 1; I <= 15; I = I + 1) c.read(E[I]);
  c.print();
  c.print("E=", Semicolon);
  // I = 1 to 15, one template use per point.
  for (I = 1; I <= 15; I = I + 1) c.print_using("##.# ", E[I], Semicolon);
  c.print();  // ends the line

  // Best-efficiency point: all 15 points, strictly greater replaces, so the
  // first of equal maxima wins; II stays 0 if no efficiency is above 0.
  EMAX = 0;
  for (I = 1; I <= 15; I = I + 1) {
    if (E[I] > EMAX) {
      II = I;
      EMAX = E[I];
    }
  }
  c.print("II,E(I)=", II, EMAX);

  c.read(HH, QQ, NSYN, D1, N1);
  c.print("HH, QQ, NSYN, D1, N1=", HH, QQ, NSYN, D1, N1);

  // Equal discharge coefficients Q/(N D^3) and head coefficients H/(N D)^2
  // at the best-efficiency point give the diameter, then the speed.
  D = D1 * math::pow(math::pow(QQ / Q[II], 2) * H1[II] / HH, 0.25);
  N = math::sqrt(HH / H1[II]) * N1 * D1 / D;
  c.record(kSeries[1], D, N, QQ);
  c.print("D,N=", result(kD, D), result(kN, N));

  // The two synchronous candidates around N: NSYN/k and NSYN/(k+1), with
  // k = floor(NSYN/N); k is 0 when N exceeds NSYN, and NSYN/k then divides
  // by zero.
  I = math::floor(NSYN / N);
  NN1 = math::floor(NSYN / I);
  NN2 = math::floor(NSYN / (I + 1));
  c.print("N,NN1,NN2=", N, NN1, NN2);

  // The nearer candidate; on equal distances the lower speed NN2.
  if ((NN1 - N) < (N - NN2)) {
    N = NN1;
  } else {
    N = NN2;
  }

  // Keep the required head at the chosen speed: the diameter from the head
  // coefficient, then the discharge this machine delivers.
  D = math::sqrt(HH / H1[II]) * D1 * N1 / N;
  QQ = math::pow(D / D1, 3) * Q[II] * N / N1;
  c.record(kSeries[1], D, N, QQ);
  c.print("D,N,QQ=", result(kDSYNC, D), N, result(kQQ, QQ));

  // Head scales with (N D)^2, discharge with N D^3; efficiency is unchanged.
  FH = math::pow(N / (D1 * N1) * D, 2);
  FQ = math::pow(D / D1, 3) * N / N1;
  // I = 1 to 15, every point of the table.
  for (I = 1; I <= 15; I = I + 1) {
    H[I] = H1[I] * FH;
    QN[I] = Q[I] * FQ;
    c.record(kSeries[0], I, Q[I], H1[I], E[I], QN[I], H[I]);
  }

  c.print();
  c.print("H=", Semicolon);
  // I = 1 to 15, one template use per point.
  for (I = 1; I <= 15; I = I + 1) c.print_using(" ###.#", H[I], Semicolon);
  c.print();  // ends the line
  c.print("Q=", Semicolon);
  // I = 1 to 15, one template use per point.
  for (I = 1; I <= 15; I = I + 1) c.print_using(" ###.#", QN[I], Semicolon);
  c.print();  // ends the line
  c.end_program();
}

}  // namespace

extern const Method homologous_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
