// regulafalsi: the depth behind the surge, solved to 1e-12 from continuity
// and momentum across the surge, against the last estimate and Y2.
#include <cmath>
#include <stdexcept>

#include "accurate/regulafalsi.h"
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  // The estimates stand on lines 3 on; a blank line and the Y2= line end the report.
  std::size_t result_line = report.lines().size() - 1;
  const Printed printed_y2 = report.number(result_line, 0, report.lines()[result_line].find('=') + 1);
  const Printed printed_last = report.number(result_line - 2, 0);
  std::size_t printed_steps = result_line - 4;

  models::Items items(support::data_of(programs::regulafalsi));
  accurate::Surge surge;
  for (double* datum : {&surge.V1, &surge.Y1, &surge.Q2, &surge.G, &surge.Y, &surge.DYY}) *datum = items.decimal();
  const double g = surge.G;
  double depth = *surge.depth(surge.Y);

  // The same difference-quotient steps in double, with the same start, the
  // same test and at most 15 steps.
  std::vector<double> steps = surge.steps();
  if (steps.size() != printed_steps) throw std::runtime_error("regulafalsi: the double run takes another number of steps");
  double bias = std::fabs((steps.empty() ? surge.Y : steps.back()) - depth);

  // G = 9.806 is stored in single (the other data are exact): the depth
  // moves by dF/dG times that rounding over dF/dy (central differences).
  double d = 1e-6;
  double slope = std::fabs(surge.surge(depth + d, g) - surge.surge(depth - d, g)) / (2 * d);
  double dfdg = std::fabs(surge.surge(depth, g * (1 + d)) - surge.surge(depth, g * (1 - d))) / (2 * d * g);
  double data = dfdg * single_rounding(g) / slope;
  // The last estimate is rounded when it is stored.
  double store = single_ulp(depth);

  Row last;
  last.program = "regulafalsi";
  last.quantity = "surge depth, last estimate";
  last.printed = printed_last;
  last.accurate = depth;
  last.tolerance = bias + data + store + half_unit_free(printed_last.value);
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
