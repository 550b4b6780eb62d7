// The discharge of one pipe whose total head loss HF is shared between
// friction and minor losses K: four passes of successive substitution on the
// friction factor, one row per pass.
#include "programs/minorlosses/minorlosses.h"

namespace programs {
namespace {

using namespace console;
using namespace minorlosses_series;

// Any consistent set of units works; the built-in data are in feet and
// seconds (G = 32.2).
constexpr DataItem kPipe[] = {
    {"D", "diameter", "m or ft"},
    {"NU", "kinematic viscosity", "m^2/s or ft^2/s"},
    {"EPS", "absolute roughness", "m or ft"},
    {"L", "length", "m or ft"},
    {"HF", "total head loss", "m or ft"},
    {"K", "sum of the minor-loss coefficients"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"PI", "the number pi"},
    {"F", "starting friction factor"},
};
constexpr DataRecord kLayout[] = {{"", kPipe}};

constexpr std::string_view kData[] = {
    " 2.,.00002,.0004,20000.,120.,14.,32.2,3.1416,.022",  // D, NU, EPS, L, HF, K, G, PI, F
};

constexpr ResultItem kF{"F", "friction factor of each pass"};
constexpr ResultItem kQ{"Q", "discharge of each pass", "m^3/s or ft^3/s"};
constexpr ResultItem kR{"R", "Reynolds number of each pass"};
constexpr ResultItem kResults[] = {kF, kQ, kR};

void run(Console& c) {
  Real D, NU, EPS, L;      // diameter, kinematic viscosity, roughness, length
  Real HF, K, G, PI, F;    // total head loss, minor-loss coefficients, gravity, pi as read, friction factor
  Real CV, ER, CD;         // 1.784 NU / D, EPS / (3.7 D), -0.9650001 D^2
  Real GDH, KDL, RQ;       // G D HF / L, K D / L, Reynolds number per unit discharge
  Real FA, FB;             // the constants 5.74 and 1.325 of the friction factor relation
  Real X, Q, R;            // sqrt(G D h / L) of the friction part h, discharge, Reynolds number
  Int I;

  c.print();
  c.print("EXAMPLE 4.9-3 SOL OF SYSTEM FOR Q WITH MINOR LOSSES");
  c.print();
  c.read(D, NU, EPS, L, HF, K, G, PI, F);
  c.print();
  c.print("D,NU,EPS,L=", D, NU, EPS, L);
  c.print();
  c.print("HF,K,G,PI,F=", HF, K, G, PI, F);
  c.print();
  c.print("          F           Q          R");
  c.print();

  // The coefficients of the discharge and friction factor relations.
  CV = 1.784f * NU / D;
  ER = EPS / (3.7f * D);
  CD = -0.9650001f * math::pow(D, 2);
  GDH = G * D * HF / L;
  KDL = K * D / L;
  RQ = 4 / (NU * D * PI);
  FA = 5.74f;
  FB = 1.325f;

  // Exactly four passes, no tolerance test; each row's Q and R come from the
  // friction factor before the pass, its F from that row's R.
  for (I = 1; I <= 4; I = I + 1) {
    // Friction part h of the head loss: HF / (1 + K D / (F L)).
    X = math::sqrt(GDH / (KDL / F + 1));
    // Discharge by the explicit discharge relation at that friction loss.
    Q = CD * X * math::log(ER + CV / X);
    R = RQ * Q;
    // Friction factor by the explicit relation 1.325 / ln(ER + 5.74 / R^0.9)^2.
    F = FB / math::pow(math::log(ER + FA / math::pow(R, 0.9f)), 2);
    c.record(kSeries[0], I, F, Q, R);
    // Every row's F, Q and R are recorded; the check takes the fourth.
    c.print_using("   ##.#####", result(kF, F), Semicolon);
    c.print_using("   ###.### ", result(kQ, Q), Semicolon);
    c.print_using("  #######.##", result(kR, R));
  }
  c.end_program();
}

}  // namespace

extern const Method minorlosses_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
