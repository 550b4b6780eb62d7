// simpsonrule as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>
#include <string_view>

#include "accurate/simpsonrule.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/simpsonrule/simpsonrule.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace simpsonrule_series;

// The integrand over the limits with the area under it and its nodes, and
// on the right-hand axis the running integral at each pair's right end.
std::string plot(const PlottedRun& run) {
  // The integral as printed (the last pair's V), in the legend of the area.
  std::string integral;
  if (std::vector<const accurate::Result*> totals = run.view.results_named("V"); !totals.empty())
    integral = ", V = " + totals.back()->printed;
  std::string script = gnuplot_block(run.rows, kSeries[0], "nodes") + gnuplot_block(run.rows, kSeries[1], "pairs");
  script += kGrid;
  // The integrand as the accurate check computes it: over the limits for
  // the area, over the axis for its line.
  const accurate::SimpsonIntegral integrand;
  auto g = [&](double y) { return integrand.g(y); };
  script += curve_block("area", {.from = integrand.a, .to = integrand.b, .samples = 400}, g) +
            curve_block("integrand", {.from = 0.95, .to = 2.05, .samples = 400}, g);
  script +=
      "set title \"Simpson's rule by pairs: G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2\"\n"
      "set xlabel 'Y'\nset ylabel 'integrand G(Y)'\nset y2label 'integral V from 1 to Y'\n"
      "set xrange [0.95:2.05]\nset yrange [0:65]\nset y2range [0:50]\n"
      "set ytics nomirror\nset y2tics\nset key top center\n"
      "plot $area using 1:2 with filledcurves y1=0 fs transparent solid 0.15 lc 'royalblue' "
      "title 'area integrated, Y from 1 to 2" + integral + "', "
      "$integrand with lines lw 2 lc 'royalblue' title 'integrand G(Y)', "
      "$nodes using 2:3 with points pt 7 ps 1.1 lc 'dark-red' title 'integrand G(Y) at the nodes', "
      "$pairs using 1:2 axes x1y2 with linespoints pt 5 lc 'dark-green' "
      "title \"integral V up to each pair's right end (right axis)\"\n";
  return script;
}

}  // namespace

extern const app::Program simpsonrule{.name = "simpsonrule",
                                      .summary = "Simpson's rule by pairs: 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2",
                                      .method = simpsonrule_method,
                                      .check = accurate::simpsonrule,
                                      .plot = plot};

}  // namespace programs
