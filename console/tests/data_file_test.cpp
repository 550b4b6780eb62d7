// Data files: blank lines and comments skipped, lines numbered as in the
// file, the march step limit.
#include <gtest/gtest.h>

#include <sstream>

#include "console/console.h"

namespace {

using namespace console;

TEST(DataFile, SkipsBlankLinesAndCommentsAndKeepsFileLineNumbers) {
  DataList d = data_file("# items\n\n  \t\n 8.,2.\r\n   # note\n\"SI\",x\n", "my.dat");
  EXPECT_EQ(d.items_left(), 4);
  EXPECT_EQ(d.read_real().single(), 8.0f);
  EXPECT_EQ(d.read_real().single(), 2.0f);
  EXPECT_EQ(d.read_text(), "SI");
  try {
    d.read_real();
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.detail, "in my.dat line 6, item 2: \"x\" is not a number");
  }
}

TEST(DataFile, EmptyTextAndOnlyCommentsHoldNoItems) {
  for (const char* text : {"", "\n\n", "# a\n#b", "   "}) {
    SCOPED_TRACE(text);
    DataList d = data_file(text, "f");
    EXPECT_TRUE(d.exhausted());
    EXPECT_EQ(d.items_left(), 0);
  }
}

TEST(DataFile, LastLineWithoutLineEnd) {
  DataList d = data_file("1\n2", "f");
  EXPECT_EQ(d.items_left(), 2);
}

TEST(MarchLimit, StopsAMarchPastItsLimit) {
  EXPECT_EQ(kMarchStepLimit, 10'000'000);
  std::ostringstream out;
  Console c(DataList(std::span<const std::string_view>{}), out, system_clock_now, [] {});
  c.set_march_limit(3);
  c.march_step();
  c.march_step();
  c.march_step();
  try {
    c.march_step();
    FAIL() << "no fault";
  } catch (const RunError& e) {
    EXPECT_EQ(e.fault, Fault::StepLimit);
    EXPECT_STREQ(e.what(), "Step limit reached");
    EXPECT_EQ(e.detail, "(the march did not end within 3 steps)");
  }
}

}  // namespace
