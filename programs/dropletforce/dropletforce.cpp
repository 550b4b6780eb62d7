// Net axial surface-tension force on a droplet held in a conical tube, for
// cone angles of 0 to 12 whole degrees.
#include <algorithm>

#include "accurate/dropletforce.h"
#include "app/app.h"

namespace programs {
namespace {

using namespace console;
using namespace app;

// Any consistent set of units works (the force comes out in the unit of
// SIGMA times a length, whatever the column heading says); the built-in
// data are SI.
constexpr DataItem kDroplet[] = {
    {"R", "tube radius at the narrow end", "m"},
    {"X", "droplet length along the axis", "m"},
    {"TH", "contact angle", "degrees"},
    {"PI", "the number pi"},
    {"SIGMA", "surface tension", "N/m"},
};
constexpr DataRecord kLayout[] = {{"", kDroplet}};

constexpr std::string_view kData[] = {
    "  .003, .015, 25., 3.1416, .05",  // R, X, TH (degrees), PI, SIGMA
};

constexpr ResultItem kFORCE{"FORCE", "net axial surface-tension force at each cone angle", "N"};
constexpr ResultItem kResults[] = {kFORCE};
// The table as printed: each whole-degree cone angle and the net force there.
constexpr Column kForceColumns[] = {{"AL", "deg"}, {"FORCE", "N"}};
constexpr Series kSeries[] = {{"force", "net force against cone angle", kForceColumns}};

void run(Console& c) {
  Real R, X;   // tube radius at the narrow end, droplet length along the axis
  Real TH;     // contact angle: degrees as read, then radians
  Real PI;     // pi as the data give it
  Real SIGMA;  // surface tension
  Real RAD;    // radians per degree
  Int I;       // cone angle in whole degrees
  Real AL;     // cone angle in radians
  Real F;      // net force at that angle

  // Net axial force: the wide end's circumference (radius X tan a + R) pulling
  // at cos(TH + a), less the narrow end's at cos(TH - a), times 2 PI SIGMA;
  // evaluated in that order.
  auto FORCE = [&](Real a) -> Real {
    return ((X * math::tan(a) + R) * math::cos(TH + a) - math::cos(TH - a) * R) * 2 * PI * SIGMA;
  };

  c.print("EXAMPLE 1.10-1  FORCES ON DRDPLET IN CONICAL TUBE");
  c.print();
  c.read(R, X, TH, PI, SIGMA);
  c.print();
  c.print("R,X,TH,PI,SIGMA=", R, X, TH, PI, SIGMA);  // TH still in degrees

  RAD = PI / 180;
  TH = TH * RAD;
  c.print(" AL, DEG    FORCE,N");
  // 0..12 degrees, ending once I exceeds 12; each angle is the whole degree
  // count times RAD.
  for (I = 0; I <= 12; I = I + 1) {
    AL = Real(I) * RAD;
    F = FORCE(AL);
    c.record(kSeries[0], I, F);
    c.print("   ", I, Semicolon);
    c.print_using("    ##.######  ", result(kFORCE, F));
  }
  c.end_program();
}

// The net force against cone angle as tabulated, and the pulls of the two
// ends whose difference it is, in millinewtons (the forces are fractions of
// a millinewton).
std::string plot(const Shown& r) {
  auto item = [&](const char* name) { return shortest(static_cast<float>(r.run.single(name))); };
  std::string script = gnuplot_block(r.rows, kSeries[0], "force");
  script += "R = " + item("R") + "; X = " + item("X") + "; TH = " + item("TH") + "; PI = " + item("PI") +
            "; SIGMA = " + item("SIGMA") + "\n";
  script +=
      "RAD = PI / 180\n"
      "WIDE(a) = (X*tan(a*RAD) + R) * cos(TH*RAD + a*RAD) * 2*PI*SIGMA\n"
      "NARROW(a) = cos(TH*RAD - a*RAD) * R * 2*PI*SIGMA\n"
      "set title 'Surface-tension force on a droplet in a conical tube'\n"
      "set xlabel 'cone angle AL (degrees)'\nset ylabel 'axial force (mN)'\n"
      "set xrange [-0.5:12.5]\nset xtics 0, 1, 12\nset samples 200\n"
      "set yrange [-0.1:*]\nset grid\nset key bottom right\nset zeroaxis\n";
  script +=
      "plot WIDE(x) * 1000 title 'pull at the wide end, 2 PI SIGMA (X tan AL + R) cos(TH + AL)' lw 1.5 dashtype 3, "
      "NARROW(x) * 1000 title 'pull at the narrow end, 2 PI SIGMA R cos(TH - AL)' lw 1.5 dashtype 4, "
      "$force using 1:($2 * 1000) with linespoints pt 7 lw 2 title 'net force against cone angle'\n";
  return script;
}

}  // namespace

extern const Method dropletforce_method{.layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

extern const Program dropletforce{.name = "dropletforce",
                              .summary = "net surface-tension force on a droplet in a conical tube",
                              .method = dropletforce_method,
                              .check = accurate::dropletforce, .data_warnings = accurate::dropletforce_data,
                              .plot = plot};

}  // namespace programs
