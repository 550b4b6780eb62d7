// newtonroot as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <string>

#include "accurate/newtonroot.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/newtonroot/newtonroot.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace newtonroot_series;

// The function with its successive estimates on it and each step's tangent
// from the estimate before it down to the zero where the step lands.
std::string plot(const PlottedRun& run) {
  // The function as the accurate check computes it.
  const accurate::NewtonFunction model = accurate::NewtonFunction::from(run.view);
  float x0 = static_cast<float>(run.view.single("X0"));
  float least = x0, most = x0, low = 0, high = 0;
  // Each step's tangent: from the estimate before it, at the function's
  // value there, to the zero where the step lands.
  std::string tangents = "$tangents << EOD\n";
  float from = x0;
  for (const RecordedRow& row : run.rows) {
    least = std::min(least, row.values[1]);
    most = std::max(most, row.values[1]);
    low = std::min(low, row.values[2]);
    high = std::max(high, row.values[2]);
    const double f = model.f(from);
    tangents += shortest(from) + " " + gnuplot_number(f) + " " + gnuplot_number(double(row.values[1]) - from) + " " + gnuplot_number(-f) + "\n";
    from = row.values[1];
  }
  tangents += "EOD\n";
  float span = std::max(most - least, 1e-3f * std::max(1.0f, std::abs(most)));
  const float left = least - span / 20, right = most + span / 20;
  std::string script = gnuplot_block(run.rows, kSeries[0], "steps") + tangents +
                       curve_block("f", {.from = left, .to = right, .samples = 1000}, [&](double x) { return model.f(x); });
  script += kGrid;
  const double fx0 = model.f(x0);
  script += "X0 = " + run.item("X0") + "; FX0 = " + gnuplot_number(fx0) + "\n";
  script +=
      "set title 'Newton-Raphson: the function and its successive estimates'\n"
      "set xlabel 'x'\nset ylabel 'F(x): A0 + A1 x + A2 x^2 + A3 sin(OMEGA x)'\n"
      "set key bottom right\nset zeroaxis lt -1 lw 0.5\n";
  script += "set xrange [" + shortest(left) + ":" + shortest(right) + "]\n";
  // The range holds every estimate's value and the start's (the program
  // does not store it).
  float fspan = std::max(high - low, 1.0f);
  const double bottom = low - fspan / 12, top = high + fspan / 20;
  script += "set yrange [" + gnuplot_number(fx0 < bottom ? fx0 - fspan / 20 : bottom) + ":" +
            gnuplot_number(fx0 > top ? fx0 + fspan / 20 : top) + "]\n";
  // Step numbers beside the estimates that stand apart from the one before.
  float previous = x0;
  for (const RecordedRow& row : run.rows) {
    if (std::abs(row.values[1] - previous) > span / 25)
      script += "set label '" + shortest(row.values[0]) + "' at " + shortest(row.values[1]) + ", " +
                shortest(row.values[2]) + " offset 0.6, -1\n";
    previous = row.values[1];
  }
  script +=
      "plot $f with lines title 'F(x)' lw 2, "
      "$tangents using 1:2:3:4 with vectors nohead dashtype 2 lc 'gray40' "
      "title 'tangent of each step', "
      "'+' using (X0):(FX0) every ::0::0 with points pt 6 ps 1.5 lc 'black' title 'starting estimate X0', "
      "$steps using 2:3 with points pt 7 ps 1.3 lc 'dark-red' title 'successive estimates X'\n";
  return script;
}

}  // namespace

extern const app::Program newtonroot{.name = "newtonroot",
                                     .summary = "a root of a quadratic plus a sine term by nine Newton-Raphson steps",
                                     .method = newtonroot_method,
                                     .check = accurate::newtonroot,
                                     .data_warnings = accurate::newtonroot_data,
                                     .plot = plot};

}  // namespace programs
