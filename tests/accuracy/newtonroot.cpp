// newtonroot: the root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) solved to
// 1e-12, against the ninth Newton estimate and F there.
#include <cmath>

#include "accurate/newtonroot.h"
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  // The ninth step line: the estimate and F there; the result line repeats it.
  const Printed printed_fx = report.number(11, 1);
  const Printed printed_x = report.number(12, 0);

  models::Items items(support::data_of(programs::newtonroot));
  accurate::NewtonFunction fn;
  for (double* datum : {&fn.A0, &fn.A1, &fn.A2, &fn.A3, &fn.OMEGA, &fn.X0}) *datum = items.decimal();
  double root = *fn.root(fn.X0);
  double slope = std::fabs(fn.fd(root));

  // The same nine Newton steps in double.
  double bias = std::fabs(fn.steps(9).back() - root);

  // A0 = 1.55 and OMEGA = 1.5708 are stored in single (the other data are
  // exact): the root moves by dF/dp times each rounding over F'.
  double data = fn.data_stores(root);
  // The last step's result is rounded when X is stored.
  double store = single_ulp(root);

  Row row_x;
  row_x.program = "newtonroot";
  row_x.quantity = "root X after nine steps";
  row_x.printed = printed_x;
  row_x.accurate = root;
  row_x.tolerance = bias + data + store + half_unit_free(printed_x.value);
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
  row_f.tolerance = slope * (bias + store) + single_ulp(printed_fx.value) + half_unit_free(printed_fx.value);
  row_f.reason = "X is held in single precision (numbers 6e-8 apart near the root), and F' = 2.54 turns "
                 "X's distance from the root, up to half that spacing, into up to 8e-8 of F";
  row_f.why = "|F'| times (the nine steps' bias in double plus one single ulp of X), F's own single rounding, "
              "half a unit of the 7th printed digit";
  return {row_x, row_f};
}

}  // namespace

ACCURACY_ROWS(newtonroot, rows);

}  // namespace accuracy
