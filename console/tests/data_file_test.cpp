// Data files: blank lines and comments skipped, lines numbered as in the
// file, the march step limit.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "app/app.h"

namespace {

using namespace console;

// Feeds texts to data_file and reads them back through the DataList it returns, checking the
// items, their line numbers in the file and the exact wording of faults. items_of reduces a list
// to pairs of text and line, so texts that differ only in line ends, marks or comments can be held
// against one expected result. The last test is apart from these: it drives a Console past a small
// march limit.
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
  // The last text has blanks but no line end, and it too must count as no item, not as one empty
  // item.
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

// What a data file holds: the items in order, and the line of each.
std::vector<std::pair<std::string, int>> items_of(DataList d) {
  std::vector<std::pair<std::string, int>> items;
  while (!d.exhausted()) {
    std::string text = d.read_text();
    // wanted() gives the place of the item just read, so it has to be called after read_text. The
    // list is taken by value, and the caller's own copy is not used up.
    items.emplace_back(text, d.wanted().line);
  }
  return items;
}

TEST(DataFile, LineEndsOfEveryKindAndAByteOrderMark) {
  const std::vector<std::pair<std::string, int>> expected = {{"8.", 2}, {"2.", 2}, {"SI", 4}, {"9.8", 5}};
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"LF", "# Q, B\n8.,2.\n\n\"SI\"\n9.8\n"},
      {"CR LF", "# Q, B\r\n8.,2.\r\n\r\n\"SI\"\r\n9.8\r\n"},
      {"CR alone", "# Q, B\r8.,2.\r\r\"SI\"\r9.8\r"},
      {"mixed, no end on the last line", "# Q, B\r8.,2.\n\r\n\"SI\"\r9.8"},
      {"byte-order mark before a comment", "\xEF\xBB\xBF# Q, B\n8.,2.\n\n\"SI\"\n9.8\n"},
      {"trailing comments", "# Q, B\n8.,2. # Q, B\n  # nothing\n\"SI\"\t# unit\n9.8  # gravity\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(items_of(data_file(c.text, "f")), expected);
  }
  // A byte-order mark before a number, and only at the start of the text.
  DataList d = data_file("\xEF\xBB\xBF" "8.,2.", "f");
  EXPECT_EQ(d.read_real().single(), 8.0f);
  DataList late = data_file("1\n\xEF\xBB\xBF" "8.", "f");
  late.read_real();
  try {
    late.read_real();
    FAIL() << "no fault";
  } catch (const RunError& e) {
    EXPECT_EQ(e.detail, "in f line 2, item 1: \"\\ufeff8.\" is not a number");
  }
}

TEST(DataFile, ALineOfSixteenMegabytesOfCommasIsReadInPlace) {
  // Every item is checked and counted without being held apart.
  std::string text((16u << 20) - 1, ',');
  // 16,777,215 commas separate 16,777,216 empty items, hence the size plus one.
  DataList d = data_file(text, "f");
  EXPECT_EQ(d.items_left(), static_cast<int>(text.size()) + 1);
  EXPECT_EQ(d.read_text(), "");
  EXPECT_EQ(d.wanted().item, 1);
  std::vector<UnreadItem> unread = d.unread(3);
  ASSERT_EQ(unread.size(), 3u);
  // Item 1 has been read, so the three unread ones are items 2, 3 and 4.
  EXPECT_EQ(unread[2].place.item, 4);
}

TEST(MarchLimit, StopsAMarchPastItsLimit) {
  EXPECT_EQ(kMarchStepLimit, 10'000'000);
  std::ostringstream out;
  Console c(DataList(std::span<const std::string_view>{}), out, app::system_clock_now, [] {});
  // The counter is raised first and then compared with >, so steps 1 to 3 pass and the fourth, 4 >
  // 3, faults.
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
