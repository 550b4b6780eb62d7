// slotoutflow: the slot length in closed form. Along the slot the energy
// E0 = H + V^2/(2g) stays fixed, so dv/dx = -k sqrt(2g E0 - v^2) with
// k = CD B/AR, whose solution is v = W sin(asin(VO/W) - k x), W = sqrt(2g E0):
// the velocity is gone at x = asin(VO/W)/k. Beside it, the program's own
// method (Heun at 0.25 ft, the last step taken as linear) run in double.
#include <cmath>
#include <string>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace accuracy {
namespace {

// The built-in data.
constexpr double kVO = 20, kHO = 20, kAR = .5, kCD = .85, kB = .02, kDX = .25, kG = 32.2;

const double kK = kCD * kB / kAR;
const double kE0 = kHO + kVO * kVO / (2 * kG);
const double kW = std::sqrt(2 * kG * kE0);

struct Heun {
  double length = 0;  // X - DX + XF
  double velocity = 0;  // at the last step
  double x = 0;         // of the last step
};

// The program's march in double: dv/dx = -k sqrt(2 g h), dh/dx = -(v/g) dv/dx.
Heun heun_march(double dx) {
  Rates slope = [](double, const State& s) {
    double dv = -kK * std::sqrt(2 * kG * s[1]);
    return State{dv, -s[0] / kG * dv};
  };
  State s{kVO, kHO};  // V, H
  double x = 0, before = 0;
  do {
    before = s[0];
    s = heun_step(slope, x, s, dx);
    x += dx;
  } while (s[0] > 0);
  return {x - dx + before / (before - s[0]) * dx, s[0], x};
}

// The report's last table row (HEAD, VELOCITY, X, Q/FT OUT) and the length.
struct Printed {
  std::vector<double> last_row;
  double length = 0;
};

Printed printed_of(const support::Run& run) {
  Printed p;
  for (const std::string& line : support::lines_of(run.out)) {
    std::vector<double> numbers = support::numbers_in(line);
    if (line.rfind("LENGTH OF SLOT=", 0) == 0) p.length = numbers.at(0);
    else if (numbers.size() == 4 && line.find('=') == std::string::npos) p.last_row = numbers;
  }
  return p;
}

std::vector<Row> rows() {
  support::Run run = support::run(programs::slotoutflow);
  Printed printed = printed_of(run);

  double length = std::asin(kVO / kW) / kK;
  Heun heun = heun_march(kDX);
  long steps = std::lround(heun.x / kDX);
  // The last row is the last step (60 is a multiple of N = 4): X = 15.
  double v_last = kW * std::sin(std::asin(kVO / kW) - kK * printed.last_row.at(2));

  // The straight line alone: the closed-form velocities at the ends of the
  // last step, joined by a line.
  auto v_at = [](double x) { return kW * std::sin(std::asin(kVO / kW) - kK * x); };
  double line_only = heun.x - kDX + v_at(heun.x - kDX) / (v_at(heun.x - kDX) - v_at(heun.x)) * kDX;

  // Single roundoff. Each step stores V: half a unit of it, within one
  // single_ulp of VO; one more covers the head's stores carried into the
  // velocity's fall (d(DV)/dH = C g/sqrt(2 g H), under 0.008 a step) and the
  // increments' stores. A velocity error shifts the point of zero velocity by
  // dx/dv = 1/(k W). The rounded CD, B, G and the stored C scale the whole
  // march by a few 2^-24, and the printed sum is stored: 6 single_ulp of it.
  double v_roundoff = steps * 2 * single_ulp(kVO);
  double dxdv = 1 / (kK * kW);

  Row slot;
  slot.program = "slotoutflow";
  slot.quantity = "length of slot (ft)";
  slot.printed = printed.length;
  slot.accurate = length;
  slot.tolerance =
      std::fabs(heun.length - length) + v_roundoff * dxdv + 6 * single_ulp(length) + half_unit_free(printed.length);
  slot.reason = "Heun at 0.25 ft steps and a straight line across the last step: " +
                shown(std::fabs(heun.length - length), "%.1e") + (heun.length < length ? " ft short" : " ft long") +
                ", the line only " + shown(line_only - length, "%+.0e") + " ft of it";
  slot.why =
      "Heun at 0.25 ft with the linear last step, in double, minus the closed form; " + std::to_string(steps) +
      " steps x 2 single_ulp of VO times dx/dv = 1/(k W); 6 single_ulp of the length; half a unit of the 7th digit";

  Row velocity;
  velocity.program = "slotoutflow";
  velocity.quantity = "velocity V at the last row, X = 15 ft (ft/s)";
  velocity.printed = printed.last_row.at(1);
  velocity.accurate = v_last;
  velocity.tolerance = std::fabs(heun.velocity - v_last) + v_roundoff + 4 * single_ulp(kVO) + half_unit_decimals(3);
  velocity.reason = "Heun at 0.25 ft steps (error of order dx^2) is " +
                    shown(std::fabs(heun.velocity - v_last), "%.1e") +
                    (heun.velocity < v_last ? " ft/s low" : " ft/s high") + "; the table prints 3 decimals";
  velocity.why =
      "Heun at 0.25 ft in double minus the closed form at X = 15; " + std::to_string(steps) +
      " steps x 2 single_ulp of VO plus 4 for the rounded data and C; half a unit of the 3rd decimal";
  return {slot, velocity};
}

}  // namespace

ACCURACY_ROWS(slotoutflow, rows);

}  // namespace accuracy
