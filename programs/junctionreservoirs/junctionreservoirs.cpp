// N reservoirs joined by N pipes at one junction: the junction's grade-line
// elevation at which the discharges into it sum to zero, by exactly 15
// bisection steps, and each pipe's discharge.
#include "programs/junctionreservoirs/junctionreservoirs.h"

namespace programs {
namespace {

using namespace console;
using namespace junctionreservoirs_series;

// Any consistent set of units works; the built-in data are metric (G = 9.806).
constexpr DataItem kHead[] = {
    {.name = "N", .meaning = "reservoirs each with its pipe", .whole = true},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"KVIS", "kinematic viscosity", "m^2/s or ft^2/s"},
    {.name = "II", .meaning = "echoed only: the bisection takes 15 steps", .whole = true},
};
constexpr DataItem kPipe[] = {
    {"L", "length", "m or ft"},
    {"D", "diameter", "m or ft"},
    {"EP", "absolute roughness", "m or ft"},
    {"Z", "reservoir elevation", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"", kHead}, {"pipe", kPipe, DataRecord::Counted, "N"}};

constexpr std::string_view kData[] = {
    " 3,9.806,1.007E-6,15",                                   // N, G, KVIS, II
    " 3000.,1.,.0002,30.,600.,.45,.0009,18.,1000.,.6,.0006,9.",  // L, D, EP, Z of pipes 1 to 3
};

constexpr ResultItem kHJ{"HJ", "elevation of the hydraulic grade line at the junction", "m or ft"};
constexpr ResultItem kQ{"Q", "discharge of each pipe, positive into the junction", "m^3/s or ft^3/s"};
constexpr ResultItem kResults[] = {kHJ, kQ};

void run(Console& c) {
  Int N, II;              // reservoirs and pipes; II is read and echoed only
  Real G, KVIS;           // gravity, kinematic viscosity
  Table<10> L, D, EP, Z;  // length, diameter, roughness of pipe I; elevation of reservoir I
  Table<10> CQ, ER, CR;   // coefficients of the discharge relation of pipe I
  Real SGDL;              // sqrt(G D / L) scratch
  Real HMAX, HMIN, HJ, S;  // bracket on the junction elevation, its midpoint, sum into the junction
  Real DH, SDH;
  Table<10> Q;            // discharge of pipe I, positive into the junction
  Int I, K;

  // Pipe discharge from its coefficients and SH, the square root of the head
  // loss along it: CQ SH ln(ER + CR/SH), the explicit discharge relation.
  auto QPIPE = [&](Real CQJ, Real ERJ, Real CRJ, Real SH) -> Real { return CQJ * SH * math::log(ERJ + CRJ / SH); };

  c.print();
  c.print("EXAMPLE 6.6-2 N RESERVOIRS WITH A COMMON JUNCTION");
  c.read(N, G, KVIS, II);
  c.print();
  c.print("N,G,KVIS,II=", N, G, KVIS, II);
  HMAX = -1;
  HMIN = 1;
  // Pipes 1 to N, each echoed before the next is read; pipe 11 is
  // "Subscript out of range" before any of its items is read.
  for (I = 1; I <= N; I = I + 1) {
    c.read(L[I], D[I], EP[I], Z[I]);
    c.print("L,D,EP,Z=", L[I], D[I], EP[I], Z[I]);
  }
  // Every pipe 1 to N gets its coefficients; the bracket runs from
  // min(1, lowest Z) to max(-1, highest Z).
  for (I = 1; I <= N; I = I + 1) {
    SGDL = math::sqrt(D[I] / L[I] * G);
    CQ[I] = -0.9650001f * math::pow(D[I], 2) * SGDL;
    ER[I] = EP[I] / (3.7f * D[I]);
    CR[I] = 1.784f * KVIS / (D[I] * SGDL);
    if (Z[I] > HMAX) HMAX = Z[I];
    if (Z[I] < HMIN) HMIN = Z[I];
  }

  // Exactly 15 bisection steps whatever II holds, no tolerance test; a net
  // inflow raises HMIN, a sum of exactly 0 lowers HMAX.
  for (K = 1; K <= 15; K = K + 1) {
    HJ = (HMAX + HMIN) * 0.5;
    S = 0;
    // Every pipe 1 to N: a reservoir above the junction feeds it, one below
    // draws from it; one exactly at it divides by zero.
    for (I = 1; I <= N; I = I + 1) {
      DH = Z[I] - HJ;
      SDH = math::sqrt(math::abs(DH));
      Q[I] = math::sgn(DH) * QPIPE(CQ[I], ER[I], CR[I], SDH);
      S = Q[I] + S;
    }
    c.record(kSeries[1], K, HJ, S);
    if (S > 0) {
      HMIN = HJ;
    } else {
      HMAX = HJ;
    }
  }

  c.print("ELEVATION OF JUNCTION IS ", result(kHJ, HJ));
  c.print();
  c.print("PIPE DISCHARGES ARE (POSITIVE INTO THE JUNCTION)");
  // Every pipe 1 to N, all on one line.
  for (I = 1; I <= N; I = I + 1) {
    c.print("Q(", I, ")=", Semicolon);
    // The head loss along pipe I is Z(I) - HJ, signed as its discharge.
    c.record(kSeries[0], I, L[I], D[I], EP[I], Z[I], Q[I], double(Z[I]) - HJ);
    c.print_using(" ###.### ", result(kQ, Q[I]), Semicolon);
  }
  c.print();  // ends the discharge line
  c.end_program();
}

}  // namespace

extern const Method junctionreservoirs_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
