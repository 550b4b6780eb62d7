// The data list: splitting lines into items and reading them in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "console/console.h"

namespace {

using namespace console;

// Checks how data lines split into items and how a DataList hands them out as reals, ints or text.
// Most tests build their list with list_of, which numbers the given texts from 1 and labels them
// "DATA", the name that then appears in fault messages. Fault tests read up to the bad item, catch
// the RunError and compare its kind and detail. Later tests look at the reader's place through
// wanted() and at the items ahead through unread(), which does not consume them.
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
  // Every digit counts where a decimal lies near halfway between two
  // singles, or two doubles; below the normal range the nearest subnormal.
  for (const char* item : {"1.000000059604644775390625", "1.0000000596046447753906250001",
                           "1.00000005960464477539062499", "3.4028235E38", "1E-45", "7E-46", "1.17549435E-38",
                           "9007199254740993", "2.2250738585072011E-308", "0.1000000000000000055511151231257827"}) {
    SCOPED_TRACE(item);
    DataList d = list_of({item});
    EXPECT_EQ(d.read_real().single(), std::strtof(item, nullptr));
    EXPECT_EQ(d.last_decimal(), std::strtod(item, nullptr));
  }
}

// Numbers read once from one list (take_numbers) read as the list's own:
// every item of a list that differs at one item, which has none given and
// is read from its own text; a text and an item that is no number fault
// or read as before.
TEST(DataList, NumbersReadOnceReadAsTheListsOwn) {
  DataList base = list_of({"1D3,.1,\"SI\",20!", "7.5,x"});
  auto numbers = std::make_shared<std::vector<ReadNumber>>(base.remaining_numbers());
  ASSERT_EQ(numbers->size(), 6u);
  EXPECT_FALSE((*numbers)[2].number);  // a quoted text
  EXPECT_FALSE((*numbers)[5].number);  // no number
  (*numbers)[1] = {};                  // the item the copy changes
  DataList own = list_of({"1D3,2.5,\"SI\",20!", "7.5,x"}), taken = own;
  taken.take_numbers(numbers);
  for (DataList* list : {&own, &taken}) {
    SCOPED_TRACE(list == &own ? "own" : "taken");
    EXPECT_EQ(list->read_real().single(), 1000.0f);
    EXPECT_EQ(list->read_real().single(), 2.5f);
    EXPECT_EQ(list->last_decimal(), 2.5);
    EXPECT_EQ(list->read_text(), "SI");
    EXPECT_EQ(static_cast<int>(list->read_int()), 20);
    EXPECT_EQ(list->read_real().single(), 7.5f);
    EXPECT_THROW(list->read_real(), RunError);
  }
}

TEST(DataList, ItemsAreTakenInOrderAcrossLines) {
  DataList d = list_of({" \"SI\",200.,2.5", "\"SI\",600.,2.5,.8,.012,.0002,25., .907", "3,\" a, b \",plain text"});
  // The lines hold 3, 8 and 3 items.
  EXPECT_EQ(d.items_left(), 14);
  EXPECT_EQ(d.read_text(), "SI");
  EXPECT_EQ(d.read_real().single(), 200.0f);
  EXPECT_EQ(d.read_real().single(), 2.5f);
  EXPECT_EQ(d.read_text(), "SI");
  // Passes over 600. to 25., which leaves .907 as the last item of the second line.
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
  // Both values lie just outside or near the ends of a 16-bit int but round into it: the half in
  // -32768.5 goes to the even -32768, and 32767.4 goes down to 32767.
  DataList edges = list_of({"-32768.5,32767.4"});
  EXPECT_EQ(static_cast<int>(edges.read_int()), -32768);
  EXPECT_EQ(static_cast<int>(edges.read_int()), 32767);
}

TEST(DataList, EmptyItemsAndTrailingComma) {
  // Three commas make four items: a quoted empty text, an empty one, x, and another empty one
  // after the trailing comma.
  DataList d = list_of({"\"\",,x,"});
  EXPECT_EQ(d.items_left(), 4);
  EXPECT_EQ(d.read_text(), "");
  EXPECT_EQ(d.read_text(), "");
  EXPECT_EQ(d.read_text(), "x");
  EXPECT_EQ(d.read_text(), "");
  EXPECT_TRUE(d.exhausted());
}

// One faulty input: how far it reads well, then the fault expected next. detail_has needs to be
// only a part of the message, and an empty one matches any message.
struct Bad {
  std::vector<std::string> lines;
  // These are done with read_real, so the items before the fault must be numbers.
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
      // 40000 is a good real and overflows only as an int, so it needs read_int; 1E39 is already
      // too large for a single. The fault is compared first, so back() is not called for the case
      // without lines.
      if (c.fault == Fault::Overflow && c.lines.back() == "40000") {
        d.read_int();
      } else {
        d.read_real();
      }
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no fault";
    } catch (const RunError& e) {
      EXPECT_EQ(e.fault, c.fault);
      EXPECT_NE(e.detail.find(c.detail_has), std::string::npos) << e.detail;
    }
  }
}

// A '#' outside quotes opens a comment at the start of a line or after a blank or tab. Directly
// after another character, as in 20#, a#b or 9.8,#x, it belongs to the item.
TEST(DataList, ACommentAfterTheItemsOfALine) {
  struct Case {
    const char* line;
    std::vector<std::string> items;
  } cases[] = {
      {"9.8  # gravity", {"9.8"}},
      {"8.,2.\t# Q, B", {"8.", "2."}},
      {"# only a comment, \"quoted\"", {}},
      {"   #indented", {}},
      {"\"SI\" # unit", {"SI"}},
      {"\"a # b\",1", {"a # b", "1"}},  // inside quotes, text
      {"20#,2#", {"20#", "2#"}},          // a type mark, as always
      {"9.8,#x", {"9.8", "#x"}},           // right after a comma, a text item as always
      {"a#b", {"a#b"}},
      {"1, # no item after the comma", {"1", ""}},  // as the line "1," holds
      {"1 # a \" in a comment", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> items;
    // Each line is split directly and then counted through a DataList, so the two must agree on
    // where the comment starts.
    for (const SplitItem& item : split_data_line(c.line, "DATA line 1")) items.push_back(item.text);
    EXPECT_EQ(items, c.items);
    DataList d = list_of({c.line});
    EXPECT_EQ(d.items_left(), static_cast<int>(c.items.size()));
  }
  // The '#' follows the 0 without a blank, so the words after it stay in the item and the read
  // fails.
  DataList d = list_of({"20# type mark", "20 # comment"});
  EXPECT_THROW(d.read_real(), RunError);  // "20# type mark" is one item, not a number
  DataList e = list_of({"20 # comment"});
  EXPECT_EQ(e.read_real().single(), 20.0f);
  EXPECT_TRUE(e.exhausted());
}

// Quotes make an item a text even if it spells a number. The whole detail is compared, so the
// place and the wording are both fixed here.
TEST(DataList, AQuotedTextWhereANumberIsExpected) {
  struct Case {
    const char* line;
    const char* detail;
  } cases[] = {
      {"\"1\"", "in DATA line 1, item 1: \"1\" is a quoted text where a number is expected"},
      {"\"8.\",2", "in DATA line 1, item 1: \"8.\" is a quoted text where a number is expected"},
      {"\"\"", "in DATA line 1, item 1: \"\" is a quoted text where a number is expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DataList d = list_of({c.line});
    try {
      d.read_real();
      FAIL() << "no fault";
    } catch (const RunError& e) {
      EXPECT_EQ(e.fault, Fault::SyntaxError);
      EXPECT_EQ(e.detail, c.detail);
    }
  }
}

TEST(DataList, ItemTextInMessagesIsEscapedAndCut) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"8.", "\"8.\""},
      {"", "\"\""},
      {std::string("8\0.", 3), "\"8\\x00.\""},
      {"8\xC2\xA0", "\"8\\u00a0\""},             // a no-break space
      {"\x1B[2J", "\"\\e[2J\""},                 // an escape sequence reaches no terminal
      {"a\tb\x7F\x01", "\"a\\tb\\x7f\\x01\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"caf\xC3\xA9", "\"caf\\u00e9\""},
      {"\xE2\x80\xAE", "\"\\u202e\""},             // a right-to-left override
      {"\xF0\x9F\x92\xA7", "\"\\U0001f4a7\""},     // beyond the first plane
      {"\xFF\xC3", "\"\\xff\\xc3\""},               // not UTF-8; a sequence cut short
      {"\xC0\xAE", "\"\\xc0\\xae\""},               // an overlong form
      {"\xED\xA0\x80", "\"\\xed\\xa0\\x80\""},       // a surrogate
      {"\xF4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},  // beyond U+10FFFF
      {std::string(40, '1'), "\"1111111111111111111111111111111111111111\""},
      {std::string(41, '1'), "\"1111111111111111111111111111111111111111\"... (41 bytes)"},
      {std::string(5'000'000, '7'), "\"7777777777777777777777777777777777777777\"... (5000000 bytes)"},
      {std::string(39, 'x') + "\xC2\xA0\xC2\xA0", "\"" + std::string(39, 'x') + "\\u00a0\"... (43 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown_item(c.text), c.shown);
  }
  // The message of a read shows the item so.
  DataList d = list_of({std::string("8\xC2\xA0,\x1B[31m")});
  try {
    d.read_real();
    FAIL() << "no fault";
  } catch (const RunError& e) {
    EXPECT_EQ(e.detail, "in DATA line 1, item 1: \"8\\u00a0\" is not a number");
  }
  // A unit with a blank in it: the message says a unit holds none.
  for (const char* given : {"8 L / s", "8 m^3 s^-1"}) {
    DataList spaced = list_of({given});
    try {
      spaced.read_real();
      FAIL() << "no fault";
    } catch (const RunError& e) {
      EXPECT_EQ(e.detail, "in DATA line 1, item 1: \"" + std::string(given) +
                              "\" is not a number; a unit is written without blanks (L/s, m^3.s^-1)");
    }
  }
}

TEST(DataList, TheReadersPlaceAndTheItemsNotYetRead) {
  // The empty line holds no item and the line with the open quote counts as one, so the list
  // starts with 2 + 0 + 1 + 3 = 6 items.
  DataList d = list_of({"1,2", "", "\"SI\",\"open", "4,5,6"});
  d.read_real();
  EXPECT_EQ(d.wanted().line, 1);
  // item counts within the line, number through the whole list.
  EXPECT_EQ(d.wanted().item, 1);
  EXPECT_EQ(d.wanted().number, 1);
  d.read_real();
  EXPECT_EQ(d.items_left(), 4);  // the bad line counts as one item
  std::vector<UnreadItem> unread = d.unread(3);
  ASSERT_EQ(unread.size(), 3u);
  // For a line that does not split, text carries the reason instead of an item. It names item 2
  // because "SI" before it was complete.
  EXPECT_FALSE(unread[0].splits);
  EXPECT_EQ(unread[0].text, "item 2: text without its closing quote");
  EXPECT_EQ(unread[0].place.line, 3);
  EXPECT_EQ(unread[1].text, "\"4\"");
  EXPECT_EQ(unread[1].place.line, 4);
  EXPECT_EQ(unread[1].place.item, 1);
  // Two items read and the bad line as the third make "4" number 4.
  EXPECT_EQ(unread[1].place.number, 4);
  EXPECT_EQ(unread[2].text, "\"5\"");
  // The failed read leaves the place at the bad line, so wanted() tells where reading stopped.
  EXPECT_THROW(d.read_text(), RunError);
  EXPECT_EQ(d.wanted().line, 3);
  EXPECT_EQ(d.wanted().number, 3);

  DataList e = list_of({"1,2", "3"});
  std::vector<UnreadItem> all = e.unread(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].text, "\"2\"");
  // Asking for more than is left gives what there is. Neither call to unread moved the reader, so
  // the three reads below still succeed.
  EXPECT_EQ(e.unread(10).size(), 3u);
  e.read_text();
  e.read_text();
  e.read_text();
  EXPECT_THROW(e.read_text(), RunError);
  EXPECT_EQ(e.wanted().number, 4);  // past the last item
  // Past the end there is no line to name, so line is 0 while number goes on to 4.
  EXPECT_EQ(e.wanted().line, 0);
}

TEST(DataList, ABadLineIsReportedAtEveryReadThatReachesIt) {
  DataList d = list_of({"1", "\"open"});
  d.read_real();
  EXPECT_FALSE(d.exhausted());  // the bad line counts as data left
  // The failed read does not step over the bad line, so a second read meets the same fault again
  // instead of reporting the end of the data.
  EXPECT_THROW(d.read_text(), RunError);
  EXPECT_THROW(d.read_text(), RunError);
}

TEST(DataList, BuiltInLinesAreNumberedFromOne) {
  constexpr std::string_view lines[] = {" 8.,2.", "x"};
  // Built from a span of views without line numbers or a label; the message below shows that the
  // lines count from 1 under the name DATA.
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

namespace {

TEST(DataList, NumbersWithTheirUnitsSplitAfterTheNumber) {
  struct Case {
    const char* text;
    double value;
    const char* unit;  // nullptr: not a number with a unit
  } cases[] = {
      {"900 L/s", 900, "L/s"},   {"300mm", 300, "mm"},       {"1e-6 m^2/s", 1e-6, "m^2/s"},
      {"-1.5D2  ft", -150, "ft"}, {".5\tin", 0.5, "in"},     {"2d", 2, "d"},
      {"8\x01", 0, nullptr},     {"8\xff", 0, nullptr},     {"15 \u00b0C", 15, "\u00b0C"},
      {"1e-6m", 1e-6, "m"},      {"5 1/s", 5, "1/s"},        {"2 m 3", 0, nullptr},
      {"20! m", 20, "m"},        {"2.5#mm", 2.5, "mm"},      {"20!", 0, nullptr},
      {"20!! m", 0, nullptr},    {"m", 0, nullptr},          {"20", 0, nullptr},
      {"12 ", 0, nullptr},       {"12", 0, nullptr},         {"1.2.3", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<NumberWithUnit> got = number_with_unit(c.text);
    ASSERT_EQ(got.has_value(), c.unit != nullptr);
    if (!got) continue;
    EXPECT_EQ(got->value, c.value);
    EXPECT_EQ(got->unit, c.unit);
  }
}

// A converter of the tests' own: "k" a thousand of the unit, "bad" refused;
// the system it is given is the one it reports back.
UnitValue thousands(const DataItem&, double value, std::string_view unit, UnitSystem system) {
  if (unit == "k") return {true, value * 1000, system == UnitSystem::Either ? UnitSystem::Metric : system, ""};
  return {false, 0, system, "\"" + std::string(unit) + "\" is not a unit here", true};
}

constexpr DataItem kUnitItems[] = {{"N", "count", "", 1, 0, true},
                                   {"X", "length", "m or ft"},
                                   {"G", "gravity", "m/s^2 or ft/s^2", 1, 0, false, Settles::Gravity},
                                   {"T", "title", ""}};
constexpr DataRecord kUnitLayout[] = {{"", kUnitItems}};

TEST(DataList, NumbersWithUnitsAreConvertedInPlaceBeforeTheRun) {
  // The item that settles the units is converted first, and the others in
  // the system it settles; the lines and items' places stay.
  DataList d = list_of({"2, 0.0015 k", "0.0098 k, \"1 k\",  7 k"});
  EXPECT_EQ(d.convert_units(kUnitLayout, thousands), "");
  EXPECT_EQ(d.read_int(), 2);
  EXPECT_EQ(d.read_real().single(), 1.5f);
  EXPECT_EQ(d.last_text(), "1.5");
  EXPECT_EQ(d.read_real().single(), 9.8f);
  EXPECT_EQ(d.read_text(), "1 k");  // quoted: a text as written
  ASSERT_EQ(d.converted().size(), 2u);
  EXPECT_EQ(d.converted()[0].written, "0.0015 k");
  EXPECT_EQ(d.converted()[1].place.line, 2);
  // Past the layout's last item: left as written, and read as today.
  try {
    d.read_real();
    FAIL() << "a unit past the layout read as a number";
  } catch (const RunError& e) {
    EXPECT_EQ(std::string(e.detail), "in DATA line 2, item 3: \"7 k\" is not a number");
  }

  struct Case {
    std::vector<std::string> lines;
    std::string refused;
  } cases[] = {
      {{"2 k,1,9.8,\"t\""}, "in DATA line 1, item 1: N: takes no unit: it is a whole number"},
      {{"2,1 bad,9.8,\"t\""}, "in DATA line 1, item 2: X: \"bad\" is not a unit here"},
      {{"2,1", "0.005 k,\"t\""},
       "in DATA line 2, item 1: G: \"0.005 k\" does not settle the units it is given in (G settles the units: 9.7 "
       "to 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    DataList bad = list_of(c.lines);
    EXPECT_EQ(bad.convert_units(kUnitLayout, thousands), c.refused);
    EXPECT_TRUE(bad.converted().empty());
  }
  auto never = [](const DataItem&, double, std::string_view, UnitSystem) -> UnitValue {
    ADD_FAILURE() << "called";
    return {};
  };
  // A text right after a number that is no unit: the item is not a number,
  // as it always was, a whole one's too. A second conversion of the same
  // list (the run's, after the command line's) looks at nothing again.
  for (const char* line : {"2,1.5bad,9.8,\"t\"", "2bad,1.5,9.8,\"t\""}) {
    SCOPED_TRACE(line);
    DataList attached = list_of({line});
    EXPECT_EQ(attached.convert_units(kUnitLayout, thousands), "");
    EXPECT_TRUE(attached.converted().empty());
    DataList again = attached;
    EXPECT_EQ(again.convert_units(kUnitLayout, never), "");
  }
  // No item that could hold a unit: the converter is never called.
  DataList plain = list_of({"2,1.5,9.8,\"1 k\""});
  EXPECT_EQ(plain.convert_units(kUnitLayout, never), "");
}

}  // namespace
