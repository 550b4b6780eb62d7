// The end of a run: normal ends, faults on standard error with the output
// before them kept, and the exit status.
#include <gtest/gtest.h>

#include <sstream>

#include "console/console.h"

namespace {

using namespace console;

constexpr DataItem kDemoItems[] = {{"X", "first value"}, {"Y", "second value"}};
constexpr DataRecord kDemoLayout[] = {{"", kDemoItems}};

struct Result {
  std::string out, err;
  int status;
};

Result run(void (*body)(Console&), std::vector<std::string_view> lines = {"1,2"}) {
  Program program{"demo", "a demonstration", kDemoLayout, lines, body};
  std::ostringstream out, err;
  Console c(DataList(program.data), out, system_clock_now, [] {});
  int status = run_program(program, c, err);
  return {out.str(), err.str(), status};
}

TEST(Run, EndExitsWithSuccessAtTheEndOrInTheMiddle) {
  Result end = run([](Console& c) {
    c.print("done");
    c.end_program();
  });
  EXPECT_EQ(end.out, "done\n");
  EXPECT_EQ(end.err, "");
  EXPECT_EQ(end.status, 0);

  Result stop = run([](Console& c) {
    c.print("half", Semicolon);
    c.end_program();
    c.print("never");
  });
  EXPECT_EQ(stop.out, "half");
  EXPECT_EQ(stop.status, 0);
}

TEST(Run, EveryFaultStopsWithOneLineAndKeepsTheOutput) {
  struct Case {
    void (*body)(Console&);
    const char* message;
  } cases[] = {
      {[](Console& c) { Real x, y, z; c.read(x, y, z); }, "demo: Out of DATA\n"},
      {[](Console& c) { Real x, z; std::string y; c.read(x, y, z); }, "demo: Out of DATA\n"},
      {[](Console& c) { Real x, zero; c.read(x); Real r = x / zero; (void)r; }, "demo: Division by zero\n"},
      {[](Console& c) { Real x; c.read(x); Real r = x * 1e39; (void)r; }, "demo: Overflow\n"},
      {[](Console&) { Int n = 200; Int m = n * n; (void)m; }, "demo: Overflow\n"},
      {[](Console& c) { Real x; c.read(x); Real r = math::sqrt(-x); (void)r; },
       "demo: Illegal function call (square root of a negative number)\n"},
      {[](Console&) { Table<10> t; t[11] = 0; }, "demo: Subscript out of range (subscript 11)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string_view> lines = {"1,2"};
    Program program{"demo", "a demonstration", kDemoLayout, lines, c.body};
    std::ostringstream out, err;
    Console con(DataList(program.data), out, system_clock_now, [] {});
    con.print("before the fault");
    EXPECT_EQ(run_program(program, con, err), 1);
    EXPECT_EQ(out.str(), "before the fault\n");
    EXPECT_EQ(err.str(), c.message);
  }
}

TEST(Run, SyntaxErrorNamesTheLineAndItem) {
  Result r = run(
      [](Console& c) {
        Real x, y;
        c.print("title");
        c.read(x, y);
      },
      {"1,\"SI\""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "title\n");
  EXPECT_EQ(r.err, "demo: Syntax error in DATA line 1, item 2: \"SI\" is not a number\n");
}

TEST(Run, UnwritableOutputIsNotASuccess) {
  Program program{"demo", "a demonstration", {}, {}, [](Console& c) { c.print("x"); }};
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  Console con(DataList(program.data), out, system_clock_now, [] {});
  EXPECT_EQ(run_program(program, con, err), 1);
  EXPECT_EQ(err.str(), "demo: the output could not be written\n");
}

}  // namespace
