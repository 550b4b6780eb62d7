// regulafalsi as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <string>

#include "accurate/regulafalsi.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/regulafalsi/regulafalsi.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace regulafalsi_series;

// The surge function against depth, with the estimates on it and, for each
// step, the quotient line from the estimate before it down to the zero
// where the step lands; the last estimate as a dashed line.
std::string plot(const PlottedRun& run) {
  // Every point computed sets the ranges; each step's line runs from the
  // latest point before it (the start Y, then each estimate) to its zero.
  // The surge function as the accurate check computes it.
  const accurate::Surge model = accurate::Surge::from(run.view);
  float least = 0, most = 0, low = 0, high = 0;
  bool any = false;
  std::string lines = "$secants << EOD\n", from;
  float from_y = 0;
  for (const RecordedRow& row : run.rows) {
    float y = row.values[row.series == &kSeries[0] ? 1 : 0], fy = row.values[row.series == &kSeries[0] ? 2 : 1];
    least = any ? std::min(least, y) : y;
    most = any ? std::max(most, y) : y;
    low = std::min(low, fy);
    high = std::max(high, fy);
    any = true;
    if (row.series == &kSeries[0]) {
      // From the latest point, at the function's value there, to the step's zero.
      const double f = model.surge(from_y);
      lines += from + " " + gnuplot_number(f) + " " + gnuplot_number(double(y) - from_y) + " " + gnuplot_number(-f) + "\n";
      from = shortest(y);
      from_y = y;
    } else if (from.empty()) {
      from = shortest(y);  // the start Y, recorded before Y - DYY
      from_y = y;
    }
  }
  lines += "EOD\n";
  float y1 = static_cast<float>(run.view.single("Y1"));
  float span = std::max(most - least, 1e-3f * std::max(1.0f, most));
  float left = least - span / 20, right = most + span / 20;
  // Not across the pole at Y1 where every estimate lies above it.
  if (least > y1 && left <= y1) left = (y1 + least) / 2;
  std::string script = gnuplot_block(run.rows, kSeries[0], "estimates") + gnuplot_block(run.rows, kSeries[1], "start") + lines;
  script += kGrid;
  script += curve_block("surge", {.from = left, .to = right, .samples = 1000}, [&](double y) { return model.surge(y); });
  script +=
      "set title 'Depth behind a surge: the surge function and the successive estimates'\n"
      "set xlabel 'depth Y (" + run.unit("m or ft") + ")'\nset ylabel 'surge function F(Y) (" + run.unit("m^2 or ft^2") + ")'\n"
      "set key top left\nset zeroaxis lt -1 lw 0.5\n";
  script += "set xrange [" + shortest(left) + ":" + shortest(right) + "]\n";
  float fspan = std::max(high - low, 1.0f);
  script += "set yrange [" + shortest(low - fspan / 20) + ":" + shortest(high + fspan / 20) + "]\n";
  // Step numbers beside the estimates that stand apart from the one before.
  float previous = most + span;
  for (const RecordedRow& row : run.rows) {
    if (row.series != &kSeries[0]) continue;
    if (std::abs(row.values[1] - previous) > span / 25)
      script += "set label '" + shortest(row.values[0]) + "' at " + shortest(row.values[1]) + ", " +
                shortest(row.values[2]) + " offset 0.6, 1\n";
    previous = row.values[1];
  }
  if (any)
    script += marker_line(from);
  script +=
      "plot $surge with lines title 'surge function F(Y)' lw 2, "
      "$secants using 1:2:3:4 with vectors nohead dashtype 2 lc 'gray40' "
      "title 'difference-quotient line of each step', " +
      marker_key("'last estimate'") + ", " +
      "$start using 1:2 with points pt 6 ps 1.5 lc 'black' title 'starting points Y and Y - DYY', "
      "$estimates using 2:3 with points pt 7 ps 1.3 lc 'dark-red' title 'successive estimates of the depth Y'\n";
  return script;
}

}  // namespace

extern const app::Program regulafalsi{.name = "regulafalsi",
                                      .summary = "depth behind a surge by Newton steps with a difference quotient",
                                      .method = regulafalsi_method,
                                      .check = accurate::regulafalsi,
                                      .data_warnings = accurate::regulafalsi_data,
                                      .plot = plot};

}  // namespace programs
