// parallelpipes as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "accurate/parallelpipes.h"
#include "app/app.h"
#include "app/picture.h"
#include "app/pipe_table.h"
#include "programs/parallelpipes/parallelpipes.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace parallelpipes_series;

// The pipes' total discharge against the head loss they share, each pipe's
// own discharge, from the explicit relation in double precision, with the
// head losses the bisection tried, the total discharge QQ and the printed
// head loss. A run that stopped early shows only the steps it recorded.
std::string plot(const PlottedRun& run) {
  std::string script = gnuplot_block(run.rows, kSeries[1], "bisection") + gnuplot_block(run.rows, kSeries[0], "pipes");
  script += kGrid;
  float top = 0, right = 0;  // the discharges and head losses recorded
  bool bisected = false, printed = false;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[1]) {
      top = std::max(top, row.values[2]);
      right = std::max(right, row.values[1] * row.values[1]);
      bisected = true;
    } else {
      top = std::max(top, row.values[5]);  // Q of each pipe
      printed = true;
    }
  }
  // The margins beyond them: a foot of head loss and a cubic foot a second
  // (of the data's units), in the units shown.
  const float loss_margin = static_cast<float>(run.in_shown("m or ft", 1));
  const float flow_margin = static_cast<float>(run.in_shown("m^3/s or ft^3/s", 1));
  std::string curves;
  if (run.complete) {
    int n = static_cast<int>(run.view.single("N"));
    script += "QQ = " + gnuplot_real(static_cast<float>(run.view.single("QQ"))) + "\n";
    for (int i = 1; i <= n; ++i)
      curves += "$pipe" + std::to_string(i) + " with lines dashtype 2 title 'pipe " + std::to_string(i) + "', ";
    top = std::max(top, static_cast<float>(run.view.single("QQ")));
    curves = "$total with lines lw 2 lc 'dark-violet' title 'total discharge of the pipes', " + curves +
             "QQ lc 'black' title 'total discharge QQ', ";
    if (const accurate::Result* hff = run.view.result("HFF")) {
      std::string x = shortest(static_cast<float>(hff->value));
      script += marker_line(x, "dashtype 3 lw 2 lc 'black'");
      curves += marker_key("'printed head loss HFF'", "dashtype 3 lw 2 lc 'black'") + ", ";
    }
  } else {
    script += "set label 1 'the run stopped: " + gnuplot_text(run.fault) + "' at graph 0.02, graph 0.94\n";
  }
  script +=
      "set title 'Pipes in parallel: discharge against the head loss they share'\n"
      "set xlabel 'head loss between A and B (" + run.unit("m or ft") + ")'\nset ylabel 'discharge (" + run.unit("m^3/s or ft^3/s") + ")'\n"
      "set key top left box\nset samples 1000\n";
  script += "set xrange [0:" + shortest(right * 1.05f + loss_margin) + "]\n";
  // Each pipe's discharge and their total against the head loss, as the
  // accurate check computes them with the program's explicit relation.
  if (run.complete) {
    const accurate::ParallelPipes model = accurate::ParallelPipes::from(run.view);
    const Sampling losses{.from = 0, .to = right * 1.05f + loss_margin, .samples = 1000};
    script += curve_block("total", losses, [&](double h) { return model.total(std::sqrt(h)); });
    for (int i = 0; i < model.N; ++i)
      script += curve_block(("pipe" + std::to_string(i + 1)).c_str(), losses,
                            [&](double h) { return model.q(i, std::sqrt(h)); });
  }
  script += "set yrange [0:" + shortest(top * 1.3f + flow_margin) + "]\n";
  if (printed) curves += "$pipes using 5:6 with points pt 9 ps 1.5 lc 'dark-green' title 'printed pipe discharges', ";
  script += "plot " + curves;
  script += bisected ? "$bisection using ($2**2):3 with linespoints pt 7 lc 'blue' title 'head losses tried by the bisection'\n"
                     : "NaN with linespoints pt 7 lc 'blue' title 'head losses tried by the bisection'\n";
  return script;
}

// The pipe table's velocity, friction factor and Reynolds number.
void pipe_columns(RecordedRow& row, std::span<const double> given, const record::Recording& so_far) {
  add_pipe_columns(kSeries[0], row, given, so_far);
}

}  // namespace

extern const app::Program parallelpipes{.name = "parallelpipes",
                                        .summary = "shared head loss and discharges of pipes in parallel",
                                        .method = parallelpipes_method,
                                        .check = accurate::parallelpipes,
                                        .data_warnings = accurate::parallelpipes_data,
                                        .plot = plot,
                                       .derive_row = pipe_columns};

}  // namespace programs
