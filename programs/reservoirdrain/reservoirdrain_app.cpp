// reservoirdrain as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>

#include "accurate/reservoirdrain.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/reservoirdrain/reservoirdrain.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace reservoirdrain_series;

// The drain curve: the level against time on the left axis, the outflow on
// the right, each at the printed rows, with the level at the last row.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "table");
  script += kGrid;
  script +=
      "set title 'Drainage of a reservoir: level and outflow against time'\n"
      "set xlabel 'time T (s)'\nset ylabel 'level Y (" + run.unit("m or ft") + ")'\nset y2label 'outflow Q (" + run.unit("m^3/s or ft^3/s") + ")'\n"
      "set ytics nomirror\nset y2tics\nset key top right\nset offsets 0, graph 0.03, graph 0.05, graph 0.05\nset xrange [0:*]\n";
  float last = 0;
  for (const RecordedRow& row : run.rows)
    if (row.series == &kSeries[0]) last = row.values[1];
  if (!run.rows.empty()) {
    script += "YEND = " + shortest(last) + "\n";
    script += level_line("YEND");
  }
  script +=
      "plot $table using 1:2 with linespoints pt 7 lw 2 title 'level Y every 30 steps', "
      "$table using 1:3 axes x1y2 with linespoints pt 5 lw 2 title 'outflow Q (right axis)'";
  if (!run.rows.empty()) script += ", " + marker_key("sprintf('level at the last row: %.3f " + run.unit("m or ft") + "', YEND)");
  script += "\n";
  return script;
}

}  // namespace

extern const app::Program reservoirdrain{.name = "reservoirdrain",
                                         .summary = "level of a draining reservoir in time, by Heun's scheme",
                                         .method = reservoirdrain_method,
                                         .check = accurate::reservoirdrain,
                                         .data_warnings = accurate::reservoirdrain_data,
                                         .plot = plot};

}  // namespace programs
