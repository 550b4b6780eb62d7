// simpsonsum as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>
#include <string_view>

#include "accurate/simpsonsum.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/simpsonsum/simpsonsum.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace simpsonsum_series;

// The integrand over the limits with the area under it and its nodes, each
// marked with its weight in the sum.
std::string plot(const PlottedRun& run) {
  // The integral as printed (the sum's V), in the legend of the area.
  std::string integral;
  if (std::vector<const accurate::Result*> totals = run.view.results_named("V"); !totals.empty())
    integral = ", V = " + totals.back()->printed;
  std::string script = gnuplot_block(run.rows, kSeries[0], "nodes");
  script += kGrid;
  // The integrand as the accurate check computes it: over the limits for
  // the area, over the axis for its line.
  const accurate::SimpsonIntegral integrand;
  auto g = [&](double y) { return integrand.g(y); };
  script += curve_block("area", {.from = integrand.a, .to = integrand.b, .samples = 400}, g) +
            curve_block("integrand", {.from = 0.95, .to = 2.05, .samples = 400}, g);
  script +=
      "set title 'One Simpson sum: G(Y) = 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2, weights 1, 4, 2, ..., 4, 1'\n"
      "set xlabel 'Y'\nset ylabel 'integrand G(Y)'\n"
      "set xrange [0.95:2.05]\nset yrange [0:50]\n"
      "set key bottom left title 'figure above a node: its weight W'\n"
      "plot $area using 1:2 with filledcurves y1=0 fs transparent solid 0.15 lc 'royalblue' "
      "title 'area integrated, Y from 1 to 2" + integral + "', "
      "$integrand with lines lw 2 lc 'royalblue' title 'integrand G(Y)', "
      "$nodes using 2:3 with points pt 7 ps 1.1 lc 'dark-red' title 'integrand G(Y) at the nodes', "
      "$nodes using 2:3:(sprintf('%d', $4)) with labels offset 0, 1 notitle\n";
  return script;
}

}  // namespace

extern const app::Program simpsonsum{.name = "simpsonsum",
                                     .summary = "one Simpson sum: 3.5 Y + ln Y + 40 sin(1.57 Y) from 1 to 2",
                                     .method = simpsonsum_method,
                                     .check = accurate::simpsonsum,
                                     .plot = plot};

}  // namespace programs
