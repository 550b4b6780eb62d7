// reservoirempty as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <string>

#include "accurate/reservoirempty.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/reservoirempty/reservoirempty.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace reservoirempty_series;

// The head against time at every step down to the end head 20, with the
// end head as a line and the time the report prints where the line across
// the last step crosses it.
constexpr std::string_view kEnd = "dashtype 4 lw 1.5 lc 'dark-red'";  // the marker of the end time

std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[0], "march");
  script += kGrid;
  script +=
      "set title 'Emptying of a reservoir through a pipe: head against time'\n"
      "set xlabel 'time T (s)'\nset ylabel 'reservoir head H (" + run.unit("m or ft") + ")'\n"
      "set key left center\nset offsets 0, 0, graph 0.05, graph 0.05\n";
  std::string end;
  float first = 0, last = 0;  // the times of the first and last steps
  bool any = false;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[1]) end = shortest(row.values[0]);
    if (row.series != &kSeries[0]) continue;
    if (!any) first = row.values[0];
    last = row.values[0];
    any = true;
  }
  // A margin of a step or two on either side, so no point sits on the frame.
  float margin = (last - first) / 30 + 1;
  script += "set xrange [" + shortest(first - margin) + ":" + shortest(last + margin) + "]\n";
  if (!end.empty()) {
    script += "TEND = " + end + "\n";
    script += marker_line("TEND", kEnd);
  }
  // The march ends at a head of 20 in the data's units.
  const std::string head = shortest(static_cast<float>(run.in_shown("m or ft", 20)));
  script +=
      "plot $march using 1:2 with linespoints pt 7 ps 0.8 title 'head H at every step', " + head +
      " with lines dashtype 2 lc 'black' title 'end head " + head + " " + run.unit("m or ft") + "'";
  if (!end.empty()) script += ", " + marker_key("sprintf('time at head " + head + ": %.2f s', TEND)", kEnd);
  script += "\n";
  return script;
}

}  // namespace

extern const app::Program reservoirempty{.name = "reservoirempty",
                                         .summary = "time for a reservoir emptying through a pipe to fall to head 20",
                                         .method = reservoirempty_method,
                                         .check = accurate::reservoirempty,
                                         .data_warnings = accurate::reservoirempty_data,
                                         .plot = plot};

}  // namespace programs
