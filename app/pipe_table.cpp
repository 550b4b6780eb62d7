// The pipe table's derived columns: velocity, friction factor, Reynolds number.
#include "app/pipe_table.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace app {

namespace {

// The single of the first item read of that name, NaN if none was.
double first_single(const record::Recording& so_far, std::string_view name) {
  // Every item read so far, to the first of that name.
  for (const record::Item& item : so_far.items)
    if (name == item.name) return item.single;
  return std::nan("");
}

}  // namespace

void add_pipe_columns(const console::Series& series, console::RecordedRow& row, std::span<const double> given,
                      const record::Recording& so_far) {
  const std::size_t n = series.columns.size();
  if (row.series != &series || given.size() + 3 != n || row.values.size() != given.size()) return;
  auto column = [&](std::string_view name) {
    std::size_t at = 0;
    // The series' columns, to the first of that name.
    while (at < n && name != series.columns[at].name) ++at;
    return at;
  };
  const std::size_t v = column("V"), f = column("F"), re = column("RE");
  if (v == n || f == n || re == n) return;
  // The given figures in the series' columns, V, F and RE left out.
  std::vector<double> figures;
  std::vector<float> values;
  figures.reserve(n);
  values.reserve(n);
  // Each column once.
  for (std::size_t c = 0, k = 0; c < n; ++c) {
    const bool derived = c == v || c == f || c == re;
    figures.push_back(derived ? 0 : given[k]);
    values.push_back(derived ? 0.0f : row.values[k]);
    k += derived ? 0 : 1;
  }
  auto figure = [&](std::string_view name) { return column(name) < n ? figures[column(name)] : std::nan(""); };
  const double q = figure("Q"), d = figure("D"), l = figure("L"), hf = figure("HF");
  const double g = first_single(so_far, "G"), kvis = first_single(so_far, "KVIS");
  const double velocity = q == 0 ? 0 : q / (std::numbers::pi * d * d / 4);
  values[v] = console::Console::recorded_single(velocity);
  values[f] = console::Console::recorded_single(velocity == 0 ? std::nan("")
                                                              : std::abs(hf) * d * 2 * g / (l * velocity * velocity));
  values[re] = console::Console::recorded_single(std::abs(velocity) * d / kvis);
  row.values = std::move(values);
}

}  // namespace app
