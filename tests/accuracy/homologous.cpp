// homologous: the homologous resizing in closed form. Equal head
// coefficients H/(N D)^2 and discharge coefficients Q/(N D^3) at the
// best-efficiency point give the diameter and speed exactly; at the chosen
// synchronous speed the diameter keeps the required head, and the discharge
// follows.
#include <cmath>
#include <string>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/homologous.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  // The data are whole numbers at the best-efficiency point, exact in single
  // precision.
  models::Items items(support::data_of(programs::homologous));
  accurate::HomologousMachine machine;
  for (double& h : machine.H1) h = items.decimal();
  for (double& q : machine.Q) q = items.decimal();
  for (double& e : machine.E) e = items.decimal();
  for (double* item : {&machine.HH, &machine.QQ, &machine.NSYN, &machine.D1, &machine.N1}) *item = items.decimal();
  double n_chosen = machine.chosen_speed();

  const std::string reason = "closed form, so the method is exact: only single-precision stores and the 7 printed digits differ";
  std::vector<Row> out;
  auto add = [&](const char* quantity, const Printed& printed, double accurate, int stores, const char* why) {
    Row row;
    row.program = "homologous";
    row.quantity = quantity;
    row.printed = printed;
    row.accurate = accurate;
    row.tolerance = stores * single_ulp(accurate) + half_unit_free(printed.value);
    row.reason = reason;
    row.why = why;
    out.push_back(row);
  };
  add("diameter D for HH and QQ", report.after("D,N=", 0), machine.sized_diameter(), 1,
      "D is one expression of exact data stored once: one single roundoff, half a unit of the 7th digit");
  add("speed N for HH and QQ", report.after("D,N=", 1), machine.sized_speed(), 2,
      "N divides by the stored D (one roundoff carried) and is stored (one more), half a unit of the 7th digit");
  add("diameter D at the chosen speed", report.after("D,N,QQ=", 0), machine.diameter_at(n_chosen), 1,
      "D is one expression of exact data and the whole chosen speed, stored once; half a unit of the 7th digit");
  add("discharge QQ at the chosen speed", report.after("D,N,QQ=", 2), machine.discharge_at(n_chosen), 4,
      "QQ takes the stored D cubed (three roundoffs carried) and is stored (one more); half a unit of the 7th "
      "digit");
  return out;
}

}  // namespace

ACCURACY_ROWS(homologous, rows);

}  // namespace accuracy
