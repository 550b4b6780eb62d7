// Surface area of a reservoir at a water-surface elevation, by a parabola
// through three entries of a table of areas at equally spaced elevations.
#include "programs/parabolicarea/parabolicarea.h"

namespace programs {
namespace {

using namespace console;
using namespace parabolicarea_series;

// The data carry no units: the elevations share any one unit and the areas
// any other, in which the area at Z comes out. The table line, then the
// water surface read after its echo.
constexpr DataItem kTable[] = {
    {"Z0", "elevation of the first table entry"},
    {"DZ", "elevation step of the table"},
    {"A", "surface area at Z0 then each DZ higher", "", 4},
};
constexpr DataItem kSurface[] = {
    {"Z", "elevation at which the area is wanted"},
};
constexpr DataRecord kLayout[] = {{"", kTable}, {"water surface", kSurface}};

constexpr std::string_view kData[] = {
    " 6320., 10., 348., 692., 1217., 2133.",  // Z0, DZ, A(1) to A(4)
    " 6333.53",                               // Z
};

constexpr ResultItem kAREA{"AREA", "surface area at the elevation Z"};
constexpr ResultItem kResults[] = {kAREA};

void run(Console& c) {
  Table<10> A;   // A(k): area at elevation Z0 + (k - 1) DZ; A(1) to A(4) are read
  Real Z0, DZ;   // elevation of A(1), elevation step of the table
  Real Z;        // elevation at which the area is wanted
  Int I;         // subscript of the parabola's middle entry
  Real T, AREA;  // offset of Z from the elevation of A(I) in steps, area at Z

  c.print("PARABOLIC INTERPOLATION  RESERVOIR AREA CALCULATION");
  c.print();
  c.read(Z0, DZ, A[1], A[2], A[3], A[4]);
  c.print("Z0, DZ, A(1), A(2), A(3), A(4) =", Z0, DZ, A[1], A[2], A[3], A[4]);
  // The entries as echoed, each at its elevation, for the exports alone.
  for (int k = 1; k <= 4; ++k) c.record(kSeries[0], k, Z0 + (k - 1) * DZ, A[k]);
  c.read(Z);

  // The fraction is dropped: I - 1 is one above the entry just below Z, so T
  // lies in [-1, 0) and Z between the parabola's first two nodes.
  I = math::floor((Z - Z0) / DZ + 2);
  T = ((Z - Z0) - Int(I - 1) * DZ) / DZ;  // I - 1 formed as a whole number
  c.print("I=", I);

  // The parabola through (-1, A(I-1)), (0, A(I)), (1, A(I+1)), taken at T, in
  // the program's order of evaluation. Entries never read are zero; a
  // subscript outside 0..10 stops the run.
  AREA = (A[I] + (A[I + 1] - A[I - 1]) * 0.5 * T) + ((A[I - 1] - A[I] * 2) + A[I + 1]) * 0.5 * T * T;
  c.record(kSeries[1], I, T, Z, AREA);
  c.print("Z=", Z, "   AREA=", result(kAREA, AREA));
  c.end_program();
}

}  // namespace

extern const Method parabolicarea_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
