// homologous as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>

#include "accurate/homologous.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/homologous/homologous.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace homologous_series;

// Head against discharge: the measured characteristic at its speed and the
// resized machine's at the chosen speed, with the required duty point and
// the duty the resized machine delivers at the required head.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "points");
  script += kGrid;
  script +=
      "set title 'Homologous characteristics: head against discharge at both speeds'\n"
      "set xlabel 'discharge Q (unit of Q)'\nset ylabel 'head H (unit of H1)'\n"
      "set key top right\nset offsets graph 0.05, graph 0.05, graph 0.08, graph 0.08\n";
  // The resized machine's speed and diameter, and the discharge it delivers
  // at the required head: the last sizing row.
  std::string sizing;
  for (const RecordedRow& row : run.rows)
    if (row.series == &kSeries[1])
      sizing = "N = " + shortest(row.values[1]) + "; D = " + shortest(row.values[0]) + "; QD = " +
               shortest(row.values[2]) + "\n";
  script += "HH = " + run.item("HH") + "; QQ = " + run.item("QQ") + "\n" + sizing;
  script +=
      "plot $points using 2:3 with linespoints pt 7 lw 2 title 'measured head H1 against discharge Q', "
      "$points using 5:6 with linespoints pt 5 lw 2 title ";
  script += sizing.empty() ? std::string("'resized head H against discharge'")
                           : std::string("sprintf('resized at N = %g, D = %.2f (units of N1, D1)', N, D)");
  script +=
      ", '+' using (QQ):(HH) every ::0::0 with points pt 6 ps 2.5 lw 2 lc 'black' "
      "title sprintf('required duty: QQ = %g at HH = %g', QQ, HH)";
  if (!sizing.empty()) {
    script +=
        ", '+' using (QD):(HH) every ::0::0 with points pt 3 ps 2.5 lw 2 lc 'dark-red' "
        "title sprintf('delivered at the required head: %.2f', QD)";
  }
  script += "\n";
  return script;
}

}  // namespace

extern const app::Program homologous{.name = "homologous",
                                     .summary = "homologous resizing of a turbomachine to a required duty point",
                                     .method = homologous_method,
                                     .check = accurate::homologous,
                                     .data_warnings = accurate::homologous_data,
                                     .plot = plot};

}  // namespace programs
