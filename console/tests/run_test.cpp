// The end of a run: normal ends, faults on standard error with the output
// before them kept, and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <sstream>
#include <streambuf>

#include "app/app.h"

namespace {

using namespace console;
using namespace app;

// Console programs are run in memory through run_method, then checked for what they wrote, the
// error line and the exit status. A body reads and prints through a Console built on a list of
// data lines and an output stream; run_method takes what ends the body and turns it into a status
// of 0 or 1, with fault text on a separate error stream. Most tests go through one helper with
// string streams, while those that need a failing stream or a counted key wait build the Console
// themselves.
constexpr DataItem kDemoItems[] = {{"X", "first value"}, {"Y", "second value"}};
// The layout gives the names used in fault messages: the second item read is reported as Y, and a
// third has no name.
constexpr DataRecord kDemoLayout[] = {{"", kDemoItems}};

struct Result {
  std::string out, err;
  int status;
};

// The body is a plain function pointer, so lambdas passed here cannot capture. Both streams are
// read after run_method returns, and the key wait does nothing, so a test never blocks.
Result run(void (*body)(Console&), std::vector<std::string_view> lines = {"1,2"}) {
  std::ostringstream out, err;
  Console c(DataList(lines), out, system_clock_now, [] {});
  int status = run_method("demo", kDemoLayout, body, c, err);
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
    // The previous call returned normally; this print is what leaves the body, and the status is
    // still 0.
    c.print("never");
  });
  EXPECT_EQ(stop.out, "half");
  EXPECT_EQ(stop.status, 0);

  // The end returns, so that a run's normal end unwinds nothing; any
  // statement after it that reads, prints, waits or steps ends the run there.
  std::ostringstream out;
  Console c(DataList(std::vector<std::string_view>{"1,2"}), out, system_clock_now, [] {});
  EXPECT_NO_THROW(c.end_program());
  EXPECT_TRUE(c.ended());
  Real x;
  EXPECT_THROW(c.read(x), ProgramEnd);
  EXPECT_THROW(c.print("never"), ProgramEnd);
  EXPECT_THROW(c.wait_key(), ProgramEnd);
  EXPECT_THROW(c.march_step(), ProgramEnd);
  EXPECT_EQ(out.str(), "");
}

// In the arithmetic cases x reads as 1, so 1 * 1e39 exceeds Real, and 200 * 200 = 40000 exceeds
// Int although 200 fits. The division relies on a Real starting at zero.
TEST(Run, EveryFaultStopsWithOneLineAndKeepsTheOutput) {
  struct Case {
    void (*body)(Console&);
    const char* message;
  } cases[] = {
      {[](Console& c) { Real x, y, z; c.read(x, y, z); }, "demo: Out of DATA\n"},  // past the layout: no item named,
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
    std::ostringstream out, err;
    Console con(DataList(lines), out, system_clock_now, [] {});
    // Printed before run_method is entered, so the text must survive a fault raised later on the
    // same Console.
    con.print("before the fault");
    EXPECT_EQ(run_method("demo", kDemoLayout, c.body, con, err), 1);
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
  EXPECT_EQ(r.err, "demo: Syntax error in DATA line 1, item 2: \"SI\" is a quoted text where a number is expected (reading Y)\n");
}

TEST(Run, UnwritableOutputIsNotASuccess) {
  std::ostringstream out, err;
  // The stream is bad from the start and the body itself finishes normally, so the status of 1
  // comes from the stream's state alone.
  out.setstate(std::ios::badbit);
  Console con(DataList(std::span<const std::string_view>{}), out, system_clock_now, [] {});
  EXPECT_EQ(run_method("demo", {}, [](Console& c) { c.print("x"); }, con, err), 1);
  EXPECT_EQ(err.str(), "demo: the output could not be written\n");
}

// A stream that takes `room` bytes, then fails, as a full disk does.
struct FullDisk : std::streambuf {
  explicit FullDisk(std::size_t bytes) : room(bytes) {}
  // A short count tells the ostream that the write failed. With room for 1000, writes of 600 and
  // 600 take 600 and then 400, and later ones take 0.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    std::streamsize taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room));
    room -= static_cast<std::size_t>(taken);
    return taken;
  }
  // The null pointer is harmless because xsputn uses just the count; a single character goes
  // through the same budget.
  int_type overflow(int_type c) override { return xsputn(nullptr, 1) == 1 ? c : traits_type::eof(); }
  std::size_t room;
};

TEST(Run, AWriteThatFailsInTheMiddleEndsTheRunAsAFailure) {
  struct Case {
    const char* what;
    void (*body)(Console&);
    int keys;
  } cases[] = {
      // Without the failure this run would never end.
      {"endless output", [](Console& c) { for (;;) c.print("a row of a table that never ends"); }, 0},
      // Nobody sees the prompt: the run ends before the wait.
      {"a key wait", [](Console& c) {
         // 3000 rows of 22 bytes, newline included, come to 66000 bytes, far past the 1000 the
         // disk takes.
         for (int i = 0; i < 3000; ++i) c.print("a row before the wait");
         c.print("Press any key to continue");
         c.wait_key();
         c.print("after");
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullDisk disk(1000);
    std::ostream out(&disk);
    std::ostringstream err;
    int keys = 0;
    // The callback counts key waits, so a count of 0 proves that the run ended before waiting.
    Console con(DataList(std::span<const std::string_view>{}), out, system_clock_now, [&keys] { ++keys; });
    EXPECT_EQ(run_method("demo", {}, c.body, con, err), 1);
    EXPECT_EQ(err.str(), "demo: the output could not be written\n");
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(Run, RunningOutOfMemoryIsOneLineAndKeepsTheOutput) {
  Result r = run([](Console& c) {
    c.print("before");
    throw std::bad_alloc();
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "demo: out of memory\n");
}

}  // namespace
