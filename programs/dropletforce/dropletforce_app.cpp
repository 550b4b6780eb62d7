// dropletforce as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>

#include "accurate/dropletforce.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/dropletforce/dropletforce.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace dropletforce_series;

// The net force against cone angle as tabulated, and the pulls of the two
// ends whose difference it is, in thousandths of SIGMA's force unit
// (millinewtons for the built-in data, whose forces are fractions of one).
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "force");
  script += kGrid;
  // Each end's pull as the accurate check computes it, with the data's pi,
  // in thousandths.
  const accurate::Droplet droplet = accurate::Droplet::of(run.view);
  const Sampling angles{.from = -0.5, .to = 12.5, .samples = 200};
  script += curve_block("wide", angles, [&](double a) { return droplet.wide_pull(a, droplet.PI) * 1000; }) +
            curve_block("narrow", angles, [&](double a) { return droplet.narrow_pull(a, droplet.PI) * 1000; });
  script +=
      "set title 'Surface-tension force on a droplet in a conical tube'\n"
      "set xlabel 'cone angle AL (degrees)'\nset ylabel 'axial force (1/1000 of the force unit of SIGMA)'\n"
      "set xrange [-0.5:12.5]\nset xtics 0, 1, 12\n"
      "set yrange [-0.1:*]\nset key bottom right\nset zeroaxis\n";
  script +=
      "plot $wide with lines title 'pull at the wide end, 2 PI SIGMA (X tan AL + R) cos(TH + AL)' lw 1.5 dashtype 3, "
      "$narrow with lines title 'pull at the narrow end, 2 PI SIGMA R cos(TH - AL)' lw 1.5 dashtype 4, "
      "$force using 1:($2 * 1000) with linespoints pt 7 lw 2 title 'net force against cone angle'\n";
  return script;
}

}  // namespace

extern const app::Program dropletforce{.name = "dropletforce",
                                       .summary = "net surface-tension force on a droplet in a conical tube",
                                       .method = dropletforce_method,
                                       .check = accurate::dropletforce,
                                       .data_warnings = accurate::dropletforce_data,
                                       .plot = plot};

}  // namespace programs
