// parabolicarea as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <string>

#include "accurate/parabolicarea.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/parabolicarea/parabolicarea.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace parabolicarea_series;

// The table's areas against elevation, the parabola through the three
// entries the interpolation used (over their two steps) and the area it
// gives at the wanted elevation.
std::string plot(const PlottedRun& run) {
  bool read[11] = {};  // A(0) to A(10): the entries the table has
  float low = 0, high = 0, left = 0, right = 0;
  bool any = false;
  const RecordedRow* at = nullptr;
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[1]) {
      at = &row;
      continue;
    }
    int k = static_cast<int>(row.values[0]);
    if (k >= 0 && k <= 10) read[k] = true;
    left = any ? std::min(left, row.values[1]) : row.values[1];
    right = any ? std::max(right, row.values[1]) : row.values[1];
    low = std::min(low, row.values[2]);
    high = std::max(high, row.values[2]);
    any = true;
  }
  std::string script = gnuplot_block(run.rows, kSeries[0], "table") + gnuplot_block(run.rows, kSeries[1], "at");
  script += kGrid;
  script +=
      "set title 'Reservoir surface area: a parabola through three table entries'\n"
      "set xlabel 'elevation (unit of Z0 and DZ)'\nset ylabel 'surface area (unit of the table)'\n"
      "set key top left\n";
  std::string parabola = "NaN notitle";
  int i = at != nullptr ? static_cast<int>(at->values[0]) : 0;
  if (at != nullptr && i >= 1 && i <= 9) {
    float z = at->values[2], dz = static_cast<float>(run.view.single("DZ"));
    float middle = z - at->values[1] * dz;  // the elevation of A(I)
    // The parabola is drawn from Z over the entries of the three that the
    // table has: an entry it lacks (taken as 0 by the run) is not drawn.
    float from = z, to = z;
    std::string lacking;
    for (int k : {i - 1, i, i + 1}) {
      float zk = middle + static_cast<float>(k - i) * dz;
      if (read[k]) {
        from = std::min(from, zk);
        to = std::max(to, zk);
      } else {
        lacking += (lacking.empty() ? "" : ", ") + ("A(" + std::to_string(k) + ")");
      }
    }
    left = std::min(left, from);
    right = std::max(right, to);
    low = std::min(low, at->values[3]);
    high = std::max(high, at->values[3]);
    // The parabola through the three entries, as the accurate check takes
    // it, over the axis where it is drawn.
    const accurate::AreaTable table = accurate::AreaTable::of(run.view);
    float span = std::max(right - left, 1.0f);
    script += curve_block("parabola", {.from = left - span / 20, .to = right + span / 20, .samples = 400}, [&](double e) {
      return e >= from && e <= to ? table.through(i - 1, i + 1, e) : std::nan("");
    });
    // Read off as on paper: up from the wanted elevation to the parabola,
    // across to the area axis.
    std::string point = shortest(z) + ", " + shortest(at->values[3]);
    script += "set arrow from " + shortest(z) + ", graph 0 to " + point + " nohead dashtype 2 lc 'black'\n";
    script += "set arrow from graph 0, first " + shortest(at->values[3]) + " to " + point +
              " nohead dashtype 2 lc 'black'\n";
    parabola = "$parabola with lines lw 2 title sprintf('parabola through A(%d), A(%d), A(%d)', " + std::to_string(i - 1) + ", " +
               std::to_string(i) + ", " + std::to_string(i + 1) + ")" +
               (lacking.empty() ? std::string() : " . ' (' . '" + lacking + " not in the table: taken as 0)'") + ", " +
               marker_key("sprintf('wanted elevation Z = %g', " + shortest(z) + ")") + ", "
               "$at using 3:4 with points pt 9 ps 2 lc 'dark-green' title 'interpolated AREA = " +
               shortest(at->values[3]) + " at Z'";
  }
  float span = std::max(right - left, 1.0f), aspan = std::max(high - low, 1.0f);
  script += "set xrange [" + shortest(left - span / 20) + ":" + shortest(right + span / 20) + "]\n";
  script += "set yrange [" + shortest(low - aspan / 20) + ":" + shortest(high + aspan / 10) + "]\n";
  script += "plot " + parabola +
            ", $table using 2:3 with points pt 7 ps 1.3 lc 'dark-red' title 'table of surface areas A(k)', "
            "$table using 2:3:(sprintf('A(%d)', $1)) with labels offset 0, 1 notitle\n";
  return script;
}

}  // namespace

extern const app::Program parabolicarea{.name = "parabolicarea",
                                        .summary = "reservoir area at an elevation, by parabolic interpolation",
                                        .method = parabolicarea_method,
                                        .check = accurate::parabolicarea,
                                        .data_warnings = accurate::parabolicarea_data,
                                        .plot = plot};

}  // namespace programs
