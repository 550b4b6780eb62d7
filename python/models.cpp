// The native part of hydraulics.models, hydraulics._models: the accurate
// library's relations, each a function of plain doubles run over arrays of
// its arguments (the package broadcasts them to one length first) with the
// interpreter's lock released. A value the relation has no answer for
// comes back as NaN; the package (hydraulics/models.py) checks the
// arguments' types and ranges before, and turns a NaN into a ValueError
// after. Nothing here writes to the process's standard streams.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accurate/critbisect.h"
#include "accurate/dropletforce.h"
#include "accurate/gatemoment.h"
#include "accurate/homologous.h"
#include "accurate/junctionreservoirs.h"
#include "accurate/minorlosses.h"
#include "accurate/newtonroot.h"
#include "accurate/parabolicarea.h"
#include "accurate/parallelpipes.h"
#include "accurate/pumpjunction.h"
#include "accurate/regulafalsi.h"
#include "accurate/reservoirdrain.h"
#include "accurate/reservoirempty.h"
#include "accurate/pipe_flow.h"
#include "accurate/simpsonrule.h"
#include "accurate/sleeveloss.h"
#include "accurate/slotoutflow.h"
#include "accurate/trapjump.h"
#include "accurate/wsprofile.h"

namespace py = pybind11;

namespace {

using namespace accurate;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double value_or_nan(const std::optional<double>& x) { return x ? *x : kNaN; }

// A channel of the profile relations: Manning's exponents exact (4/3 and
// 10/3), "SI" for metres, anything else for feet.
WsChannel profile_channel(double q, double b, double m, double n, double s0, bool si) {
  WsChannel ch{si ? "SI" : "US", 0, b, m, n, s0, q, 0};
  ch.e_p = 4.0 / 3.0;
  ch.e_a = 10.0 / 3.0;
  return ch;
}

double critical_depth(double q, double b, double m, double g) {
  return value_or_nan(TrapezoidalChannel{q, b, m, g}.critical_depth());
}

double normal_depth(double q, double b, double m, double n, double s0, bool si) {
  return value_or_nan(profile_channel(q, b, m, n, s0, si).normal_depth());
}

// The distance from depth y1 to depth y2 along the profile; NaN where the
// quadrature cannot resolve it within its budget (a depth at the normal or
// critical depth, where dx/dy is singular).
double profile_distance(double y1, double y2, double q, double b, double m, double n, double s0, bool si) {
  try {
    double x = profile_channel(q, b, m, n, s0, si).distance(y1, y2);
    return std::isfinite(x) ? x : kNaN;
  } catch (...) {
    return kNaN;
  }
}

double conjugate_depth(double y1, double q, double b, double m, double g) {
  JumpChannel ch{g, q, b, m};
  std::optional<double> yc = ch.critical_depth();
  if (!yc) return kNaN;
  return value_or_nan(ch.conjugate_depth(y1, *yc));
}

double jump_head_loss(double y1, double q, double b, double m, double g) {
  JumpChannel ch{g, q, b, m};
  double y2 = conjugate_depth(y1, q, b, m, g);
  return std::isnan(y2) ? kNaN : ch.energy(y1) - ch.energy(y2);
}

double pipe_discharge(double h, double l, double d, double eps, double g, double nu, bool colebrook) {
  return pipe_flow::discharge_by(colebrook, {l, d, eps}, g, nu, h);
}

// The discharge of a pipe whose total head h is shared between friction
// and minor losses (loss coefficients summing to k): the fixed point of the
// friction factor, with pi as given (the program's data hold a rounded
// one, which its check takes); NaN where there is none.
double minor_losses_discharge(double h, double k, double l, double d, double eps, double g, double nu,
                              bool colebrook, double pi) {
  MinorLosses ml;
  ml.pipe = {l, d, eps};
  ml.NU = nu;
  ml.HF = h;
  ml.K = k;
  ml.G = g;
  ml.PI = pi;
  ml.F = 0.02;
  ml.colebrook = colebrook;
  try {
    std::optional<double> f = ml.factor();
    return f ? ml.q(*f) : kNaN;
  } catch (const std::exception&) {
    return kNaN;
  }
}

std::vector<pipe_flow::Pipe> pipes_of(const std::vector<double>& l, const std::vector<double>& d,
                                      const std::vector<double>& eps) {
  std::vector<pipe_flow::Pipe> pipes;
  // Every pipe once (the package gives the three lists one length).
  for (std::size_t i = 0; i < l.size(); ++i) pipes.push_back({l[i], d[i], eps[i]});
  return pipes;
}

double junction_head(const std::vector<double>& z, const std::vector<double>& l, const std::vector<double>& d,
                     const std::vector<double>& eps, double g, double nu, bool colebrook) {
  JunctionReservoirs j;
  j.N = static_cast<int>(z.size());
  j.G = g;
  j.KVIS = nu;
  j.pipe = pipes_of(l, d, eps);
  j.Z = z;
  j.colebrook = colebrook;
  j.scale.assign(z.size(), 1.0);
  try {
    return j.junction();
  } catch (const std::exception&) {
    return kNaN;
  }
}

double parallel_head_loss(double q, const std::vector<double>& l, const std::vector<double>& d,
                          const std::vector<double>& eps, double g, double nu, bool colebrook) {
  ParallelPipes p;
  p.pipe = pipes_of(l, d, eps);
  p.N = static_cast<int>(p.pipe.size());
  p.QQ = q;
  p.G = g;
  p.KVIS = nu;
  p.colebrook = colebrook;
  p.scale.assign(p.pipe.size(), 1.0);
  try {
    std::optional<double> s = p.root();
    return s ? *s * *s : kNaN;
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The pump discharge and the junction head that balance a pump line (pipe
// 0, from the reservoir at z[0]) against reservoir pipes 1 to N; NaNs
// where there is no balance (the reservoirs would feed the pump at its
// shut-off head, or no sign change shows).
std::pair<double, double> pump_junction(const std::vector<double>& z, const std::vector<double>& l,
                                        const std::vector<double>& d, const std::vector<double>& eps,
                                        const std::vector<double>& pump, double g, double nu, bool colebrook) {
  PumpJunction s;
  s.Z = z;
  s.pipe = pipes_of(l, d, eps);
  s.N = static_cast<int>(z.size()) - 1;
  s.A0 = pump[0];
  s.A1 = pump[1];
  s.A2 = pump[2];
  s.A3 = pump[3];
  s.G = g;
  s.KVIS = nu;
  s.colebrook = colebrook;
  s.scale.assign(z.size(), 1.0);
  try {
    std::optional<double> q = s.balance(0) < 0 ? s.pump_discharge(1) : std::nullopt;
    if (q) return {*q, s.head(*q)};
  } catch (const std::exception&) {
  }
  return {kNaN, kNaN};
}

// A machine whose measured characteristic is its best-efficiency point
// alone: head h1 and discharge q1 at diameter d1 and speed n1.
HomologousMachine machine(double hh, double qq, double h1, double q1, double d1, double n1) {
  HomologousMachine m;
  m.H1[0] = h1;
  m.Q[0] = q1;
  m.E[0] = 1;
  m.HH = hh;
  m.QQ = qq;
  m.D1 = d1;
  m.N1 = n1;
  return m;
}

double homologous_diameter(double hh, double qq, double h1, double q1, double d1) {
  return machine(hh, qq, h1, q1, d1, 1).sized_diameter();
}

double homologous_speed(double hh, double qq, double h1, double q1, double d1, double n1) {
  return machine(hh, qq, h1, q1, d1, n1).sized_speed();
}

double homologous_diameter_at_speed(double n, double hh, double h1, double d1, double n1) {
  return machine(hh, 0, h1, 0, d1, n1).diameter_at(n);
}

double homologous_discharge_at_speed(double n, double hh, double h1, double q1, double d1, double n1) {
  return machine(hh, 0, h1, q1, d1, n1).discharge_at(n);
}

// The synchronous speed nearest n (NSYN/k, k whole): the library's choice
// for a machine sized to run at n exactly (its measured point the required
// one, at diameter 1 and speed n).
double synchronous_speed(double n, double nsyn) {
  HomologousMachine m = machine(1, 1, 1, 1, 1, n);
  m.NSYN = nsyn;
  return m.chosen_speed();
}

double slot_velocity(double x, double v0, double h0, double ar, double cd, double b, double g) {
  return Slot{v0, h0, ar, cd, b, 0, g}.closed_velocity(x);
}

double slot_length(double v0, double h0, double ar, double cd, double b, double g) {
  return Slot{v0, h0, ar, cd, b, 0, g}.closed_length();
}

double droplet_force(double degrees, double r, double x, double theta, double sigma, double pi) {
  return Droplet{r, x, theta, pi, sigma}.force(degrees, pi);
}

Gate gate_of(double r, double zo, double gam, double b, double w) { return Gate{r, zo, gam, b, w, 1}; }

double gate_moment(double t, double r, double zo, double gam) { return gate_of(r, zo, gam, 0, 0).moment(t); }

double gate_balance_angle(double r, double zo, double gam, double b, double w) {
  return value_or_nan(gate_of(r, zo, gam, b, w).first_balance(&Gate::moment));
}

double sleeve_power(double r, double rr, double d, double l, double mu, double delta, double rpm, double pi) {
  try {
    double p = Sleeve{r, rr, d, l, mu, delta, rpm, 0, pi}.mean_power(pi);
    return std::isfinite(p) ? p : kNaN;
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The parabola through the three of the four entries a1..a4 (at z0, z0 +
// dz, ...) around z: those of the interval holding z and the next, the
// last interval taking the last three.
double table_area(double z, double z0, double dz, double a1, double a2, double a3, double a4) {
  AreaTable t;
  t.Z0 = z0;
  t.DZ = dz;
  t.A[1] = a1;
  t.A[2] = a2;
  t.A[3] = a3;
  t.A[4] = a4;
  const int middle = std::clamp(t.index(z), 2, AreaTable::kEntries - 1);
  return t.through(middle - 1, middle + 1, z);
}

double simpson_integral(double from, double to, double k) {
  SimpsonIntegral s;
  s.K = k;
  return s.integral(from, to);
}

// RK4 marches of `answer(h)` at a step from h0 halved until two agree to
// 1e-11 of the answer's size: at most 14 halvings, none while `fits(h)`
// fails; the finer of the last two, NaN where a march has none.
template <class Answer, class Fits>
double settled(Answer answer, double h0, Fits fits) {
  double h = h0;
  std::optional<double> coarse = answer(h), fine = answer(h / 2);
  // At most 14 halvings.
  for (int halvings = 0; halvings < 14 && coarse && fine && std::fabs(*fine - *coarse) > 1e-11 * std::fabs(*fine) &&
                         fits(h / 4);
       ++halvings) {
    h /= 2;
    coarse = fine;
    fine = answer(h / 2);
  }
  return fine && std::isfinite(*fine) ? *fine : kNaN;
}

std::optional<double> finite(double x) { return std::isfinite(x) ? std::optional<double>(x) : std::nullopt; }

// The level of a draining reservoir at time t.
double reservoir_level(double t, double a1, double a2, double a3, double k1, double k2, double k3, double y, double d,
                       double g, double pi) {
  const DrainingReservoir r{a1, a2, a3, k1, k2, k3, y, t, pi, 1, g, d};
  const double rate0 = r.outflow(y, 0) / r.area(y);
  if (t == 0 || !(rate0 > 0)) return y;
  // No march longer than the library's (kMarchSteps, below kMaxSteps).
  const double longest = static_cast<double>(kMarchSteps);
  const double h0 = std::max(std::min({1.0, t / 100, y / rate0 / 100}), 4 * t / longest);
  try {
    double level = settled([&](double h) { return finite(r.level_at(t, rk4_step, h)); }, h0,
                           [&](double h) { return t / h <= longest; });
    return r.area(level) > 0 ? level : kNaN;
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The time at which the head of a reservoir emptying through a long pipe
// first falls to 20.
double reservoir_empty_time(double v0, double h, double hf, double l, double g) {
  const EmptyingReservoir r{v0, h, hf, g, l};
  const long steps = 4'000'000;
  const double fall = (h - EmptyingReservoir::kEnd) / (-EmptyingReservoir::kRatio * v0);
  const double shortest = fall / std::max(1.0, std::sqrt(h / hf));
  const double h0 = std::min({1.0, r.relaxation_time() / 20, fall / 20});
  auto fits = [&](double step) { return shortest / step <= static_cast<double>(steps); };
  if (!fits(h0 / 2)) return kNaN;
  try {
    return settled([&](double step) { return r.rk4_time(step, steps); }, h0, fits);
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The head of that reservoir at time t.
double reservoir_empty_head(double t, double v0, double h, double hf, double l, double g) {
  const EmptyingReservoir r{v0, h, hf, g, l};
  if (t == 0) return h;
  const double longest = static_cast<double>(kMarchSteps);
  const double h0 = std::max(std::min({1.0, r.relaxation_time() / 20, t / 100}), 4 * t / longest);
  try {
    return settled([&](double step) { return finite(r.rk4_state(t, step, kMarchSteps)[0]); }, h0,
                   [&](double step) { return t / step <= longest; });
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The root of A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) that Newton's steps from
// x0 run to (else the sign change nearest x0, else a root of even
// multiplicity there).
double newton_root(double a0, double a1, double a2, double a3, double omega, double x0) {
  const NewtonFunction fn{a0, a1, a2, a3, omega, x0};
  try {
    if (std::optional<double> root = fn.root(x0)) return *root;
    return value_or_nan(fn.multiple_root(x0));
  } catch (const std::exception&) {
    return kNaN;
  }
}

// The depth behind a surge, from the estimate `near` (NaN: from twice the
// depth ahead).
double surge_depth(double v1, double y1, double q2, double g, double near) {
  try {
    return value_or_nan(Surge{v1, y1, q2, g, near, 0}.depth(near));
  } catch (const std::exception&) {
    return kNaN;
  }
}

// One argument of a relation for every element, as doubles in a row.
using Flat = py::array_t<double, py::array::c_style | py::array::forcecast>;

template <class... Args, std::size_t... I>
void each_element(double (*f)(Args...), const std::array<const double*, sizeof...(Args)>& in, double* out,
                  py::ssize_t n, std::index_sequence<I...>) {
  // Every element once; a flag (bool) from its double, 0 or 1.
  for (py::ssize_t i = 0; i < n; ++i) out[i] = f(static_cast<Args>(in[I][i])...);
}

// The relation f over arrays of its arguments, one array each and all of
// one length: an array of its answers, worked without the interpreter's
// lock.
template <class... Args>
auto elementwise(double (*f)(Args...)) {
  return [f](const std::vector<Flat>& args) {
    constexpr std::size_t count = sizeof...(Args);
    if (args.size() != count) throw py::value_error("expected " + std::to_string(count) + " argument arrays");
    const py::ssize_t n = args[0].size();
    std::array<const double*, count> in{};
    // Every argument once.
    for (std::size_t k = 0; k < count; ++k) {
      if (args[k].ndim() != 1 || args[k].size() != n) throw py::value_error("argument arrays of one length expected");
      in[k] = args[k].data();
    }
    py::array_t<double> out(n);
    double* o = out.mutable_data();
    {
      py::gil_scoped_release unlocked;
      each_element(f, in, o, n, std::make_index_sequence<count>());
    }
    return out;
  };
}

}  // namespace

PYBIND11_MODULE(_models, m) {
  m.doc() = "The native part of hydraulics.models (use hydraulics.models, not this).";
  m.def("critical_depth", elementwise(&critical_depth));
  m.def("normal_depth", elementwise(&normal_depth));
  m.def("profile_distance", elementwise(&profile_distance));
  m.def("conjugate_depth", elementwise(&conjugate_depth));
  m.def("jump_head_loss", elementwise(&jump_head_loss));
  m.def("explicit_friction_factor", elementwise(&pipe_flow::friction_factor));
  m.def("colebrook_friction_factor", elementwise(&pipe_flow::colebrook_factor));
  m.def("pipe_discharge", elementwise(&pipe_discharge));
  m.def("minor_losses_discharge", elementwise(&minor_losses_discharge));
  m.def("homologous_diameter", elementwise(&homologous_diameter));
  m.def("homologous_speed", elementwise(&homologous_speed));
  m.def("homologous_diameter_at_speed", elementwise(&homologous_diameter_at_speed));
  m.def("homologous_discharge_at_speed", elementwise(&homologous_discharge_at_speed));
  m.def("slot_velocity", elementwise(&slot_velocity));
  m.def("slot_length", elementwise(&slot_length));
  m.def("droplet_force", elementwise(&droplet_force));
  m.def("gate_moment", elementwise(&gate_moment));
  m.def("gate_balance_angle", elementwise(&gate_balance_angle));
  m.def("sleeve_power", elementwise(&sleeve_power));
  m.def("table_area", elementwise(&table_area));
  m.def("simpson_integral", elementwise(&simpson_integral));
  m.def("reservoir_level", elementwise(&reservoir_level));
  m.def("reservoir_empty_time", elementwise(&reservoir_empty_time));
  m.def("reservoir_empty_head", elementwise(&reservoir_empty_head));
  m.def("synchronous_speed", elementwise(&synchronous_speed));
  m.def("newton_root", elementwise(&newton_root));
  m.def("surge_depth", elementwise(&surge_depth));
  m.def("junction_head", &junction_head);
  m.def("parallel_head_loss", &parallel_head_loss);
  m.def("pump_junction", &pump_junction);
}
