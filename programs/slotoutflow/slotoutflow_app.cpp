// slotoutflow as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>

#include "accurate/slotoutflow.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/slotoutflow/slotoutflow.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace slotoutflow_series;

// Along the slot: the head and the velocity in the conduit (left axis) and
// the outflow per unit of its length (right axis) at the printed rows, with the length of
// slot where the velocity is gone.
constexpr std::string_view kLength = "dashtype 4 lw 1.5 lc 'dark-red'";  // the marker of the slot's length

std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "table");
  script += kGrid;
  script +=
      "set title 'Flow out of a slot: head, velocity and outflow along the slot'\n"
      "set xlabel 'distance along the slot X (" + run.unit("m or ft") + ")'\n"
      "set ylabel 'head H (" + run.unit("m or ft") + "), velocity V (" + run.unit("m/s or ft/s") + ")'\nset y2label 'outflow Q (" + run.unit("m^3/s per m or ft^3/s per ft") + ")'\n"
      "set ytics nomirror\nset y2tics\nset key below maxrows 2 height 1\n"
      "set offsets 0, 0, graph 0.05, graph 0.05\n";
  std::string length;
  // The ends of the rows' distances and outflows, each range widened by a
  // twentieth, so no point sits on the frame.
  float x0 = 0, x1 = 0, q0 = 0, q1 = 0;
  bool any = false;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[2]) length = shortest(row.values[3]);
    if (row.series != &kSeries[0]) continue;
    float x = row.values[2], q = row.values[3];
    x0 = any ? std::min(x0, x) : x;
    x1 = any ? std::max(x1, x) : x;
    q0 = any ? std::min(q0, q) : q;
    q1 = any ? std::max(q1, q) : q;
    any = true;
  }
  // Beyond them, 0.01 of a unit of length and 0.001 of one of outflow of the
  // data's, in the units shown.
  float dx = (x1 - x0) / 20 + static_cast<float>(run.in_shown("m or ft", 0.01f)),
        dq = (q1 - q0) / 20 + static_cast<float>(run.in_shown("m^3/s per m or ft^3/s per ft", 0.001f));
  script += "set xrange [" + shortest(x0 - dx) + ":" + shortest(x1 + dx) + "]\n";
  script += "set y2range [" + shortest(q0 - dq) + ":" + shortest(q1 + dq) + "]\n";
  if (!length.empty()) {
    script += "LENGTH = " + length + "\n";
    script += marker_line("LENGTH", kLength);
  }
  // The outflow is per unit of the slot's length: per foot, or per metre in metric units.
  script +=
      std::string("plot $table using 3:1 with linespoints pt 7 lw 2 title 'head H at the printed rows', ") +
      "$table using 3:2 with linespoints pt 5 lw 2 title 'velocity V in the conduit', "
      "$table using 3:4 axes x1y2 with linespoints pt 9 lw 2 title 'outflow Q per " +
      (run.unit("m or ft") == "m" ? "metre" : "foot") + " (right axis)', "
      "0 with lines lc 'black' notitle";
  if (!length.empty())
    script += ", " + marker_key("sprintf('length of slot: %.4f " + run.unit("m or ft") + "', LENGTH)", kLength);
  script += "\n";
  return script;
}

}  // namespace

extern const app::Program slotoutflow{.name = "slotoutflow",
                                      .summary = "length of a slot that lets out the whole flow of a conduit",
                                      .method = slotoutflow_method,
                                      .check = accurate::slotoutflow,
                                      .data_warnings = accurate::slotoutflow_data,
                                      .plot = plot};

}  // namespace programs
