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
std::string plot(const Shown& r) {
  std::string script = gnuplot_block(r.rows, kSeries[0], "force");
  script += kGrid;
  script += "R = " + r.item("R") + "; X = " + r.item("X") + "; TH = " + r.item("TH") + "; PI = " + r.item("PI") +
            "; SIGMA = " + r.item("SIGMA") + "\n";
  script +=
      "RAD = PI / 180\n"
      "WIDE(a) = (X*tan(a*RAD) + R) * cos(TH*RAD + a*RAD) * 2*PI*SIGMA\n"
      "NARROW(a) = cos(TH*RAD - a*RAD) * R * 2*PI*SIGMA\n"
      "set title 'Surface-tension force on a droplet in a conical tube'\n"
      "set xlabel 'cone angle AL (degrees)'\nset ylabel 'axial force (1/1000 of the force unit of SIGMA)'\n"
      "set xrange [-0.5:12.5]\nset xtics 0, 1, 12\nset samples 200\n"
      "set yrange [-0.1:*]\nset key bottom right\nset zeroaxis\n";
  script +=
      "plot WIDE(x) * 1000 title 'pull at the wide end, 2 PI SIGMA (X tan AL + R) cos(TH + AL)' lw 1.5 dashtype 3, "
      "NARROW(x) * 1000 title 'pull at the narrow end, 2 PI SIGMA R cos(TH - AL)' lw 1.5 dashtype 4, "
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
