// A small program on the console layer, run as an executable by the tests
// of main and of the key wait, as a user runs a program of the suite: it
// reads X, Y and N, prints N rows, and waits for a key before its last line.
// With DEMO_KEYS_HANDLE=SIGNAL in its environment it handles that signal
// itself, as a caller of the wait may: the handler says whether the
// terminal echoes while it runs.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/app.h"

namespace {

using namespace console;
using namespace app;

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

const Method demo_method{.layout = kLayout, .data = kData, .run = run};
const Program demo{.name = "demo", .summary = "a demonstration of the console layer", .method = demo_method};

extern "C" void say_handled(int) {
  termios t{};
  bool echo = tcgetattr(STDIN_FILENO, &t) == 0 && (t.c_lflag & ECHO) != 0;
  const char* text = echo ? "[handled, echo on]" : "[handled, echo off]";
  if (write(STDOUT_FILENO, text, std::strlen(text)) < 0) return;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* handled = std::getenv("DEMO_KEYS_HANDLE")) std::signal(std::atoi(handled), say_handled);
  return program_main(demo, argc, argv);
}
