// homologous: the homologous resizing in closed form. Equal head
// coefficients H/(N D)^2 and discharge coefficients Q/(N D^3) at the
// best-efficiency point give the diameter and speed exactly; at the chosen
// synchronous speed the diameter keeps the required head, and the discharge
// follows.
#include <cmath>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The numbers after the label of the report line that starts with `label`.
std::vector<double> values_after(const support::Run& run, const std::string& label) {
  for (const std::string& line : support::lines_of(run.out)) {
    if (line.rfind(label, 0) == 0) return support::numbers_in(line.substr(label.size()));
  }
  return {};
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::homologous);
  std::vector<double> sized = values_after(run, "D,N=");
  std::vector<double> chosen = values_after(run, "D,N,QQ=");

  // The best-efficiency point is point 7 (E = 88): H1 = 45, Q = 345. The
  // data are whole numbers, exact in single precision.
  const double h1 = 45, q1 = 345, hh = 60, qq = 200, nsyn = 3600, d1 = 72, n1 = 225;
  double d = d1 * std::pow(std::pow(qq / q1, 2) * h1 / hh, 0.25);
  double n = std::sqrt(hh / h1) * n1 * d1 / d;
  // The nearer of the synchronous candidates nsyn/k and nsyn/(k+1) (360).
  double k = std::floor(nsyn / n);
  double above = std::floor(nsyn / k), below = std::floor(nsyn / (k + 1));
  double n_chosen = above - n < n - below ? above : below;
  double d_chosen = std::sqrt(hh / h1) * d1 * n1 / n_chosen;
  double q_chosen = std::pow(d_chosen / d1, 3) * q1 * n_chosen / n1;

  const std::string reason = "closed form, so the method is exact: only single-precision stores and the 7 printed digits differ";
  std::vector<Row> out;
  auto add = [&](const char* quantity, double printed, double accurate, int stores, const char* why) {
    Row row;
    row.program = "homologous";
    row.quantity = quantity;
    row.printed = printed;
    row.accurate = accurate;
    row.tolerance = stores * single_ulp(accurate) + half_unit_free(printed);
    row.reason = reason;
    row.why = why;
    out.push_back(row);
  };
  add("diameter D for HH and QQ", sized.at(0), d, 1,
      "D is one expression of exact data stored once: one single roundoff, half a unit of the 7th digit");
  add("speed N for HH and QQ", sized.at(1), n, 2,
      "N divides by the stored D (one roundoff carried) and is stored (one more), half a unit of the 7th digit");
  add("diameter D at the chosen speed", chosen.at(0), d_chosen, 1,
      "D is one expression of exact data and the whole chosen speed, stored once; half a unit of the 7th digit");
  add("discharge QQ at the chosen speed", chosen.at(2), q_chosen, 4,
      "QQ takes the stored D cubed (three roundoffs carried) and is stored (one more); half a unit of the 7th "
      "digit");
  return out;
}

}  // namespace

ACCURACY_ROWS(homologous, rows);

}  // namespace accuracy
