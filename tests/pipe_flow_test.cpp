// The bands of the explicit pipe relations against Colebrook-White: taken at
// a few of their 401 points where the slope allows, they must come out the
// same, to the bit, as every point taken, in every regime (smooth, rough,
// with an extreme inside, and where no slope holds and all are taken).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "accurate/pipe_flow.h"

namespace {

namespace pipe_flow = accurate::pipe_flow;

// Every one of the 401 points, as the bands were first taken.
template <class Error>
pipe_flow::Band every_point(double lo, double hi, const Error& error) {
  pipe_flow::Band band{1e300, -1e300};
  const double step = std::pow(hi / lo, 1 / 400.0);
  double x = lo;
  for (int k = 0; k <= 400; ++k, x = k == 400 ? hi : x * step) band.take(error(x));
  return band;
}

void expect_same(const pipe_flow::Band& fast, const pipe_flow::Band& dense, const std::string& what) {
  // Bit for bit: a bound built on the band must not move.
  EXPECT_EQ(fast.lo, dense.lo) << what;
  EXPECT_EQ(fast.hi, dense.hi) << what;
}

TEST(PipeFlow, AFactorBandIsEveryPointsBand) {
  struct Case {
    double eps_over_d, re, factor;
  };
  // Smooth and rough pipes, from the turbulent range's start to far past
  // the rough limit, in narrow and wide ranges of Re; a roughness past the
  // explicit relation's range (its log not negative), where every point is
  // taken.
  const std::vector<Case> cases{{0, 4000, 1.1},      {0, 5.8e6, 1.1},    {1.3e-5, 5.8e6, 1.1}, {1e-4, 1e5, 1.5},
                                {1e-3, 3e4, 10},     {5e-2, 1e8, 1.1},   {2e-2, 4e3, 1e3},     {1e-6, 1e4, 1e4},
                                {0.3, 1e6, 2},       {5.0, 1e5, 1.2},    {1e-4, 1e12, 1.05}};
  for (const Case& c : cases) {
    const double lo = c.re / c.factor, hi = c.re * c.factor;
    pipe_flow::Band dense = every_point(lo, hi, [&](double re) {
      double f = pipe_flow::friction_factor(c.eps_over_d, re);
      return f / pipe_flow::colebrook_factor_from(c.eps_over_d, re, f) - 1;
    });
    expect_same(pipe_flow::factor_band(c.eps_over_d, lo, hi), dense,
                "eps/d " + std::to_string(c.eps_over_d) + ", Re " + std::to_string(c.re));
  }
}

TEST(PipeFlow, ADischargeBandIsEveryPointsBand) {
  struct Case {
    pipe_flow::Pipe pipe;
    double g, nu, h, factor;
  };
  const std::vector<Case> cases{
      {{2500, 2.5, 8e-5}, 9.806, 1e-6, 5.0, 1.2},     {{2000, 2.0, 0}, 9.806, 1e-6, 10, 1.2},
      {{3000, 1.0, 2e-4}, 9.806, 1.007e-6, 0.2, 4},   {{1000, 0.05, 0.01}, 9.806, 1e-6, 40, 100},
      {{20000, 2.0, 4e-4}, 32.2, 2e-5, 120, 1.2},     {{10, 0.01, 0}, 9.806, 1e-3, 1e-4, 1.2},
      {{100, 0.1, 0.2}, 9.806, 1e-6, 1, 1.2},         {{1e4, 4.5, 6e-5}, 9.806, 1e-7, 1e3, 50}};
  const double ratio = pipe_flow::discharge_constant_ratio();
  for (const Case& c : cases) {
    const double lo = c.h / c.factor, hi = c.h * c.factor;
    pipe_flow::Band dense = every_point(lo, hi, [&](double h) {
      return pipe_flow::discharge(c.pipe, c.g, c.nu, h) / (ratio * pipe_flow::colebrook_discharge(c.pipe, c.g, c.nu, h)) -
             1;
    });
    expect_same(pipe_flow::discharge_band(c.pipe, c.g, c.nu, lo, hi), dense,
                "d " + std::to_string(c.pipe.d) + ", h " + std::to_string(c.h));
  }
}

TEST(PipeFlow, ABandTakesFewPointsWhereItsSlopeIsBoundedAndEveryOneWhereNot) {
  // In t = ln x from -1 to 1: ln r = (t - 0.3)^2, its least inside, its
  // slope 2 (t - 0.3) rising; and ln r = t / 100, known to rise.
  struct Case {
    const char* what;
    bool curved, monotone;
    int most_taken;
  };
  const std::vector<Case> cases{{"a least inside", true, true, 60},
                                {"rising", false, true, 4},
                                {"no slope", true, false, 401}};
  for (const Case& c : cases) {
    auto point = [&](double x) {
      const double t = std::log(x), g = c.curved ? (t - 0.3) * (t - 0.3) : t / 100;
      return pipe_flow::BandPoint{std::expm1(g), g, c.curved ? 2 * (t - 0.3) : 0, 0, c.monotone, !c.curved};
    };
    int taken = 0;
    pipe_flow::Band band = pipe_flow::sampled_band(std::exp(-1.0), std::exp(1.0), [&](double x) {
      ++taken;
      return point(x);
    });
    expect_same(band, every_point(std::exp(-1.0), std::exp(1.0), [&](double x) { return point(x).e; }), c.what);
    if (c.monotone) {
      EXPECT_LE(taken, c.most_taken) << c.what;
    } else {
      EXPECT_EQ(taken, 401) << c.what;
    }
  }
}

}  // namespace
