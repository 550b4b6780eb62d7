// dropletforce: the net axial surface-tension force in closed form, in
// double, with the true pi and the data as decimals, at 0, 6 and 12 degrees.
#include <cmath>
#include <numbers>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in droplet: narrow-end radius, axial length, contact angle in
// degrees, surface tension.
constexpr double kR = .003, kX = .015, kTH = 25, kSIGMA = .05;

// The wide end (radius R + X tan a) pulls at cos(TH + a), the narrow end at
// cos(TH - a), each along its whole circumference; angles in degrees,
// converted with the given pi.
double force(double degrees, double pi) {
  double a = degrees * pi / 180, th = kTH * pi / 180;
  return ((kX * std::tan(a) + kR) * std::cos(th + a) - std::cos(th - a) * kR) * 2 * pi * kSIGMA;
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::dropletforce);
  std::vector<std::string> lines = support::lines_of(run.out);

  std::vector<Row> rows;
  for (int degrees : {0, 6, 12}) {
    std::vector<double> numbers = support::numbers_in(lines.at(5 + degrees));  // I, FORCE
    Row row;
    row.program = "dropletforce";
    row.quantity = "force at " + std::to_string(degrees) + " degrees, N";
    row.printed = numbers.at(1);
    row.accurate = force(degrees, std::numbers::pi);
    // Each end's term is at most its circumference's pull 2 pi SIGMA (R + X tan a).
    double end_term = 2 * std::numbers::pi * kSIGMA * (kR + kX * std::tan(degrees * std::numbers::pi / 180));
    row.tolerance = std::fabs(force(degrees, 3.1416) - row.accurate) + 16 * single_ulp(end_term) +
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
