// Length of a slot that lets the whole flow of a conduit out: velocity and
// head marched along the slot by Heun's second-order scheme until the
// velocity is gone, with the last step interpolated to zero velocity.
#include "programs/slotoutflow/slotoutflow.h"

namespace programs {
namespace {

using namespace console;
using namespace slotoutflow_series;

// Feet and seconds, as the report's length line says (G = 32.2).
constexpr DataItem kSlot[] = {
    {"VO", "velocity in the conduit", "m/s or ft/s"},
    {"HO", "head at the start of the slot", "m or ft"},
    {"AR", "conduit area", "m^2 or ft^2"},
    {"CD", "discharge coefficient of the slot"},
    {"B", "slot width", "m or ft"},
    {"DX", "step length", "m or ft"},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {.name = "N", .meaning = "steps between printed rows", .whole = true},
};
constexpr DataRecord kLayout[] = {{"", kSlot}};

constexpr std::string_view kData[] = {
    " 20.,20.,.5,.85,.02,.25,32.2,4",  // VO, HO, AR, CD, B, DX, G, N
};

constexpr ResultItem kLENGTH{"LENGTH", "length of slot", "m or ft"};
constexpr ResultItem kV{"V", "velocity at the last step", "m/s or ft/s"};
constexpr ResultItem kX{"X", "distance at the last step", "m or ft"};
constexpr ResultItem kResults[] = {kLENGTH, kV, kX};

void run(Console& c) {
  Real VO, HO, AR, CD, B, DX, G;
  Int N;  // a row after every N-th step
  Real H, V, X, Q;
  Counter I{"step counter I"};  // steps taken: 16 bits, so a march past 32767 steps is an overflow
  Real C, VP, DV1, DH1, DV2, DH2, XF;

  c.print("EXAMPLE 3-11-2 FLOW OUT OF SLOT");
  c.print();
  c.print();
  c.print("EXAMPLE 3-11-2 FLOW OUT OF SLOT");
  c.print();
  c.read(VO, HO, AR, CD, B, DX, G, N);
  c.print("   INPUT DATA FOR PROBLEM");
  c.print();
  c.print();
  // HO starts in the print zone after VO's.
  c.print("VO,HO,AR,CD,B,DX,G,N=", VO, Comma, HO, AR, CD, B, DX, G, N);
  c.print();
  c.print("   SOLUTION TABLE FOR FLOW OUT OF A SLOT");
  c.print();
  c.print("  HEAD VELOCITY    X    Q/FT  OUT");
  c.print();

  H = HO;
  V = VO;
  X = 0;
  I = 0;
  // Outflow per unit length of slot: CD B sqrt(2 g h).
  Q = CD * B * math::sqrt(2 * G * H);
  c.print_using("###.###   ", H, V, X, Q);
  c.record(kSeries[0], H, V, X, Q);
  // Velocity lost per step per root of 2 g h: the slot's outflow over DX
  // taken from the conduit's area.
  C = CD * B * DX / AR;

  // No step limit: the march ends after the first step whose velocity is not
  // positive, tested after the row of that step.
  do {
    // Velocity falls by the outflow; the head rises by -(v/g) dv.
    DV1 = -C * math::sqrt(2 * G * H);
    VP = V;
    DH1 = -DV1 * V / G;
    DV2 = -C * math::sqrt(2 * G * (H + DH1));
    DH2 = -DV2 * (V + DV1) / G;
    H = H + 0.5 * (DH1 + DH2);
    V = V + 0.5 * (DV1 + DV2);
    X = X + DX;
    Q = CD * B * math::sqrt(2 * G * H);
    I = I + 1;
    c.record(kSeries[1], I, H, V, X, Q);
    if (math::mod(I, N) == 0) {
      c.record(kSeries[0], H, V, X, Q);
      // The row of the last step holds the key results.
      if (V <= 0) {
        c.print_using("###.###   ", H, result(kV, V), result(kX, X), Q);
      } else {
        c.print_using("###.###   ", H, V, X, Q);
      }
    }
  } while (!(V <= 0));

  // The part of the last step over which the velocity, taken as linear,
  // falls from VP to zero.
  XF = VP / (VP - V) * DX;
  c.record(kSeries[2], VP, V, XF, X - DX + XF);
  c.print();
  c.print("LENGTH OF SLOT= ", result(kLENGTH, X - DX + XF), " FT.");
  c.end_program();
}

}  // namespace

extern const Method slotoutflow_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
