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
std::string plot(const Shown& r) {
  float x0 = static_cast<float>(r.run.single("X0"));
  float least = x0, most = x0, low = 0, high = 0;
  std::string tangents = "$tangents << EOD\n", from = shortest(x0);
  for (const RecordedRow& row : r.rows) {
    least = std::min(least, row.values[1]);
    most = std::max(most, row.values[1]);
    low = std::min(low, row.values[2]);
    high = std::max(high, row.values[2]);
    tangents += from + " " + shortest(row.values[1]) + "\n";
    from = shortest(row.values[1]);
  }
  tangents += "EOD\n";
  float span = std::max(most - least, 1e-3f * std::max(1.0f, std::abs(most)));
  std::string script = gnuplot_block(r.rows, kSeries[0], "steps") + tangents;
  script += kGrid;
  script += "A0 = " + r.item("A0") + "; A1 = " + r.item("A1") + "; A2 = " + r.item("A2") + "; A3 = " + r.item("A3") +
            "; OMEGA = " + r.item("OMEGA") + "; X0 = " + r.item("X0") + "\n";
  script +=
      "F(x) = ((A2*x + A1)*x + A0) + sin(OMEGA*x)*A3\n"
      "set title 'Newton-Raphson: the function and its successive estimates'\n"
      "set xlabel 'x'\nset ylabel 'F(x) = A0 + A1 x + A2 x^2 + A3 sin(OMEGA x)'\n"
      "set samples 1000\nset key bottom right\nset zeroaxis lt -1 lw 0.5\n";
  script += "set xrange [" + shortest(least - span / 20) + ":" + shortest(most + span / 20) + "]\n";
  // The range holds every estimate's value and the start's, computed by
  // gnuplot's F (the program does not store it).
  float fspan = std::max(high - low, 1.0f);
  script += "low = " + shortest(low - fspan / 12) + "; high = " + shortest(high + fspan / 20) + "\n";
  script += "set yrange [(F(X0) < low ? F(X0) - " + shortest(fspan / 20) + " : low):(F(X0) > high ? F(X0) + " +
            shortest(fspan / 20) + " : high)]\n";
  // Step numbers beside the estimates that stand apart from the one before.
  float previous = x0;
  for (const RecordedRow& row : r.rows) {
    if (std::abs(row.values[1] - previous) > span / 25)
      script += "set label '" + shortest(row.values[0]) + "' at " + shortest(row.values[1]) + ", " +
                shortest(row.values[2]) + " offset 0.6, -1\n";
    previous = row.values[1];
  }
  script +=
      "plot F(x) title 'F(x)' lw 2, "
      "$tangents using 1:(F($1)):($2 - $1):(-F($1)) with vectors nohead dashtype 2 lc 'gray40' "
      "title 'tangent of each step', "
      "'+' using (X0):(F(X0)) every ::0::0 with points pt 6 ps 1.5 lc 'black' title 'starting estimate X0', "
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
