// regulafalsi: the depth behind the surge, solved to 1e-12 from continuity
// and momentum across the surge, against the last estimate and Y2.
#include <cmath>
#include <stdexcept>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

const double v1 = 3, y1 = 2, q2 = 4, g = 9.806, y_start = 29, dyy = 1e-4;

// The program's surge function, in double.
double surge(double y, double gravity) {
  return (y * y - y1 * y1) - ((v1 * y - q2) * (v1 * y - q2) / ((y - y1) * y * gravity)) * 2 * y1;
}

// The same physics written from scratch: the surge moves at W = (q2 - q1) /
// (y - y1) (continuity), and in its frame the momentum flux m^2/y plus the
// hydrostatic force g y^2 / 2 is the same on both sides, m = y1 (V1 - W).
double momentum_balance(double y) {
  double w = (q2 - v1 * y1) / (y - y1);
  double m = y1 * (v1 - w);
  return (m * m / y1 + g * y1 * y1 / 2) - (m * m / y + g * y * y / 2);
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::regulafalsi);
  std::vector<std::string> lines = support::lines_of(run.out);
  // The estimates stand on lines 3 on; a blank line and the Y2= line end the report.
  std::size_t result_line = lines.size() - 1;
  double printed_y2 = support::numbers_in(lines.at(result_line).substr(lines.at(result_line).find('=') + 1)).at(0);
  double printed_last = support::numbers_in(lines.at(result_line - 2)).at(0);
  int printed_steps = static_cast<int>(result_line) - 4;

  double depth = find_root(momentum_balance, y1 + 1e-3, y_start);

  // The same difference-quotient steps in double, with the same start, the
  // same test and at most 15 steps.
  double y = y_start, fy = surge(y, g), yo = y - dyy, fo = surge(yo, g);
  double df = fy - fo, dy = y - yo, tol = 0.5 * dyy;
  int steps = 0;
  for (int i = 1; i <= 15 && std::fabs(df) > 0 && std::fabs(dy) >= tol; ++i, ++steps) {
    double ynew = y - fy * dy / df;
    yo = y;
    y = ynew;
    fo = fy;
    dy = y - yo;
    fy = surge(y, g);
    df = fy - fo;
  }
  if (steps != printed_steps) throw std::runtime_error("regulafalsi: the double run takes another number of steps");
  double bias = std::fabs(y - depth);

  // G = 9.806 is stored in single (the other data are exact): the depth
  // moves by dF/dG times that rounding over dF/dy (central differences).
  double d = 1e-6;
  double slope = std::fabs(surge(depth + d, g) - surge(depth - d, g)) / (2 * d);
  double dfdg = std::fabs(surge(depth, g * (1 + d)) - surge(depth, g * (1 - d))) / (2 * d * g);
  double data = dfdg * single_rounding(g) / slope;
  // The last estimate is rounded when it is stored.
  double store = single_ulp(depth);

  Row last;
  last.program = "regulafalsi";
  last.quantity = "surge depth, last estimate";
  last.printed = printed_last;
  last.accurate = depth;
  last.tolerance = bias + data + store + half_unit_free(printed_last);
  last.reason = "the difference-quotient steps stop once a change is below 5e-5, but the last steps converge "
                "superlinearly: all 7 printed digits are right";
  last.why = "the same steps in double (same start, test and step count) against the depth, G's single rounding "
             "carried by dF/dG / dF/dy, one single ulp of the stored estimate, half a unit of the 7th printed digit";

  Row y2 = last;
  y2.quantity = "surge depth Y2 (3 decimals)";
  y2.printed = printed_y2;
  y2.tolerance = bias + data + store + half_unit_decimals(3);
  y2.reason = "the template ###.### keeps 3 decimals of a depth that is right to 7 digits";
  y2.why = "as the last estimate, with half a unit of the template's third decimal";
  return {last, y2};
}

}  // namespace

ACCURACY_ROWS(regulafalsi, rows);

}  // namespace accuracy
