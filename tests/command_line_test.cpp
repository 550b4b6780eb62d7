// The command line: the GNU forms of the options, the message of every
// command line that cannot be run, --print-data on a data file, the command
// hydraulics, and its man page and bash completion made from the option
// tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>

#include "app/hydraulics.h"
#include "app/manual.h"
#include "app/options.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// The folder that support::execute runs the calling test's commands in.
fs::path exec_folder() {
  // Only a running test has a current_test_info, so this must be called from a test body or
  // something it calls. Called while no test runs, it would dereference null.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder is named after suite and test, for instance CommandLine.OptionsTakeTheGnuForms,
  // beside the SUITE_TEST_TMP folder. It has to stay the folder support::execute picks, or a
  // relative name such as rect.dat would not be found by the command.
  fs::path dir = fs::path(SUITE_TEST_TMP).parent_path() / "exec" /
                 (std::string(test->test_suite_name()) + "." + test->name());
  // An ofstream creates a file but not its folder, so the folder is made here before a test writes
  // into it. Calling this again when the folder exists does no harm.
  fs::create_directories(dir);
  return dir;
}

// The plain spellings are run first and their output kept. Each other spelling must then give the
// same text, so the test holds the forms equal without writing out a report here.
TEST(CommandLine, OptionsTakeTheGnuForms) {
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the next line starts a command that reads it.
  std::ofstream(exec_folder() / "rect.dat") << "8,2,0,9.8\n";
  const std::string rect = support::execute("critbisect", "--data rect.dat").out;
  const std::string help = support::execute("critbisect", "--help").out;
  const std::string check = support::execute("critbisect", "--check").out;
  // The file's data must give a report unlike that of the built-in data. If the two were equal, a
  // case whose --data was ignored would still pass.
  ASSERT_NE(rect, support::golden_report("critbisect"));
  // A row that leaves out input gives the command an empty standard input; only the --data=- row
  // needs text there. The last row shows that --version wins when it comes before --help.
  struct Case {
    const char* args;
    std::string out;
    const char* input = "";
  } cases[] = {
      {"--data=rect.dat", rect},
      {"--data=- --check", support::execute("critbisect", "--data rect.dat --check").out, "8,2,0,9.8\n"},
      {"--", support::golden_report("critbisect")},
      {"--data rect.dat --", rect},
      {"--check --check", check},
      // --help or -h anywhere before --, whatever else is there.
      {"-h", help},
      {"--check --help", help},
      {"--data --help", help},
      {"--bogus --help extra", help},
      {"--version", app::version_line("critbisect")},
      {"--check --version --help", app::version_line("critbisect")},
  };
  // An empty standard error is part of what is asked: a spelling that gave the right report along
  // with a note or warning would fail here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome r = support::execute("critbisect", c.args, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(app::version_line("critbisect"), "critbisect (hydraulics) " + std::string(app::suite_version()) + "\n");
  // The help lists every option of the table with its argument.
  for (const app::Option& option : app::kProgramOptions)
    EXPECT_NE(help.find(std::string(option.name) + (option.argument ? std::string(" ") + option.argument : "")),
              std::string::npos)
        << option.name;
}

TEST(CommandLine, ACommandLineThatCannotRunIsOneLineNamingTheArgumentAndWhatWasWanted) {
  const std::string try_help = " (try critbisect --help)\n";
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"extra", "critbisect: unexpected argument \"extra\"" + try_help},
      {"--data a b", "critbisect: unexpected argument \"b\"" + try_help},
      {"-- --check", "critbisect: unexpected argument \"--check\"" + try_help},
      {"--unknown", "critbisect: unknown option \"--unknown\"" + try_help},
      {"-x", "critbisect: unknown option \"-x\"" + try_help},
      {"--check=yes", "critbisect: --check takes no argument, not \"yes\"\n"},
      // An option with an argument twice: neither is dropped silently;
      // --vary, twice for a study of two items, not three times.
      {"--tolerance 1 --tolerance=2", "critbisect: --tolerance given twice, \"1\" and \"2\": give it once\n"},
      {"--vary Q=1 --vary M=2 --vary=B=3",
       "critbisect: --vary given three times, \"Q=1\", \"M=2\" and \"B=3\": a study varies one item or two\n"},
      {"--vary Q=1 --vary Q=2",
       "critbisect: --vary: \"Q=2\": a study of two items varies two different items, not Q twice\n"},
      {"--results YCR", "critbisect: --results chooses the results of a study: give --vary\n"},
      {"--results=YCR --vary Q=1 --results=Q", "critbisect: --results given twice, \"YCR\" and \"Q\": give it once\n"},
      {"--csv a.csv --check --csv=b.csv", "critbisect: --csv given twice, \"a.csv\" and \"b.csv\": give it once\n"},
      {"--print-data x", "critbisect: unexpected argument \"x\"" + try_help},
      {"--print-data --check", "critbisect: --print-data goes with --data FILE alone, not with --check" + try_help},
      {"--data", "critbisect: --data needs a file name (- for standard input)\n"},
      {"--csv", "critbisect: --csv needs a file name (- for standard output)\n"},
      {"--check --plot", "critbisect: --plot needs a file name (- for standard output)\n"},
      // An option is never taken for the argument of the one before it
      // (--csv --check wrote a file named --check).
      {"--csv --check",
       "critbisect: --csv needs a file name (- for standard output), not --check; write \"./--check\" or "
       "--csv=--check for a file of that name\n"},
      {"--data -x.dat",
       "critbisect: --data needs a file name (- for standard input), not \"-x.dat\"; write \"./-x.dat\" or "
       "--data=-x.dat for a file of that name\n"},
      {"--vary --check", "critbisect: --vary needs ITEM=FROM:TO:STEP or ITEM=V1,V2,..., not --check\n"},
      {"--data=no-such.dat", "critbisect: --data: \"no-such.dat\": cannot read: No such file or directory\n"},
      {"--data=", "critbisect: --data: \"\": cannot read: No such file or directory\n"},
      {"--vary=Q=1:2:0", "critbisect: --vary: \"Q=1:2:0\": the step must not be 0\n"},
      {"--plot x.gif", "critbisect: --plot: \"x.gif\": a .svg, .png or .pdf file is wanted\n"},
      {"--csv - --json -", "critbisect: --csv and --json both write to standard output (-): only one export can\n"},
      {"--json - --html -", "critbisect: --json and --html both write to standard output (-): only one export can\n"},
      {"--csv a.csv --json ./a.csv",
       "critbisect: --csv and --json name the same file \"./a.csv\": give each export a file of its own\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome r = support::execute("critbisect", c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // A path is named whole, up to 1024 bytes; a longer argument is cut.
  std::string path = "no/such/folder/of/data/files/for/the/channel/of/the/test/case.dat";
  support::Outcome named = support::execute("critbisect", "--data " + path);
  EXPECT_EQ(named.err, "critbisect: --data: \"" + path + "\": cannot read: No such file or directory\n");
  support::Outcome cut = support::execute("critbisect", "--vary Q=1,x" + std::string(2000, '9'));
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.err.rfind("critbisect: --vary: \"Q=1,x" + std::string(1019, '9') + "\"... (2005 bytes): \"x999", 0), 0u)
      << cut.err.substr(0, 100);
  // A file whose name begins with - is written ./-name or --csv=-name.
  for (const char* args : {"--csv ./-passes.csv --data -", "--csv=-passes.csv --data -"}) {
    SCOPED_TRACE(args);
    support::Outcome dashed = support::execute("critbisect", args, "8,2,1.2,9.8\n");
    EXPECT_EQ(dashed.status, 0);
    EXPECT_EQ(dashed.err, "");
    EXPECT_TRUE(fs::exists(exec_folder() / "-passes.csv"));
    fs::remove(exec_folder() / "-passes.csv");
  }
}

// The expected text is built from the print of the built-in data, so the label lines are not
// repeated here. What is tested is how items spread over lines by a user are gathered into
// records.
TEST(CommandLine, PrintDataLaysOutAGivenFileRecordByRecord) {
  const std::vector<std::string> builtin = support::lines_of(support::execute("wsprofile", "--print-data").out);
  // An ASSERT, since builtin[0] to builtin[3] are indexed below and must exist.
  ASSERT_EQ(builtin.size(), 6u);
  // Comments, blanks and line breaks as a user writes them, and two items
  // past the end of critbisect's data.
  support::Outcome critbisect =
      support::execute("critbisect", "--print-data --data -", "# my channel\n 8 , 2  # Q and B\n0,9.8,\"x\",5\n");
  EXPECT_EQ(critbisect.status, 0);
  // The four items come from two input lines but fill one record, so they are printed on one line
  // under the label. The two left over follow a comment line, which keeps them visible to the
  // user.
  EXPECT_EQ(critbisect.out, support::lines_of(support::execute("critbisect", "--print-data").out)[0] +
                                "\n8,2,0,9.8\n# not read: past the last item critbisect reads\n\"x\",5\n");
  EXPECT_EQ(critbisect.err,
            "critbisect: note: 2 data items were not read: \"x\" (standard input line 3, item 3), \"5\" (line 3, item 4)\n");

  // wsprofile's sets, labelled as the built-in ones are: its printed data
  // read back give the same items, so the same print.
  std::string sets = "\"SI\",200.,2.5,.8,.012,.025,25.,.0,\"SI\",600.,2.5\n.8,.012,.0002,25.,.907\n";
  // Each set has eight items, and the second is broken after 2.5. The output must still be a label
  // and a record for each set, the first four lines of the built-in print, whatever the line
  // breaks of the input.
  support::Outcome wsprofile = support::execute("wsprofile", "--print-data --data -", sets);
  EXPECT_EQ(wsprofile.status, 0);
  EXPECT_EQ(wsprofile.out, builtin[0] + "\n" + builtin[1] + "\n" + builtin[2] + "\n" + builtin[3] + "\n");
  EXPECT_EQ(wsprofile.err, "");
  // The label lines are comments to the reader, so the output can be used as input as it stands.
  support::Outcome again = support::execute("wsprofile", "--print-data --data -", wsprofile.out);
  EXPECT_EQ(again.out, wsprofile.out);

  // A line that cannot be split ends it as a run would end there.
  support::Outcome bad = support::execute("critbisect", "--print-data --data -", "8,2\n\"open\n");
  // Status 1, where a refused command line gives 2: the options were accepted and it is the data
  // that failed. What was read before the bad line is still printed.
  EXPECT_EQ(bad.status, 1);
  // (Its units unsettled: the items before the line hold no G.)
  EXPECT_EQ(bad.out,
            "# Q discharge (consistent units), B bottom width (consistent units), M side slope of the banks (horizontal "
            "per vertical), G gravitational acceleration (consistent units)\n8,2\n");
  EXPECT_EQ(bad.err, "critbisect: standard input line 2 cannot be split (item 1: text without its closing quote): "
                     "the items before it are printed\n");
}

// hydraulics_main in process, its standard output and error captured.
support::Outcome hydraulics_in_process(const char* server, std::vector<std::string> args) {
  // args is taken by value, so the command name can be put in front and the strings handed over as
  // writable char*, leaving the caller's list alone.
  args.insert(args.begin(), "hydraulics");
  // The pointers are gathered only after the insertion above, which may move the strings. args
  // must not change again until hydraulics_main returns.
  std::vector<char*> argv;
  // The loop variable has to be a reference: a copy would die at the end of each pass and leave
  // its pointer dangling.
  for (std::string& arg : args) argv.push_back(arg.data());
  std::ostringstream out, err;
  // rdbuf returns the buffer it replaces. Both old ones are kept, because cout and cerr must get
  // them back before out and err are destroyed at the end of this function.
  std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
  support::Outcome run;
  run.status = app::hydraulics_main(programs::all_programs, server, static_cast<int>(argv.size()), argv.data());
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The list is checked line by line against all_programs, and each program is then run both through
// hydraulics and on its own. The two ways must agree in everything but the usage line of the help.
TEST(Hydraulics, RunsEveryProgramByItsNameAsItsOwnExecutableDoes) {
  support::Outcome list = support::execute("hydraulics", "list");
  EXPECT_EQ(list.status, 0);
  std::vector<std::string> lines = support::lines_of(list.out);
  // The loop uses one index for the lines and the programs, so a difference in number has to end
  // the test here.
  ASSERT_EQ(lines.size(), std::size(programs::all_programs));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const app::Program& program = *programs::all_programs[i];
    SCOPED_TRACE(program.name);
    // The two spaces after the name make the whole name match: a longer name that starts with the
    // same letters would fail.
    EXPECT_EQ(lines[i].rfind(std::string(program.name) + "  ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[i].substr(lines[i].size() - std::strlen(program.summary)), program.summary);
    // The summary must start in the same column as on the first line, which holds only if the
    // names are padded to a common width.
    EXPECT_EQ(lines[i].find(program.summary), lines[0].find(programs::all_programs[0]->summary));

    // Its report (wsprofile's heading shows the time of the run), its
    // printed data, and its help, which names the command it was called by.
    support::Outcome run = support::execute("hydraulics", program.name);
    EXPECT_EQ(run.status, 0);
    if (std::string_view(program.name) != "wsprofile") {
      EXPECT_EQ(run.out, support::golden_report(program.name));
    }
    // The command's output is compared with the text print_data_text makes inside the test
    // process, so no expected file is needed.
    EXPECT_EQ(support::execute("hydraulics", std::string(program.name) + " --print-data").out,
              app::print_data_text(program));
    std::string help = support::execute(program.name, "--help").out;
    std::string usage = "usage: " + std::string(program.name) + " ";
    // The expected help is the program's own with its usage changed, for example "usage:
    // critbisect " to "usage: hydraulics critbisect ". The usage text must be present: if find
    // returned npos, replace would throw.
    help.replace(help.find(usage), usage.size(), "usage: hydraulics " + std::string(program.name) + " ");
    EXPECT_EQ(support::execute("hydraulics", "help " + std::string(program.name)).out, help);
    EXPECT_EQ(support::execute("hydraulics", std::string(program.name) + " --check -h").out, help);
  }
  // A program's usage error names it, and the command that gives its help.
  support::Outcome wrong = support::execute("hydraulics", "critbisect --bogus");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "critbisect: unknown option \"--bogus\" (try hydraulics critbisect --help)\n");
}

// Errors here begin with "hydraulics:" or with the command concerned, such as "hydraulics help:",
// whereas an error in a program's own options begins with the program's name.
TEST(Hydraulics, ItsOwnHelpVersionAndUsageErrors) {
  support::Outcome help = support::execute("hydraulics", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("hydraulics: ", 0), 0u);
  for (const app::Subcommand& command : app::kCommands)
    EXPECT_NE(help.out.find("  " + std::string(command.name)), std::string::npos) << command.name;
  for (const app::Program* program : programs::all_programs)
    EXPECT_NE(help.out.find(program->name), std::string::npos) << program->name;
  // These all lead to the one general help, also when asked through a command, as in "list
  // --help". In "--help --version" the first of the two decides.
  for (const char* args : {"-h", "help", "list --help", "help help", "--help --version"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(support::execute("hydraulics", args).out, help.out);
  }
  EXPECT_EQ(support::execute("hydraulics", "--version").out, "hydraulics " + std::string(app::suite_version()) + "\n");

  const std::string try_help = " (try hydraulics --help)\n";
  // The CritBisect row fixes that names are matched with their case. The row "--" shows that
  // ending the options without naming a program counts as giving nothing.
  struct Case {
    const char* args;
    std::string err;
  } cases[] = {
      {"", "hydraulics: a program or a command is wanted (hydraulics list names the programs)" + try_help},
      {"nosuch", "hydraulics: no program or command \"nosuch\" (hydraulics list names the programs)\n"},
      {"CritBisect", "hydraulics: no program or command \"CritBisect\" (hydraulics list names the programs)\n"},
      {"--bogus", "hydraulics: unknown option \"--bogus\"" + try_help},
      {"--version=2", "hydraulics: --version takes no argument, not \"2\"\n"},
      {"--", "hydraulics: a program or a command is wanted (hydraulics list names the programs)" + try_help},
      {"help nosuch", "hydraulics help: no program or command \"nosuch\" (hydraulics list names the programs)\n"},
      {"help critbisect wsprofile", "hydraulics help: unexpected argument \"wsprofile\"" + try_help},
      {"list extra", "hydraulics list: unexpected argument \"extra\"" + try_help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome r = support::execute("hydraulics", c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // A build without the web server says so.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"serve"}, {"serve", "--port", "0"},
                                               {"help", "serve"}}) {
    // Run in process so that the test can pass a null server itself; the outcome of an executable
    // would depend on how it was built. Even "serve --port 0" and "help serve" must end in this
    // message.
    support::Outcome none = hydraulics_in_process(nullptr, args);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "hydraulics serve: this build has no web server (it was built without cpp-httplib)\n");
  }
}

// A text as the man page writes it: every '-' a minus.
std::string in_roff(std::string_view text) {
  // In roff a plain '-' may be set as a hyphen, while \- gives the minus that can be copied into a
  // shell. So "--data" is looked for as "\-\-data".
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(Manual, TheManPageHoldsEveryOptionOfTheTablesAndEveryProgram) {
  app::Manual manual{.programs = programs::all_programs};
  const std::string page = support::read_file(SUITE_MAN_PAGE);
  EXPECT_EQ(page, app::man_page(manual));  // the build's is made from the tables as they stand
  for (std::span<const app::Option> table : {manual.program_options, manual.serve_options, manual.command_options})
    for (const app::Option& option : table) {
      SCOPED_TRACE(option.name);
      EXPECT_NE(page.find("\\fB" + in_roff(option.name) + "\\fR"), std::string::npos);
      EXPECT_NE(page.find(in_roff(option.help)), std::string::npos);
    }
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    EXPECT_NE(page.find(".SS " + std::string(program->name) + "\n" + in_roff(program->summary)), std::string::npos);
    if (!program->method.layout.empty()) {
      EXPECT_NE(page.find(in_roff(console::layout_text(program->method.layout))), std::string::npos);
    }
  }
  // An option added to the table reaches the man page, the completion and
  // the help with nothing else changed.
  std::vector<app::Option> more(std::begin(app::kProgramOptions), std::end(app::kProgramOptions));
  static constexpr app::ValueKind kCount{.wants = "a count"};
  more.push_back({.name = "--frobnicate", .argument = "N", .help = "frobnicate the report N times", .kind = &kCount});
  app::Manual extended{.programs = programs::all_programs, .program_options = more};
  EXPECT_NE(app::man_page(extended).find("\\fB\\-\\-frobnicate\\fR \\fIN\\fR\nfrobnicate the report N times.\n"),
            std::string::npos);
  // Among a program's options, and those that take an argument.
  std::string completion = app::bash_completion(extended);
  EXPECT_NE(completion.find(" --frobnicate"), completion.rfind(" --frobnicate"));
  EXPECT_NE(app::options_help(more).find("  --frobnicate N  frobnicate the report N times\n"), std::string::npos);
  // The page is sound roff: groff finds nothing to warn of.
  if (fs::exists("/usr/bin/groff")) {
    std::string command = "/usr/bin/groff -man -Tutf8 -ww -z '" + std::string(SUITE_MAN_PAGE) + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string warnings;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) warnings.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(warnings, "");
  }
}

// The replies of the bash completion to a command line being typed, its
// last word the one completed.
std::vector<std::string> completed(const std::vector<std::string>& words) {
  // The script does what bash does on Tab. $1 is the completion file, and after the shift the
  // other arguments become COMP_WORDS, with COMP_CWORD at the last. For the words hydraulics and
  // cr it is 1, so cr is completed. The replies come back one to a line.
  std::string command = "bash --norc -c 'source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(( $# - 1 )); "
                        "_hydraulics; printf \"%s\\n\" \"${COMPREPLY[@]}\"' _ '" +
                        std::string(SUITE_COMPLETION) + "'";
  for (const std::string& word : words) {
    std::string quoted;
    // The words pass through the shell of popen in single quotes. A quote inside a word closes the
    // quoting, adds an escaped quote and opens it again, so brackets, backslashes and empty words
    // arrive unchanged.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buf[4096];
  for (std::size_t n; pipe != nullptr && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  if (pipe != nullptr) pclose(pipe);
  std::vector<std::string> replies = support::lines_of(text);
  // printf with an empty reply list still prints one newline, which lines_of shows as a single
  // empty line. It is turned into an empty list, so that cases can expect {}.
  if (replies == std::vector<std::string>{""}) replies.clear();
  return replies;
}

TEST(Completion, OffersProgramsCommandsOptionsFilesAndItemNames) {
  fs::path dir = exec_folder();
  std::ofstream(dir / "rect.dat") << "8,2,0,9.8\n";
  const std::string here = dir.string();
  using Words = std::vector<std::string>;
  // The programs whose names begin so, in the list's order.
  auto programs_from = [](std::string_view prefix) {
    Words names;
    for (const app::Program* program : programs::all_programs)
      if (std::string_view(program->name).starts_with(prefix)) names.push_back(program->name);
    return names;
  };
  struct Case {
    Words words;
    Words replies;
  } cases[] = {
      {{"hydraulics", "cr"}, programs_from("cr")},
      {{"hydraulics", "si"}, programs_from("si")},
      {{"hydraulics", "l"}, {"list"}},
      {{"hydraulics", "--v"}, {"--version"}},
      {{"hydraulics", "help", "gate"}, programs_from("gate")},
      {{"hydraulics", "list", ""}, {}},
      {{"hydraulics", "critbisect", "--ch"}, {"--check"}},
      {{"hydraulics", "critbisect", "--check", "--t"}, {"--tolerance"}},
      {{"hydraulics", "critbisect", "--tolerance", ""}, {}},
      {{"hydraulics", "serve", "--p"}, {"--port"}},
      {{"hydraulics", "serve", "--port", ""}, {}},
      // The items --vary takes, as the command line must hold them.
      {{"hydraulics", "critbisect", "--vary", ""}, {"Q=", "B=", "M=", "G="}},
      {{"hydraulics", "critbisect", "--vary", "=", ""}, {"Q=", "B=", "M=", "G="}},
      {{"hydraulics", "critbisect", "--vary=B"}, {"--vary=B="}},
      {{"hydraulics", "wsprofile", "--vary", "Q"}, {"Q\\[1\\]=", "Q\\[2\\]=", "Q\\[3\\]="}},
      {{"hydraulics", "pumpjunction", "--vary", "D["}, {"D\\[0\\]=", "D\\[1\\]=", "D\\[2\\]=", "D\\[3\\]=", "D\\[4\\]="}},
      {{"hydraulics", "homologous", "--vary", "H1\\(1"},
       {"H1\\(1\\)=", "H1\\(10\\)=", "H1\\(11\\)=", "H1\\(12\\)=", "H1\\(13\\)=", "H1\\(14\\)=", "H1\\(15\\)="}},
      // A file after an option that takes one.
      {{"hydraulics", "critbisect", "--data", here + "/re"}, {here + "/rect.dat"}},
      {{"hydraulics", "critbisect", "--check", "--csv", here + "/re"}, {here + "/rect.dat"}},
      {{"hydraulics", "critbisect", "--data=" + here + "/re"}, {"--data=" + here + "/rect.dat"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(completed(c.words), c.replies);
  }
}

// Every row of a program's option table, an export's among them, and of
// the server's: it parses, with an argument of its kind where it takes one
// (and one of its kind that will not do is refused in the table's one form
// of message), and the help, the man page and the completion each name it.
TEST(OptionTable, EveryRowParsesAndIsInTheHelpTheManPageAndTheCompletion) {
  struct Sample {
    const app::ValueKind* kind;
    const char* good;
    const char* bad;  // nullptr: every text is of the kind
  } samples[] = {
      {&app::kInputFile, "in.dat", nullptr},      {&app::kOutputFile, "out.x", nullptr},
      {&app::kPercentage, "2.5", "2.5%"},         {&app::kSeriesName, "profile", nullptr},
      {&app::kStudyRange, "Q=1:2:1", "Q=1:2:0"}, {&app::kResultNames, "YCR", "YCR,YCR"},
      {&app::kPort, "8080", "65536"},            {&app::kAddress, "::1", "a b"},
      {&app::kHostNames, "a.example,[::1]", "a,,b"}, {&app::kRunCount, "4", "65"},
      {&app::kClockText, "01-02-2026 03:04:05", "13-01-2026 03:04:05"},
      {&app::kUnitSystem, "US", "us"},
  };
  std::string page = app::man_page({.programs = programs::all_programs});
  struct Table {
    std::span<const app::Option> options;
    const char* word;  // the command line's second word
    std::string help;
  } tables[] = {{app::kProgramOptions, "critbisect", support::execute("critbisect", "--help").out},
                {app::kServeOptions, "serve", app::options_help(app::kServeOptions)}};
  for (const Table& table : tables)
    for (const app::Option& option : table.options) {
      SCOPED_TRACE(option.name);
      std::vector<std::string> args{option.name};
      const Sample* sample = nullptr;
      if (option.argument != nullptr) {
        for (const Sample& s : samples)
          if (s.kind == option.kind) sample = &s;
        ASSERT_NE(sample, nullptr) << "a kind with no sample here: add one";
        args.push_back(sample->good);
      }
      app::UsageError error;
      std::optional<app::ParsedOptions> parsed = app::parse_options(table.options, args, 0, error);
      ASSERT_TRUE(parsed.has_value()) << error.message;
      if (option.does == app::Option::Set) {
        EXPECT_EQ(parsed->value(option.name), args.size() > 1 ? args[1] : "");
      } else {
        EXPECT_EQ(parsed->ask, option.does);
      }
      if (sample != nullptr && sample->bad != nullptr) {
        std::vector<std::string> wrong{option.name, sample->bad};
        EXPECT_FALSE(app::parse_options(table.options, wrong, 0, error).has_value());
        EXPECT_TRUE(error.message.starts_with(std::string(option.name) + ": \"" + sample->bad + "\": "))
            << error.message;
      }
      EXPECT_NE(table.help.find(std::string(option.name) + (option.argument ? std::string(" ") + option.argument : "")),
                std::string::npos);
      EXPECT_NE(page.find("\\fB" + in_roff(option.name) + "\\fR"), std::string::npos);
      std::vector<std::string> offered = completed({"hydraulics", table.word, option.name});
      EXPECT_NE(std::find(offered.begin(), offered.end(), option.name), offered.end());
      if (option.complete() == app::Completion::Files) {
        EXPECT_FALSE(completed({"hydraulics", table.word, option.name, "/"}).empty());
      }
    }
  // Each export's row: its option takes a file, and the man page says what it writes.
  for (const app::ExportFormat& format : app::kExportFormats) {
    SCOPED_TRACE(format.option);
    std::vector<std::string> args{format.option, "x"};
    app::UsageError error;
    EXPECT_TRUE(app::parse_options(app::kProgramOptions, args, 0, error).has_value());
    EXPECT_NE(page.find(in_roff(format.of_run)), std::string::npos);
    EXPECT_NE(page.find(in_roff(format.media_type)), std::string::npos);
  }
  // The kinds' readers: a percentage's fraction, a whole number, names
  // without an address's brackets, a local time.
  std::vector<std::string> tolerance{"--tolerance=2.5"};
  app::UsageError error;
  EXPECT_EQ(app::parse_options(app::kProgramOptions, tolerance, 0, error)->number("--tolerance"), 0.025);
  std::vector<std::string> runs{"--runs", "12"};
  EXPECT_EQ(app::parse_options(app::kServeOptions, runs, 0, error)->number("--runs"), 12);
  EXPECT_EQ(app::host_names("a.example,[::1]"), (std::vector<std::string>{"a.example", "::1"}));
  std::optional<std::tm> clock = app::clock_time("01-02-2026 03:04:05");
  ASSERT_TRUE(clock.has_value());
  EXPECT_EQ(clock->tm_year, 126);
  EXPECT_EQ(clock->tm_mday, 2);
  EXPECT_EQ(clock->tm_sec, 5);
}

}  // namespace
