// Time for a reservoir emptying through a long pipe to fall to a head of 20:
// the unsteady pipe velocity and the reservoir head marched together by
// Heun's second-order scheme in 5-second steps.
#include "accurate/reservoirempty.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// In feet and seconds (G = 32.2): the end head 20 and the 5-second step are
// the program's own constants, so the data must be in the same units.
constexpr DataItem kReservoir[] = {
    {"V0", "initial and steady pipe velocity", "ft/s"},
    {"H", "initial reservoir head", "ft"},
    {"HF", "head that drives V0 steadily", "ft"},
    {"G", "gravitational acceleration", "ft/s^2"},
    {"L", "pipe length", "ft"},
};
constexpr DataRecord kLayout[] = {{"", kReservoir}};

constexpr std::string_view kData[] = {
    " 8.02,35.52,20.,32.2,1000",  // V0, H, HF, G, L
};

constexpr ResultItem kT{"T", "time for the head to fall to 20", "s"};
constexpr ResultItem kResults[] = {kT};
// The march, its start and every step; and the line across its last step,
// from the head before it (HP) to the head after it (H), that gives the time.
constexpr Column kStepColumns[] = {{"T", "s"}, {"H", "ft"}, {"V", "ft/s"}};
constexpr Column kEndColumns[] = {{"T", "s"}, {"HP", "ft"}, {"H", "ft"}};
constexpr Series kSeries[] = {
    {"march", "head H at every step", kStepColumns},
    {"end", "time at head 20 across the last step", kEndColumns},
};

void run(Console& c) {
  Real V0, H, HF, G, L;
  Real C1, C2, C3, RA, DT, T, V, HP;
  Real DH1, DV1, DH2, DV2;

  c.print();
  c.print("EXAMPLE 3.11-14 EMPTYING OF RESERVOIR");
  c.print();
  c.read(V0, H, HF, G, L);
  c.print();
  c.print("V0,H,HF,G,L=", V0, H, HF, G, L);

  // Pipe loss per unit squared velocity: what is left of HF after the
  // velocity head at the steady velocity V0.
  C1 = (HF - V0 * V0 / (G * 2)) / (V0 * V0);
  C2 = G / L;
  // Velocity head plus losses, per unit squared velocity.
  C3 = 1 / (G * 2) + C1;
  // The pipe's section is a hundredth of the reservoir's surface; the step
  // and the end head 20 are the program's own, not data.
  RA = -0.01f;
  DT = 5;
  T = 0;
  V = V0;
  c.record(kSeries[0], T, H, V);

  // Ends after the first step that leaves the head below 20; data that never
  // get there stop at the console's march step limit instead of running on.
  do {
    c.march_step();
    HP = H;
    // dh/dt = RA v; (L/g) dv/dt = h - C3 v^2.
    DH1 = DT * RA * V;
    DV1 = (H - C3 * (V * V)) * DT * C2;
    DH2 = (V + DV1) * DT * RA;
    DV2 = (H + DH1 - C3 * ((V + DV1) * (V + DV1))) * DT * C2;
    H = H + 0.5 * (DH1 + DH2);
    V = V + 0.5 * (DV1 + DV2);
    T = T + DT;
    c.record(kSeries[0], T, H, V);
  } while (!(H < 20));

  // Back within the last step to where the head, taken as linear, was 20.
  T = T - (20 - H) / (HP - H) * DT;
  c.record(kSeries[1], T, HP, H);
  c.print("T=", Semicolon);
  c.print_using("####.##", result(kT, T), Semicolon);
  c.print(" SECONDS");
  c.end_program();
}

// The head against time at every step down to the end head 20, with the
// end head as a line and the time the report prints where the line across
// the last step crosses it.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "march");
  script +=
      "set title 'Emptying of a reservoir through a pipe: head against time'\n"
      "set xlabel 'time T (s)'\nset ylabel 'reservoir head H (ft)'\n"
      "set grid\nset key left center\nset offsets 0, 0, graph 0.05, graph 0.05\n";
  std::string end;
  float first = 0, last = 0;  // the times of the first and last steps
  bool any = false;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[1]) end = shortest(row.values[0]);
    if (row.series != &kSeries[0]) continue;
    if (!any) first = row.values[0];
    last = row.values[0];
    any = true;
  }
  // A margin of a step or two on either side, so no point sits on the frame.
  float margin = (last - first) / 30 + 1;
  script += "set xrange [" + shortest(first - margin) + ":" + shortest(last + margin) + "]\n";
  if (!end.empty()) {
    script += "TEND = " + end + "\n";
    script += "set arrow from TEND, graph 0 to TEND, graph 1 nohead dashtype 4 lw 1.5 lc 'dark-red'\n";
  }
  script +=
      "plot $march using 1:2 with linespoints pt 7 ps 0.8 title 'head H at every step', "
      "20 with lines dashtype 2 lc 'black' title 'end head 20 ft'";
  if (!end.empty()) script += ", NaN dashtype 4 lw 1.5 lc 'dark-red' title sprintf('time at head 20: %.2f s', TEND)";
  script += "\n";
  return script;
}

}  // namespace

extern const Method reservoirempty_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program reservoirempty{.name = "reservoirempty",
                              .summary = "time for a reservoir emptying through a pipe to fall to head 20",
                              .method = reservoirempty_method,
                              .check = accurate::reservoirempty, .data_warnings = accurate::reservoirempty_data,
                              .plot = plot};

}  // namespace programs
