// sleeveloss as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>

#include "accurate/sleeveloss.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/sleeveloss/sleeveloss.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace sleeveloss_series;

// The viscous force on the slider against its position over the half
// revolution, from the inner dead centre (R - RR) to the outer one
// (R + RR); the shaded area under it is the energy the rule sums.
std::string plot(const PlottedRun& run) {
  float top = 0;  // the largest force sets the top of the axis
  float least = 0;
  float energy = 0;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[0]) {
      top = std::max(top, row.values[4]);
      least = std::min(least, row.values[4]);
    } else {
      energy = row.values[1];
    }
  }
  float R = static_cast<float>(run.view.single("R"));
  float RR = static_cast<float>(run.view.single("RR"));
  std::string script = gnuplot_block(run.rows, kSeries[0], "stroke");
  script += kGrid;
  script +=
      "set title 'Viscous force on a crank-driven slider over half a revolution'\n"
      "set xlabel 'slider position from the crank axis XP (ft)'\nset ylabel 'viscous force FA (lb)'\n"
      "set key top center box\n";
  script += "set xrange [" + shortest(R - RR * 1.1f) + ":" + shortest(R + RR * 1.1f) + "]\n";
  // Room above the curve for the legend, and a margin below the axis: the last step's force is a hair below zero
  // (its crank angle, 3.1416, lies just past pi).
  // No force at all (no step taken, or a fluid without viscosity): a range
  // about zero, which gnuplot could not find in the rows.
  if (top <= least) {
    least = -1;
    top = 1;
  }
  script += "set yrange [" + shortest(least - top * 0.03f) + ":" + shortest(top * 1.5f) + "]\n";
  script += marker_line(shortest(R - RR)) + marker_line(shortest(R + RR));
  script +=
      "plot $stroke using 3:5 with filledcurves y=0 fillcolor 'light-blue' title 'energy of half a revolution, E = " +
      shortest(energy) +
      " ft-lb', " +
      marker_key("'dead centres, R - RR and R + RR'") + ", " +
      "$stroke using 3:5 with linespoints pt 7 lc 'dark-blue' title 'viscous force around the stroke'\n";
  return script;
}

}  // namespace

extern const app::Program sleeveloss{.name = "sleeveloss",
                                     .summary = "mean viscous power lost by a crank-driven slider in a sleeve",
                                     .method = sleeveloss_method,
                                     .check = accurate::sleeveloss,
                                     .data_warnings = accurate::sleeveloss_data,
                                     .plot = plot};

}  // namespace programs
