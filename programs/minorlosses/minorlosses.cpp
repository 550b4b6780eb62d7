// The discharge of one pipe whose total head loss HF is shared between
// friction and minor losses K: four passes of successive substitution on the
// friction factor, one row per pass.
#include <algorithm>

#include "accurate/minorlosses.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Any consistent set of units works; the built-in data are in feet and
// seconds (G = 32.2).
constexpr DataItem kPipe[] = {
    {"D", "diameter", "ft"},
    {"NU", "kinematic viscosity", "ft^2/s"},
    {"EPS", "absolute roughness", "ft"},
    {"L", "length", "ft"},
    {"HF", "total head loss", "ft"},
    {"K", "sum of the minor-loss coefficients"},
    {"G", "gravitational acceleration", "ft/s^2"},
    {"PI", "the number pi"},
    {"F", "starting friction factor"},
};
constexpr DataRecord kLayout[] = {{"", kPipe}};

constexpr std::string_view kData[] = {
    " 2.,.00002,.0004,20000.,120.,14.,32.2,3.1416,.022",  // D, NU, EPS, L, HF, K, G, PI, F
};

constexpr ResultItem kF{"F", "friction factor of each pass"};
constexpr ResultItem kQ{"Q", "discharge of each pass", "ft^3/s"};
constexpr ResultItem kR{"R", "Reynolds number of each pass"};
constexpr ResultItem kResults[] = {kF, kQ, kR};
// The four passes as the table prints them.
constexpr Column kPassColumns[] = {{"I"}, {"F"}, {"Q", "ft^3/s"}, {"R"}};
constexpr Series kSeries[] = {{"passes", "discharge of each pass", kPassColumns}};

void run(Console& c) {
  Real D, NU, EPS, L;      // diameter, kinematic viscosity, roughness, length
  Real HF, K, G, PI, F;    // total head loss, minor-loss coefficients, gravity, pi as read, friction factor
  Real CV, ER, CD;         // 1.784 NU / D, EPS / (3.7 D), -0.9650001 D^2
  Real GDH, KDL, RQ;       // G D HF / L, K D / L, Reynolds number per unit discharge
  Real FA, FB;             // the constants 5.74 and 1.325 of the friction factor relation
  Real X, Q, R;            // sqrt(G D h / L) of the friction part h, discharge, Reynolds number
  Int I;

  c.print();
  c.print("EXAMPLE 4.9-3 SOL OF SYSTEM FOR Q WITH MINOR LOSSES");
  c.print();
  c.read(D, NU, EPS, L, HF, K, G, PI, F);
  c.print();
  c.print("D,NU,EPS,L=", D, NU, EPS, L);
  c.print();
  c.print("HF,K,G,PI,F=", HF, K, G, PI, F);
  c.print();
  c.print("          F           Q          R");
  c.print();

  // The coefficients of the discharge and friction factor relations.
  CV = 1.784f * NU / D;
  ER = EPS / (3.7f * D);
  CD = -0.9650001f * math::pow(D, 2);
  GDH = G * D * HF / L;
  KDL = K * D / L;
  RQ = 4 / (NU * D * PI);
  FA = 5.74f;
  FB = 1.325f;

  // Exactly four passes, no tolerance test; each row's Q and R come from the
  // friction factor before the pass, its F from that row's R.
  for (I = 1; I <= 4; I = I + 1) {
    // Friction part h of the head loss: HF / (1 + K D / (F L)).
    X = math::sqrt(GDH / (KDL / F + 1));
    // Discharge by the explicit discharge relation at that friction loss.
    Q = CD * X * math::log(ER + CV / X);
    R = RQ * Q;
    // Friction factor by the explicit relation 1.325 / ln(ER + 5.74 / R^0.9)^2.
    F = FB / math::pow(math::log(ER + FA / math::pow(R, 0.9f)), 2);
    c.record(kSeries[0], I, F, Q, R);
    // Every row's F, Q and R are recorded; the check takes the fourth.
    c.print_using("   ##.#####", result(kF, F), Semicolon);
    c.print_using("   ###.### ", result(kQ, Q), Semicolon);
    c.print_using("  #######.##", result(kR, R));
  }
  c.end_program();
}

// The discharge and the friction factor pass by pass (the factor from the
// data's starting value at pass 0), on two axes.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "passes");
  float qlo = 0, qhi = 0, flo = 0, fhi = 0;
  bool any = false;
  for (const RecordedRow& row : r.rows) {
    qlo = any ? std::min(qlo, row.values[2]) : row.values[2];
    qhi = any ? std::max(qhi, row.values[2]) : row.values[2];
    flo = any ? std::min(flo, row.values[1]) : row.values[1];
    fhi = any ? std::max(fhi, row.values[1]) : row.values[1];
    any = true;
  }
  std::string start;  // the data's starting factor, at pass 0
  if (r.complete) {
    float f0 = static_cast<float>(r.run.single("F"));
    flo = any ? std::min(flo, f0) : f0;
    fhi = any ? std::max(fhi, f0) : f0;
    script += "$start << EOD\n0 " + shortest(f0) + "\nEOD\n";
    if (any)  // the first pass's step away from it
      script += "set arrow from 0, second " + shortest(f0) + " to 1, second " + shortest(r.rows.front().values[1]) +
                " nohead dashtype 2 lc 'dark-orange'\n";
    start = "$start using 1:2 axes x1y2 with points pt 4 ps 1.5 lc 'dark-orange' title 'starting friction factor F (data)', ";
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(r.fault) + "' at graph 0.02, graph 0.06\n";
  }
  float qm = (qhi - qlo) * 0.15f + 0.01f, fm = (fhi - flo) * 0.15f + 0.0001f;
  script +=
      "set title 'Pipe with friction and minor losses: successive substitution, pass by pass'\n"
      "set xlabel 'pass I'\nset ylabel 'discharge Q (ft^3/s)'\nset y2label 'friction factor F'\n"
      "set xrange [-0.5:4.5]\nset xtics 1\nset ytics nomirror\nset y2tics\n"
      "set grid\nset key top right\n";
  script += "set yrange [" + shortest(qlo - qm) + ":" + shortest(qhi + qm) + "]\n";
  script += "set y2range [" + shortest(flo - fm) + ":" + shortest(fhi + fm) + "]\n";
  script += "plot " + start + (any ? "$passes using 1:2 axes x1y2 with linespoints pt 5 dashtype 2 lc 'dark-orange' "
                                     "title 'friction factor F after each pass', "
                                   : std::string());
  script += any ? "$passes using 1:3 with linespoints pt 7 lw 2 lc 'blue' title 'discharge of each pass'\n"
                : "NaN with linespoints pt 7 lc 'blue' title 'discharge of each pass'\n";
  return script;
}

}  // namespace

extern const Method minorlosses_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program minorlosses{.name = "minorlosses",
                              .summary = "discharge of a pipe with friction and minor losses, by iteration",
                              .method = minorlosses_method,
                              .check = accurate::minorlosses, .data_warnings = accurate::minorlosses_data,
                              .plot = plot};

}  // namespace programs
