// wsprofile as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <string>
#include <vector>

#include "accurate/wsprofile.h"
#include "app/app.h"
#include "programs/wsprofile/wsprofile.h"

namespace programs {
namespace {

using namespace console;
using namespace app;
using namespace wsprofile_series;

// The depth along the channel for each set, with its normal and critical
// depths as lines and an arrowhead at the end of each profile in the
// direction of computation. A profile computed upstream from a downstream
// control is drawn from the channel's downstream end, XL - X, so every set
// reads with the flow from left to right.
std::string plot(const Shown& r) {
  struct Set {
    int number;
    std::vector<float> control;  // YN, YC, YD, SG, DY
    std::vector<const RecordedRow*> rows;
    float length = 0;
    bool si = true;
  };
  std::vector<Set> sets;
  for (const RecordedRow& row : r.rows)
    if (row.series == &kSeries[1]) sets.push_back({row.set, row.values, {}});
  for (Set& set : sets) {
    for (const RecordedRow& row : r.rows)
      if (row.series == &kSeries[0] && row.set == set.number) set.rows.push_back(&row);
    set.length = static_cast<float>(r.run.single("XL", set.number));
    set.si = r.run.text("UNIT", set.number) == "SI";
  }
  bool all_si = std::all_of(sets.begin(), sets.end(), [](const Set& s) { return s.si; });
  bool no_si = std::none_of(sets.begin(), sets.end(), [](const Set& s) { return s.si; });
  std::string unit = all_si ? "m" : no_si ? "ft" : "m or ft";
  auto station = [](const Set& set, float x) { return set.control[3] < 0 ? set.length - x : x; };

  // The station of each row of the whole table, by its place in it: the
  // rows of set k end at the k-th running total.
  auto here = [&](const Set& set) {
    return set.control[3] < 0 ? std::string("(").append(shortest(set.length)).append(" - x)") : std::string("x");
  };
  std::string st = sets.empty() ? "x" : here(sets.back());
  int end = 0;
  for (const Set& set : sets) end += static_cast<int>(set.rows.size());
  for (std::size_t k = sets.size(); k-- > 1;) {
    end -= static_cast<int>(sets[k].rows.size());
    st = "(i < " + std::to_string(end) + " ? " + here(sets[k - 1]) + " : " + st + ")";
  }

  float left = 0, right = 0, top = 0;
  for (const Set& set : sets) {
    right = std::max(right, set.length);
    top = std::max({top, set.control[0], set.control[1]});
    for (const RecordedRow* row : set.rows) {
      left = std::min(left, station(set, row->values[0]));
      right = std::max(right, station(set, row->values[0]));
      top = std::max(top, row->values[1]);
    }
  }
  static const char* const kColours[] = {"#1f5fbf", "#e07b00", "#7b3fbf", "#008080", "#8c564b", "#c2185b"};
  auto colour = [&](std::size_t k) { return std::string(kColours[k % std::size(kColours)]); };

  std::string script = gnuplot_block(r.rows, kSeries[0], "profile");
  script += "st(i, x) = " + st + "\n";
  script +=
      "set title 'Water-surface profiles: depth along the channel, flow from left to right'\n"
      "set xlabel 'distance along the channel from its upstream end (" + unit + ")'\n"
      "set ylabel 'depth Y (" + unit + ")'\n"
      "set grid\nset key top left box\n";
  script += "set xrange [" + shortest(left) + ":" + shortest(right + 0.02f * (right - left)) + "]\n";
  script += "set yrange [0:" + shortest(top * 1.6f) + "]\n";
  std::string lines;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const Set& set = sets[k];
    std::string name = "$set" + std::to_string(set.number);
    script += gnuplot_block(r.rows, kSeries[0], name.c_str() + 1, set.number);
    std::string x = set.control[3] < 0 ? "(" + shortest(set.length) + " - $1)" : "1";
    bool downstream = set.control[3] < 0;
    lines += name + " using " + x + ":2 with lines lw 2 lc rgb '" + colour(k) + "' title 'set " +
             std::to_string(set.number) + ": S0 = " + shortest(static_cast<float>(r.run.single("S0", set.number))) +
             (downstream ? ", control downstream, computed upstream'" : ", control upstream, computed downstream'") +
             ", ";
    // The arrowhead at the profile's end points along its last sixth (the
    // last pair alone can be too short to show a direction); its shaft is
    // a thousandth of that, hidden under the line.
    std::size_t n = set.rows.size();
    if (n >= 2) {
      const std::vector<float>& a = set.rows[n - 2 - (n - 2) / 6]->values;
      const std::vector<float>& b = set.rows[n - 1]->values;
      float bx = station(set, b[0]);
      float ax = bx - 0.001f * (bx - station(set, a[0]));
      float ay = b[1] - 0.001f * (b[1] - a[1]);
      script += "set arrow from " + shortest(ax) + "," + shortest(ay) + " to " + shortest(bx) + "," + shortest(b[1]) +
                " head filled size screen 0.02,25 fixed lw 2 lc rgb '" + colour(k) + "' front\n";
    }
  }
  // The normal and the critical depths, one line for each value, naming
  // the sets that share it.
  for (int which : {0, 1}) {
    std::vector<float> seen;
    for (const Set& set : sets) {
      float depth = set.control[which];
      if (std::find(seen.begin(), seen.end(), depth) != seen.end()) continue;
      seen.push_back(depth);
      std::string members;
      int count = 0;
      for (const Set& other : sets)
        if (other.control[which] == depth) {
          members += (count++ > 0 ? ", " : "") + std::to_string(other.number);
        }
      lines += shortest(depth) + (which == 0 ? " dashtype 2 lw 1.5 lc rgb '#2e7d32'" : " dashtype 3 lw 2 lc rgb '#c62828'") +
               " title '" + (which == 0 ? "normal depth YN = " : "critical depth YC = ") + shortest(depth) + " " +
               unit + (count > 1 ? " (sets " : " (set ") + members + ")', ";
    }
  }
  script += "plot " + lines + "$profile using (st($0, $1)):2 with points pt 7 ps 0.7 lc rgb 'black' title '" +
            kSeries[0].title + "'\n";
  return script;
}

}  // namespace

extern const app::Program wsprofile{.name = "wsprofile",
                                    .summary = "gradually varied water-surface profiles in a trapezoidal channel",
                                    .method = wsprofile_method,
                                    .check = accurate::wsprofile,
                                    .data_warnings = accurate::wsprofile_data,
                                    .plot = plot};

}  // namespace programs
