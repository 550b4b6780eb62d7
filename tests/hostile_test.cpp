// The programs on data files as editors and adversaries write them: other
// line ends, a byte-order mark, comments after the items, bytes that must
// not reach a terminal, items too long to show, input up to the size limit.
#include <string>

#include "tests/support/run.h"

namespace {

// A program's printed data in another dress.
std::string dressed(std::string text, const std::string& line_end, const std::string& mark) {
  std::string out = mark;
  for (char c : text) out += c == '\n' ? line_end : std::string(1, c);
  return out;
}

TEST(HostileInput, PrintedDataInAnyDressGiveTheBuiltInReport) {
  struct Dress {
    const char* what;
    const char* line_end;
    const char* mark;
  } dresses[] = {{"CR line ends", "\r", ""},
                 {"CR LF line ends and a byte-order mark", "\r\n", "\xEF\xBB\xBF"},
                 {"a byte-order mark", "\n", "\xEF\xBB\xBF"},
                 {"a comment after every line", "   # a note\n", ""}};
  for (const console::Program* program : programs::all_programs) {
    support::Run built_in = support::run(*program);
    for (const Dress& d : dresses) {
      SCOPED_TRACE(std::string(program->name) + ", " + d.what);
      std::string text = dressed(console::print_data_text(*program), d.line_end, d.mark);
      support::Run r = support::run(*program, console::data_file(text, "f"));
      EXPECT_EQ(r.out, built_in.out);
      EXPECT_EQ(r.err, built_in.err);
      EXPECT_EQ(r.status, built_in.status);
    }
  }
}

TEST(HostileInput, MessagesShowItemsEscapedAndCut) {
  const std::string title = "CRITICAL DEPTH  COMPUTATION BY BISECTION METHOD\n\n";
  const std::string error = "critbisect: Syntax error in standard input line 1, item 1: ";
  struct Case {
    const char* what;
    std::string input;
    std::string err;
  } cases[] = {
      {"a NUL byte", std::string("8\0.,2,1.2,9.8\n", 14), error + "\"8\\x00.\" is not a number (reading Q)\n"},
      {"a no-break space", "8.\xC2\xA0,2,1.2,9.8\n", error + "\"8.\\u00a0\" is not a number (reading Q)\n"},
      {"an escape sequence", "\x1B]0;owned\x07,2\n", error + "\"\\e]0;owned\\x07\" is not a number (reading Q)\n"},
      {"a byte that is not UTF-8", "8\xFF\n", error + "\"8\\xff\" is not a number (reading Q)\n"},
      {"a quoted number", "\"8\",2,1.2,9.8\n", error + "\"8\" is a quoted text where a number is expected (reading Q)\n"},
      {"an item of 5 MB", std::string(5'000'000, '8') + "x\n",
       error + "\"" + std::string(40, '8') + "\"... (5000001 bytes) is not a number (reading Q)\n"},
      {"16 MiB of commas, just under the limit", std::string((16u << 20) - 1, ','), error + "\"\" is not a number (reading Q)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run r = support::execute("critbisect", "--data -", c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, title);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(HostileInput, EditorsFilesThroughTheExecutable) {
  const std::string report = support::run(programs::critbisect).out;
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"a byte-order mark before the # line", "\xEF\xBB\xBF# Q, B, M, G\n8.,2.,1.2,9.8\n"},
      {"a byte-order mark before a number", "\xEF\xBB\xBF" "8.,2.,1.2,9.8\n"},
      {"CR line ends", "# Q, B, M, G\r8.,2.,1.2,9.8\r"},
      {"comments after the items", "8.   # Q discharge\n2.,1.2  # B, M\n9.8\t# G gravity\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run r = support::execute("critbisect", "--data -", c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, report);
    EXPECT_EQ(r.err, "");
  }
}

TEST(HostileInput, DataThatHoldNoDataSetSaySo) {
  // wsprofile reads data sets to the data's end: on a file that holds none
  // it prints its heading alone, and a note says why.
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"an empty file", ""},
      {"a comment alone", "# UNIT, XL, B, Z, RN, S0, Q, YD\n"},
      {"a byte-order mark alone", "\xEF\xBB\xBF"},
      {"CR line ends alone", "\r\r\r"},
      {"blank lines", "\n  \n\t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Run r = support::execute("wsprofile", "--data -", c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(support::lines_of(r.out).size(), 4u) << r.out;  // the heading
    EXPECT_EQ(r.err, "wsprofile: note: no data set was read\n");
  }
  support::Run one = support::execute("wsprofile", "--data -", "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");
}

}  // namespace
