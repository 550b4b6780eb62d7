// dropletforce: the net axial surface-tension force in closed form, in
// double, with the true pi and the data as decimals, at 0, 6 and 12 degrees.
#include <cmath>
#include <numbers>
#include <string>

#include "accurate/dropletforce.h"
#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "tests/models/items.h"
#include "tests/support/data.h"

namespace accuracy {
namespace {

std::vector<Row> rows(const Report& report) {
  models::Items items(support::data_of(programs::dropletforce));
  const accurate::Droplet droplet{items.decimal(), items.decimal(), items.decimal(), items.decimal(), items.decimal()};

  std::vector<Row> rows;
  for (int degrees : {0, 6, 12}) {
    Row row;
    row.program = "dropletforce";
    row.quantity = "force at " + std::to_string(degrees) + " degrees, N";
    row.printed = report.number(5 + degrees, 1);  // I, FORCE
    row.accurate = droplet.force(degrees, std::numbers::pi);
    // Each end's term is at most its circumference's pull.
    double end_term = droplet.end_pull(degrees, std::numbers::pi);
    row.tolerance = std::fabs(droplet.force(degrees, droplet.PI) - row.accurate) + 16 * single_ulp(end_term) +
                    single_ulp(row.accurate) + half_unit_decimals(6);
    row.reason = degrees == 0 ? "both ends have radius R and the two pulls cancel exactly"
                              : "a closed form, off only by pi = 3.1416 (1e-9 N); the template's 6 decimals "
                                "keep 3 significant digits";
    row.why =
        "the data's pi 3.1416 for pi (the closed form with each, in double); about 8 single roundings "
        "(R, X, PI, SIGMA, RAD, TH, AL, the argument) in each end's term; the stored result; half a unit of "
        "the 6th decimal";
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

ACCURACY_ROWS(dropletforce, rows);

}  // namespace accuracy
