// The picture of a study: each quantity shown against the first item, at
// most kStudyPanels panels, the method's values and the accurate curve
// together, one curve for each value of a second item (a design chart's
// family of curves), the runs outside their bound and the coarse ones
// marked, and one legend beside the panels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "app/study.h"

namespace app {

using namespace console;

namespace {

std::string number(double x, const char* format) { return std::isfinite(x) ? accurate::shown(x, format) : "NaN"; }

// A quantity's words inside a single-quoted gnuplot string: as gnuplot_text
// makes them, but an apostrophe doubled, as gnuplot reads one there
// ("the profile's last row").
std::string quantity_text(std::string_view text) {
  std::string out;
  // Each apostrophe once.
  for (std::size_t at = 0, quote; at <= text.size(); at = quote + 1) {
    quote = std::min(text.find('\'', at), text.size());
    out += gnuplot_text(text.substr(at, quote - at)) + (quote < text.size() ? "''" : "");
  }
  return out;
}

// The colours of a family's curves, apart from the marks' red and orange
// and strong enough on white; and the most curves the legend names one by
// one, one for each colour; the others are drawn unnamed.
constexpr const char* kCurveColours[] = {"#9400d3", "#009e73", "#0072b2", "#e69f00",
                                         "#56b4e9", "#000000", "#cc79a7", "#8b4513"};
constexpr std::size_t kNamedCurves = std::size(kCurveColours);

}  // namespace

std::string study_plot(const Program& program, const StudyRuns& runs, const StudyColumns& columns) {
  const StudySpec& spec = runs.spec;
  const Study& first = spec.first;
  std::size_t panels = std::min(columns.shown.size(), kStudyPanels);
  std::size_t curves = runs.tables.size();
  // The item on x: its number, or a text's place in the study's values.
  bool log_axis = first.logarithmic;
  std::vector<double> xs;
  for (std::size_t k = 0; k < first.values.size(); ++k) {
    xs.push_back(first.texts ? static_cast<double>(k) : std::strtod(numeric_form(first.values[k]).c_str(), nullptr));
    log_axis = log_axis && xs.back() > 0;
  }

  // Datablocks $qQ_T: the item, printed, accurate (NaN where none), printed
  // where outside its bound and where coarse (NaN elsewhere); and whether
  // each panel has a point to draw.
  std::string script;
  std::vector<bool> drawn(panels, false);
  // Each panel (kStudyPanels at most), each curve, each run once.
  for (std::size_t p = 0; p < panels; ++p) {
    std::size_t q = columns.shown[p];
    for (std::size_t t = 0; t < curves; ++t) {
      script += "$q" + std::to_string(p) + "_" + std::to_string(t) + " << EOD\n";
      for (std::size_t r = 0; r < runs.tables[t].size(); ++r) {
        const StudyRun& run = runs.tables[t][r];
        if (!run.fault.empty()) continue;
        std::string x = number(xs[r], "%.17g");
        std::string printed, accurate = "NaN", outside = "NaN", coarse = "NaN";
        if (columns.checked) {
          const StudyRow* row = columns.cells(t, r, run.rows)[q];
          if (row == nullptr) continue;
          const accurate::Status status = row->status;
          printed = number(row->printed_value, "%.9g");
          if (row->accurate) accurate = number(*row->accurate, "%.17g");
          if (status == accurate::Status::Outside) outside = printed;
          if (status == accurate::Status::Coarse) coarse = printed;
        } else {
          const accurate::Result* result = columns.cells(t, r, run.results)[q];
          if (result == nullptr) continue;
          printed = number(result->printed_value(), "%.9g");
        }
        drawn[p] = drawn[p] || printed != "NaN" || accurate != "NaN";
        script += x + " " + printed + " " + accurate + " " + outside + " " + coarse + "\n";
      }
      script += "EOD\n";
    }
  }

  std::string title = std::string(program.name) + ": how the results change with " + first.item;
  if (spec.second) title += ", one curve for each " + spec.second->item;
  // The panels left of the legend: one, two one above the other, or four in two rows.
  std::size_t rows = panels <= 2 ? std::max<std::size_t>(panels, 1) : 2, cols = panels <= 2 ? 1 : 2;
  script += "set multiplot layout " + std::to_string(rows) + "," + std::to_string(cols) + " rowsfirst title '" +
            gnuplot_text(title) + "' margins 0.11,0.74,0.10,0.88 spacing " + (cols > 1 ? "0.12" : "0.0") + "," +
            (rows > 1 ? "0.17" : "0.0") + "\n";
  std::string unit = study_unit(program, first.item, &runs);
  // A twentieth of room above and below the curves, so no point sits on the
  // frame, rather than the range out to the next tics.
  script += "set autoscale yfix\nset offsets 0, 0, graph 0.05, graph 0.05\n";
  script += "set grid\nset xlabel '" + gnuplot_text(first.item + (unit.empty() ? "" : " (" + unit + ")")) + "'\n";
  if (log_axis) script += "set logscale x\n";
  if (first.texts) {
    // Each text at its place, named by a tic.
    std::string tics;
    for (std::size_t k = 0; k < first.values.size(); ++k)
      tics += (k > 0 ? ", '" : "'") + gnuplot_text(first.values[k]) + "' " + std::to_string(k);
    script += "set xtics (" + tics + ")\nset xrange [-0.5:" + std::to_string(first.values.size()) + "-0.5]\n";
  }
  script += "set key at screen 0.755,0.86 left top vertical Left reverse samplen 2 spacing 1.1 font ',10'\n";
  if (panels == 0) script += "set xrange [0:1]\nset yrange [0:1]\nplot NaN notitle\n";
  // Each panel, kStudyPanels at most, and each curve once.
  for (std::size_t p = 0; p < panels; ++p) {
    const StudyQuantity& quantity = columns.quantities[columns.shown[p]];
    std::string qunit;
    if (std::size_t open = quantity.key.rfind(" ("); open != std::string::npos && quantity.key.back() == ')')
      qunit = quantity.key.substr(open);
    script += "set title '" + quantity_text(quantity.key) + "' font ',10'\n";
    script += "set ylabel '" + gnuplot_text(quantity.name + qunit) + "'\n";
    if (p == 1) script += "unset key\n";
    if (!drawn[p]) script += "set yrange [0:1]\n";
    std::string plot = "plot ";
    std::string q = std::to_string(p);
    // Texts stand apart on x: their values as points, not joined.
    if (curves == 1 && !spec.second) {
      plot += "$q" + q + "_0 using 1:2 with " + (first.texts ? "points pt 7 ps 1" : "linespoints pt 7 ps 0.5") +
              " lc 1 title 'printed (the method)', $q" + q + "_0 using 1:3 with " +
              (first.texts ? "points pt 2 ps 1.5" : "lines lw 2") + " lc 2 title 'accurate', ";
    } else {
      for (std::size_t t = 0; t < curves; ++t) {
        std::string block = "$q" + q + "_" + std::to_string(t);
        std::string color = std::string("rgb '") + kCurveColours[t % kNamedCurves] + "'";
        std::string name = t < kNamedCurves ? "title '" + gnuplot_text(spec.second->item + " = " + spec.second->values[t]) + "'"
                                            : "notitle";
        plot += block + " using 1:2 with linespoints pt 7 ps 0.4 lc " + color + " " + name + ", " + block +
                " using 1:3 with lines dt 2 lc " + color + " notitle, ";
      }
      if (curves > kNamedCurves)
        plot += "NaN with lines lc 'white' title '" + std::to_string(curves - kNamedCurves) + " more curves', ";
      plot += "NaN with lines dt 2 lc 'black' title 'accurate (dashed)', ";
    }
    // The marks over every curve.
    for (std::size_t t = 0; t < curves; ++t) {
      std::string block = "$q" + q + "_" + std::to_string(t);
      plot += block + " using 1:4 with points pt 6 ps 1.2 lc 'red' " + (t == 0 ? "title 'outside its bound'" : "notitle") +
              ", " + block + " using 1:5 with points pt 8 ps 1.2 lc 'dark-orange' " +
              (t == 0 ? "title 'coarse: more than " + accurate::shown(100 * spec.tolerance, "%g") + " % off'" : "notitle") +
              ", ";
    }
    plot.resize(plot.size() - 2);
    script += plot + "\n";
    if (!drawn[p]) script += "set autoscale yfix\n";
  }
  script += "unset multiplot\n";
  return script;
}

}  // namespace app
