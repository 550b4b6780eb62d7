// Running the programs on data files: --data FILE, --data -,
// and what bad input gives.
#include <filesystem>
#include <fstream>

#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

TEST(DataFiles, MessagesNameTheItemTheReadWanted) {
  // YD left out of set 1: the next set's unit text is read in its place.
  support::DataLines sets = support::data_of(programs::wsprofile);
  sets[0] = " \"SI\",200.,2.5,.8,.012,.025,25.";
  support::Outcome ws = support::run(programs::wsprofile, sets);
  EXPECT_EQ(ws.status, 1);
  EXPECT_EQ(ws.err,
            "wsprofile: Syntax error in DATA line 2, item 1: \"SI\" is a quoted text where a number is expected "
            "(reading YD of set 1)\n");

  // The typo 8,0 for 8.0 shifts every item: the note names the one left over.
  support::Outcome typo = support::execute("critbisect", "--data -", "8,0,2,1.2,9.8\n");
  EXPECT_EQ(typo.status, 0);
  EXPECT_EQ(typo.err, "critbisect: note: 1 data item was not read: \"9.8\" (standard input line 1, item 5)\n");
}

TEST(DataFiles, DataEndingInsideARecordSayHowShortItIsAndWhereACommaEndsThem) {
  const std::string set1 = "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n";
  struct Case {
    const app::Program& program;
    std::string data;
    std::string err;
  } cases[] = {
      // A comma at the end of the last line leaves an empty last item.
      {programs::wsprofile, set1 + "\"SI\",600.,2.5,.8,.012,.0002,25.,\n",
       "Syntax error in my.dat line 2, item 8: \"\" is not a number (reading YD of set 2); set 2 is one item short: "
       "a trailing comma on line 2?"},
      {programs::wsprofile, set1 + "\"SI\",600.,2.5,.8,.012,.0002,  # Q and YD to come\n\n",
       "Syntax error in my.dat line 2, item 7: \"\" is not a number (reading Q of set 2); set 2 is 2 items short: "
       "a trailing comma on line 2?"},
      // Read as the next set's unit text, the empty item is all that set holds.
      {programs::wsprofile, "\"SI\",200.,2.5,.8,.012,.025,25.,.0,\n",
       "Out of DATA (reading XL of set 2, line 1); set 2 is only an empty item: a trailing comma on line 1?"},
      {programs::critbisect, "8.,2.,1.2,\n", "Syntax error in my.dat line 1, item 4: \"\" is not a number (reading G); "
                                             "the data are one item short: a trailing comma on line 1?"},
      {programs::pumpjunction, "4,9.806,1E-6,20,8.\n100.,-.2,-.03,-.007\n.0,10000.,4.5,",
       "Syntax error in my.dat line 3, item 4: \"\" is not a number (reading EP of pipe 0); pipe 0 is one item "
       "short: a trailing comma on line 3?"},
      // A record that later records follow and that is not named: its item says it.
      {programs::pumpjunction, "4,9.806,1E-6,20,", "Syntax error in my.dat line 1, item 5: \"\" is not a number "
                                                   "(reading DQQ); a trailing comma on line 1?"},
      // No comma at the end: how short the record is, where it had begun.
      {programs::wsprofile, set1 + "\"SI\",600.,2.5,.8,.012,.0002,25.\n",
       "Out of DATA (reading YD of set 2, line 2); set 2 is one item short"},
      {programs::critbisect, "8.,2.\n", "Out of DATA (reading M, line 1); the data are 2 items short"},
      {programs::pumpjunction, "4,9.806,1E-6,20\n", "Out of DATA (reading DQQ, line 1)"},
      {programs::pumpjunction, "4,9.806,1E-6,20,8.\n100.,-.2,-.03,-.007\n.0,10000.,4.5,.00006\n",
       "Out of DATA (reading Z of pipe 1, line 3)"},
      // An empty item inside the data is no trailing comma.
      {programs::critbisect, "8.,,1.2,9.8\n", "Syntax error in my.dat line 1, item 2: \"\" is not a number (reading B)"},
      {programs::critbisect, "8.,2.,1.2,\n9.8\n", "Syntax error in my.dat line 1, item 4: \"\" is not a number "
                                                "(reading G)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    support::Outcome run = support::run(c.program, console::data_file(c.data, "my.dat"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(c.program.name) + ": " + c.err + "\n");
  }
}

TEST(DataFiles, ALoopBoundItsCounterCannotPassIsRefusedBeforeTheRun) {
  struct Case {
    const app::Program& program;
    std::size_t line, item;  // where II stands in the built-in data
    const char* place;
  } cases[] = {
      {programs::gatemoment, 0, 5, "DATA line 1, item 6"},
      {programs::parallelpipes, 0, 8, "DATA line 1, item 9"},
      {programs::pumpjunction, 0, 3, "DATA line 1, item 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    support::DataLines data = support::data_of(c.program);
    support::Outcome refused = support::run(c.program, support::with_item(data, c.line, c.item, "32767"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");  // nothing is done that would be lost
    EXPECT_EQ(refused.err, std::string(c.program.name) +
                               ": II = 32767 is too large: the largest value the program can work with is 32766 (" +
                               c.place + ")\n");
    // The largest workable value runs to its end.
    support::Outcome largest = support::run(c.program, support::with_item(data, c.line, c.item, "32766"));
    EXPECT_EQ(largest.status, 0) << largest.err;
  }
}

TEST(DataFiles, CommentsBlankLinesAndLineNumbers) {
  support::Outcome r = support::run(programs::critbisect,
                       console::data_file("# Q, B, M, G\n\n   # indented comment\r\n 8.,2.\r\n\n1.2,9.8\n", "my.dat"));
  EXPECT_EQ(r.out, support::run(programs::critbisect).out);

  // The syntax error names the file, the line as counted in the file, and the item.
  support::Outcome bad = support::run(programs::critbisect, console::data_file("# items\n8,2\n\n1.2,x9.8\n", "my.dat"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD\n\n");
  EXPECT_EQ(bad.err, "critbisect: Syntax error in my.dat line 4, item 2: \"x9.8\" is not a number (reading G)\n");
}

TEST(DataFiles, BadInputThroughTheExecutable) {
  const std::string title = "CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD\n\n";
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"short file", "8,2,1.2\n", 1, title, "critbisect: Out of DATA (reading G, line 1); the data are one item short\n"},
      {"empty file", "", 1, title, "critbisect: Out of DATA (reading Q)\n"},
      {"only comments", "# Q, B, M, G\n#\n", 1, title, "critbisect: Out of DATA (reading Q)\n"},
      {"unsplittable line", "8,\"2\n", 1, title,
       "critbisect: Syntax error in standard input line 1, item 2: text without its closing quote (reading Q)\n"},
      {"text where a number is read", "\"SI\",2,1.2,9.8\n", 1, title,
       "critbisect: Syntax error in standard input line 1, item 1: \"SI\" is a quoted text where a number is expected (reading Q)\n"},
      {"leftover items", "8,2,1.2,9.8\n7,7\n3\n", 0, support::run(programs::critbisect).out,
       "critbisect: note: 3 data items were not read: \"7\" (standard input line 2, item 1), \"7\" (line 2, item 2), "
       "\"3\" (line 3, item 1)\n"},
      {"one leftover item", "8,2,1.2,9.8,7\n", 0, support::run(programs::critbisect).out,
       "critbisect: note: 1 data item was not read: \"7\" (standard input line 1, item 5)\n"},
      {"8,0 typed for 8.0: every item shifts", "8,0,2.,1.2,9.8\n", 0,
       title + "Q,B,M,G= 8  0  2  1.2 \nYCR= 1.925659 \n",
       "critbisect: note: 1 data item was not read: \"9.8\" (standard input line 1, item 5)\n"},
      {"many leftover items, a bad line among them", "8,2,1.2,9.8\n\"open\n5,6,7\n", 0,
       support::run(programs::critbisect).out,
       "critbisect: note: 4 data items were not read: a line that cannot be split (standard input line 2, item 1: "
       "text without its closing quote), \"5\" (line 3, item 1), \"6\" (line 3, item 2) and 1 more\n"},
      {"zero bottom width and slope", "8,0,0,9.8\n", 1, title + "Q,B,M,G= 8  0  0  9.8 \n",
       "critbisect: warning: B = 0 and M = 0: the channel has no width\ncritbisect: Division by zero\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome r = support::execute("critbisect", "--data -", c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(DataFiles, FileThatCannotBeReadWritesNothingOnStandardOutput) {
  support::Outcome missing = support::execute("critbisect", "--data no-such-file.dat");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "critbisect: --data: \"no-such-file.dat\": cannot read: No such file or directory\n");

  support::Outcome directory = support::execute("critbisect", "--data .");
  EXPECT_EQ(directory.status, 2);
  EXPECT_EQ(directory.out, "");
  EXPECT_EQ(directory.err, "critbisect: --data: \".\": cannot read: Is a directory\n");
}

TEST(DataFiles, InputLargerThanAnyDataFileIsRefused) {
  support::Outcome r = support::execute("critbisect", "--data -", std::string(17u << 20, '\n'));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "critbisect: --data: \"-\": cannot read standard input: larger than 16 MiB\n");
}

TEST(DataFiles, DataFromANamedFile) {
  std::filesystem::path dir = std::filesystem::path(SUITE_TEST_TMP) / "named";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "rect.dat") << "# Q, B, M, G: a rectangular channel\n8,2,0,9.8\n";
  support::Outcome r = support::execute("critbisect", "--data '" + (dir / "rect.dat").string() + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(support::lines_of(r.out).at(2), "Q,B,M,G= 8  2  0  9.8 ");
  EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// Data that never meet a march's end test stop the run with a clear error.
TEST(DataFiles, MarchesThatNeverEndStopWithAClearError) {
  // A pipe flowing back into the reservoir (V0 < 0) whose velocity cannot
  // change (L = 1E30): the head rises for ever and never falls below 20. The
  // step limit is lowered here so the test takes no time; the executable's
  // is ten million.
  support::Outcome empty =
      support::run(programs::reservoirempty, console::data_file("-1,35.52,20,32.2,1E30\n", "f"), 1000);
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(support::lines_of(empty.out).back(), "V0,H,HF,G,L=-1  35.52  20  32.2  1E+30 ");
  EXPECT_EQ(empty.err, "reservoirempty: Step limit reached (the march did not end within 1000 steps)\n");

  // No head over the slot (HO = 0): the velocity never falls, and the 16-bit
  // step counter stops the march when it passes 32767.
  support::Outcome slot = support::run(programs::slotoutflow, console::data_file("20,0,.5,.6,1,.1,32.2,4\n", "f"));
  EXPECT_EQ(slot.status, 1);
  EXPECT_EQ(slot.err, "slotoutflow: Overflow (step counter I passed 32767)\n");
}

}  // namespace
