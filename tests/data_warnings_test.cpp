// Warnings on data a user cannot have meant, given before the run: numbers
// written with a decimal comma, and pipes whose roughness and diameter
// stand swapped. (Each program's own, item by item, are in its tests.)
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using support::lines_of;

TEST(DataWarnings, AWholeNumberThenTwoOrThreeDigitsAfterACommaAloneLookLikeADecimalComma) {
  const std::string ws = "\"SI\",200.,";  // wsprofile's set 1 up to its bottom width
  struct Case {
    const app::Program& program;
    std::string data;
    std::vector<std::string> warnings;
  } cases[] = {
      // Left over past the layout's end, or shifting the items after it.
      {programs::critbisect, "8.,2.,1.2,9,81",
       {"a decimal comma? 9,81 (my.dat line 1, items 4 and 5) is read as G = 9, then 81 left over"}},
      {programs::critbisect, "8.,2.,1,20,9.8",
       {"a decimal comma? 1,20 (my.dat line 1, items 3 and 4) is read as M = 1, then G = 20"}},
      {programs::critbisect, "0,012,2.,1.2,9.8",
       {"a decimal comma? 0,012 (my.dat line 1, items 1 and 2) is read as Q = 0, then B = 012"}},
      {programs::critbisect, "8.,2.,1.2,-9,81",
       {"a decimal comma? -9,81 (my.dat line 1, items 4 and 5) is read as G = -9, then 81 left over"}},
      // After digits that run from a point into a comma, the pair further on.
      {programs::critbisect, "8.,2.25,10,9,81",
       {"a decimal comma? 9,81 (my.dat line 1, items 4 and 5) is read as G = 9, then 81 left over"}},
      {programs::wsprofile, ws + "2,50,.8,.012,.025,25.,.0",
       {"a decimal comma? 2,50 (my.dat line 1, items 3 and 4) is read as B of set 1 = 2, then Z of set 1 = 50"}},
      // Five of them, five items into set 2: three named, the rest counted.
      {programs::wsprofile, "\"SI\",200,50,2,50,0,80,0,012,0,025,25.,.0",
       {"a decimal comma? 200,50 (my.dat line 1, items 2 and 3) is read as XL of set 1 = 200, then B of set 1 = 50",
        "a decimal comma? 2,50 (my.dat line 1, items 4 and 5) is read as Z of set 1 = 2, then RN of set 1 = 50",
        "a decimal comma? 0,80 (my.dat line 1, items 6 and 7) is read as S0 of set 1 = 0, then Q of set 1 = 80",
        "a decimal comma? 2 more pairs of items like these"}},
      // Not one number: a blank or a line end at the comma, one digit or
      // four, a point, an exponent, a type mark, a sign or quotes.
      {programs::critbisect, "8.,2.,1.2,9, 81", {}},
      {programs::critbisect, "8.,2.,1.2,9 ,81", {}},
      {programs::critbisect, "8.,2.,1.2,9\n81", {}},
      {programs::critbisect, "8.,2.,1.2,9,8", {}},
      {programs::critbisect, "8.,2.,1.2,9,8100", {}},
      {programs::critbisect, "8.,2.,1.2,9.,81", {}},
      {programs::critbisect, "8.,2.,1.2,9E0,81", {}},
      {programs::critbisect, "8.,2.,1.2,9!,81", {}},
      {programs::critbisect, "8.,2.,1.2,9.25,81", {}},
      {programs::critbisect, "8.,2.,1.2,9,81.5", {}},
      {programs::critbisect, "8.,2.,1.2,9,81E1", {}},
      {programs::critbisect, "8.,2.,1.2,9,+81", {}},
      {programs::critbisect, "8.,2.,1.2,9,\"81\"", {}},
      // Items that fit the layout, fall short of it, or overrun it by more
      // than such pairs explain.
      {programs::critbisect, "8,2,1,10", {}},
      {programs::critbisect, "8,2,10", {}},
      {programs::critbisect, "8.,2.,1.2,9,81,7", {}},
      {programs::wsprofile, "\"SI\",600,25,1,.012,.0002,25,2", {}},
      {programs::wsprofile, "\"SI\",600,25,1,.012,.0002,25", {}},  // one item forgotten: 7 in the last set
      // A whole number where the program reads one (N, a count) is no
      // decimal comma, even with an item left over.
      {programs::parallelpipes, "3,12,2.,.00003,80.,100.,80.,32.2,15\n3000.,1.,.001,2000.,.6667,.0001,4000.,1.3333,.0008,7",
       {}},
      // A line that cannot be split: the run reports it, nothing is guessed.
      {programs::critbisect, "8.,2.,1.2,9,81\n\"open", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(console::data_file(c.data, "my.dat").decimal_commas(c.program.method.layout), c.warnings);
  }
}

TEST(DataWarnings, ADecimalCommaIsWarnedBeforeTheRunWhichGoesOnAsTheItemsRead) {
  support::Outcome left_over = support::execute("critbisect", "--data -", "8.,2.,1.2,9,81\n");
  EXPECT_EQ(left_over.status, 0);
  EXPECT_EQ(left_over.out, support::execute("critbisect", "--data -", "8.,2.,1.2,9\n").out);
  EXPECT_EQ(left_over.err,
            "critbisect: warning: a decimal comma? 9,81 (standard input line 1, items 4 and 5) is read as G = 9, then "
            "81 left over\n"
            "critbisect: note: 1 data item was not read: \"81\" (standard input line 1, item 5)\n");

  // Shifted: the text of set 2 comes where a number is read.
  support::Outcome shifted =
      support::execute("wsprofile", "--data -", "\"SI\",200.,2,50,.8,.012,.025,25.,.0\n\"SI\",600.,2.5,.8,.012,.0002,25.,2.\n");
  EXPECT_EQ(shifted.status, 1);
  std::vector<std::string> err = lines_of(shifted.err);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.front(), "wsprofile: warning: a decimal comma? 2,50 (standard input line 1, items 3 and 4) is read as "
                         "B of set 1 = 2, then Z of set 1 = 50");
  EXPECT_EQ(err.back(), "wsprofile: Syntax error in standard input line 2, item 1: \"SI\" is a quoted text where a "
                        "number is expected (reading XL of set 2)");
}

TEST(DataWarnings, ARoughnessAtOrAboveItsPipesDiameterLooksSwappedWithIt) {
  struct Case {
    const char* program;
    std::string data;
    const char* warning;  // "" for none
  } cases[] = {
      {"pumpjunction",
       "4,9.806,1E-6,20,8.\n100.,-.2,-.03,-.007\n.0,10000.,4.5,.00006\n12.,2000.,.00005,2.\n18.,2500.,2.5,.00008\n"
       "23.,1800.,2.2,.00005\n25.,2000.,2.3,.00009",
       "pipe 1: EP = 2: a roughness at or above the diameter D = 5e-05: are the two swapped?"},
      {"parallelpipes", "3,12.,2.,.00003,80.,100.,80.,32.2,15\n3000.,1.,.001\n2000.,.0001,.6667\n4000.,1.3333,.0008",
       "pipe 2: EPS = 0.6667: a roughness at or above the diameter D = 0.0001: are the two swapped?"},
      {"junctionreservoirs", "3,9.806,1.007E-6,15\n3000.,1.,.0002,30.\n600.,.0009,.45,18.\n1000.,.6,.0006,9.",
       "pipe 2: EP = 0.45: a roughness at or above the diameter D = 0.0009: are the two swapped?"},
      {"minorlosses", ".0004,.00002,2.,20000.,120.,14.,32.2,3.1416,.022",
       "EPS = 2: a roughness at or above the diameter D = 0.0004: are the two swapped?"},
      {"minorlosses", "2.,.00002,2.,20000.,120.,14.,32.2,3.1416,.022",
       "EPS = 2: a roughness at or above the diameter D = 2: are the two swapped?"},
      {"minorlosses", "2.,.00002,1.9,20000.,120.,14.,32.2,3.1416,.022", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::execute(c.program, "--data -", c.data + "\n");
    std::string warning = std::string(c.program) + ": warning: " + c.warning;
    std::vector<std::string> err = lines_of(run.err);
    bool found = false;
    for (const std::string& line : err) found = found || line == warning;
    EXPECT_EQ(found, *c.warning != '\0') << run.err;
    if (*c.warning == '\0') {
      EXPECT_EQ(run.err.find("roughness"), std::string::npos) << run.err;
    }
  }
}

}  // namespace
