// Length of a slot that lets the whole flow of a conduit out: velocity and
// head marched along the slot by Heun's second-order scheme until the
// velocity is gone, with the last step interpolated to zero velocity.
#include <algorithm>

#include "accurate/slotoutflow.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Feet and seconds, as the report's length line says (G = 32.2).
constexpr DataItem kSlot[] = {
    {"VO", "velocity in the conduit", "ft/s"},
    {"HO", "head at the start of the slot", "ft"},
    {"AR", "conduit area", "ft^2"},
    {"CD", "discharge coefficient of the slot"},
    {"B", "slot width", "ft"},
    {"DX", "step length", "ft"},
    {"G", "gravitational acceleration", "ft/s^2"},
    {.name = "N", .meaning = "steps between printed rows", .whole = true},
};
constexpr DataRecord kLayout[] = {{"", kSlot}};

constexpr std::string_view kData[] = {
    " 20.,20.,.5,.85,.02,.25,32.2,4",  // VO, HO, AR, CD, B, DX, G, N
};

constexpr ResultItem kLENGTH{"LENGTH", "length of slot", "ft"};
constexpr ResultItem kV{"V", "velocity at the last step", "ft/s"};
constexpr ResultItem kX{"X", "distance at the last step", "ft"};
constexpr ResultItem kResults[] = {kLENGTH, kV, kX};
// The printed table, a row at the start and after every N-th step; every
// step of the march; and the last step's line to zero velocity, which
// gives the length.
constexpr Column kRowColumns[] = {{"H", "ft"}, {"V", "ft/s"}, {"X", "ft"}, {"Q", "ft^3/s per ft"}};
constexpr Column kStepColumns[] = {{"I"}, {"H", "ft"}, {"V", "ft/s"}, {"X", "ft"}, {"Q", "ft^3/s per ft"}};
constexpr Column kEndColumns[] = {{"VP", "ft/s"}, {"V", "ft/s"}, {"XF", "ft"}, {"LENGTH", "ft"}};
constexpr Series kSeries[] = {
    {"table", "head H at the printed rows", kRowColumns},
    {"steps", "every step of the march", kStepColumns},
    {"end", "the last step, to zero velocity", kEndColumns},
};

void run(Console& c) {
  Real VO, HO, AR, CD, B, DX, G;
  Int N;  // a row after every N-th step
  Real H, V, X, Q;
  Counter I{"step counter I"};  // steps taken: 16 bits, so a march past 32767 steps is an overflow
  Real C, VP, DV1, DH1, DV2, DH2, XF;

  c.print("EXAMPLE 3-11-2 FLOW OUT OF SLOT");
  c.print();
  c.print();
  c.print("EXAMPLE 3-11-2 FLOW OUT OF SLOT");
  c.print();
  c.read(VO, HO, AR, CD, B, DX, G, N);
  c.print("   INPUT DATA FOR PROBLEM");
  c.print();
  c.print();
  // HO starts in the print zone after VO's.
  c.print("VO,HO,AR,CD,B,DX,G,N=", VO, Comma, HO, AR, CD, B, DX, G, N);
  c.print();
  c.print("   SOLUTION TABLE FOR FLOW OUT OF A SLOT");
  c.print();
  c.print("  HEAD VELOCITY    X    Q/FT  OUT");
  c.print();

  H = HO;
  V = VO;
  X = 0;
  I = 0;
  // Outflow per unit length of slot: CD B sqrt(2 g h).
  Q = CD * B * math::sqrt(2 * G * H);
  c.print_using("###.###   ", H, V, X, Q);
  c.record(kSeries[0], H, V, X, Q);
  // Velocity lost per step per root of 2 g h: the slot's outflow over DX
  // taken from the conduit's area.
  C = CD * B * DX / AR;

  // No step limit: the march ends after the first step whose velocity is not
  // positive, tested after the row of that step.
  do {
    // Velocity falls by the outflow; the head rises by -(v/g) dv.
    DV1 = -C * math::sqrt(2 * G * H);
    VP = V;
    DH1 = -DV1 * V / G;
    DV2 = -C * math::sqrt(2 * G * (H + DH1));
    DH2 = -DV2 * (V + DV1) / G;
    H = H + 0.5 * (DH1 + DH2);
    V = V + 0.5 * (DV1 + DV2);
    X = X + DX;
    Q = CD * B * math::sqrt(2 * G * H);
    I = I + 1;
    c.record(kSeries[1], I, H, V, X, Q);
    if (math::mod(I, N) == 0) {
      c.record(kSeries[0], H, V, X, Q);
      // The row of the last step holds the key results.
      if (V <= 0) {
        c.print_using("###.###   ", H, result(kV, V), result(kX, X), Q);
      } else {
        c.print_using("###.###   ", H, V, X, Q);
      }
    }
  } while (!(V <= 0));

  // The part of the last step over which the velocity, taken as linear,
  // falls from VP to zero.
  XF = VP / (VP - V) * DX;
  c.record(kSeries[2], VP, V, XF, X - DX + XF);
  c.print();
  c.print("LENGTH OF SLOT= ", result(kLENGTH, X - DX + XF), " FT.");
  c.end_program();
}

// Along the slot: the head and the velocity in the conduit (left axis) and
// the outflow per foot (right axis) at the printed rows, with the length of
// slot where the velocity is gone.
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "table");
  script +=
      "set title 'Flow out of a slot: head, velocity and outflow along the slot'\n"
      "set xlabel 'distance along the slot X (ft)'\n"
      "set ylabel 'head H (ft), velocity V (ft/s)'\nset y2label 'outflow Q (ft^3/s per ft)'\n"
      "set ytics nomirror\nset y2tics\nset grid\nset key below maxrows 2\n"
      "set offsets 0, 0, graph 0.05, graph 0.05\n";
  std::string length;
  // The ends of the rows' distances and outflows, each range widened by a
  // twentieth, so no point sits on the frame.
  float x0 = 0, x1 = 0, q0 = 0, q1 = 0;
  bool any = false;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[2]) length = shortest(row.values[3]);
    if (row.series != &kSeries[0]) continue;
    float x = row.values[2], q = row.values[3];
    x0 = any ? std::min(x0, x) : x;
    x1 = any ? std::max(x1, x) : x;
    q0 = any ? std::min(q0, q) : q;
    q1 = any ? std::max(q1, q) : q;
    any = true;
  }
  float dx = (x1 - x0) / 20 + 0.01f, dq = (q1 - q0) / 20 + 0.001f;
  script += "set xrange [" + shortest(x0 - dx) + ":" + shortest(x1 + dx) + "]\n";
  script += "set y2range [" + shortest(q0 - dq) + ":" + shortest(q1 + dq) + "]\n";
  if (!length.empty()) {
    script += "LENGTH = " + length + "\n";
    script += "set arrow from LENGTH, graph 0 to LENGTH, graph 1 nohead dashtype 4 lw 1.5 lc 'dark-red'\n";
  }
  script +=
      "plot $table using 3:1 with linespoints pt 7 lw 2 title 'head H at the printed rows', "
      "$table using 3:2 with linespoints pt 5 lw 2 title 'velocity V in the conduit', "
      "$table using 3:4 axes x1y2 with linespoints pt 9 lw 2 title 'outflow Q per foot (right axis)', "
      "0 with lines lc 'black' notitle";
  if (!length.empty())
    script += ", NaN dashtype 4 lw 1.5 lc 'dark-red' title sprintf('length of slot: %.4f ft', LENGTH)";
  script += "\n";
  return script;
}

}  // namespace

extern const Method slotoutflow_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program slotoutflow{.name = "slotoutflow",
                              .summary = "length of a slot that lets out the whole flow of a conduit",
                              .method = slotoutflow_method,
                              .check = accurate::slotoutflow, .data_warnings = accurate::slotoutflow_data,
                              .plot = plot};

}  // namespace programs
