// A known total discharge QQ split among N pipes in parallel between A and
// B: the common head loss by exactly II bisection steps on its square root,
// each pipe's discharge, and the pressure at B.
#include "programs/parallelpipes/parallelpipes.h"

namespace programs {
namespace {

using namespace console;
using namespace parallelpipes_series;

// Feet, seconds and slugs (G = 32.2): the 144 that turns lb/ft^2 into psi
// ties the pressures to these units.
constexpr DataItem kHead[] = {
    {.name = "N", .meaning = "parallel pipes", .whole = true},
    {"QQ", "total discharge", "m^3/s or ft^3/s"},
    {"RH0", "density", "kg/m^3 or slug/ft^3"},
    {"KVIS", "kinematic viscosity", "m^2/s or ft^2/s"},
    {"PA", "pressure at A", "Pa/144 or psi"},
    {"ZA", "elevation of A", "m or ft"},
    {"ZB", "elevation of B", "m or ft"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    // The loop counter K must pass II to end the bisection.
    {.name = "II", .meaning = "bisection steps", .most = 32766, .whole = true},
};
constexpr DataItem kPipe[] = {
    {"L", "length", "m or ft"},
    {"D", "diameter", "m or ft"},
    {"EPS", "absolute roughness", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"", kHead}, {"pipe", kPipe, DataRecord::Counted, "N"}};

constexpr std::string_view kData[] = {
    " 3, 12.,2.,  .00003,  80.,100.,80.,32.2, 15",             // N, QQ, RH0, KVIS, PA, ZA, ZB, G, II
    " 3000.,1.,.001,2000.,.6667,.0001,4000.,1.3333,.0008",  // L, D, EPS of pipes 1 to 3
};

constexpr ResultItem kHFF{"HFF", "head loss shared by the pipes", "m or ft"};
constexpr ResultItem kQ{"Q", "discharge of each pipe", "m^3/s or ft^3/s"};
constexpr ResultItem kPB{"PB", "pressure at B", "Pa/144 or psi"};
constexpr ResultItem kResults[] = {kHFF, kQ, kPB};

void run(Console& c) {
  Int N, II;                     // parallel pipes; bisection steps
  Real QQ, RH0, KVIS;            // total discharge, density, kinematic viscosity
  Real PA, ZA, ZB, G;            // pressure at A (psi), elevations of A and B, gravity
  Table<10> L, D, EPS;           // length, diameter, roughness of pipe I
  Table<10> CQ, ER, CR;          // coefficients of the discharge relation of pipe I
  Real SGDL, HF1;                // sqrt(G D / L) scratch; head loss of pipe 1 alone with f = 0.02
  Real SMIN, SMAX, SM, SQ;       // bracket on the square root of the head loss, midpoint, its discharge
  Real SF, HFF;                  // final square root of the head loss, and the head loss
  Int I;
  Counter K{"loop counter K"};  // bisection steps, to II

  // Pipe discharge from its coefficients and SH, the square root of the head
  // loss along it: CQ SH ln(ER + CR/SH), the explicit discharge relation.
  auto QPIPE = [&](Real CQJ, Real ERJ, Real CRJ, Real SH) -> Real { return CQJ * SH * math::log(ERJ + CRJ / SH); };

  c.print();
  c.print("EXAMPLE 6.5-2 SOLUTION OF PARALLEL PIPE PROBLEMS");
  c.read(N, QQ, RH0, KVIS, PA, ZA, ZB, G, II);
  c.print();
  c.print("N,QQ,RH0,KVIS=", N, QQ, RH0, KVIS);
  c.print();
  // The label reads "6" where G is printed: kept on purpose.
  c.print("PA,ZA,ZB,6,II=", PA, ZA, ZB, G, II);
  c.print();
  // All pipes are read before any is echoed; pipe 11 on is "Subscript out of range".
  for (I = 1; I <= N; I = I + 1) {
    c.read(L[I], D[I], EPS[I]);
  }
  // Every pipe 1 to N, echoed.
  for (I = 1; I <= N; I = I + 1) {
    c.print("I,L,D,EPS=", I, L[I], D[I], EPS[I]);
  }
  c.print();
  // Every pipe 1 to N gets its coefficients.
  for (I = 1; I <= N; I = I + 1) {
    SGDL = math::sqrt(D[I] / L[I] * G);
    CQ[I] = -0.9650001f * math::pow(D[I], 2) * SGDL;
    ER[I] = EPS[I] / (3.7f * D[I]);
    CR[I] = 1.784f * KVIS / (D[I] * SGDL);
  }

  // Upper end of the bracket: pipe 1 alone carrying QQ with f = 0.02 (the
  // divisor constant is 1.5708, not pi^2/8).
  HF1 = 0.02f * L[1] * math::pow(QQ, 2) / (1.5708f * G * math::pow(D[1], 5));
  SMAX = math::sqrt(HF1);
  SMIN = 0;
  // Exactly II bisection steps, no tolerance test; a sum equal to QQ raises SMIN.
  for (K = 1; K <= II; K = K + 1) {
    SQ = 0;
    SM = (SMAX + SMIN) * 0.5;
    // Every pipe 1 to N at the same head loss SM^2.
    for (I = 1; I <= N; I = I + 1) {
      SQ = SQ + QPIPE(CQ[I], ER[I], CR[I], SM);
    }
    c.record(kSeries[1], K, SM, SQ);
    if (SQ - QQ > 0) {
      SMAX = SM;
    } else {
      SMIN = SM;
    }
  }
  // The midpoint of the final bracket, one halving beyond the last SM.
  SF = (SMAX + SMIN) * 0.5;
  HFF = math::pow(SF, 2);

  // Every pipe 1 to N, its discharge at the final head loss.
  for (I = 1; I <= N; I = I + 1) {
    // Every pipe loses HFF from A to B.
    c.record(kSeries[0], I, L[I], D[I], EPS[I], HFF, QPIPE(CQ[I], ER[I], CR[I], SF), HFF);
    c.print("I,HFF,Q=", I, result(kHFF, HFF), result(kQ, QPIPE(CQ[I], ER[I], CR[I], SF)));
  }
  c.print();
  c.print("PB=", Semicolon);
  // Pressure at B from the energy balance A to B; 144 turns lb/ft^2 into psi.
  c.print_using(" ###.### ", result(kPB, (ZA - ZB - HFF) * RH0 * G / 144 + PA));
  c.end_program();
}

}  // namespace

extern const Method parallelpipes_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
