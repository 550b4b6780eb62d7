// Water level at which the pressure moment on a hinged vertical circular
// gate balances a weight on a lever: bisection on the wetted angle, with the
// moment about the hinge integrated by the trapezoidal rule in the angle.
#include <algorithm>

#include "accurate/gatemoment.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Any consistent set of units works; the built-in data are SI (GAM = 9806).
// II bounds the integration loop, whose counter must reach II + 1.
constexpr DataItem kGate[] = {
    {"R", "gate radius", "m"},
    {"ZO", "height of the hinge above the gate centre", "m"},
    {"GAM", "specific weight of the water", "N/m^3"},
    {"B", "lever arm of the weight", "m"},
    {"W", "weight holding the gate shut", "N"},
    {.name = "II", .meaning = "steps of the moment integration", .most = 32766, .whole = true},
};
constexpr DataRecord kLayout[] = {{"", kGate}};

constexpr std::string_view kData[] = {
    " .5, .65, 9806., .5, 5000., 40",  // R, ZO, GAM, B, W, II
};

constexpr ResultItem kDEPTH{"DEPTH", "water depth above the gate's lowest point at the last trial angle", "m"};
constexpr ResultItem kMOMENT{"MOMENT", "moment of the weight on its lever, B W", "N m"};
constexpr ResultItem kTHETAO{"THETAO", "balancing wetted angle, the midpoint of the last bracket", "degrees"};
constexpr ResultItem kMH{"MH", "pressure moment about the hinge at the last trial angle", "N m"};
constexpr ResultItem kTU{"TU", "upper end of the bracket before the pass", "rad"};
constexpr ResultItem kTL{"TL", "lower end of the bracket before the pass", "rad"};
constexpr ResultItem kResults[] = {kDEPTH, kMOMENT, kTHETAO, kMH, kTU, kTL};
// The bisection as printed, a row a pass: the bracket before the pass, the
// trial angle at its midpoint and the moment there; and the steps of each
// pass's trapezoidal rule, with the moment summed so far.
constexpr Column kPassColumns[] = {{"ITER"}, {"TU", "rad"}, {"TL", "rad"}, {"TM", "rad"}, {"MH", "N m"}};
constexpr Column kStepColumns[] = {{"ITER"}, {"J"}, {"TJ", "rad"}, {"FJ", "N m/rad"}, {"MH", "N m"}};
constexpr Series kSeries[] = {
    {"bisection", "moment at the trial angles", kPassColumns},
    {"integration", "steps of the moment integration", kStepColumns},
};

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

// The pressure moment about the hinge against the wetted angle, in degrees
// as THETAO prints it, with the trial angles of the bisection, the moment of
// the weight it must balance and the balancing angle. The curve is the same
// integral by a fine rule (400 steps), which the program's rule follows to
// a few parts in 10^5.
std::string plot(const Shown& r) {
  auto item = [&](const char* name) { return static_cast<float>(r.run.single(name)); };
  float moment = item("B") * item("W");
  float top = moment;  // the largest moment drawn sets the top of the axis
  float tl = 0, tu = 3.1416f;
  for (const RecordedRow& row : r.rows) {
    if (row.series != &kSeries[0]) continue;
    top = std::max(top, row.values[4]);
    // The bracket after this pass, as the program narrows it.
    tu = row.values[1];
    tl = row.values[2];
    if (row.values[4] > moment) {
      tu = row.values[3];
    } else {
      tl = row.values[3];
    }
  }
  std::string script = gnuplot_block(r.rows, kSeries[0], "passes");
  script += "R = " + shortest(item("R")) + "; ZO = " + shortest(item("ZO")) + "; GAM = " + shortest(item("GAM")) +
            "; MOMENT = " + shortest(moment) + "\n";
  script +=
      "DEG = 180 / 3.1416\nK = R**4 * 2 * GAM; ZR = ZO / R; N = 400\n"
      "DM(u, t) = (ZR + u) * (u - cos(t)) * (1 - u**2) * K\n"
      "MH(t) = t / N * sum [j = 1:N - 1] DM(cos(j * t / N), t)\n"
      "set title 'Moment on a hinged circular gate against the wetted angle'\n"
      "set xlabel 'wetted angle at the gate centre (degrees)'\nset ylabel 'moment about the hinge (N m)'\n"
      "set xrange [0:180]\nset xtics 0, 30, 180\nset samples 181\n"
      "set grid\nset key outside below maxrows 2\n";
  // No moment to draw (no water, no weight) leaves gnuplot's own top.
  script += top > 0 ? "set yrange [0:" + shortest(top * 1.15f) + "]\n" : "set yrange [0:*]\n";
  script += "THETAO = " + shortest((tl + tu) * 90 / 3.1416f) + "\n";
  script +=
      "set arrow from THETAO, graph 0 to THETAO, graph 1 nohead dashtype 2 lc 'black'\n"
      "plot MH(x / DEG) title 'pressure moment about the hinge' lw 2, "
      "MOMENT title sprintf('moment to balance, B W = %g N m', MOMENT) dashtype 3 lw 2 lc 'red', "
      "NaN dashtype 2 lc 'black' title sprintf('balancing angle THETAO = %.2f degrees', THETAO), "
      "$passes using ($4 * DEG):5 with linespoints pt 7 title 'moment at the trial angles', "
      "$passes using ($4 * DEG):5:($1 <= 3 ? sprintf('%d', $1) : '') with labels offset -1, 0.8 notitle\n";
  return script;
}

}  // namespace

extern const Method gatemoment_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program gatemoment{.name = "gatemoment",
                              .summary = "water level that balances a hinged circular gate, by bisection",
                              .method = gatemoment_method,
                              .check = accurate::gatemoment, .data_warnings = accurate::gatemoment_data,
                              .plot = plot};

}  // namespace programs
