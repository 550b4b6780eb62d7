// Line output: separators, print zones, tab_to, templates with several
// values, the clock texts and the key wait.
#include <gtest/gtest.h>

#include <sstream>

#include "console/console.h"

namespace {

using namespace console;

std::tm clock_at() {
  std::tm t{};
  t.tm_year = 99;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

struct Fixture {
  std::ostringstream out;
  int keys = 0;
  std::string seen_at_key;  // what had reached the output when the key was awaited
  Console c{DataList(std::span<const std::string_view>{}), out, clock_at, [this] {
              ++keys;
              seen_at_key = out.str();
            }};
  std::string text() {
    c.flush();
    return out.str();
  }
};

TEST(Output, SeparatorsAndItems) {
  Fixture f;
  f.c.print_text("Q,B=", Semicolon);
  f.c.print_real(8, Semicolon);
  f.c.print_real(-2.5, Newline);
  f.c.print_int(-7, Semicolon);
  f.c.print_int(30, Newline);
  f.c.print_text("", Newline);
  EXPECT_EQ(f.text(), "Q,B= 8 -2.5 \n-7  30 \n\n");
}

TEST(Output, CommaMovesToTheNextZoneOfFourteen) {
  struct Case {
    std::string before;
    int column_after;
  } cases[] = {{"", 14}, {"x", 14}, {std::string(13, 'x'), 14}, {std::string(14, 'x'), 28}, {std::string(30, 'x'), 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.size());
    Fixture f;
    f.c.print_text(c.before, Comma);
    f.c.print_text("|", Newline);
    EXPECT_EQ(f.text(), c.before + std::string(c.column_after - c.before.size(), ' ') + "|\n");
  }
}

TEST(Output, CommaHasNoLineWidthWrap) {
  Fixture f;
  for (int i = 0; i < 7; ++i) f.c.print_real(1, Comma);
  f.c.print_text("|", Newline);
  EXPECT_EQ(f.text().find('|'), 98u);
}

TEST(Output, TabToPadsUpToTheColumnAndNeverBack) {
  Fixture f;
  f.c.tab_to(5);
  f.c.print_text("a", Semicolon);
  f.c.tab_to(3);  // already past column 3
  f.c.print_text("b", Newline);
  f.c.print_text("abcd", Semicolon);
  f.c.tab_to(5);  // exactly there
  f.c.print_text("e", Newline);
  EXPECT_EQ(f.text(), "    ab\nabcde\n");
}

TEST(Output, ColumnsCountFromTheLastLineEnd) {
  Fixture f;
  f.c.print_text("abc\nde", Comma);
  f.c.print_text("|", Newline);
  EXPECT_EQ(f.text(), "abc\nde" + std::string(12, ' ') + "|\n");
}

TEST(Output, TemplateIsUsedAgainForEachValue) {
  Fixture f;
  f.c.print_using("###.### ", {1.5, -2.25, 1000}, Newline);
  f.c.print_using("     ###.###", {0.5, 2}, Semicolon);
  f.c.print_using("    ####.#", 12.25, Newline);
  EXPECT_EQ(f.text(), "  1.500  -2.250 %1000.000 \n       0.500       2.000      12.3\n");
}

TEST(Output, SpacesAndClockTexts) {
  Fixture f;
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(f.c.date_text(), "12-31-1999");
  EXPECT_EQ(f.c.time_text(), "23:05:09");
}

TEST(Output, WaitKeyFlushesThePromptFirst) {
  Fixture f;
  f.c.print_text("Press any key to continue", Newline);
  f.c.wait_key();
  EXPECT_EQ(f.keys, 1);
  EXPECT_EQ(f.seen_at_key, "Press any key to continue\n");
}

}  // namespace
