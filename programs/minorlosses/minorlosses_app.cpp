// minorlosses as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>

#include "accurate/minorlosses.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/minorlosses/minorlosses.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace minorlosses_series;

// The discharge and the friction factor pass by pass (the factor from the
// data's starting value at pass 0), on two axes.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "passes");
  script += kGrid;
  float qlo = 0, qhi = 0, flo = 0, fhi = 0;
  bool any = false;
  for (const RecordedRow& row : run.rows) {
    qlo = any ? std::min(qlo, row.values[2]) : row.values[2];
    qhi = any ? std::max(qhi, row.values[2]) : row.values[2];
    flo = any ? std::min(flo, row.values[1]) : row.values[1];
    fhi = any ? std::max(fhi, row.values[1]) : row.values[1];
    any = true;
  }
  std::string start;  // the data's starting factor, at pass 0
  if (run.complete) {
    float f0 = static_cast<float>(run.view.single("F"));
    flo = any ? std::min(flo, f0) : f0;
    fhi = any ? std::max(fhi, f0) : f0;
    script += "$start << EOD\n0 " + shortest(f0) + "\nEOD\n";
    if (any)  // the first pass's step away from it
      script += "set arrow from 0, second " + shortest(f0) + " to 1, second " + shortest(run.rows.front().values[1]) +
                " nohead dashtype 2 lc 'dark-orange'\n";
    start = "$start using 1:2 axes x1y2 with points pt 4 ps 1.5 lc 'dark-orange' title 'starting friction factor F (data)', ";
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(run.fault) + "' at graph 0.02, graph 0.06\n";
  }
  // (0.01 of a unit of discharge of the data's beyond them, in the units shown.)
  float qm = (qhi - qlo) * 0.15f + static_cast<float>(run.in_shown("m^3/s or ft^3/s", 0.01f)), fm = (fhi - flo) * 0.15f + 0.0001f;
  script +=
      "set title 'Pipe with friction and minor losses: successive substitution, pass by pass'\n"
      "set xlabel 'pass I'\nset ylabel 'discharge Q (" + run.unit("m^3/s or ft^3/s") + ")'\nset y2label 'friction factor F'\n"
      "set xrange [-0.5:4.5]\nset xtics 1\nset ytics nomirror\nset y2tics\n"
      "set key top right\n";
  script += "set yrange [" + shortest(qlo - qm) + ":" + shortest(qhi + qm) + "]\n";
  script += "set y2range [" + shortest(flo - fm) + ":" + shortest(fhi + fm) + "]\n";
  script += "plot " + start + (any ? "$passes using 1:2 axes x1y2 with linespoints pt 5 dashtype 2 lc 'dark-orange' "
                                     "title 'friction factor F after each pass', "
                                   : std::string());
  script += any ? "$passes using 1:3 with linespoints pt 7 lw 2 lc 'blue' title 'discharge of each pass'\n"
                : "NaN with linespoints pt 7 lc 'blue' title 'discharge of each pass'\n";
  return script;
}

}  // namespace

extern const app::Program minorlosses{.name = "minorlosses",
                                      .summary = "discharge of a pipe with friction and minor losses, by iteration",
                                      .method = minorlosses_method,
                                      .check = accurate::minorlosses,
                                      .data_warnings = accurate::minorlosses_data,
                                      .plot = plot};

}  // namespace programs
