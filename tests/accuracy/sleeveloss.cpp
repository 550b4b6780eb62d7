// sleeveloss: the mean viscous power of the slider over the crank angles the
// program samples, CV v^2 integrated in time by adaptive quadrature, beside
// the same 36-step trapezoid of force against displacement run in double.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "accurate/sleeveloss.h"
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  const Printed printed = report.number(5, 0);
  models::Items items(support::data_of(programs::sleeveloss));
  const accurate::Sleeve sleeve{items.decimal(), items.decimal(), items.decimal(),
                                items.decimal(), items.decimal(), items.decimal(),
                                items.decimal(), static_cast<int>(items.decimal()), items.decimal()};

  // The program's world: pi is 3.1416 for the crank speed, the sliding area
  // and the time, and its angles run from 0 to 3.1416.
  double accurate = sleeve.mean_power(sleeve.PI);
  double bias = sleeve.trapezoid_power(sleeve.PI) - accurate;
  // The same sleeve with the true pi throughout, for the reader.
  double with_true_pi = sleeve.mean_power(std::numbers::pi);

  char reason[256];
  std::snprintf(reason, sizeof reason,
                "36-step trapezoid of force against displacement: %.2f%% low, about h^2/6 for h = pi/36; "
                "with the true pi for 3.1416 the mean power is %.5f",
                -100 * bias / accurate, with_true_pi);
  Row row;
  row.program = "sleeveloss";
  row.quantity = "mean power POWER, ft-lb/s";
  row.printed = printed;
  row.accurate = accurate;
  row.tolerance = std::fabs(bias) + (sleeve.N + 20) * single_ulp(accurate) + half_unit_free(printed.value);
  row.reason = reason;
  row.why =
      "the 36-step trapezoid's bias (same rule in double less the quadrature); 36 single roundings of the "
      "running sum E and about 20 more through the stored data, OM, CV, T, VP, FA, the position "
      "differences and POWER; half a unit of the 7th printed digit";
  return {row};
}

}  // namespace

ACCURACY_ROWS(sleeveloss, rows);

}  // namespace accuracy
