// wsprofile as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "accurate/wsprofile.h"
#include "app/app.h"
#include "app/picture.h"
#include "programs/wsprofile/wsprofile.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace wsprofile_series;

// What an engineer draws of each data set, one panel a set: the bed, the
// water surface through the computed depths and the energy line against
// the station from the channel's upstream end, with the normal and the
// critical depth above the bed over the set's own channel; the panel's
// title names the profile type. A profile computed upstream from a
// downstream control is drawn from the channel's downstream end, XL - X, so
// every set reads with the flow from left to right. Elevations are above
// the lowest point of the set's bed. A profile that ends before the
// channel does (it reached its last depth, or the run stopped) is marked
// at its end. The first kPanels sets are drawn; a note names the others.
constexpr std::size_t kPanels = 6;

// A step of 1, 2 or 5 times a power of ten that cuts `span` into three to
// seven parts: a panel as short as a sixth of the canvas keeps its tick
// labels apart.
float tick_step(float span) {
  float step = std::pow(10.0f, std::floor(std::log10(span / 4)));
  // Bound: three passes, 1 to 2 to 5 to 10 times the power.
  for (float factor : {2.0f, 2.5f, 2.0f})
    if (span / step > 7) step *= factor;
  return step;
}

std::string plot(const PlottedRun& run) {
  struct Set {
    int number;
    std::vector<float> control;  // YN, YC, YD, SG, DY
    std::vector<const RecordedRow*> rows;
    float length = 0, slope = 0;
  };
  // The sets in the order of their control rows, and each profile row in
  // its set's list: one pass over the rows, so that a data file of many
  // sets costs no more per set than a short one. Sets past the panels
  // are counted, not kept.
  std::vector<Set> sets;
  std::size_t all_sets = 0;
  std::unordered_map<int, std::size_t> set_of;  // a set's number: its place in `sets`
  for (const RecordedRow& row : run.rows) {
    if (row.series == &kSeries[1] && !set_of.contains(row.set)) {
      ++all_sets;
      if (sets.size() < kPanels) {
        set_of.emplace(row.set, sets.size());
        sets.push_back({row.set, row.values, {}});
      }
    }
    if (row.series != &kSeries[0]) continue;
    if (auto at = set_of.find(row.set); at != set_of.end()) sets[at->second].rows.push_back(&row);
  }
  all_sets += run.left_out;  // the sets a run kept apart from the picture's
  // No set reached its control section: nothing to draw, which gnuplot says.
  if (sets.empty()) return "$profile << EOD\nEOD\nset xrange [0:0]\nset yrange [0:0]\nplot $profile using 1:2 notitle\n";
  for (Set& set : sets) {
    set.length = static_cast<float>(run.view.single("XL", set.number));
    set.slope = static_cast<float>(run.view.single("S0", set.number));
  }
  auto station = [](const Set& set, float x) { return set.control[3] < 0 ? set.length - x : x; };

  // The panels' grid: one column up to three sets, two beyond; the top of
  // the canvas holds the title, its foot the legend.
  std::size_t n = sets.size(), columns = n <= 3 ? 1 : 2, rows = (n + columns - 1) / columns;
  std::string notes;
  if (all_sets > n)
    notes = "sets " + std::to_string(n + 1) + " to " + std::to_string(all_sets) + " not drawn: the first " +
            std::to_string(n) + " of " + std::to_string(all_sets) + " data sets are shown (the CSV export lists them all)";
  if (!run.complete) notes += (notes.empty() ? "" : "; ") + ("run stopped: " + std::string(run.fault));
  const double top = notes.empty() ? 0.93 : 0.9, foot = 0.12, height = (top - foot) / static_cast<double>(rows);
  const double width = 1.0 / static_cast<double>(columns);
  auto at = [](double v) { return accurate::shown(v, "%.4f"); };

  std::string script = "unset label 99\nset multiplot title '" +
                       std::string(n == 1 ? "Water-surface profile" : "Water-surface profiles, one panel a data set") +
                       ": bed, water surface and energy line, flow from left to right'\n";
  script += std::string(kGrid) + "unset key\nset tics front\n";
  bool short_end = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Set& set = sets[k];
    std::string unit = run.unit("m or ft", set.number);  // as the set's UNIT settles it
    std::string name = "set" + std::to_string(set.number);
    // Every computed depth at its station: the distance itself, or XL - X
    // for a set drawn from its downstream end, reckoned in double from the
    // two decimals and written to the last digit that double needs.
    // The bed falls by S0 per unit of station; its lowest point is at 0.
    // Its elevation at each station, in double, is the fourth column.
    float drop = set.slope * set.length, low = std::min(0.0f, drop);
    const double bed_slope = std::strtod(shortest(set.slope).c_str(), nullptr),
                 bed_low = std::strtod(shortest(low).c_str(), nullptr);
    double length = std::strtod(shortest(set.length).c_str(), nullptr);
    auto bed_at = [&](double s) { return gnuplot_number(bed_slope * (length - s) - bed_low); };
    script += "$" + name + " << EOD\n";
    float left = 0, right = set.length;
    for (const RecordedRow* row : set.rows) {
      std::string x = shortest(row->values[0]);
      double s = std::strtod(x.c_str(), nullptr);
      if (set.control[3] < 0) x = accurate::shown(s = length - s, "%.17g");
      script += x + " " + shortest(row->values[1]) + " " + shortest(row->values[2]) + " " + bed_at(s) + "\n";
      left = std::min(left, station(set, row->values[0]));
      right = std::max(right, station(set, row->values[0]));
    }
    script += "EOD\n";
    float yn = set.control[0], yc = set.control[1], yd = set.control[2];
    bool normal = set.slope > 0;  // no normal depth on a flat or adverse bed (the run's YN is 3 YC there)
    auto bed = [&](float s) { return set.slope * (set.length - s) - low; };
    float lowest = std::min(bed(left), bed(right)), highest = std::max(bed(left), bed(right)) + std::max(yc, yd);
    if (normal) highest = std::max(highest, std::max(bed(0), bed(set.length)) + yn);
    for (const RecordedRow* row : set.rows)
      highest = std::max(highest, bed(station(set, row->values[0])) + std::max(row->values[1], row->values[2]));
    float span = std::max(highest - lowest, 1e-3f);

    // In reading order: left to right, then down; a panel with none below
    // it carries the station's label.
    std::size_t column = k % columns, line = k / columns;
    bool bottom = line == rows - 1 || k + columns >= n;
    double x0 = static_cast<double>(column) * width, y1 = top - static_cast<double>(line) * height;
    script += "set lmargin at screen " + at(x0 + (columns == 1 ? 0.085 : 0.09)) + "\nset rmargin at screen " +
              at(x0 + width - 0.025) + "\nset tmargin at screen " + at(y1 - 0.055) + "\nset bmargin at screen " +
              at(y1 - height + (bottom ? 0.085 : 0.04)) + "\n";
    script += std::string(bottom ? "set xlabel 'station from the upstream end (" + unit + ")' offset 0, 0.3\n"
                                 : "unset xlabel\n") +
              "set ylabel 'elevation (" + unit + ")'\n";
    // The title names the set, its profile type, its slope and its control;
    // in a half-width panel without the words a reader can spare.
    std::string type(profile_type(yn, yc, set.slope, yd));
    std::string control = std::string(set.control[3] < 0 ? "downstream" : "upstream") + " at YD = " +
                          accurate::shown(yd, "%.3f") + " " + unit;
    std::string title = "set " + std::to_string(set.number) + ": " + type +
                        (columns == 1 ? " profile, S0 = " : ", S0 = ") + accurate::shown(set.slope, "%g") +
                        (columns == 1 ? ", control " + control : ", YD = " + accurate::shown(yd, "%.3f") + " " + unit);
    script += "set title '" + gnuplot_text(title) + "' offset 0, -0.6\n";
    float margin = (right - left) * 0.01f;
    script += "set xrange [" + shortest(left - margin) + ":" + shortest(right + margin) + "]\n";
    script += "set yrange [" + shortest(lowest - span * 0.06f) + ":" + shortest(highest + span * 0.12f) + "]\n";
    script += "set ytics " + shortest(tick_step(span * 1.18f)) + "\n";
    script += "$channel << EOD\n0 " + bed_at(0) + "\n" + shortest(set.length) + " " + bed_at(length) + "\nEOD\n";
    // Where the profile ends short of the channel: its last row's station.
    script += "unset label 1\n";
    const RecordedRow* last = set.rows.empty() ? nullptr : set.rows.back();
    // It ends short where its last row is not at the channel length; the
    // run stopped in it where it holds the run's last row and fewer rows
    // than its 30 increments (60 on a steep slope from upstream) make.
    bool ends_short = last != nullptr && last->values[0] != set.length;
    std::size_t full = (yn < yc && set.control[3] > 0 ? 60 : 30) / 2 + 1;
    bool stopped = ends_short && !run.complete && &run.rows.back() == last && set.rows.size() < full;
    std::string ends;
    if (ends_short) {
      short_end = true;
      float s = station(set, last->values[0]);
      bool right_half = s > (left + right) / 2;
      script += "set label 1 '" + gnuplot_text((stopped ? "run stopped at X = " : "ends at X = ") + accurate::shown(last->values[0], "%.1f") + " " + unit) +
                "' at " + shortest(s) + ", " + shortest(bed(s) + last->values[1]) +
                (right_half ? " right offset -1.2, 0.9" : " left offset 1.2, 0.9") + " front\n";
      ends = ", $" + name + " every ::" + std::to_string(set.rows.size() - 1) +
             " using 1:($4 + $2) with points pt 6 ps 2.2 lw 2 lc rgb '#c62828' title 'profile ends short'";
    }
    script += "plot $channel using 1:2 with lines lw 3 lc rgb '#5d4037' title 'bed', ";
    if (normal)
      script += "$channel using 1:($2 + " + shortest(yn) +
                ") with lines dashtype 2 lw 1.5 lc rgb '#2e7d32' title 'normal depth YN', ";
    script += "$channel using 1:($2 + " + shortest(yc) +
              ") with lines dashtype 3 lw 2 lc rgb '#c62828' title 'critical depth YC', ";
    script += "$" + name + " using 1:($4 + $3) with lines dashtype 4 lw 1.5 lc rgb '#7b3fbf' title 'energy line', ";
    script += "$" + name + " using 1:($4 + $2) with lines lw 2 lc rgb '#1f5fbf' title 'water surface', ";
    script += "$" + name + " using 1:($4 + $2) with points pt 7 ps 0.6 lc rgb 'black' title '" +
              kSeries[0].title + "'" + ends + "\n";
  }
  // The legend once, across the foot of the canvas, and what is not drawn.
  script +=
      "unset label 1\nunset title\nunset xlabel\nunset ylabel\nunset border\nunset tics\nunset grid\n"
      "set lmargin at screen 0.02\nset rmargin at screen 0.98\nset tmargin at screen 0.1\nset bmargin at screen 0.0\n"
      "set xrange [0:1]\nset yrange [0:1]\n"
      "set key at screen 0.5, screen 0.06 center center horizontal maxcols 4 samplen 3 width 1\n";
  if (!notes.empty()) script += "set label 2 '" + gnuplot_text(notes) + "' at screen 0.5, screen 0.935 center front\n";
  script +=
      "plot NaN with lines lw 3 lc rgb '#5d4037' title 'bed', "
      "NaN with lines lw 2 lc rgb '#1f5fbf' title 'water surface', "
      "NaN with points pt 7 ps 0.6 lc rgb 'black' title '" + std::string(kSeries[0].title) + "', "
      "NaN with lines dashtype 4 lw 1.5 lc rgb '#7b3fbf' title 'energy line', "
      "NaN with lines dashtype 2 lw 1.5 lc rgb '#2e7d32' title 'normal depth YN', "
      "NaN with lines dashtype 3 lw 2 lc rgb '#c62828' title 'critical depth YC'";
  if (short_end) script += ", NaN with points pt 6 ps 2.2 lw 2 lc rgb '#c62828' title 'profile ends short'";
  script += "\nunset multiplot\n";
  return script;
}

}  // namespace

std::string_view profile_type(float yn, float yc, float s0, float yd) {
  if (s0 == 0) return yd >= yc ? "H2" : "H3";
  if (s0 < 0) return yd >= yc ? "A2" : "A3";
  if (yn == yc) return "C";
  if (yn > yc) return yd > yn ? "M1" : yd >= yc ? "M2" : "M3";
  return yd > yc ? "S1" : yd >= yn ? "S2" : "S3";
}

extern const app::Program wsprofile{.name = "wsprofile",
                                    .summary = "gradually varied water-surface profiles in a trapezoidal channel",
                                    .method = wsprofile_method,
                                    .check = accurate::wsprofile,
                                    .data_warnings = accurate::wsprofile_data,
                                    .plot = plot,
                                    .sets_apart = true,
                                    .check_sure_ok = accurate::wsprofile_sure_ok,
                                    .pictured = {.series = &kSeries[1], .sets = kPanels}};

}  // namespace programs
