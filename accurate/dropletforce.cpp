// dropletforce: the surface-tension force in closed form, in double.
#include "accurate/dropletforce.h"

#include <cmath>
#include <numbers>

namespace accurate {

Droplet Droplet::of(const RunView& run) {
  return {run.single("R"), run.single("X"), run.single("TH"), run.single("PI"), run.single("SIGMA")};
}

double Droplet::force(double degrees, double pi) const {
  double a = degrees * pi / 180, th = TH * pi / 180;
  return ((X * std::tan(a) + R) * std::cos(th + a) - std::cos(th - a) * R) * 2 * pi * SIGMA;
}

double Droplet::end_pull(double degrees, double pi) const {
  return 2 * pi * SIGMA * (R + X * std::tan(degrees * pi / 180));
}

double Droplet::wide_pull(double degrees, double pi) const {
  return end_pull(degrees, pi) * std::cos((TH + degrees) * pi / 180);
}

double Droplet::narrow_pull(double degrees, double pi) const {
  return 2 * pi * SIGMA * R * std::cos((TH - degrees) * pi / 180);
}

std::vector<Row> dropletforce(const RunView& run) {
  // The rows print one FORCE each, for 0, 1, ... 12 degrees in that order.
  const std::vector<const Result*> printed = run.results_named("FORCE");
  const Droplet droplet = Droplet::of(run);

  std::vector<Row> rows;
  // Three angles.
  for (int degrees : {0, 6, 12}) {
    if (static_cast<int>(printed.size()) <= degrees) break;
    const Result& result = *printed[degrees];
    std::string quantity = "force at " + std::to_string(degrees) + " degrees";
    // With the data's PI, which turns every angle to radians and sets the
    // circumference, as the program's does.
    double accurate = droplet.force(degrees, droplet.PI);
    if (!std::isfinite(accurate)) {
      rows.push_back(row(result, quantity, std::nullopt, 0, "the data give no finite force"));
      continue;
    }
    // Each end's term carries about 8 single roundings (R, X, PI, SIGMA,
    // RAD, TH, AL, the argument) of at most its circumference's pull.
    double allowed = 16 * single_ulp(std::fabs(droplet.end_pull(degrees, droplet.PI))) + single_ulp(std::fabs(accurate)) +
                     result.half_unit();
    std::string reason;
    if (degrees == 0) {
      reason = "both ends have radius R and the two pulls cancel exactly";
    } else {
      // The template keeps the digits from the force's leading one down to its 6th decimal.
      int kept = accurate == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(accurate)))) + 7;
      double true_pi_shift = droplet.force(degrees, std::numbers::pi) - accurate;
      reason = std::string("a closed form; the template's 6 decimals keep ") +
               (kept > 0 ? std::to_string(kept) : std::string("no")) + " significant digits; with pi for the data's " +
               shown(droplet.PI, "%g") + " it would be " + shown(std::fabs(true_pi_shift), "%.0e") +
               (true_pi_shift >= 0 ? " higher" : " lower") + " (in the force unit of SIGMA)";
    }
    rows.push_back(row(result, quantity, accurate, allowed, reason));
  }
  return rows;
}

std::vector<std::string> dropletforce_data(const RunView& record) {
  std::vector<std::string> warnings;
  double R = record.decimal("R"), X = record.decimal("X"), TH = record.decimal("TH"), PI = record.decimal("PI"),
         SIGMA = record.decimal("SIGMA");
  // A NaN (an item that is not a number) fails none of these tests.
  if (R <= 0) warnings.push_back("R = " + shown(R, "%g") + ": the tube has no radius at its narrow end");
  if (X <= 0) warnings.push_back("X = " + shown(X, "%g") + ": the droplet has no length");
  if (SIGMA < 0) warnings.push_back("SIGMA = " + shown(SIGMA, "%g") + ": a negative surface tension");
  if (TH < 0 || TH > 180) warnings.push_back("TH = " + shown(TH, "%g") + ": a contact angle outside 0 to 180 degrees");
  if (std::fabs(PI - std::numbers::pi) > 1e-3 * std::numbers::pi)
    warnings.push_back("PI = " + shown(PI, "%g") + ": far from pi, yet it turns every angle to radians");
  return warnings;
}

}  // namespace accurate
