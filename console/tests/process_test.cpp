// The executable's main, run as a user runs it: output that cannot be
// written, memory that runs out, and the largest inputs it takes within a
// bounded address space.
#include <gtest/gtest.h>

#include <string>

#include "console/tests/spawn.h"

namespace {

using spawn::Output;

TEST(Main, OutputThatCannotBeWrittenIsOneLineAndStatusOne) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    Output out;
  } cases[] = {
      {{"--help"}, "", Output::Full},
      {{"--help"}, "", Output::Closed},
      {{"--print-data"}, "", Output::Full},
      {{"--print-data"}, "", Output::Closed},
      {{}, "", Output::Full},
      {{}, "", Output::Closed},
      // Far more than one chunk of output: the run ends at the first that fails.
      {{"--data", "-"}, "1,2,30000", Output::Full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.args.empty() ? "(no arguments)" : c.args[0]) + (c.out == Output::Full ? " >/dev/full" : " >&-"));
    spawn::Result r = spawn::run(DEMO_KEYS, {c.args, c.input, c.out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "demo: the output could not be written\n");
  }
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves far more address space than these limits

constexpr std::size_t kUnderTheCap = (16u << 20) - 1;

std::string repeated(const std::string& unit) {
  std::string text;
  while (text.size() + unit.size() <= kUnderTheCap) text += unit;
  return text;
}

TEST(Main, TheLargestInputsRunWithinFiveHundredMegabytes) {
  const std::size_t ones = kUnderTheCap / 2;  // "1," repeated: as many items, and an empty one after the last comma
  struct Case {
    const char* what;
    const char* executable;
    std::string input;
    int status;
    std::string err;
  } cases[] = {
      {"one line of commas", DEMO_KEYS, std::string(kUnderTheCap, ','), 1,
       "demo: Syntax error in standard input line 1, item 1: \"\" is not a number (reading X)\n"},
      {"one line of commas, every item read", DEMO_SINK, std::string(kUnderTheCap, ','), 0, ""},
      {"short items on one line", DEMO_KEYS, repeated("1,"), 0,
       "demo: note: " + std::to_string(ones - 2) +
           " data items were not read: \"1\" (standard input line 1, item 4), \"1\" (line 1, item 5), \"1\" (line 1, "
           "item 6) and " + std::to_string(ones - 5) + " more\n"},
      {"short items, every one read", DEMO_SINK, repeated("1,"), 0, ""},
      {"one short item a line", DEMO_SINK, repeated("1\n"), 0, ""},
      {"empty quoted texts", DEMO_SINK, repeated("\"\","), 0, ""},
      {"blank lines", DEMO_KEYS, std::string(kUnderTheCap, '\n'), 1, "demo: Out of DATA (reading X)\n"},
      {"one huge number", DEMO_KEYS, std::string(kUnderTheCap, '1'), 1,
       "demo: Overflow in standard input line 1, item 1: \"1111111111111111111111111111111111111111\"... (" +
           std::to_string(kUnderTheCap) + " bytes) (reading X)\n"},
      {"one huge text", DEMO_SINK, std::string(kUnderTheCap, 'x'), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spawn::Result r = spawn::run(c.executable, {{"--data", "-"}, c.input, Output::Captured, 500'000'000});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(Main, MemoryThatRunsOutIsOneLineAndStatusOne) {
  // Under a tight limit the input itself cannot be held: whatever the limit,
  // the run ends normally or with one clear line, never with an abort.
  std::string input = "1,2,0," + std::string(kUnderTheCap - 6, ',');
  int out_of_memory = 0;
  for (rlim_t megabytes : {20, 24, 28, 32, 40, 48, 64, 96}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    spawn::Result r = spawn::run(DEMO_KEYS, {{"--data", "-"}, input, Output::Captured, megabytes << 20});
    if (r.err == "demo: out of memory\n") {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      ++out_of_memory;
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "X,Y= 1  2 \nPress any key to continue\nafter the key\n");
      EXPECT_EQ(r.err.rfind("demo: note: ", 0), 0u) << r.err;
    }
  }
  EXPECT_GT(out_of_memory, 0) << "no limit was tight enough";
}

#endif

}  // namespace
