// pumpjunction as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <span>
#include <string>

#include "accurate/pumpjunction.h"
#include "app/app.h"
#include "app/picture.h"
#include "app/pipe_table.h"
#include "programs/pumpjunction/pumpjunction.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace pumpjunction_series;

// The net inflow into the junction against the pump discharge, from the
// explicit relations in double precision, with the bracket-search steps,
// the bisection's midpoints and the printed pump discharge Q(0). A run that
// stopped early shows only the steps it recorded.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[1], "bisection") + gnuplot_block(run.rows, kSeries[2], "search");
  script += kGrid;
  float lo = 0, hi = 0, right = 0;  // the net inflows and pump discharges recorded
  bool bisected = false;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[0]) continue;
    lo = std::min(lo, row.values[3]);
    hi = std::max(hi, row.values[3]);
    right = std::max(right, row.values[1]);
    bisected = bisected || row.series == &kSeries[1];
  }
  // A unit of discharge of the data's beyond them, in the units shown.
  const float unit = static_cast<float>(run.in_shown("m^3/s or ft^3/s", 1));
  float margin = (hi - lo) * 0.08f + unit;
  script +=
      "set title 'Pump feeding reservoirs: net inflow into the junction against pump discharge'\n"
      "set xlabel 'pump discharge Q(0) (" + run.unit("m^3/s or ft^3/s") + ")'\nset ylabel 'net inflow into the junction S (" + run.unit("m^3/s or ft^3/s") + ")'\n"
      "set key top left\nset xzeroaxis lt -1\n";
  script += "set xrange [0:" + shortest(right * 1.08f + unit) + "]\n";
  script += "set yrange [" + shortest(lo - margin) + ":" + shortest(hi + margin) + "]\n";
  std::string curve;
  if (run.complete) {
    // The net inflow as the accurate check computes it with the program's
    // explicit relations.
    const accurate::PumpJunction model = accurate::PumpJunction::from(run.view);
    script += curve_block("inflow", {.from = 0, .to = right * 1.08f + unit, .samples = 1000},
                          [&](double q) { return model.balance(q); });
    curve = "$inflow with lines lw 2 title 'net inflow into the junction', ";
    if (const accurate::Result* q0 = run.view.result("Q")) {
      std::string x = shortest(static_cast<float>(q0->value));
      script += marker_line(x);
      curve += marker_key("'printed pump discharge Q(0)'") + ", ";
    }
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(run.fault) + "' at graph 0.02, graph 0.06\n";
  }
  script += "plot " + curve +
            "$search using 2:4 with points pt 5 ps 1.4 lc 'dark-orange' title 'bracket search in steps of DQQ', ";
  script += bisected ? "$bisection using 2:4 with linespoints pt 7 lc 'blue' title 'pump discharges tried by the bisection'\n"
                     : "NaN with linespoints pt 7 lc 'blue' title 'pump discharges tried by the bisection'\n";
  return script;
}

// The pipe table's velocity, friction factor and Reynolds number.
void pipe_columns(RecordedRow& row, std::span<const double> given, const record::Recording& so_far) {
  add_pipe_columns(kSeries[0], row, given, so_far);
}

}  // namespace

extern const app::Program pumpjunction{.name = "pumpjunction",
                                       .summary = "pump discharge and junction head of a pump feeding reservoirs",
                                       .method = pumpjunction_method,
                                       .check = accurate::pumpjunction,
                                       .data_warnings = accurate::pumpjunction_data,
                                       .plot = plot,
                                       .derive_row = pipe_columns};

}  // namespace programs
