// gatemoment as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>

#include "accurate/gatemoment.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/gatemoment/gatemoment.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace gatemoment_series;

// The pressure moment about the hinge against the wetted angle, in degrees
// as THETAO prints it, with the trial angles of the bisection, the moment of
// the weight it must balance and the balancing angle. The curve is the same
// integral by a fine rule (400 steps), which the program's rule follows to
// a few parts in 10^5.
std::string plot(const PlottedRun& run) {
  auto item = [&](const char* name) { return static_cast<float>(run.view.single(name)); };
  float moment = item("B") * item("W");
  float top = moment;  // the largest moment drawn sets the top of the axis
  float tl = 0, tu = 3.1416f;
  for (const RecordedRow& row : run.rows) {
    if (row.series != &kSeries[0]) continue;
    top = std::max(top, row.values[4]);
    // The bracket after this pass, as the program narrows it.
    tu = row.values[1];
    tl = row.values[2];
    if (row.values[4] > moment) {
      tu = row.values[3];
    } else {
      tl = row.values[3];
    }
  }
  std::string script = gnuplot_block(run.rows, kSeries[0], "passes");
  script += kGrid;
  script += "MOMENT = " + shortest(moment) + "\n";
  // The pressure moment against the wetted angle in degrees, as the
  // accurate check computes it.
  const accurate::Gate gate = accurate::Gate::of(run.view);
  script += curve_block("moment", {.from = 0, .to = 180, .samples = 181},
                        [&](double degrees) { return gate.moment(degrees / (180 / 3.1416)); });
  script +=
      "DEG = 180 / 3.1416\n"
      "set title 'Moment on a hinged circular gate against the wetted angle'\n"
      "set xlabel 'wetted angle at the gate centre (degrees)'\nset ylabel 'moment about the hinge (" + run.unit("N m or ft-lb") + ")'\n"
      "set xrange [0:180]\nset xtics 0, 30, 180\n"
      "set key top left box\n";
  // No moment to draw (no water, no weight) leaves gnuplot's own top.
  script += top > 0 ? "set yrange [0:" + shortest(top * 1.15f) + "]\n" : "set yrange [0:*]\n";
  script += "THETAO = " + shortest((tl + tu) * 90 / 3.1416f) + "\n";
  // The balancing depth above the gate's lowest point, as printed, beside
  // the balancing angle's line.
  if (const accurate::Result* depth = run.view.result("DEPTH"))
    script += "set label 3 'balancing depth DEPTH = " + accurate::shown(depth->value, "%.4f") +
              " " + run.unit("m or ft") + "' at THETAO, graph 0.45 right offset -0.8, 0 front\n";
  script +=
      marker_line("THETAO") +
      "plot $moment with lines title 'pressure moment about the hinge' lw 2, "
      "MOMENT title sprintf('moment to balance, B W = %g " + run.unit("N m or ft-lb") + "', MOMENT) dashtype 3 lw 2 lc 'red', " +
      marker_key("sprintf('balancing angle THETAO = %.2f degrees', THETAO)") + ", "
      "$passes using ($4 * DEG):5 with linespoints pt 7 title 'moment at the trial angles', "
      "$passes using ($4 * DEG):5:($1 <= 3 ? sprintf('%d', $1) : '') with labels offset -1, 0.8 notitle\n";
  return script;
}

}  // namespace

extern const app::Program gatemoment{.name = "gatemoment",
                                     .summary = "water level that balances a hinged circular gate, by bisection",
                                     .method = gatemoment_method,
                                     .check = accurate::gatemoment,
                                     .data_warnings = accurate::gatemoment_data,
                                     .plot = plot};

}  // namespace programs
