// newtonroot: the root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) solved to
// 1e-12, against the ninth Newton estimate and F there.
#include <cmath>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

const double a0 = 1.55, a1 = 1, a2 = -0.5, a3 = 1, omega = 1.5708, x0 = 0.95;

double f(double x) { return a0 + a1 * x + a2 * x * x + a3 * std::sin(omega * x); }
double fd(double x) { return a1 + 2 * a2 * x + a3 * omega * std::cos(omega * x); }

std::vector<Row> rows() {
  support::Run run = support::run(programs::newtonroot);
  std::vector<std::string> lines = support::lines_of(run.out);
  // The ninth step line: the estimate and F there; the result line repeats it.
  std::vector<double> last_step = support::numbers_in(lines.at(11));
  double printed_x = support::numbers_in(lines.at(12)).at(0);
  double printed_fx = last_step.at(1);

  double root = find_root(f, -1, 0);
  double slope = std::fabs(fd(root));

  // The same nine Newton steps in double.
  double x = x0;
  for (int i = 1; i <= 9; ++i) x -= f(x) / fd(x);
  double bias = std::fabs(x - root);

  // A0 = 1.55 and OMEGA = 1.5708 are stored in single (the other data are
  // exact): the root moves by dF/dp times each rounding over F'.
  double data = (single_rounding(a0) * 1 + single_rounding(a1) * std::fabs(root) +
                 single_rounding(a2) * root * root + single_rounding(a3) * std::fabs(std::sin(omega * root)) +
                 single_rounding(omega) * std::fabs(a3 * root * std::cos(omega * root))) /
                slope;
  // The last step's result is rounded when X is stored.
  double store = single_ulp(root);

  Row row_x;
  row_x.program = "newtonroot";
  row_x.quantity = "root X after nine steps";
  row_x.printed = printed_x;
  row_x.accurate = root;
  row_x.tolerance = bias + data + store + half_unit_free(printed_x);
  row_x.reason = "nine Newton steps converge (quadratically) well past single precision: the root is right to "
                 "its 7 printed digits, limited by X and the data stored in single";
  row_x.why = "the same nine steps in double against the root, the data's single rounding carried by dF/dp / F', "
              "one single ulp of the stored X, half a unit of the 7th printed digit";

  // F at the stored X: X lies within a store's rounding (plus the steps' own
  // bias) of the root of F with the stored data, so F there is at most F'
  // times that, rounded once itself.
  Row row_f;
  row_f.program = "newtonroot";
  row_f.quantity = "F at the ninth estimate, FX";
  row_f.printed = printed_fx;
  row_f.accurate = 0;
  row_f.tolerance = slope * (bias + store) + single_ulp(printed_fx) + half_unit_free(printed_fx);
  row_f.reason = "X is held in single precision (numbers 6e-8 apart near the root), and F' = 2.54 turns "
                 "X's distance from the root, up to half that spacing, into up to 8e-8 of F";
  row_f.why = "|F'| times (the nine steps' bias in double plus one single ulp of X), F's own single rounding, "
              "half a unit of the 7th printed digit";
  return {row_x, row_f};
}

}  // namespace

ACCURACY_ROWS(newtonroot, rows);

}  // namespace accuracy
