// trapjump as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>

#include "accurate/trapjump.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/trapjump/trapjump.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace trapjump_series;

// The momentum-depth diagram of the channel: the momentum function
// against depth, the critical depth at its least value, and the jump from
// Y1 up to the depth of equal momentum, with the depths each search tested.
std::string plot(const Shown& r) {
  float yc = 0, y2 = 0;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[1]) yc = row.values[1];
    if (row.series == &kSeries[0]) y2 = row.values[1];
  }
  std::string script = gnuplot_block(r.rows, kSeries[0], "conjugate") + gnuplot_block(r.rows, kSeries[1], "critical");
  script += kGrid;
  script += "Q = " + r.item("Q") + "; B = " + r.item("B") + "; M = " + r.item("M") + "; G = " + r.item("G") + "\n";
  script += "YC = " + shortest(yc) + "; Y1 = " + shortest(0.5f * yc) + "; Y2 = " + shortest(y2) + "\n";
  script +=
      "MF(y) = 0.5*y**2*B + y**3*M/3 + Q**2/((M*y + B)*y*G)\n"
      "M1 = MF(Y1); MT = MF(3*YC); MX = 1.1*(M1 > MT ? M1 : MT)\n"
      "set title 'Hydraulic jump: momentum function against depth'\n"
      "set xlabel 'momentum function M = A zbar + Q^2/(G A) (" + r.unit("m^3 or ft^3") + ")'\nset ylabel 'depth Y (" + r.unit("m or ft") + ")'\n"
      "set key top left box\nset samples 400\n"
      "set xrange [0:MX]\nset yrange [0:4.2*YC]\n"
      "set arrow from M1, Y1 to M1, Y2 head filled size screen 0.02,25 fixed lw 2 lc rgb '#1f5fbf'\n"
      "set label 'jump' at M1, 0.5*(Y1 + Y2) offset 1, 0\n"
      "plot sample [t=0.4*Y1:3.2*YC] '+' using (MF($1)):1 with lines lw 2 lc rgb 'black' title 'momentum function M(Y)', "
      "YC dashtype 3 lw 2 lc rgb '#c62828' title sprintf('critical depth YC = %.4f " + r.unit("m or ft") + "', YC), "
      "'+' using (M1):(Y1) with points pt 9 ps 2 lc rgb '#1f5fbf' title sprintf('depth before the jump Y1 = %.4f " +
      r.unit("m or ft") + "', Y1), "
      "$critical using (MF($2)):2 with points pt 6 ps 1.5 lc rgb '#c62828' title '" +
      std::string(kSeries[1].title) +
      " (within the picture)', "
      "$conjugate using 3:2 with linespoints pt 7 lc rgb '#e07b00' title '" +
      kSeries[0].title + "'\n";
  return script;
}

}  // namespace

extern const app::Program trapjump{.name = "trapjump",
                                   .summary = "hydraulic jump in a trapezoidal channel: depths, head loss and power",
                                   .method = trapjump_method,
                                   .check = accurate::trapjump,
                                   .data_warnings = accurate::trapjump_data,
                                   .plot = plot};

}  // namespace programs
