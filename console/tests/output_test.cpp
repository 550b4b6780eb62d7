// Print statements: separators, print zones, tabs, templates with several
// values; read statements; the clock texts and the key wait.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <sstream>
#include <vector>

#include "app/app.h"

namespace {

using namespace console;

// Runs print, read, record and key statements against a Console that writes to a string stream,
// and compares the text, records or variables that result with literal values. Most tests share a
// fixture that supplies empty data, a fixed clock and a key handler that counts its calls; those
// that need data lines or watch the stream itself build their own Console. The console holds
// output back, so a flush has to come before the text is compared. A recorder or row vector is
// attached before the statements it is meant to catch.
std::tm clock_at() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so these fields give 12-31-1999. The one-digit
  // minute and second let the clock test see the zero padding in "23:05:09".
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
  // Declared last because members are initialised in declaration order and destroyed in reverse:
  // the stream and the handler's counters exist before the console that uses them and outlive it.
  Console c{DataList(std::span<const std::string_view>{}), out, clock_at, [this] {
              ++keys;
              seen_at_key = out.str();
            }};
  // Flushes first, since the stream alone may lack the latest statements.
  std::string text() {
    c.flush();
    return out.str();
  }
};

TEST(Output, OneStatementIsOneLine) {
  struct Case {
    const char* what;
    void (*statement)(Console&);
    const char* printed;
  } cases[] = {
      {"items adjacent, line end implied",
       [](Console& c) { c.print("Q,B=", Real(8), Real(-2.5)); }, "Q,B= 8 -2.5 \n"},
      {"Ints and whole doubles", [](Console& c) { c.print(Int(-7), Int(30), 1.5 * 2); }, "-7  30  3 \n"},
      {"a blank line", [](Console& c) { c.print(); }, "\n"},
      {"a Semicolon between items changes nothing",
       [](Console& c) { c.print("a", Semicolon, "b"); }, "ab\n"},
      {"a trailing Semicolon keeps the line open",
       [](Console& c) {
         c.print("Q(I)=", Semicolon);
         c.print("x");
       },
       "Q(I)=x\n"},
      {"a trailing Comma moves to the next zone and keeps the line open",
       [](Console& c) {
         // "a" fills one column, so Comma adds 13 blanks and the next statement's "|" lands right
         // after column 14.
         c.print("a", Comma);
         c.print("|");
       },
       "a             |\n"},
      {"an explicit Newline is the line end", [](Console& c) { c.print("a", Newline); }, "a\n"},
      {"a tab pads up to its column", [](Console& c) { c.print(tab(5), "a", tab(3), "b"); }, "    ab\n"},
      {"a tab at its column adds nothing", [](Console& c) { c.print("abcd", tab(5), "e"); }, "abcde\n"},
      {"texts of every kind",
       [](Console& c) {
         std::string s = "str";
         c.print(s, std::string_view("view"), spaces(2), "lit");
       },
       "strview  lit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new console for each case, so that a line left open or a column reached in one cannot
    // shift the next.
    Fixture f;
    c.statement(f.c);
    EXPECT_EQ(f.text(), c.printed);
  }
}

TEST(Output, CommaMovesToTheNextZoneOfFourteen) {
  struct Case {
    std::string before;
    // Characters on the line once Comma has padded it. Thirteen x's need one blank to reach 14,
    // but fourteen already fill the zone, so Comma goes on through the whole next one to 28.
    int column_after;
  } cases[] = {{"", 14}, {"x", 14}, {std::string(13, 'x'), 14}, {std::string(14, 'x'), 28}, {std::string(30, 'x'), 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.size());
    Fixture f;
    f.c.print(c.before, Comma, "|");
    EXPECT_EQ(f.text(), c.before + std::string(c.column_after - c.before.size(), ' ') + "|\n");
  }
}

TEST(Output, CommaHasNoLineWidthWrap) {
  Fixture f;
  // Each value is far shorter than a zone, so seven commas put "|" at offset 7 x 14 = 98, well
  // past an 80-column line.
  f.c.print(Real(1), Comma, Real(1), Comma, Real(1), Comma, Real(1), Comma, Real(1), Comma, Real(1), Comma, Real(1),
            Comma, "|");
  EXPECT_EQ(f.text().find('|'), 98u);
}

TEST(Output, ColumnsCountFromTheLastLineEnd) {
  Fixture f;
  // Only "de" counts towards the column, so 12 blanks follow. Counting all six characters since
  // the start would give 8.
  f.c.print("abc\nde", Comma, "|");
  EXPECT_EQ(f.text(), "abc\nde" + std::string(12, ' ') + "|\n");
}

TEST(Output, TemplateIsUsedAgainForEachValue) {
  Fixture f;
  // 1000 needs eight characters in a field of seven, so it comes out whole behind a "%". With no
  // trailing Semicolon the line ends after the third value.
  f.c.print_using("###.### ", Real(1.5), Real(-2.25), Real(1000));
  // The Semicolon keeps the line open, so the next template's text joins this row. There 12.25 is
  // an exact half at one decimal and goes up to 12.3.
  f.c.print_using("     ###.###", Real(0.5), Real(2), Semicolon);
  f.c.print_using("    ####.#", 12.25);
  EXPECT_EQ(f.text(), "  1.500  -2.250 %1000.000 \n       0.500       2.000      12.3\n");
}

// Free-format cases wrap kLength and template cases kTime, so the checks can tell from the
// decimals alone which declaration to expect.
constexpr ResultItem kLength{"X", "a length", "m"};
constexpr ResultItem kTime{"T", "a time", "s"};

TEST(Output, KeyResultsAreRecordedAsPrintedWithTheirForm) {
  // Free format drops trailing zeros, so a short figure still holds seven
  // significant digits: its half unit is that of the seventh. A template's
  // is that of its last decimal, with its literal text and the "%" of a
  // figure too wide left out of the number.
  constexpr int kFree = accurate::Result::kFreeFormat;
  struct Case {
    const char* what;
    void (*statement)(Console&);
    const char* printed;
    int decimals;
    double half_unit;
  } cases[] = {
      {"a whole number", [](Console& c) { c.print("X=", result(kLength, Real(8))); }, "8", kFree, 5e-7},
      {"three digits", [](Console& c) { c.print(result(kLength, Real(692))); }, "692", kFree, 5e-5},
      {"five digits", [](Console& c) { c.print(result(kLength, Real(402.32))); }, "402.32", kFree, 5e-5},
      {"seven digits", [](Console& c) { c.print(result(kLength, Real(-.5845831))); }, "-.5845831", kFree, 5e-8},
      {"below the first decimal", [](Console& c) { c.print(result(kLength, Real(.0001234))); }, ".0001234", kFree, 5e-11},
      {"E form", [](Console& c) { c.print(result(kLength, Real(12345678))); }, "1.234568E+07", kFree, 5},
      {"E form of one digit", [](Console& c) { c.print(result(kLength, Real(1e-8))); }, "1E-08", kFree, 5e-15},
      {"zero is exact", [](Console& c) { c.print(result(kLength, Real(0))); }, "0", kFree, 0},
      {"a template", [](Console& c) { c.print_using("###.###", result(kTime, Real(692))); }, "692.000", 3, 5e-4},
      {"a template too wide",
       [](Console& c) { c.print_using("##.#", result(kTime, Real(1234.5))); }, "%1234.5", 1, 0.05},
      {"a template's literal text",
       [](Console& c) { c.print_using("T=#### s", result(kTime, Real(-3.4))); }, "-3", 0, 0.5},
  };
  // The same where the report is dropped (a study's runs): nothing is
  // written, and the key result is printed as ever.
  for (bool dropped : {false, true}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (dropped ? ", report dropped" : ""));
    Fixture f;
    record::Recording recording;
    record::Recorder recorder(recording);
    f.c.record_to(&recorder);
    if (dropped) f.c.drop_report();
    c.statement(f.c);
    if (dropped) {
      EXPECT_EQ(f.text(), "");
    }
    accurate::RunView run = app::run_view(recording);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].printed, c.printed);
    EXPECT_EQ(run.results[0].decimals, c.decimals);
    EXPECT_DOUBLE_EQ(run.results[0].half_unit(), c.half_unit);
    // Its name, meaning and unit are its declaration's.
    const ResultItem& declared = c.decimals == kFree ? kLength : kTime;
    EXPECT_STREQ(run.results[0].name, declared.name);
    EXPECT_STREQ(run.results[0].meaning, declared.meaning);
    EXPECT_EQ(run.results[0].unit, declared.unit);
  }
  }
}

TEST(Output, ReadFillsEachVariableByItsType) {
  constexpr std::string_view lines[] = {" \"SI\",200.,3", "1.5"};
  std::ostringstream out;
  Console c(DataList(lines), out, clock_at, [] {});
  std::string unit;
  Real length;
  Int count;
  Table<2> t;
  // One read crosses from the first data line to the second: three items come from line one and
  // the table element from line two. The blank before the opening quote is skipped.
  c.read(unit, length, count, t[1]);
  EXPECT_EQ(unit, "SI");
  EXPECT_EQ(length.single(), 200.0f);
  EXPECT_EQ(static_cast<int>(count), 3);
  EXPECT_EQ(t[1].single(), 1.5f);
  EXPECT_TRUE(c.data_exhausted());
}

// Each item read is recorded with the decimal it wrote, in double, beside
// the single stored: the view of the run takes both as the console read
// them ("1D3" is 1000, "0.1" the double 0.1, not the single's widening).
TEST(Output, EachItemReadIsRecordedWithItsDecimalAndItsSingle) {
  constexpr std::string_view lines[] = {"1D3,0.1,20!,\"SI\",7.5"};
  std::ostringstream out;
  Console c(DataList(lines), out, clock_at, [] {});
  record::Recording recording;
  record::Recorder recorder(recording);
  c.record_to(&recorder);
  Real a, b, d;
  std::string unit;
  Int n;
  c.read(a, b, d, unit, n);
  const accurate::RunView view = app::run_view(recording);
  ASSERT_EQ(view.items.size(), 5u);
  const double decimals[] = {1000, 0.1, 20, NAN, 7.5};
  const double singles[] = {1000, double(0.1f), 20, NAN, 8};  // an Int rounds half to even
  auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(same(view.items[i].decimal, decimals[i])) << i << ": " << view.items[i].decimal;
    EXPECT_TRUE(same(view.items[i].single, singles[i])) << i << ": " << view.items[i].single;
  }
  EXPECT_EQ(view.items[3].text, "SI");
}

// Every row is kept unless the caller sets a limit; past that none is, and
// the console says so.
TEST(Output, RecordedRowsStopOnlyAtALimitTheCallerSets) {
  static constexpr Column kColumns[] = {{"T", "s"}};
  static constexpr Series kSteps = {"steps", "every step", kColumns};
  Fixture f;
  std::vector<RecordedRow> rows;
  f.c.record(kSteps, Real(1));  // not asked for: nothing kept
  f.c.record_rows_to(&rows);
  for (int i = 0; i < 1000; ++i) f.c.record(kSteps, Real(2));
  EXPECT_EQ(rows.size(), 1000u);
  EXPECT_FALSE(f.c.rows_overflowed());
  f.c.set_row_limit(1001);
  for (int i = 0; i < 5; ++i) f.c.record(kSteps, Real(3));
  EXPECT_EQ(rows.size(), 1001u);
  EXPECT_TRUE(f.c.rows_overflowed());
}

// The row hook sees each row as recorded and the figures it was given, a
// double before it is stored as a single; a row past the limit is not kept
// and not seen.
TEST(Output, TheRowHookSeesEachRowKeptWithTheFiguresGivenInDouble) {
  static constexpr Column kColumns[] = {{"I"}, {"X"}, {"Y"}};
  static constexpr Series kRows = {"rows", "every row", kColumns};
  Fixture f;
  std::vector<RecordedRow> rows;
  std::vector<std::vector<double>> seen;
  f.c.record_rows_to(&rows);
  f.c.on_row([&](RecordedRow& row, std::span<const double> given) {
    seen.emplace_back(given.begin(), given.end());
    row.values.push_back(-1);  // the row kept is the one it changes
  });
  const double third = 1.0 / 3;
  f.c.record(kRows, Int(2), Real(0.1f), third);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<double>{2, double(0.1f), third}));
  EXPECT_EQ(rows.at(0).values, (std::vector<float>{2, 0.1f, static_cast<float>(third), -1}));
  f.c.set_row_limit(1);
  f.c.record(kRows, Int(3), Real(1), 1.0);
  EXPECT_EQ(seen.size(), 1u);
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
  f.c.print("Press any key to continue");
  // Nothing in the test flushes, so the prompt can be in seen_at_key only if wait_key itself
  // writes it out before calling the handler.
  f.c.wait_key();
  EXPECT_EQ(f.keys, 1);
  EXPECT_EQ(f.seen_at_key, "Press any key to continue\n");
}

TEST(Output, GoesOutInChunksAsItIsPrinted) {
  std::ostringstream out;
  Console c(DataList(std::span<const std::string_view>{}), out, clock_at, [] {});
  std::vector<std::streamoff> written;  // what had gone out after each statement
  for (int i = 0; i < 20000; ++i) {
    c.print("ROW", Int(i), Comma, Real(i * 0.25));
    // The stream position is the number of bytes that have left the console so far. A flush here
    // would hide the buffering being measured.
    written.push_back(out.tellp());
  }
  c.flush();
  std::string text = out.str();
  // What a statement printed is held back at most one chunk.
  std::size_t end = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Each statement printed one line, so the offset just past the i-th line end is everything
    // printed up to statement i. Subtracting what had gone out by then leaves the bytes held back.
    end = text.find('\n', end) + 1;
    ASSERT_LT(end - static_cast<std::size_t>(written[i]), kOutputChunk) << "statement " << i;
  }
  // Makes sure the output spans several chunks; with less than one chunk in total, the bound above
  // would hold even if nothing went out before the flush.
  EXPECT_GT(text.size(), 4 * kOutputChunk);
}

}  // namespace
