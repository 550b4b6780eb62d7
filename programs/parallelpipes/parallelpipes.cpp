// A known total discharge QQ split among N pipes in parallel between A and
// B: the common head loss by exactly II bisection steps on its square root,
// each pipe's discharge, and the pressure at B.
#include <algorithm>

#include "accurate/parallelpipes.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Feet, seconds and slugs (G = 32.2): the 144 that turns lb/ft^2 into psi
// ties the pressures to these units.
constexpr DataItem kHead[] = {
    {.name = "N", .meaning = "parallel pipes", .whole = true},
    {"QQ", "total discharge", "ft^3/s"},
    {"RH0", "density", "slug/ft^3"},
    {"KVIS", "kinematic viscosity", "ft^2/s"},
    {"PA", "pressure at A", "psi"},
    {"ZA", "elevation of A", "ft"},
    {"ZB", "elevation of B", "ft"},
    {"G", "gravitational acceleration", "ft/s^2"},
    // The loop counter K must pass II to end the bisection.
    {.name = "II", .meaning = "bisection steps", .most = 32766, .whole = true},
};
constexpr DataItem kPipe[] = {
    {"L", "length", "ft"},
    {"D", "diameter", "ft"},
    {"EPS", "absolute roughness", "ft"},
};
constexpr DataRecord kLayout[] = {{"", kHead}, {"pipe", kPipe, DataRecord::Counted, "N"}};

constexpr std::string_view kData[] = {
    " 3, 12.,2.,  .00003,  80.,100.,80.,32.2, 15",             // N, QQ, RH0, KVIS, PA, ZA, ZB, G, II
    " 3000.,1.,.001,2000.,.6667,.0001,4000.,1.3333,.0008",  // L, D, EPS of pipes 1 to 3
};

constexpr ResultItem kHFF{"HFF", "head loss shared by the pipes", "ft"};
constexpr ResultItem kQ{"Q", "discharge of each pipe", "ft^3/s"};
constexpr ResultItem kPB{"PB", "pressure at B", "psi"};
constexpr ResultItem kResults[] = {kHFF, kQ, kPB};
// The bisection on the square root of the head loss: each midpoint with the
// pipes' total discharge there; and the printed rows of the pipes.
constexpr Column kStepColumns[] = {{"K"}, {"SM", "ft^0.5"}, {"SQ", "ft^3/s"}};
constexpr Column kPipeColumns[] = {{"I"}, {"HFF", "ft"}, {"Q", "ft^3/s"}};
constexpr Series kSeries[] = {
    {"bisection", "head losses tried by the bisection", kStepColumns},
    {"pipes", "discharge of each pipe at the final head loss", kPipeColumns},
};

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
    c.record(kSeries[0], K, SM, SQ);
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
    c.record(kSeries[1], I, HFF, QPIPE(CQ[I], ER[I], CR[I], SF));
    c.print("I,HFF,Q=", I, result(kHFF, HFF), result(kQ, QPIPE(CQ[I], ER[I], CR[I], SF)));
  }
  c.print();
  c.print("PB=", Semicolon);
  // Pressure at B from the energy balance A to B; 144 turns lb/ft^2 into psi.
  c.print_using(" ###.### ", result(kPB, (ZA - ZB - HFF) * RH0 * G / 144 + PA));
  c.end_program();
}

// The pipes' total discharge against the head loss they share, each pipe's
// own discharge, from the explicit relation in double precision, with the
// head losses the bisection tried, the total discharge QQ and the printed
// head loss. A run that stopped early shows only the steps it recorded.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "bisection") + gnuplot_block(r.rows, kSeries[1], "pipes");
  float top = 0, right = 0;  // the discharges and head losses recorded
  bool bisected = false, printed = false;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[0]) {
      top = std::max(top, row.values[2]);
      right = std::max(right, row.values[1] * row.values[1]);
      bisected = true;
    } else {
      top = std::max(top, row.values[2]);
      printed = true;
    }
  }
  std::string curves;
  if (r.complete) {
    auto item = [&](const char* name, int number = 0) {
      return gnuplot_real(static_cast<float>(r.run.single(name, number)));
    };
    int n = static_cast<int>(r.run.single("N"));
    script += "G = " + item("G") + "; KVIS = " + item("KVIS") + "; QQ = " + item("QQ") + "\n";
    script +=
        "CQ(d, l) = -0.9650001 * d**2 * sqrt(d / l * G)\n"
        "CR(d, l) = 1.784 * KVIS / (d * sqrt(d / l * G))\n"
        "QPIPE(d, l, eps, sh) = CQ(d, l) * sh * log(eps / (3.7 * d) + CR(d, l) / sh)\n";
    std::string total = "QT(h) = 0";
    for (int i = 1; i <= n; ++i) {
      std::string pipe = "QPIPE(" + item("D", i) + ", " + item("L", i) + ", " + item("EPS", i) + ", sqrt(h))";
      script.append("Q").append(std::to_string(i)).append("(h) = ").append(pipe).append("\n");
      total += " + Q" + std::to_string(i) + "(h)";
      curves.append("Q").append(std::to_string(i)).append("(x) dashtype 2 title 'pipe ").append(std::to_string(i)).append("', ");
    }
    script += total + "\n";
    top = std::max(top, static_cast<float>(r.run.single("QQ")));
    curves = "QT(x) lw 2 lc 'dark-violet' title 'total discharge of the pipes', " + curves +
             "QQ lc 'black' title 'total discharge QQ', ";
    if (const accurate::Result* hff = r.run.result("HFF")) {
      std::string x = shortest(static_cast<float>(hff->value));
      script += "set arrow from " + x + ", graph 0 to " + x + ", graph 1 nohead dashtype 3 lw 2 lc 'black'\n";
      curves += "NaN dashtype 3 lw 2 lc 'black' title 'printed head loss HFF', ";
    }
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(r.fault) + "' at graph 0.02, graph 0.94\n";
  }
  script +=
      "set title 'Pipes in parallel: discharge against the head loss they share'\n"
      "set xlabel 'head loss between A and B (ft)'\nset ylabel 'discharge (ft^3/s)'\n"
      "set grid\nset key top left box\nset samples 1000\n";
  script += "set xrange [0:" + shortest(right * 1.05f + 1) + "]\n";
  script += "set yrange [0:" + shortest(top * 1.3f + 1) + "]\n";
  if (printed) curves += "$pipes using 2:3 with points pt 9 ps 1.5 lc 'dark-green' title 'printed pipe discharges', ";
  script += "plot " + curves;
  script += bisected ? "$bisection using ($2**2):3 with linespoints pt 7 lc 'blue' title 'head losses tried by the bisection'\n"
                     : "NaN with linespoints pt 7 lc 'blue' title 'head losses tried by the bisection'\n";
  return script;
}

}  // namespace

extern const Method parallelpipes_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program parallelpipes{.name = "parallelpipes",
                              .summary = "shared head loss and discharges of pipes in parallel",
                              .method = parallelpipes_method,
                              .check = accurate::parallelpipes, .data_warnings = accurate::parallelpipes_data,
                              .plot = plot};

}  // namespace programs
