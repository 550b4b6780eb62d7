// critbisect as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <string>

#include "accurate/critbisect.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/critbisect/critbisect.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace critbisect_series;

// The critical-flow function of the channel against depth (a log scale:
// the bisection halves its way down from 50), with the depths each pass
// tested and the printed critical depth.
std::string plot(const PlottedRun& run) {
  // The curve needs all four items; a run stopped before them shows its passes alone.
  bool channel = run.view.item("Q") && run.view.item("B") && run.view.item("M") && run.view.item("G");
  std::string ycr;
  for (const accurate::Result& result : run.view.results) ycr = shortest(static_cast<float>(result.value));
  // The bracket's top, 100 in the data's units, ends the axis.
  const float top = static_cast<float>(run.in_shown("m or ft", 100));
  float least = top;  // the smallest depth tested sets the left end of the axis
  for (const RecordedRow& row : run.rows) least = std::min(least, row.values[1]);
  std::string script = gnuplot_block(run.rows, kSeries[0], "passes");
  script += kGrid;
  // The channel's critical-flow function over the axis, as the accurate
  // check computes it.
  if (channel) {
    const accurate::TrapezoidalChannel model{run.view.single("Q"), run.view.single("B"), run.view.single("M"), run.view.single("G")};
    script += curve_block("fc", {.from = least / 4, .to = top, .samples = 800, .log_x = true},
                          [&](double y) { return model.critical_flow(y); });
  }
  script +=
      "set title 'Critical depth by bisection: 1 - Froude number squared against depth'\n"
      "set xlabel 'depth Y (" + run.unit("m or ft") + ")'\nset ylabel '1 - Fr^2'\n"
      "set logscale x\nset yrange [-2:1.2]\n"
      "set key bottom right\nset zeroaxis\n";
  script += "set xrange [" + shortest(least / 4) + ":" + shortest(top) + "]\n";
  if (!ycr.empty()) script += marker_line(ycr);
  // Pass numbers beside the depths that stand apart from every one already
  // numbered, so the last passes do not pile up at the root: apart means
  // more than about three characters across (the axis runs from `least`/4
  // to the top on a log scale, some 800 points wide) or two lines up or
  // down (-2 to 1.2, some 450 points high).
  std::vector<std::pair<double, double>> numbered;
  double decades = std::log10(top / (least / 4.0));
  for (const RecordedRow& row : run.rows) {
    double x = std::log10(static_cast<double>(row.values[1])) / decades * 800;
    double y = std::max(-2.0, static_cast<double>(row.values[2])) / 3.2 * 450;
    bool apart = std::isfinite(x) && std::isfinite(y);
    for (auto [nx, ny] : numbered) apart = apart && (std::abs(x - nx) > 26 || std::abs(y - ny) > 30);
    if (!apart) continue;
    numbered.emplace_back(x, y);
    script += "set label '" + shortest(row.values[0]) + "' at " + shortest(row.values[1]) + ", " +
              shortest(std::max(-2.0f, row.values[2])) + " center offset 0, 1 front\n";
  }
  script +=
      std::string("plot ") + (channel ? "$fc" : "NaN") + " with lines title 'critical-flow function FC(Y)' lw 2, " + marker_key("'printed critical depth YCR'") +
      ", $passes using 2:(($3 < -2) ? -2 : $3) with linespoints pt 7 title 'depths tested by the bisection'\n";
  return script;
}

}  // namespace

extern const app::Program critbisect{.name = "critbisect",
                                     .summary = "critical depth in a trapezoidal channel by bisection",
                                     .method = critbisect_method,
                                     .check = accurate::critbisect,
                                     .data_warnings = accurate::critbisect_data,
                                     .plot = plot};

}  // namespace programs
