// newtonroot: the root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) in double.
#include "accurate/newtonroot.h"

#include <cmath>
#include <limits>

namespace accurate {

NewtonFunction NewtonFunction::from(const RunView& run) {
  return {run.single("A0"), run.single("A1"), run.single("A2"), run.single("A3"), run.single("OMEGA"),
          run.single("X0")};
}

double NewtonFunction::f(double x) const { return A0 + A1 * x + A2 * x * x + A3 * std::sin(OMEGA * x); }
double NewtonFunction::fd(double x) const { return A1 + 2 * A2 * x + A3 * OMEGA * std::cos(OMEGA * x); }

std::vector<double> NewtonFunction::steps(int count) const {
  std::vector<double> xs;
  double x = X0;
  // Every step once, no test of convergence.
  for (int i = 1; i <= count; ++i) {
    double slope = fd(x);
    if (slope == 0 || !std::isfinite(slope)) break;
    xs.push_back(x -= f(x) / slope);
  }
  return xs;
}

namespace {

// A sign change of f within `reach` of x: the nearest bracket found by
// widening [x - d, x + d] from a d tiny beside x itself, so that a root
// near a small x is not stepped over.
template <class F>
std::optional<std::pair<double, double>> sign_change_near(const F& f, double x, double reach) {
  double fx = f(x);
  if (!std::isfinite(fx)) return std::nullopt;
  if (fx == 0) return std::make_pair(x, x);
  double d = std::fmax(1e-9 * std::fabs(x), std::numeric_limits<double>::min());
  // Doublings of d until it passes reach: at most 2100, from the least
  // normal double past the largest.
  for (int k = 0; k < 2100 && d <= reach; ++k, d *= 2) {
    if (f(x - d) * fx <= 0) return std::make_pair(x - d, x);
    if (f(x + d) * fx <= 0) return std::make_pair(x, x + d);
  }
  return std::nullopt;
}
std::optional<std::pair<double, double>> bracket_near(const NewtonFunction& fn, double x, double reach) {
  return sign_change_near([&](double t) { return fn.f(t); }, x, reach);
}

template <class F>
double refined(const F& f, std::pair<double, double> bracket) {
  if (bracket.first == bracket.second) return bracket.first;
  return find_root(f, bracket.first, bracket.second);
}
double refined(const NewtonFunction& fn, std::pair<double, double> bracket) {
  return refined([&](double x) { return fn.f(x); }, bracket);
}

// "6e-8" rather than printf's "6e-08".
std::string short_e(double x) {
  std::string text = shown(x, "%.0e");
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  bool negative = exponent[0] == '-';
  std::size_t digits = exponent.find_first_not_of("+-0");
  return text.substr(0, e) + "e" + (negative ? "-" : "") + (digits == std::string::npos ? "0" : exponent.substr(digits));
}

// The significant digits a number was printed with: from its first nonzero
// digit to the end of the mantissa, the point and an exponent not counted.
int significant_digits(const std::string& printed) {
  const std::string mantissa = printed.substr(0, printed.find_first_of("Ee"));
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string::npos) return 0;
  int digits = 0;
  for (std::size_t i = first; i < mantissa.size(); ++i)
    if (mantissa[i] >= '0' && mantissa[i] <= '9') ++digits;
  return digits;
}

}  // namespace

std::optional<double> NewtonFunction::root(double near) const {
  double x = X0;
  // At most 200 Newton steps; ends once a step stops moving x.
  for (int i = 0; i < 200; ++i) {
    double slope = fd(x);
    if (slope == 0 || !std::isfinite(slope)) break;
    double next = x - f(x) / slope;
    if (!std::isfinite(next)) break;
    bool still = std::fabs(next - x) <= 1e-15 * std::fmax(1, std::fabs(x));
    x = next;
    if (still) {
      if (auto bracket = bracket_near(*this, x, 1e-6 * std::fmax(1, std::fabs(x)))) return refined(*this, *bracket);
      break;
    }
  }
  if (auto bracket = bracket_near(*this, near, 1e6 * std::fmax(1, std::fabs(near)))) return refined(*this, *bracket);
  return std::nullopt;
}

std::optional<double> NewtonFunction::multiple_root(double near) const {
  auto slope = [this](double x) { return fd(x); };
  auto bracket = sign_change_near(slope, near, 1e6 * std::fmax(1, std::fabs(near)));
  if (!bracket) return std::nullopt;
  double x = refined(slope, *bracket);
  if (x == 0) x = 0;  // not -0
  // F there is zero to the rounding of its terms in double.
  const double terms = std::fabs(A0) + std::fabs(A1 * x) + std::fabs(A2 * x * x) + std::fabs(A3);
  if (!(std::fabs(f(x)) <= 8 * std::numeric_limits<double>::epsilon() * terms)) return std::nullopt;
  return x;
}

double NewtonFunction::data_stores(double root) const {
  double slope = std::fabs(fd(root));
  if (!(slope > 0)) return 0;
  return (single_rounding(A0) + single_rounding(A1) * std::fabs(root) + single_rounding(A2) * root * root +
          single_rounding(A3) * std::fabs(std::sin(OMEGA * root)) +
          single_rounding(OMEGA) * std::fabs(A3 * root * std::cos(OMEGA * root))) /
         slope;
}

std::vector<Row> newtonroot(const RunView& run) {
  // The last X printed (the result line) and the last FX (the ninth step's).
  const Result* printed_x = run.last_result("X");
  const Result* printed_fx = run.last_result("FX");
  if (printed_x == nullptr) return {};
  const NewtonFunction fn = NewtonFunction::from(run);
  const char* quantity_x = "root X after nine steps";
  const char* quantity_f = "F at the ninth estimate, FX";
  std::optional<double> root = fn.root(printed_x->printed_value());
  // No sign change: a root of even multiplicity, where |F| has a minimum
  // that reaches 0, is a root still.
  // A root found where F' is 0 to a part in 1e6 of its terms may be such a
  // root that rounding makes F cross.
  bool multiple = false;
  const double near = root.value_or(printed_x->printed_value());
  const double slope_terms = root ? std::fabs(fn.A1) + std::fabs(2 * fn.A2 * *root) + std::fabs(fn.A3 * fn.OMEGA) : 0;
  if (!root || std::fabs(fn.fd(*root)) <= 1e-6 * slope_terms) {
    if (std::optional<double> m = fn.multiple_root(near)) {
      root = m;
      multiple = true;
    }
  }
  if (!root) {
    std::string reason = "F has no sign change within 1e6 of X = " + printed_x->printed +
                         ", nor a minimum of |F| reaching 0: there is no root to find";
    std::vector<Row> rows = {row(*printed_x, quantity_x, std::nullopt, 0, reason)};
    if (printed_fx) rows.push_back(row(*printed_fx, quantity_f, std::nullopt, 0, reason));
    return rows;
  }
  double slope = std::fabs(fn.fd(*root));
  std::vector<double> steps = fn.steps(9);
  double bias = std::fabs((steps.empty() ? fn.X0 : steps.back()) - *root);
  double store = single_ulp(*root);

  if (multiple) {
    // Newton's steps converge only linearly there: each cuts the distance
    // by (m - 1)/m for a root of multiplicity m. Their bias in double is the
    // method's own; F is flat at the root, so X's distance d from it gives
    // F up to |F(root +- d)|.
    const double last = steps.empty() ? fn.X0 : steps.back();
    const double before = steps.size() < 2 ? fn.X0 : steps[steps.size() - 2];
    const double ratio = before != *root ? std::fabs((last - *root) / (before - *root)) : 0;
    const std::string reason_x =
        "a multiple root (F and F' vanish there, F has no sign change): Newton's steps converge only linearly, each "
        "cutting the distance by a factor " + shown(ratio, "%.2g") + "; nine steps from X0 = " + shown(fn.X0, "%g") +
        " stop " + shown(bias, "%.3g") + " from the root " + shown(*root, "%.9g");
    const double d = bias + store;
    const double f_near = std::fmax(std::fabs(fn.f(*root + d)), std::fabs(fn.f(*root - d)));
    std::vector<Row> rows = {row(*printed_x, quantity_x, *root, bias + store + printed_x->half_unit(), reason_x)};
    if (printed_fx)
      rows.push_back(row(*printed_fx, quantity_f, 0.0,
                         f_near + single_ulp(printed_fx->printed_value()) + printed_fx->half_unit(),
                         "at a multiple root F is flat: the ninth estimate's distance from the root, " +
                             shown(bias, "%.3g") + ", leaves F up to " + shown(f_near, "%.3g")));
    return rows;
  }

  std::string reason_x, reason_f;
  // Steps that stop farther from the root than the printed digits reach
  // have not converged: their own bias is then no part of what is allowed.
  bool converged = bias <= printed_x->half_unit();
  double allowed_bias = converged ? bias : 0;
  if (!converged) {
    reason_x = "nine Newton steps from X0 = " + shown(fn.X0, "%g") + " stop " + shown(bias, "%.3g") +
               " from the root " + shown(*root, "%.9g") + ": they have not converged";
    reason_f = reason_x;
  } else {
    const int digits = significant_digits(printed_x->printed);
    reason_x = "nine Newton steps converge (quadratically) well past single precision: the root is right to " +
               (digits == 0 ? std::string("the printed 0")
                            : "its " + std::to_string(digits) + (digits == 1 ? " printed digit" : " printed digits")) +
               ", limited by X held in single";
    int exponent = 0;
    std::frexp(*root, &exponent);
    double spacing = std::ldexp(1.0, exponent - 24);  // between neighbouring singles at the root
    reason_f = "X is held in single precision (numbers " + short_e(spacing) + " apart near the root), and F' = " +
               shown(slope, "%.3g") + " turns X's distance from the root, up to half that spacing, into up to " +
               short_e(slope * spacing / 2) + " of F";
  }
  std::vector<Row> rows = {row(*printed_x, quantity_x, *root,
                               allowed_bias + fn.data_stores(*root) + store + printed_x->half_unit(), reason_x)};
  if (printed_fx)
    rows.push_back(row(*printed_fx, quantity_f, 0.0,
                       slope * (allowed_bias + store) + single_ulp(printed_fx->printed_value()) + printed_fx->half_unit(),
                       reason_f));
  return rows;
}

std::vector<std::string> newtonroot_data(const RunView& record) {
  NewtonFunction fn = NewtonFunction::from(record);
  std::vector<std::string> warnings;
  bool no_sine = fn.A3 == 0 || fn.OMEGA == 0;
  if (no_sine && fn.A1 == 0 && fn.A2 == 0) {
    warnings.push_back("A1 = A2 = 0 and " + std::string(fn.A3 == 0 ? "A3" : "OMEGA") + " = 0: F is the constant A0 = " +
                       shown(fn.A0, "%g") + ", with no root to seek");
  } else if (no_sine && fn.A2 != 0) {
    double discriminant = fn.A1 * fn.A1 - 4 * fn.A0 * fn.A2;
    if (discriminant < 0)
      warnings.push_back("A0 = " + shown(fn.A0, "%g") + ", A1 = " + shown(fn.A1, "%g") + ", A2 = " + shown(fn.A2, "%g") +
                         " without the sine term: the quadratic has no real root (A1^2 - 4 A0 A2 = " +
                         shown(discriminant, "%g") + ")");
  }
  if (fn.fd(fn.X0) == 0)
    warnings.push_back("X0 = " + shown(fn.X0, "%g") + ": F'(X0) = 0, so the first Newton step divides by zero and " +
                       "the run stops (Division by zero)");
  return warnings;
}

}  // namespace accurate
