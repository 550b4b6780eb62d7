// The data list: splitting lines into items and reading them in order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "console/console.h"

namespace {

using namespace console;

DataList list_of(std::vector<std::string> texts) {
  std::vector<DataLine> lines;
  int n = 0;
  for (auto& t : texts) lines.push_back({t, ++n});
  return DataList(std::move(lines), "DATA");
}

TEST(DataList, ReadsNumericItemsAsTheNearestSingle) {
  struct Case {
    const char* item;
    float value;
  } cases[] = {
      {"20!", 20.0f},   {"1E-6", 1e-6f}, {".0", 0.0f},     {" .907", 0.907f}, {"-3.5", -3.5f},
      {"+2.", 2.0f},    {"1.5D2", 150.0f}, {"9806.", 9806.0f}, {"2#", 2.0f},      {"1e+3 ", 1000.0f},
      {"9.806001", 9.806001f}, {"0.1", 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    DataList d = list_of({c.item});
    EXPECT_EQ(d.read_real().single(), c.value);
  }
}

TEST(DataList, ItemsAreTakenInOrderAcrossLines) {
  DataList d = list_of({" \"SI\",200.,2.5", "\"SI\",600.,2.5,.8,.012,.0002,25., .907", "3,\" a, b \",plain text"});
  EXPECT_EQ(d.items_left(), 14);
  EXPECT_EQ(d.read_text(), "SI");
  EXPECT_EQ(d.read_real().single(), 200.0f);
  EXPECT_EQ(d.read_real().single(), 2.5f);
  EXPECT_EQ(d.read_text(), "SI");
  for (int i = 0; i < 6; ++i) d.read_real();
  EXPECT_EQ(d.read_real().single(), 0.907f);  // a blank after the comma is ignored
  EXPECT_EQ(d.items_left(), 3);
  EXPECT_EQ(static_cast<int>(d.read_int()), 3);
  EXPECT_EQ(d.read_text(), " a, b ");      // a quoted item keeps its commas and blanks
  EXPECT_EQ(d.read_text(), "plain text");  // an unquoted item as written
  EXPECT_TRUE(d.exhausted());
  EXPECT_EQ(d.items_left(), 0);
}

TEST(DataList, ReadIntStoresAsAnInt) {
  DataList d = list_of({"10,2.5,3.5,-7.,1E4"});
  EXPECT_EQ(static_cast<int>(d.read_int()), 10);
  EXPECT_EQ(static_cast<int>(d.read_int()), 2);  // a half goes to the even neighbour
  EXPECT_EQ(static_cast<int>(d.read_int()), 4);
  EXPECT_EQ(static_cast<int>(d.read_int()), -7);
  EXPECT_EQ(static_cast<int>(d.read_int()), 10000);
  DataList edges = list_of({"-32768.5,32767.4"});
  EXPECT_EQ(static_cast<int>(edges.read_int()), -32768);
  EXPECT_EQ(static_cast<int>(edges.read_int()), 32767);
}

TEST(DataList, EmptyItemsAndTrailingComma) {
  DataList d = list_of({"\"\",,x,"});
  EXPECT_EQ(d.items_left(), 4);
  EXPECT_EQ(d.read_text(), "");
  EXPECT_EQ(d.read_text(), "");
  EXPECT_EQ(d.read_text(), "x");
  EXPECT_EQ(d.read_text(), "");
  EXPECT_TRUE(d.exhausted());
}

struct Bad {
  std::vector<std::string> lines;
  int good_reads;  // reads that succeed before the fault
  Fault fault;
  const char* detail_has;
};

TEST(DataList, FaultsNameTheLineAndTheItem) {
  const Bad cases[] = {
      {{"1,2"}, 2, Fault::OutOfData, ""},
      {{}, 0, Fault::OutOfData, ""},
      {{"1,\"SI\""}, 1, Fault::SyntaxError, "DATA line 1, item 2: \"SI\""},
      {{"1", "2,abc"}, 2, Fault::SyntaxError, "DATA line 2, item 2: \"abc\""},
      {{"1.2.3"}, 0, Fault::SyntaxError, "item 1: \"1.2.3\""},
      {{"1,,2"}, 1, Fault::SyntaxError, "item 2: \"\""},
      {{"E5"}, 0, Fault::SyntaxError, "item 1"},
      {{"1E"}, 0, Fault::SyntaxError, "item 1"},
      {{"1", "\"open"}, 1, Fault::SyntaxError, "DATA line 2, item 1: text without its closing quote"},
      {{"\"a\"b"}, 0, Fault::SyntaxError, "DATA line 1, item 1: text after a quoted item"},
      {{"1,x\"y"}, 0, Fault::SyntaxError, "item 2: a quote inside an item"},
      {{"1E39"}, 0, Fault::Overflow, "item 1"},
      {{"40000"}, 0, Fault::Overflow, "item 1"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "(no lines)" : c.lines.back());
    DataList d = list_of(c.lines);
    for (int i = 0; i < c.good_reads; ++i) d.read_real();
    try {
      if (c.fault == Fault::Overflow && c.lines.back() == "40000") {
        d.read_int();
      } else {
        d.read_real();
      }
      ADD_FAILURE() << "no fault";
    } catch (const RunError& e) {
      EXPECT_EQ(e.fault, c.fault);
      EXPECT_NE(e.detail.find(c.detail_has), std::string::npos) << e.detail;
    }
  }
}

TEST(DataList, ABadLineIsReportedAtEveryReadThatReachesIt) {
  DataList d = list_of({"1", "\"open"});
  d.read_real();
  EXPECT_FALSE(d.exhausted());  // the bad line counts as data left
  EXPECT_THROW(d.read_text(), RunError);
  EXPECT_THROW(d.read_text(), RunError);
}

TEST(DataList, BuiltInLinesAreNumberedFromOne) {
  constexpr std::string_view lines[] = {" 8.,2.", "x"};
  DataList d{std::span<const std::string_view>(lines)};
  d.read_real();
  d.read_real();
  try {
    d.read_real();
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.detail, "in DATA line 2, item 1: \"x\" is not a number");
  }
}

}  // namespace
