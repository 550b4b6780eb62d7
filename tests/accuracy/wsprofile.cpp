// wsprofile: the critical depth (Q^2 T = g A^3) and the normal depth by
// Manning, both to 1e-12; the water-surface distances by fine adaptive
// quadrature of dx/dy = (1 - Fr^2)/(S0 - Sf) from the control depth.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The channel of the built-in data sets (SI units), in double. The Manning
// exponents are the example's 1.333 and 3.333 unless stated.
struct Channel {
  double B = 2.5, Z = 0.8, RN = 0.012, Q = 25, G = 9.806001;
  double S0 = 0;
  double e_p = 1.333, e_a = 3.333;

  double area(double y) const { return (Z * y + B) * y; }
  double perimeter(double y) const { return B + 2 * y * std::sqrt(Z * Z + 1); }
  // Froude number squared, Q^2 T / (g A^3).
  double froude2(double y) const { return Q * Q * (B + 2 * Z * y) / (G * std::pow(area(y), 3)); }
  // Manning's friction slope n^2 Q^2 P^(4/3) / A^(10/3), decimal exponents.
  double friction(double y) const {
    return RN * RN * Q * Q * std::pow(perimeter(y), e_p) / std::pow(area(y), e_a);
  }
  // Distance per unit of depth of gradually varied flow.
  double dxdy(double y) const { return (1 - froude2(y)) / (S0 - friction(y)); }

  double critical_depth() const {
    return find_root([&](double y) { return 1 - froude2(y); }, 1e-3, 30);
  }
  double normal_depth() const {
    return find_root([&](double y) { return S0 - friction(y); }, 1e-3, 40);
  }

  // A bound, in units of 2^-24, for the absolute roundoff of the program's
  // single-precision dx/dy at depth y: the Froude term carries about five
  // roundings (the stored area cubed, g, the side slope), the friction term
  // about eight (area^3.333, perimeter^1.333, n^2/S0); 1 - Fr^2, 1 - Sf/S0
  // and their quotient are each rounded once more, and the depth itself is
  // off by up to one unit of y (its storage and the rounded increment).
  double dxdy_roundoff_units(double y) const {
    double fc = 1 - froude2(y), fs = 1 - friction(y) / S0, f = fc / (S0 * fs);
    double h = 1e-6 * y;
    double slope = (dxdy(y + h) - dxdy(y - h)) / (2 * h);
    return (5 * froude2(y) + std::fabs(fc)) / std::fabs(S0 * fs) +
           std::fabs(f) * (8 * friction(y) / S0 + std::fabs(fs)) / std::fabs(fs) + 2 * std::fabs(f) +
           2 * std::fabs(slope) * y;
  }
};

// The program's own method run in double: N depth increments of DY from YD
// with direction SG, Simpson's rule over each pair, and the depth
// interpolated linearly back to XL in the pair that passes it.
struct Profile {
  double x_last = 0, y_last = 0;  // the last row within XL
  bool passed = false;
  double y_at_xl = 0;  // depth at XL, if passed
  double dx = 0;       // length of the last pair computed
  double roundoff = 0; // bound for the single-precision roundoff of the distance
};

Profile simpson_profile(const Channel& ch, double yd, double sg, double dy, int n, double xl) {
  const double u = std::ldexp(1.0, -24);
  Profile p;
  double x = 0, y = yd;
  for (int i = 1; i <= n; i += 2) {
    double y1 = yd + i * sg * dy, y2 = yd + (i + 1) * sg * dy;
    double dx = (ch.dxdy(y) + ch.dxdy(y2) + 4 * ch.dxdy(y1)) * dy / 3;
    x += dx;
    // the three dx/dy values, then three roundings of DX (DY, the Simpson
    // sum, DX itself) and one of the running distance
    p.roundoff += std::fabs(dy) / 3 *
                      (ch.dxdy_roundoff_units(y) + 4 * ch.dxdy_roundoff_units(y1) + ch.dxdy_roundoff_units(y2)) * u +
                  3 * std::fabs(dx) * u + std::fabs(x) * u;
    p.dx = dx;
    if (x > xl) {
      p.passed = true;
      p.y_at_xl = y2 - (x - xl) * sg * 2 * dy / dx;
      return p;
    }
    y = y2;
    p.x_last = x;
    p.y_last = y;
  }
  return p;
}

// The report, one block per data set (from "SI UNITS" to the next).
std::vector<std::vector<std::string>> blocks_of(const std::string& out) {
  std::vector<std::vector<std::string>> blocks;
  for (const std::string& line : support::lines_of(out)) {
    if (line == "SI UNITS") blocks.emplace_back();
    if (!blocks.empty()) blocks.back().push_back(line);
  }
  return blocks;
}

// The numbers of the block's line that starts with `label`.
std::vector<double> line_numbers(const std::vector<std::string>& block, const std::string& label) {
  for (const std::string& line : block)
    if (line.rfind(label, 0) == 0) return support::numbers_in(line);
  return {};
}

// The last table row of a block (distance, depth, energy, F+M).
std::vector<double> last_row(const std::vector<std::string>& block) {
  std::vector<double> row;
  for (const std::string& line : block) {
    std::vector<double> numbers = support::numbers_in(line);
    if (numbers.size() == 4 && line.rfind("    ", 0) == 0) row = numbers;
  }
  return row;
}

std::string fixed(double x, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::wsprofile);
  std::vector<std::vector<std::string>> sets = blocks_of(run.out);
  std::vector<double> depths1 = line_numbers(sets.at(0), " NORMAL DEPTH=");  // YN, YC
  std::vector<double> depths3 = line_numbers(sets.at(2), " NORMAL DEPTH=");
  const double printed_yn = depths1.at(0), printed_yc = depths1.at(1), printed_yn3 = depths3.at(0);
  std::vector<double> end2 = last_row(sets.at(1)), end3 = last_row(sets.at(2));

  Channel steep, mild;
  steep.S0 = 0.025;
  mild.S0 = 0.0002;
  Channel steep_exact = steep;
  steep_exact.e_p = 4.0 / 3;
  steep_exact.e_a = 10.0 / 3;
  const double yc = steep.critical_depth();
  const double yn = steep.normal_depth();
  const double yn_exact = steep_exact.normal_depth();
  std::vector<Row> out;

  Row normal;
  normal.program = "wsprofile";
  normal.quantity = "normal depth YN, set 1 (S0 = 0.025)";
  normal.printed = printed_yn;
  normal.accurate = yn;
  normal.tolerance = 40.0 / 65536 + half_unit_free(printed_yn) + 4 * single_ulp(yn);
  normal.reason = "15 halvings of [0, 40]: the last bracket is 0.0012 wide, so 3 decimals are right; with 4/3 and "
                  "10/3 instead of 1.333 and 3.333 the normal depth is " +
                  fixed(yn_exact, "%.8f") + ", " + fixed(std::fabs(yn_exact - yn), "%.6f") +
                  (yn_exact > yn ? " higher" : " lower");
  normal.why = "half the last bracket (40/2^16), half a unit of the 7th printed digit, single roundoff of 1 - Sf/S0";
  out.push_back(normal);

  Row critical;
  critical.program = "wsprofile";
  critical.quantity = "critical depth YC";
  critical.printed = printed_yc;
  critical.accurate = yc;
  critical.tolerance = 30.0 / 65536 + half_unit_free(printed_yc) + 4 * single_ulp(yc);
  critical.reason = "15 halvings of [0, 30]: the last bracket is 0.00092 wide, so 3 decimals are right";
  critical.why = "half the last bracket (30/2^16), half a unit of the 7th printed digit, single roundoff of 1 - Fr^2";
  out.push_back(critical);

  // Set 2: supercritical flow below a gate on the mild slope, from YD = .907
  // down the channel to the critical depth (30 increments, no passing of XL).
  {
    const double yd = 0.907;
    Profile method = simpson_profile(mild, yd, 1, (printed_yc - yd) / 30, 30, 600);
    double accurate = integrate([&](double y) { return mild.dxdy(y); }, yd, yc, 1e-9);
    double bias = method.x_last - accurate;
    Row distance;
    distance.program = "wsprofile";
    distance.quantity = "set 2: distance from the depth .907 to the critical depth";
    distance.printed = end2.at(0);
    distance.accurate = accurate;
    distance.tolerance = std::fabs(bias) + half_unit_decimals(1) + method.roundoff;
    distance.reason = "Simpson's rule over 15 pairs of 0.058 m of depth is good to " + fixed(std::fabs(bias), "%.5f") +
                      " m here; the printed 0.1 m limits the result";
    distance.why = "Simpson bias of the same 15 pairs in double, half a unit of the printed decimal, a bound for the "
                   "single roundoff of the 45 dx/dy values and the 15 sums";
    out.push_back(distance);
  }

  // Set 3: subcritical flow above a control depth of 2 on the mild slope,
  // computed upstream toward the normal depth; the depth at XL = 600.
  {
    const double yd = 2, xl = 600;
    const double dy = (yd - printed_yn3) * 0.998 / 30;
    Profile method = simpson_profile(mild, yd, -1, dy, 30, xl);
    auto upstream = [&](double y) { return -integrate([&](double t) { return mild.dxdy(t); }, yd, y, 1e-9); };
    double accurate = find_root([&](double y) { return upstream(y) - xl; }, yd, 3);
    double bias = method.y_at_xl - accurate;
    double distance_bias = method.x_last - upstream(method.y_last);  // at the last full row
    Row depth;
    depth.program = "wsprofile";
    depth.quantity = "set 3: depth at the channel length 600";
    depth.printed = end3.at(1);
    depth.accurate = accurate;
    depth.tolerance = std::fabs(bias) + half_unit_decimals(3) +
                      2 * std::fabs(dy) / method.dx * method.roundoff + 4 * single_ulp(accurate);
    depth.reason = "the depth between two rows is interpolated linearly over a pair of " +
                   fixed(2 * std::fabs(dy), "%.3f") + " m: " + fixed(std::fabs(bias), "%.4f") + " m too " +
                   (bias < 0 ? "low" : "high") + ", though Simpson's distances are good to " +
                   fixed(std::fabs(distance_bias), "%.1g") + " m";
    depth.why = "bias of the same Simpson pairs and linear interpolation in double, half a unit of the 3rd printed "
                "decimal, the distance roundoff bound times the pair's slope 2 DY/DX, single roundoff of the depth";
    out.push_back(depth);
  }
  return out;
}

}  // namespace

ACCURACY_ROWS(wsprofile, rows);

}  // namespace accuracy
