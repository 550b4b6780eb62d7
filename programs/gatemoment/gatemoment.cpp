// Water level at which the pressure moment on a hinged vertical circular
// gate balances a weight on a lever: bisection on the wetted angle, with the
// moment about the hinge integrated by the trapezoidal rule in the angle.
#include "programs/gatemoment/gatemoment.h"

namespace programs {
namespace {

using namespace console;
using namespace gatemoment_series;

// Any consistent set of units works; the built-in data are SI (GAM = 9806).
// II bounds the integration loop, whose counter must reach II + 1.
constexpr DataItem kGate[] = {
    {"R", "gate radius", "m or ft"},
    {"ZO", "height of the hinge above the gate centre", "m or ft"},
    {.name = "GAM", .meaning = "specific weight of the water", .unit = "N/m^3 or lb/ft^3", .settles = Settles::SpecificWeight},
    {"B", "lever arm of the weight", "m or ft"},
    {"W", "weight holding the gate shut", "N or lb"},
    {.name = "II", .meaning = "steps of the moment integration", .most = 32766, .whole = true},
};
constexpr DataRecord kLayout[] = {{"", kGate}};

constexpr std::string_view kData[] = {
    " .5, .65, 9806., .5, 5000., 40",  // R, ZO, GAM, B, W, II
};

constexpr ResultItem kDEPTH{"DEPTH", "water depth above the gate's lowest point at the last trial angle", "m or ft"};
constexpr ResultItem kMOMENT{"MOMENT", "moment of the weight on its lever, B W", "N m or ft-lb"};
constexpr ResultItem kTHETAO{"THETAO", "balancing wetted angle, the midpoint of the last bracket", "degrees"};
constexpr ResultItem kMH{"MH", "pressure moment about the hinge at the last trial angle", "N m or ft-lb"};
constexpr ResultItem kTU{"TU", "upper end of the bracket before the pass", "rad"};
constexpr ResultItem kTL{"TL", "lower end of the bracket before the pass", "rad"};
constexpr ResultItem kResults[] = {kDEPTH, kMOMENT, kTHETAO, kMH, kTU, kTL};

void run(Console& c) {
  Real R, ZO, GAM;  // gate radius, hinge height above the centre, specific weight
  Real B, W;        // lever arm and weight that hold the gate shut
  Int II;           // integration steps
  Real MOMENT, K, ZR;
  Real TL, TU;  // angle bracket (radians)
  Int ITER;
  Real TM, DTH, CT;  // trial angle, its integration step, its cosine
  Counter J{"loop counter J"};
  Real TJ, CJ, FJ, FP, MH;  // step angle, its cosine, integrand now and before, moment

  // Pressure moment about the hinge per unit angle, u = cos(theta):
  // (ZR + u) lever arm, (u - CT) depth below the surface, (1 - u^2) strip
  // width squared, K = R^4 2 GAM; evaluated in that order.
  auto DM = [&](Real u) -> Real { return (ZR + u) * (u - CT) * (1 - math::pow(u, 2)) * K; };

  c.print();
  c.print("EXAMPLE 2-5-4 MOMENT ON CIRCULAR GATE SEGMENT");
  c.print();
  c.read(R, ZO, GAM, B, W, II);  // II, an Int, is read as a whole number
  c.print();
  c.print("R;ZO;GAM;B;W,II=", R, ZO, GAM, B, W, II);
  c.print();

  MOMENT = B * W;
  K = math::pow(R, 4) * 2 * GAM;
  ZR = ZO / R;
  TL = 0;
  TU = 3.1416f;  // the program's own pi, not a data item
  ITER = 0;
  // Exactly 17 halvings (ITER 0..16), no convergence test; a moment equal
  // to MOMENT raises the lower end.
  do {
    FP = 0;
    MH = 0;
    TM = (TL + TU) * 0.5;
    DTH = TM / Real(II);
    CT = math::cos(TM);
    // Steps 1..II, bound taken once; each angle is the whole step count
    // times DTH. The integrand is zero at angle 0, where FP starts.
    for (J = 1; J <= II; J = J + 1) {
      TJ = Real(J) * DTH;
      CJ = math::cos(TJ);
      FJ = DM(CJ);
      MH = (FP + FJ) * 0.5 * DTH + MH;
      FP = FJ;
      c.record(kSeries[1], ITER, J, TJ, FJ, MH);
    }
    // The bracket as it stood before this pass narrows it, upper end first.
    c.record(kSeries[0], ITER, TU, TL, TM, MH);
    // Every row is recorded; the check takes the last pass's.
    c.print(ITER, result(kTU, TU), result(kTL, TL), result(kMH, MH));
    if (MH > MOMENT) {
      TU = TM;
    } else {
      TL = TM;
    }
    ITER = ITER + 1;
  } while (ITER <= 16);
  c.print();
  // The depth is taken at the last trial angle; THETAO is the midpoint of the
  // last bracket in degrees, half sum times 90/3.1416.
  c.print(" DEPTH=", Semicolon);
  c.print_using("#.#### ", result(kDEPTH, R * (1 - math::cos(TM))), Semicolon);
  c.print(" MOMENT=", Semicolon);
  c.print_using("####.#", result(kMOMENT, MOMENT), Semicolon);
  c.print(" THETAO=", Semicolon);
  c.print_using("###.##", result(kTHETAO, (TL + TU) * 90 / 3.1416f));
  c.end_program();
}

}  // namespace

extern const Method gatemoment_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
