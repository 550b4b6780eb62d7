// parabolicarea: the area at Z = 6333.53 from the exact parabola through the
// three table entries the program uses, and from the cubic through all four.
#include <cmath>
#include <cstdio>

#include "programs/all_programs.h"
#include "tests/accuracy/accuracy.h"
#include "accurate/parabolicarea.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {


std::vector<Row> rows(const Report& report) {
  const Printed printed = report.number(4, 1);
  const accurate::AreaTable table = accurate::AreaTable::of(support::run(programs::parabolicarea).record);
  const double z = table.Z;
  const int i = table.index(z);

  // Z between A(2) and A(3): the parabola runs through A(2), A(3), A(4).
  double parabola = table.parabola(z);
  double cubic = table.through(1, 4, z);

  // Single precision: Z = 6333.53 is stored in single (the table is exact),
  // moving the area by dA/dZ times that rounding; T and AREA are each
  // rounded once when stored.
  double d = 1e-3;
  double da_dz = std::fabs(table.through(i - 1, i + 1, z + d) - table.through(i - 1, i + 1, z - d)) / (2 * d);
  double t = (z - table.Z0 - (i - 1) * table.DZ) / table.DZ;
  double stores = da_dz * single_rounding(z) + da_dz * table.DZ * single_ulp(t) + single_ulp(parabola);
  double digits = half_unit_free(printed.value);

  Row exact;
  exact.program = "parabolicarea";
  exact.quantity = "AREA at Z, against the parabola through A(2), A(3), A(4)";
  exact.printed = printed;
  exact.accurate = parabola;
  exact.tolerance = stores + digits;
  char reason[240];
  double z_single = static_cast<float>(z);
  std::snprintf(reason, sizeof reason,
                "the parabola itself is exact, but Z = 6333.53 stored in single is %.5f and the area rises %.1f "
                "per unit of Z: AREA lies %.3f %s, one unit of its 5th figure",
                z_single, da_dz, std::fabs(da_dz * (z_single - z)), z_single < z ? "low" : "high");
  exact.reason = reason;
  exact.why = "dA/dZ times Z's single rounding, dA/dT times one single ulp of T, one single ulp of AREA, half a unit "
              "of the 7th printed digit";

  Row four;
  four.program = "parabolicarea";
  four.quantity = "AREA at Z, against the cubic through all four entries";
  four.printed = printed;
  four.accurate = cubic;
  four.tolerance = std::fabs(parabola - cubic) + stores + digits;
  std::snprintf(reason, sizeof reason,
                "a parabola through three of the four entries leaves out the cubic term: the cubic through all "
                "four lies %.1f (%.1f%%) higher, a measure of the interpolation's own error",
                cubic - parabola, 100 * (cubic - parabola) / cubic);
  four.reason = reason;
  four.why = "the parabola's difference from the cubic, both exact in double at Z = 6333.53, plus the single-"
             "precision and printing terms of the parabola row";
  return {exact, four};
}

}  // namespace

ACCURACY_ROWS(parabolicarea, rows);

}  // namespace accuracy
