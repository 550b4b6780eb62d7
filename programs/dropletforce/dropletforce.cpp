// Net axial surface-tension force on a droplet held in a conical tube, for
// cone angles of 0 to 12 whole degrees.
#include "programs/dropletforce/dropletforce.h"

namespace programs {
namespace {

using namespace console;
using namespace dropletforce_series;

// Any consistent set of units works (the force comes out in the unit of
// SIGMA times a length, whatever the column heading says); the built-in
// data are SI.
constexpr DataItem kDroplet[] = {
    {"R", "tube radius at the narrow end", "any unit"},
    {"X", "droplet length along the axis", "unit of R"},
    {"TH", "contact angle", "degrees"},
    {"PI", "the number pi"},
    {"SIGMA", "surface tension", "a force unit per unit of R"},
};
constexpr DataRecord kLayout[] = {{"", kDroplet}};

constexpr std::string_view kData[] = {
    "  .003, .015, 25., 3.1416, .05",  // R, X, TH (degrees), PI, SIGMA
};

constexpr ResultItem kFORCE{"FORCE", "net axial surface-tension force at each cone angle", "force unit of SIGMA"};
constexpr ResultItem kResults[] = {kFORCE};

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

}  // namespace

extern const Method dropletforce_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
