// junctionreservoirs as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <span>
#include <string>

#include "accurate/junctionreservoirs.h"
#include "app/app.h"
#include "app/picture.h"
#include "app/pipe_table.h"
#include "programs/junctionreservoirs/junctionreservoirs.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace junctionreservoirs_series;

// The net inflow into the junction against its elevation, from the explicit
// relations in double precision, with the bisection's midpoints, the
// reservoir levels and the printed elevation. A run that stopped early
// shows only the steps it recorded.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[1], "bisection");
  script += kGrid;
  // Net inflows; the bracket the program starts from (from a unit of the
  // data's length either side of 0, in the units shown).
  float lo = 0, hi = 0, left = static_cast<float>(run.in_shown("m or ft", 1)),
        right = static_cast<float>(run.in_shown("m or ft", -1));
  bool bisected = false;
  for (const RecordedRow& row : run.rows) {
    if (row.series != &kSeries[1]) continue;
    lo = std::min(lo, row.values[2]);
    hi = std::max(hi, row.values[2]);
    left = std::min(left, row.values[1]);
    right = std::max(right, row.values[1]);
    bisected = true;
  }
  std::string curve, levels;
  if (run.complete) {
    int n = static_cast<int>(run.view.single("N"));
    for (int i = 1; i <= n; ++i) {
      float z = static_cast<float>(run.view.single("Z", i));
      left = std::min(left, z);
      right = std::max(right, z);
      levels += marker_line(shortest(z), "dashtype 3 lw 2 lc 'dark-green'");
      levels += "set label 'Z(" + std::to_string(i) + ")' at " + shortest(z) + ", graph 0.04 offset 0.5, 0 tc 'dark-green'\n";
    }
    script += levels;
    curve = "$inflow with lines lw 2 title 'net inflow into the junction', ";
    if (!levels.empty()) curve += marker_key("'reservoir levels Z'", "dashtype 3 lw 2 lc 'dark-green'") + ", ";
    if (const accurate::Result* hj = run.view.result("HJ")) {
      std::string x = shortest(static_cast<float>(hj->value));
      script += marker_line(x);
      curve += marker_key("'printed junction elevation'") + ", ";
    }
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(run.fault) + "' at graph 0.02, graph 0.06\n";
  }
  // Beyond them, 0.1 of a unit of discharge and half one of length of the
  // data's, in the units shown.
  float margin = (hi - lo) * 0.08f + static_cast<float>(run.in_shown("m^3/s or ft^3/s", 0.1f)),
        width = (right - left) * 0.04f + static_cast<float>(run.in_shown("m or ft", 0.5f));
  // The net inflow over the axis, as the accurate check computes it with
  // the program's explicit relation.
  if (run.complete) {
    const accurate::JunctionReservoirs model = accurate::JunctionReservoirs::from(run.view);
    script += curve_block("inflow", {.from = left - width, .to = right + width, .samples = 1000},
                          [&](double hj) { return model.sum(hj); });
  }
  script +=
      "set title 'Reservoirs with a common junction: net inflow against junction elevation'\n"
      "set xlabel 'elevation of the junction HJ (" + run.unit("m or ft") + ")'\nset ylabel 'net inflow into the junction S (" + run.unit("m^3/s or ft^3/s") + ")'\n"
      "set key top right\nset xzeroaxis lt -1\n";
  script += "set xrange [" + shortest(left - width) + ":" + shortest(right + width) + "]\n";
  script += "set yrange [" + shortest(lo - margin) + ":" + shortest(hi + margin) + "]\n";
  script += "plot " + curve;
  script += bisected
                ? "$bisection using 2:3 with linespoints pt 7 lc 'blue' title 'junction elevations tried by the bisection'\n"
                : "NaN with linespoints pt 7 lc 'blue' title 'junction elevations tried by the bisection'\n";
  return script;
}

// The pipe table's velocity, friction factor and Reynolds number.
void pipe_columns(RecordedRow& row, std::span<const double> given, const record::Recording& so_far) {
  add_pipe_columns(kSeries[0], row, given, so_far);
}

}  // namespace

extern const app::Program junctionreservoirs{.name = "junctionreservoirs",
                                             .summary = "junction elevation and pipe discharges of N reservoirs",
                                             .method = junctionreservoirs_method,
                                             .check = accurate::junctionreservoirs,
                                             .data_warnings = accurate::junctionreservoirs_data,
                                             .plot = plot,
                                       .derive_row = pipe_columns};

}  // namespace programs
