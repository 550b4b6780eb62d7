// The programs on data files as editors and adversaries write them: other
// line ends, a byte-order mark, comments after the items, bytes that must
// not reach a terminal, items too long to show, input up to the size limit;
// and options and exports in any mix, with file names an adversary picks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tests/support/run.h"

namespace {

// A program's printed data in another dress.
std::string dressed(std::string text, const std::string& line_end, const std::string& mark) {
  std::string out = mark;
  // Only the newlines change, and the mark goes in once at the front. A line_end may carry text of
  // its own: with "   # a note\n" the line "8.,2.\n" becomes "8.,2.   # a note\n", a comment
  // behind the items.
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
  for (const app::Program* program : programs::all_programs) {
    // The yardstick is each program's run on its built-in data, taken once for all the dresses.
    // Messages and status are compared with it too, not assumed to be empty and 0.
    support::Outcome built_in = support::run(*program);
    for (const Dress& d : dresses) {
      SCOPED_TRACE(std::string(program->name) + ", " + d.what);
      std::string text = dressed(app::print_data_text(*program), d.line_end, d.mark);
      support::Outcome r = support::run(*program, console::data_file(text, "f"));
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
    // A std::string because the NUL case gives its length, 14 bytes; taken as a plain literal it
    // would end after the "8". In the long case 40 characters are shown and the count covers the
    // whole item: 5,000,000 eights and the x make 5000001 bytes. The commas number 16 * 2^20 - 1 =
    // 16777215, and what stands before the first one is an empty item.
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
    support::Outcome r = support::execute("critbisect", "--data -", c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, title);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(HostileInput, EditorsFilesThroughTheExecutable) {
  // The expected report comes from a run on the built-in data, so the cases below must spell those
  // same four values: 8, 2, 1.2 and 9.8.
  const std::string report = support::run(programs::critbisect).out;
  struct Case {
    const char* what;
    // One literal is split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBF8" would be read as one escape, not as a byte and an 8.
    std::string input;
  } cases[] = {
      {"a byte-order mark before the # line", "\xEF\xBB\xBF# Q, B, M, G\n8.,2.,1.2,9.8\n"},
      {"a byte-order mark before a number", "\xEF\xBB\xBF" "8.,2.,1.2,9.8\n"},
      {"CR line ends", "# Q, B, M, G\r8.,2.,1.2,9.8\r"},
      {"comments after the items", "8.   # Q discharge\n2.,1.2  # B, M\n9.8\t# G gravity\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome r = support::execute("critbisect", "--data -", c.input);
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
    support::Outcome r = support::execute("wsprofile", "--data -", c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(support::lines_of(r.out).size(), 4u) << r.out;  // the heading
    EXPECT_EQ(r.err, "wsprofile: note: no data set was read\n");
  }
  // The counterpart: a single complete data set is enough to keep the note away.
  support::Outcome one = support::execute("wsprofile", "--data -", "\"SI\",200.,2.5,.8,.012,.025,25.,.0\n");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");
}

// A word for sh, in single quotes.
std::string quoted(const std::string& word) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes the quoting, adds
  // an escaped quote and opens it again: a'b becomes 'a'\''b'. An empty word becomes '' and so
  // still reaches the program as an argument.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(HostileInput, OptionsAndExportsInAnyMixBreakNoFileAndEndWithAMessage) {
  namespace fs = std::filesystem;
  // The folder support::execute runs in.
  fs::path dir = fs::path(SUITE_TEST_TMP).parent_path() / "exec" /
                 "HostileInput.OptionsAndExportsInAnyMixBreakNoFileAndEndWithAMessage";
  // Each export picks a name of its own kind, or now and then one of the others.
  const std::vector<std::string> csv_names = {"a.csv", "keep.csv", "link.csv", "sub/../a.csv", "-", "a b.csv"};
  const std::vector<std::string> json_names_ = {"a.json", "b.json", "\xff\xfe.json", "-", "a.csv", "new\nline.json"};
  const std::vector<std::string> plot_names = {"a.svg", "./a.svg", "b.png", "-", "\xff\xfe.svg", "a.json"};
  const std::vector<std::string> hostile = {"/dev/null", "/dev/full", "nodir/x.csv", "dir", "x.gif", "--check", "",
                                            "/dev/stdout", "keep.csv", "a.svg", "a.csv", "a.json"};
  // "-" fills three of the seven places, so that the text picked from inputs is read in a good
  // share of the runs.
  const std::vector<std::string> data = {"-", "-", "-", "keep.csv", "nodir/d.dat", "dir", "\xff.dat"};
  const std::vector<std::string> inputs = {"8.,2.,1.2,9.8\n", "8.,2.\n", "\"\xff\",200.,2.5,.8,.012,.025,25.,.0\n",
                                           "x,y\n", "", "8,0,2.,1.2,9.8\n", "1E38,1E38,1E38,1E38\n"};
  const std::vector<std::string> studies = {"Q=1:3:1", "Q=8,9", "Q[1]=1,2", "NOSUCH=1", "Q=", "Q=1:0:1"};
  const std::vector<std::string> stray = {"--", "-x", "--csv", "--vary", "--check", "--help", "--print-data", "extra"};
  // The fixed seed makes a failing trial repeatable. All draws share this one generator, so a new
  // list entry or an extra draw changes the trials after it.
  std::mt19937 random(19);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  const std::string kept = "keep\n";
  // Bound: 120 runs.
  for (int trial = 0; trial < 120; ++trial) {
    // Each trial starts from a fresh folder; otherwise exports of an earlier trial would be taken
    // for this one's in the checks below.
    fs::remove_all(dir);
    fs::create_directories(dir / "dir");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "keep.csv") << kept;
    // The target is relative to the link's own folder, so writing through link.csv changes
    // keep.csv.
    fs::create_symlink("keep.csv", dir / "link.csv");

    const char* program = trial % 2 == 0 ? "critbisect" : "wsprofile";
    std::vector<std::vector<std::string>> parts;
    std::vector<std::string> json_names, other_names;
    bool names_keep = false;
    for (const auto& [option, own] : {std::pair{"--csv", &csv_names}, {"--json", &json_names_}, {"--plot", &plot_names}}) {
      if (random() % 2 == 0) continue;
      std::string name = random() % 4 == 0 ? pick(hostile) : pick(*own);
      // The link counts as naming keep.csv. A --data keep.csv does not: reading must leave the
      // file as it was.
      names_keep = names_keep || name == "keep.csv" || name == "link.csv";
      parts.push_back({option, name});
      (std::string(option) == "--json" ? json_names : other_names).push_back(name);
    }
    if (random() % 2 == 0) parts.push_back({"--data", pick(data)});
    if (random() % 4 == 0) parts.push_back({"--check"});
    if (random() % 4 == 0) parts.push_back({"--vary", pick(studies)});
    if (random() % 6 == 0) parts.push_back({pick(stray)});
    // Whole parts are shuffled and flattened afterwards, so an option picked with a value keeps
    // that value right behind it.
    std::shuffle(parts.begin(), parts.end(), random);
    std::vector<std::string> args;
    for (const std::vector<std::string>& part : parts) args.insert(args.end(), part.begin(), part.end());
    std::string line;
    for (const std::string& a : args) line += quoted(a) + " ";
    SCOPED_TRACE(std::string(program) + " " + line);
    support::Outcome r = support::execute(program, line, pick(inputs));

    // An ending of its own, never a signal; every message names the program.
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.status << "\n" << r.err;
    // Checked line by line, so a file name holding a newline, such as "new\nline.json", must not
    // break a message into a second line without the program's name.
    for (const std::string& message : support::lines_of(r.err))
      EXPECT_EQ(message.rfind(std::string(program) + ": ", 0), 0u) << message;
    // A file changes only when named and written; nothing of a run is left beside it.
    std::string now = support::read_file(dir / "keep.csv");
    // Status 2 must leave keep.csv alone even when an export names it; after status 0 or 1 a named
    // file may have been rewritten.
    if (!names_keep || r.status == 2) {
      EXPECT_EQ(now, kept);
    }
    // An export to link.csv must not put a regular file in the link's place.
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    // No name picked above has a file name starting with a dot, so such an entry can only be a
    // leftover of the run.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
      EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << e.path();
    // Every JSON written is whole, on standard output too.
    if (r.status == 0 && std::find(json_names.begin(), json_names.end(), "-") != json_names.end()) {
      // The whole of standard output must parse as one JSON text, so a report printed before or
      // after it would fail here.
      EXPECT_TRUE(nlohmann::json::accept(r.out)) << r.out.substr(0, 200);
    }
    for (const std::string& name : json_names) {
      // A name also given to --csv or --plot may end up holding that export instead, so it is not
      // judged as JSON.
      bool json_only = std::find(other_names.begin(), other_names.end(), name) == other_names.end();
      // After status 2 keep.csv still holds "keep", which is no JSON, so those runs are passed
      // over. Names with a slash lead to devices or other folders, and "dir" or an empty name is
      // no regular file.
      if (json_only && r.status != 2 && name.find('/') == std::string::npos && fs::is_regular_file(dir / name)) {
        EXPECT_TRUE(nlohmann::json::accept(support::read_file(dir / name))) << name;
      }
    }
  }
}

}  // namespace
