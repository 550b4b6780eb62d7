// trapjump as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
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
std::string plot(const PlottedRun& run) {
  float yc = 0, y2 = 0;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[1]) yc = row.values[1];
    if (row.series == &kSeries[0]) y2 = row.values[1];
  }
  // The momentum function as the accurate check computes it: along the
  // depths drawn, and at each depth the critical search tested.
  const accurate::JumpChannel channel{run.view.single("G"), run.view.single("Q"), run.view.single("B"), run.view.single("M")};
  const float y1 = 0.5f * yc;
  std::string script = gnuplot_block(run.rows, kSeries[0], "conjugate") + "$critical << EOD\n";
  for (const RecordedRow& row : run.rows)
    if (row.series == &kSeries[1]) script += gnuplot_number(channel.momentum(row.values[1])) + " " + shortest(row.values[1]) + "\n";
  script += "EOD\n";
  script += curve_block("momentum", {.from = 0.4 * double(y1), .to = 3.2 * double(yc), .samples = 400},
                        [&](double y) { return channel.momentum(y); });
  script += kGrid;
  const double m1 = channel.momentum(y1), mt = channel.momentum(3 * double(yc));
  script += "YC = " + shortest(yc) + "; Y1 = " + shortest(y1) + "; Y2 = " + shortest(y2) + "\n";
  script += "M1 = " + gnuplot_number(m1) + "; MX = " + gnuplot_number(1.1 * std::max(m1, mt)) + "\n";
  script +=
      "set title 'Hydraulic jump: momentum function against depth'\n"
      "set xlabel 'momentum function M = A zbar + Q^2/(G A) (" + run.unit("m^3 or ft^3") + ")'\nset ylabel 'depth Y (" + run.unit("m or ft") + ")'\n"
      "set key top left box\n"
      "set xrange [0:MX]\nset yrange [0:4.2*YC]\n"
      "set arrow from M1, Y1 to M1, Y2 head filled size screen 0.02,25 fixed lw 2 lc rgb '#1f5fbf'\n"
      "set label 'jump' at M1, 0.5*(Y1 + Y2) offset 1, 0\n"
      "plot $momentum using 2:1 with lines lw 2 lc rgb 'black' title 'momentum function M(Y)', "
      "YC dashtype 3 lw 2 lc rgb '#c62828' title sprintf('critical depth YC = %.4f " + run.unit("m or ft") + "', YC), "
      "'+' using (M1):(Y1) with points pt 9 ps 2 lc rgb '#1f5fbf' title sprintf('depth before the jump Y1 = %.4f " +
      run.unit("m or ft") + "', Y1), "
      "$critical using 1:2 with points pt 6 ps 1.5 lc rgb '#c62828' title '" +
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
