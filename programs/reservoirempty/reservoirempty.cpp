// Time for a reservoir emptying through a long pipe to fall to a head of 20:
// the unsteady pipe velocity and the reservoir head marched together by
// Heun's second-order scheme in 5-second steps.
#include "programs/reservoirempty/reservoirempty.h"

namespace programs {
namespace {

using namespace console;
using namespace reservoirempty_series;

// In feet and seconds (G = 32.2): the end head 20 and the 5-second step are
// the program's own constants, so the data must be in the same units.
constexpr DataItem kReservoir[] = {
    {"V0", "initial and steady pipe velocity", "m/s or ft/s"},
    {"H", "initial reservoir head", "m or ft"},
    {"HF", "head that drives V0 steadily", "m or ft"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"L", "pipe length", "m or ft"},
};
constexpr DataRecord kLayout[] = {{"", kReservoir}};

constexpr std::string_view kData[] = {
    " 8.02,35.52,20.,32.2,1000",  // V0, H, HF, G, L
};

constexpr ResultItem kT{"T", "time for the head to fall to 20", "s"};
constexpr ResultItem kResults[] = {kT};

void run(Console& c) {
  Real V0, H, HF, G, L;
  Real C1, C2, C3, RA, DT, T, V, HP;
  Real DH1, DV1, DH2, DV2;

  c.print();
  c.print("EXAMPLE 3.11-14 EMPTYING OF RESERVOIR");
  c.print();
  c.read(V0, H, HF, G, L);
  c.print();
  c.print("V0,H,HF,G,L=", V0, H, HF, G, L);

  // Pipe loss per unit squared velocity: what is left of HF after the
  // velocity head at the steady velocity V0.
  C1 = (HF - V0 * V0 / (G * 2)) / (V0 * V0);
  C2 = G / L;
  // Velocity head plus losses, per unit squared velocity.
  C3 = 1 / (G * 2) + C1;
  // The pipe's section is a hundredth of the reservoir's surface; the step
  // and the end head 20 are the program's own, not data.
  RA = -0.01f;
  DT = 5;
  T = 0;
  V = V0;
  c.record(kSeries[0], T, H, V);

  // Ends after the first step that leaves the head below 20; data that never
  // get there stop at the console's march step limit instead of running on.
  do {
    c.march_step();
    HP = H;
    // dh/dt = RA v; (L/g) dv/dt = h - C3 v^2.
    DH1 = DT * RA * V;
    DV1 = (H - C3 * (V * V)) * DT * C2;
    DH2 = (V + DV1) * DT * RA;
    DV2 = (H + DH1 - C3 * ((V + DV1) * (V + DV1))) * DT * C2;
    H = H + 0.5 * (DH1 + DH2);
    V = V + 0.5 * (DV1 + DV2);
    T = T + DT;
    c.record(kSeries[0], T, H, V);
  } while (!(H < 20));

  // Back within the last step to where the head, taken as linear, was 20.
  T = T - (20 - H) / (HP - H) * DT;
  c.record(kSeries[1], T, HP, H);
  c.print("T=", Semicolon);
  c.print_using("####.##", result(kT, T), Semicolon);
  c.print(" SECONDS");
  c.end_program();
}

}  // namespace

extern const Method reservoirempty_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
