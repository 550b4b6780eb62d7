// A root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) by Newton-Raphson with the
// analytic derivative: exactly nine steps from X0.
#include "programs/newtonroot/newtonroot.h"

namespace programs {
namespace {

using namespace console;
using namespace newtonroot_series;

// Pure numbers; the sine's argument, OMEGA x, is an angle in radians.
constexpr DataItem kFunction[] = {
    {"A0", "constant term"},
    {"A1", "coefficient of x"},
    {"A2", "coefficient of x^2"},
    {"A3", "amplitude of the sine term"},
    {"OMEGA", "factor of x inside the sine", "radians per unit x"},
    {"X0", "starting estimate"},
};
constexpr DataRecord kLayout[] = {{"", kFunction}};

constexpr std::string_view kData[] = {
    " 1.55,1.,-.5,1.,1.5708,.95",  // A0, A1, A2, A3, OMEGA, X0
};

constexpr ResultItem kX{"X", "root after nine steps"};
constexpr ResultItem kFX{"FX", "the function at the ninth estimate"};
constexpr ResultItem kResults[] = {kX, kFX};

void run(Console& c) {
  Real A0, A1, A2, A3, OMEGA;  // coefficients of the quadratic, amplitude and factor of the sine
  Real X0, X, FX;              // starting estimate, current estimate, F there
  Int I;

  // The function whose root is sought: ((A2 x + A1) x + A0) + sin(OMEGA x) A3,
  // in that order of evaluation (radians).
  auto F = [&](Real x) -> Real { return ((A2 * x + A1) * x + A0) + math::sin(OMEGA * x) * A3; };
  // Its derivative, (2 A2 x + A1) + cos(OMEGA x) A3 OMEGA: a formula written
  // into the step, not a function, so its value is not rounded to single.
  auto FD = [&](Real x) -> double { return (2 * A2 * x + A1) + math::cos(OMEGA * x) * A3 * OMEGA; };

  c.print("EXAMPLE OF NEWTON-RAPHSON ROOT FINDING");
  c.print();
  c.read(A0, A1, A2, A3, OMEGA, X0);
  // The label and the zone moves are kept on purpose: A2, A3 and
  // OMEGA follow each other directly, X0 starts in the zone at column 85.
  c.print("A0, A1, A2 A3M OMEGA, X0=", A0, Comma, A1, Comma, A2, A3, OMEGA, Comma, X0);

  X = X0;
  // Exactly nine Newton steps, no test of convergence or divergence; a zero
  // derivative stops the run ("Division by zero").
  for (I = 1; I <= 9; I = I + 1) {
    X = X - F(X) / FD(X);  // both at the estimate the step starts from; only the new X is stored
    FX = F(X);             // F at the new estimate
    c.record(kSeries[0], I, X, FX);
    c.print(X, result(kFX, FX));
  }

  c.print("X=", result(kX, X));
  c.end_program();
}

}  // namespace

extern const Method newtonroot_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
