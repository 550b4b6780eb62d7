// wsprofile as the application shows it: the picture of a run, drawn by gnuplot,
// and its registration (name, summary, method, check, data warnings).
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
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
  };
  // The sets in the order of their control rows, and each profile row in
  // its set's list: one pass over the rows, so that a data file of many
  // sets costs no more per set than a short one.
  std::vector<Set> sets;
  std::unordered_map<int, std::size_t> set_of;  // a set's number: its place in `sets`
  for (const RecordedRow& row : r.rows) {
    if (row.series == &kSeries[1] && set_of.emplace(row.set, sets.size()).second)
      sets.push_back({row.set, row.values, {}});
    if (row.series != &kSeries[0]) continue;
    if (auto at = set_of.find(row.set); at != set_of.end()) sets[at->second].rows.push_back(&row);
  }
  for (Set& set : sets) set.length = static_cast<float>(r.run.single("XL", set.number));
  std::string unit = r.unit("m or ft");  // as the sets' UNIT settle it: "m or ft" where they differ
  auto station = [](const Set& set, float x) { return set.control[3] < 0 ? set.length - x : x; };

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

  // Every computed depth at its station, set by set: the distance itself,
  // or XL - X for a set drawn from its downstream end, reckoned as gnuplot
  // reckons its line's (XL - $1) from the same two decimals, in double, and
  // written to the last digit that double needs.
  std::string script = "$profile << EOD\n";
  for (const Set& set : sets) {
    double length = std::strtod(shortest(set.length).c_str(), nullptr);
    for (const RecordedRow* row : set.rows) {
      std::string x = shortest(row->values[0]);
      if (set.control[3] < 0) x = accurate::shown(length - std::strtod(x.c_str(), nullptr), "%.17g");
      script += x + " " + shortest(row->values[1]) + "\n";
    }
  }
  script += "EOD\n";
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
    // The rows from the set's first profile row to its last, which hold its others.
    std::span<const RecordedRow> own;
    if (!set.rows.empty())
      own = r.rows.subspan(static_cast<std::size_t>(set.rows.front() - r.rows.data()),
                           static_cast<std::size_t>(set.rows.back() - set.rows.front()) + 1);
    script += gnuplot_block(own, kSeries[0], name.c_str() + 1, set.number);
    // (Appended, not added: GCC 12 at -O3 takes "(" + text for an overlapping copy.)
    std::string x = set.control[3] < 0 ? std::string("(").append(shortest(set.length)).append(" - $1)") : "1";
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
    // The values in the order the sets first show them, each with its
    // sets: one pass, a value found by its bits (0 and -0 as one, as == has them).
    struct Depth {
      float depth;
      std::string members;
      int count = 0;
    };
    std::vector<Depth> depths;
    std::unordered_map<std::uint32_t, std::size_t> depth_of;
    for (const Set& set : sets) {
      float depth = set.control[which];
      auto [at, fresh] = depth_of.emplace(std::bit_cast<std::uint32_t>(depth == 0 ? 0.0f : depth), depths.size());
      if (fresh) depths.push_back({depth, {}});
      Depth& d = depths[at->second];
      d.members += (d.count++ > 0 ? ", " : "") + std::to_string(set.number);
    }
    for (const Depth& d : depths)
      lines += shortest(d.depth) +
               (which == 0 ? " dashtype 2 lw 1.5 lc rgb '#2e7d32'" : " dashtype 3 lw 2 lc rgb '#c62828'") + " title '" +
               (which == 0 ? "normal depth YN = " : "critical depth YC = ") + shortest(d.depth) + " " + unit +
               (d.count > 1 ? " (sets " : " (set ") + d.members + ")', ";
  }
  script += "plot " + lines + "$profile using 1:2 with points pt 7 ps 0.7 lc rgb 'black' title '" +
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
