// parabolicarea as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>

#include "accurate/parabolicarea.h"
#include "app/app.h"
#include "programs/parabolicarea/parabolicarea.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace parabolicarea_series;

// The table's areas against elevation, the parabola through the three
// entries the interpolation used (over their two steps) and the area it
// gives at the wanted elevation.
std::string plot(const Shown& r) {
  float area[11] = {};  // A(0) to A(10): entries never read are zero, as in the run
  float low = 0, high = 0, left = 0, right = 0;
  bool any = false;
  const RecordedRow* at = nullptr;
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[1]) {
      at = &row;
      continue;
    }
    area[static_cast<int>(row.values[0])] = row.values[2];
    left = any ? std::min(left, row.values[1]) : row.values[1];
    right = any ? std::max(right, row.values[1]) : row.values[1];
    low = std::min(low, row.values[2]);
    high = std::max(high, row.values[2]);
    any = true;
  }
  std::string script = gnuplot_block(r.rows, kSeries[0], "table") + gnuplot_block(r.rows, kSeries[1], "at");
  script +=
      "set title 'Reservoir surface area: a parabola through three table entries'\n"
      "set xlabel 'elevation (unit of Z0 and DZ)'\nset ylabel 'surface area (unit of the table)'\n"
      "set grid\nset key top left\nset samples 400\n";
  std::string parabola = "NaN notitle";
  if (at != nullptr) {
    int i = static_cast<int>(at->values[0]);
    float z = at->values[2], dz = static_cast<float>(r.run.single("DZ"));
    float middle = z - at->values[1] * dz;  // the elevation of A(I)
    left = std::min(left, std::min(z, middle - dz));
    right = std::max(right, std::max(z, middle + dz));
    low = std::min(low, at->values[3]);
    high = std::max(high, at->values[3]);
    script += "AL = " + shortest(area[i - 1]) + "; AI = " + shortest(area[i]) + "; AU = " + shortest(area[i + 1]) +
              "; ZI = " + shortest(middle) + "; DZ = " + shortest(dz) + "\n";
    script +=
        "P(t) = (AI + (AU - AL)*0.5*t) + ((AL - AI*2) + AU)*0.5*t*t\n"
        "PZ(z) = (z >= ZI - abs(DZ) && z <= ZI + abs(DZ)) ? P((z - ZI)/DZ) : NaN\n";
    // Read off as on paper: up from the wanted elevation to the parabola,
    // across to the area axis.
    std::string point = shortest(z) + ", " + shortest(at->values[3]);
    script += "set arrow from " + shortest(z) + ", graph 0 to " + point + " nohead dashtype 2 lc 'black'\n";
    script += "set arrow from graph 0, first " + shortest(at->values[3]) + " to " + point +
              " nohead dashtype 2 lc 'black'\n";
    parabola = "PZ(x) lw 2 title sprintf('parabola through A(%d), A(%d), A(%d)', " + std::to_string(i - 1) + ", " +
               std::to_string(i) + ", " + std::to_string(i + 1) + "), "
               "NaN dashtype 2 lc 'black' title 'wanted elevation Z', "
               "$at using 3:4 with points pt 9 ps 2 lc 'dark-green' title 'interpolated AREA at Z'";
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
