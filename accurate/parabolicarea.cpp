// parabolicarea: the area at Z from the exact parabola through three read
// entries of the table, and from the cubic through all four.
#include "accurate/parabolicarea.h"

#include <algorithm>
#include <cmath>

namespace accurate {

AreaTable AreaTable::of(const RunView& run) {
  AreaTable t;
  t.Z0 = run.single("Z0");
  t.DZ = run.single("DZ");
  // Every entry of the table once.
  for (int k = 1; k <= kEntries; ++k) t.A[k] = run.single("A", 0, k);
  t.Z = run.single("Z");
  return t;
}

double AreaTable::through(int first, int last, double at) const {
  double value = 0;
  // The entries first to last, each weighed by the others.
  for (int k = first; k <= last; ++k) {
    double weight = 1;
    for (int m = first; m <= last; ++m)
      if (m != k) weight *= (at - elevation(m)) / ((k - m) * DZ);
    value += weight * A[static_cast<std::size_t>(k)];
  }
  return value;
}

int AreaTable::index(double z) const { return static_cast<int>(std::floor((z - Z0) / DZ + 2)); }

std::vector<Row> parabolicarea(const RunView& run) {
  const Result* printed = run.result("AREA");
  if (printed == nullptr) return {};
  const AreaTable table = AreaTable::of(run);
  const double z = table.Z;
  const char* parabola_name = "AREA at Z, against the parabola through three entries around Z";
  const char* cubic_name = "AREA at Z, against the cubic through all four entries";
  auto none = [&](const std::string& why) {
    Row cubic = row(*printed, cubic_name, std::nullopt, 0, why);
    cubic.comparison = true;
    return std::vector<Row>{row(*printed, parabola_name, std::nullopt, 0, why), cubic};
  };
  if (!(table.DZ != 0 && std::isfinite(table.DZ)))
    return none("the elevation step DZ = " + shown(table.DZ, "%g") + " leaves the table no extent");
  // The read entries span Z0 to Z0 + 3 DZ (either way for a negative DZ).
  double t_table = (z - table.Z0) / table.DZ;
  if (!(t_table >= 0 && t_table <= AreaTable::kEntries - 1))
    return none("Z = " + shown(z, "%g") + " lies outside the table's elevations " + shown(table.elevation(1), "%g") +
                " to " + shown(table.elevation(AreaTable::kEntries), "%g"));

  // The program's parabola runs through I - 1, I, I + 1; within the read
  // entries that is I from 2 to 3, and the last interval takes 2 to 4.
  const int i = table.index(z);
  const int middle = std::clamp(i, 2, AreaTable::kEntries - 1);
  double parabola = table.through(middle - 1, middle + 1, z);
  double cubic = table.through(1, AreaTable::kEntries, z);

  // Single precision: Z, Z0, DZ and the areas are stored in single, moving
  // the area by dA/dZ and the Lagrange weights times their roundings; T and
  // AREA are each rounded once when stored.
  double d = 1e-6 * std::fabs(table.DZ);
  double da_dz = std::fabs(table.through(middle - 1, middle + 1, z + d) - table.through(middle - 1, middle + 1, z - d)) /
                 (2 * d);
  double t = (z - table.elevation(middle)) / table.DZ;
  double entries = 0;
  // The parabola's three entries, each weighed by the other two.
  for (int k = middle - 1; k <= middle + 1; ++k) {
    double weight = 1;
    for (int m = middle - 1; m <= middle + 1; ++m)
      if (m != k) weight *= (t - (m - middle)) / (k - m);
    entries += std::fabs(weight) * single_rounding(table.A[static_cast<std::size_t>(k)]);
  }
  double stores = da_dz * (single_rounding(z) + single_rounding(table.Z0) + 4 * single_rounding(table.DZ)) +
                  da_dz * std::fabs(table.DZ) * single_ulp(t) + entries + single_ulp(parabola);
  double digits = printed->half_unit();

  std::string parabola_reason;
  if (i != middle && t != -1 && t != 1) {
    parabola_reason = "Z = " + shown(z, "%g") + " lies in the table's last interval, from " +
                      shown(table.elevation(AreaTable::kEntries - 1), "%g") + " to " +
                      shown(table.elevation(AreaTable::kEntries), "%g") + ": the parabola takes A(" +
                      std::to_string(i + 1) + "), never read, as 0";
  } else {
    parabola_reason = "the parabola through A(" + std::to_string(middle - 1) + "), A(" + std::to_string(middle) +
                      "), A(" + std::to_string(middle + 1) + ") is exact; at Z as the program holds it, " +
                      shown(z, "%.9g") + ", the area rises " + shown(da_dz, "%.3g") +
                      " per unit of Z: single rounding moves AREA by " + shown(stores, "%.2g");
  }
  Row exact = row(*printed, parabola_name, parabola, stores + digits, parabola_reason);

  std::string cubic_reason = "a parabola through three of the four entries leaves out the cubic term: the cubic lies " +
                             shown(cubic - parabola, "%.4g") +
                             (cubic != 0 ? " (" + shown(100 * (cubic - parabola) / cubic, "%.2g") + " %)" : "") +
                             " from it, a measure of the interpolation's own error";
  Row four = row(*printed, cubic_name, cubic, std::fabs(parabola - cubic) + stores + digits, cubic_reason);
  four.comparison = true;
  return {exact, four};
}

std::vector<std::string> parabolicarea_data(const RunView& record) {
  std::vector<std::string> warnings;
  if (const Item* dz = record.item("DZ"); dz != nullptr && dz->decimal == 0)
    warnings.push_back("DZ = 0: the table's entries share one elevation");
  // Every entry once.
  for (const Item* entry : record.items_named("A"))
    if (entry->decimal < 0)
      warnings.push_back("A(" + std::to_string(entry->index) + ") = " + shown(entry->decimal, "%g") +
                         ": a surface area cannot be negative");
  return warnings;
}

}  // namespace accurate
