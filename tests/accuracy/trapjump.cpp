// trapjump: the critical depth (Q^2 T = g A^3) and the conjugate depth of
// the jump from half of it (equal momentum functions), both to 1e-12, and
// the head loss from them.
#include <cmath>
#include <string>
#include <vector>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/trapjump.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  const Printed printed_yc = report.number(4, 1, 6);  // "Y1,YC="
  const Printed printed_y2 = report.number(5, 1, 27), printed_loss = report.number(5, 4, 27);  // Y1, Y2, V1, V2, LOSS, POWER

  models::Items items(support::data_of(programs::trapjump));
  const accurate::JumpChannel ch{items.decimal(), items.decimal(), items.decimal(), items.decimal()};
  const double yc = ch.critical_depth().value();
  const double y1 = yc / 2;
  const double y2 = ch.conjugate_depth(y1, yc).value();
  const double loss = ch.energy(y1) - ch.energy(y2);

  // The printed depths are the 15th tested points, so the root lies within
  // one full last bracket of them: 16/2^15 for YC, 2 YC/2^15 for Y2.
  const double yc_bracket = 16.0 / 32768;
  const double y2_bracket = 2 * printed_yc.value / 32768;
  const double y1_error = yc_bracket / 2;  // Y1 is exactly half of YC
  // How the conjugate depth and the loss move with Y1: dM/dy = A (1 - Fr^2)
  // and dE/dy = 1 - Fr^2, so dY2/dY1 = A1 (1 - Fr1^2) / (A2 (1 - Fr2^2)) and
  // dLOSS/dY1 = (1 - Fr1^2) (1 - A1/A2).
  const double a1 = ch.area(y1), a2 = ch.area(y2);
  const double dy2_dy1 = a1 * (1 - ch.froude2(y1)) / (a2 * (1 - ch.froude2(y2)));
  const double dloss_dy1 = (1 - ch.froude2(y1)) * (1 - a1 / a2);
  // M2 - M1 is decided in single: a few units of M1, over dM/dy at Y2.
  const double y2_roundoff = 4 * single_ulp(ch.momentum(y1)) / (a2 * (1 - ch.froude2(y2)));

  std::vector<Row> out;
  Row critical;
  critical.program = "trapjump";
  critical.quantity = "critical depth YC";
  critical.printed = printed_yc;
  critical.accurate = yc;
  critical.tolerance = yc_bracket + half_unit_free(printed_yc.value) + 4 * single_ulp(yc);
  critical.reason = "15 halvings of [0, 16], the last tested depth printed: within 0.00049, so 3 decimals are right";
  critical.why = "the full last bracket (16/2^15, YC is an end of it), half a unit of the 7th printed digit, single "
                 "roundoff of Q^2 T - g A^3";
  out.push_back(critical);

  Row conjugate;
  conjugate.program = "trapjump";
  conjugate.quantity = "conjugate depth Y2";
  conjugate.printed = printed_y2;
  conjugate.accurate = y2;
  conjugate.tolerance =
      y2_bracket + std::fabs(dy2_dy1) * y1_error + half_unit_decimals(3) + y2_roundoff;
  conjugate.reason = "15 halvings of [YC, 3 YC] pin Y2 to 0.00007, but Y1 = YC/2 carries YC's bracket error, "
                     "2.3-fold in Y2 (up to 0.00056): the 3rd decimal is uncertain";
  conjugate.why = "the full last bracket (2 YC/2^15), |dY2/dY1| times half YC's bracket, half a unit of the 3rd "
                  "printed decimal, single roundoff of M2 - M1";
  out.push_back(conjugate);

  Row head;
  head.program = "trapjump";
  head.quantity = "head loss LOSS";
  head.printed = printed_loss;
  head.accurate = loss;
  head.tolerance = std::fabs(dloss_dy1) * y1_error + std::fabs(1 - ch.froude2(y2)) * (y2_bracket + y2_roundoff) +
                   half_unit_decimals(3) + 10 * single_ulp(std::pow(ch.Q / a1, 2) / (2 * ch.G));
  head.reason = "the loss moves 5.6 times as much as Y1 = YC/2: YC's bracket error costs up to 0.0014, and 3 "
                "decimals are printed";
  head.why = "|dLOSS/dY1| times half YC's bracket, (1 - Fr2^2) times Y2's bracket and roundoff, half a unit of the "
             "3rd printed decimal, single roundoff of the velocity heads";
  out.push_back(head);
  return out;
}

}  // namespace

ACCURACY_ROWS(trapjump, rows);

}  // namespace accuracy
