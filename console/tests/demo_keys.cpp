// A small program on the console layer, run as an executable by the tests
// of main and of the key wait, as a user runs a program of the suite: it
// reads X, Y and N, prints N rows, and waits for a key before its last line.
#include "console/console.h"

namespace {

using namespace console;

constexpr DataItem kItems[] = {{"X", "first value"}, {"Y", "second value"}, {"N", "rows"}};
constexpr DataRecord kLayout[] = {{"", kItems}};
constexpr std::string_view kData[] = {" 1,2,0"};

void run(Console& c) {
  Real X, Y;
  Int N, I;
  c.read(X, Y, N);
  c.print("X,Y=", X, Y);
  for (I = 1; I <= N; I = I + 1) c.print("ROW", I, Comma, "OF A TABLE THAT GOES ON FOR A WHILE");
  c.print("Press any key to continue");
  c.wait_key();
  c.print("after the key");
  c.end_program();
}

const Program demo{"demo", "a demonstration of the console layer", kLayout, kData, run};

}  // namespace

int main(int argc, char** argv) { return program_main(demo, argc, argv); }
