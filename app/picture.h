// The idioms the programs' pictures share, as gnuplot commands: a marker
// line across the plot at one abscissa or one ordinate, its legend entry,
// and the grid. Each returns text to append to a picture's script.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace app {

// A figure computed here as gnuplot reads it: nine significant digits,
// or NaN (gnuplot's undefined value) where it is not finite.
std::string gnuplot_number(double x);

// Where a model's curve is drawn: `samples` points from `from` to `to`,
// both ends included, evenly spaced (in log x where `log_x`), as gnuplot
// samples a function over its x range with "set samples".
struct Sampling {
  double from = 0, to = 0;
  int samples = 100;
  bool log_x = false;
};

// A model's curve y = f(x), computed here, as a gnuplot datablock
// "$NAME << EOD": one line "x y" a point, a blank line where f is not
// finite, so that the line breaks there as a function's line does where it
// is undefined. At most `samples` lines.
std::string curve_block(const char* name, const Sampling& at, const std::function<double(double)>& f);

// The style of a marker unless a picture says otherwise: a black dashed line.
inline constexpr std::string_view kMarkerStyle = "dashtype 2 lc 'black'";

// A vertical line from the bottom of the plot to its top at abscissa `x` (a
// number or a gnuplot expression), behind the curves:
// "set arrow from X, graph 0 to X, graph 1 nohead STYLE\n".
std::string marker_line(std::string_view x, std::string_view style = kMarkerStyle);

// A horizontal line across the plot at ordinate `y` of the left axis.
std::string level_line(std::string_view y, std::string_view style = kMarkerStyle);

// The legend entry of a marker drawn by marker_line or level_line: an
// element of no points in the same style, titled by `title`, a gnuplot
// string expression ('text' or sprintf(...)): one element of a plot command.
std::string marker_key(std::string_view title, std::string_view style = kMarkerStyle);

// The grid, light and thin: a dotted grey of half a line's width, which the
// SVG, PNG and PDF terminals draw alike (gnuplot's own grid is heavier in PDF).
inline constexpr std::string_view kGrid = "set grid lt 1 lw 0.5 lc rgb '#b0b0b0' dashtype 3\n";

}  // namespace app
