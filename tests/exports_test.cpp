// Exports through the executables, for every program that records a
// series: --csv parses as CSV with one row per recorded row of the main
// series; --json parses and names every data item with its unit; --plot
// writes a valid SVG (one point per recorded row of the main series), PNG
// and PDF; hostile file names and texts run nothing; without gnuplot,
// --plot is one line and exit 2; the report stays as it is. An export is
// whole or not there: a failed or killed run, a file named twice, runs
// writing one file at once, a closed standard stream, a gnuplot that ends
// early and memory that runs out leave no file broken and say why.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/export_formats.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

using support::read_file;

// The records of an RFC 4180 text: fields split at commas outside quotes,
// records at CR LF outside quotes, doubled quotes read as one.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        records.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      records.emplace_back(1);
      ++i;
    } else {
      records.back().back() += c;
    }
  }
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

// The rows a run records of its main series.
std::size_t main_rows(const app::Program& program) {
  return support::recorded(program).of(program.method.series.front()).size();
}

// The points drawn in an SVG by the plot element whose legend is `title`.
std::size_t points_of(const std::string& svg, const std::string& title) {
  std::size_t legend = svg.find("<text>" + title + "</text>");
  if (legend == std::string::npos) return 0;
  std::size_t begin = svg.rfind("<g id=\"gnuplot_plot_", legend);
  std::size_t end = svg.find("<g id=\"gnuplot_plot_", legend);
  if (end == std::string::npos) end = svg.find("</svg>", legend);
  std::size_t n = 0;
  for (std::size_t at = svg.find("<use", begin); at < end; at = svg.find("<use", at + 1)) ++n;
  return n - 1;  // the legend's sample point
}

// The unit system of a program's built-in data, as the values their G, GAM
// or UNIT hold there say it, walked through the layout apart from the run;
// Unsettled for a program whose units no item settles.
console::UnitSystem built_in_units(const app::Program& program) {
  console::UnitSystem system = console::UnitSystem::Unsettled;
  console::LayoutCursor cursor(program.method.layout);
  for (std::string_view line : program.method.data)
    for (const console::SplitItem& item : console::split_data_line(line, "DATA")) {
      std::optional<console::ItemPlace> place = cursor.next();
      if (!place) return system;
      if (place->item->settles != console::Settles::Nothing) {
        console::UnitSystem settled =
            console::settled_by(place->item->settles, std::strtod(item.text.c_str(), nullptr), item.text);
        EXPECT_TRUE(system == console::UnitSystem::Unsettled || settled == system)
            << program.name << ": its built-in data settle both unit systems";
        system = settled;
      }
      cursor.advance(item.text);
    }
  return system;
}

TEST(Exports, EveryProgramsSeriesThroughTheExecutable) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports";
  fs::create_directories(dir);
  for (const app::Program* program : programs::all_programs) {
    if (program->method.series.empty()) continue;
    SCOPED_TRACE(program->name);
    const console::Series& main = program->method.series.front();
    // Every unit in the exports is in the built-in data's units.
    auto unit = [&](const char* declared) { return console::unit_in(declared, built_in_units(*program)); };
    std::size_t rows = main_rows(*program);
    EXPECT_GT(rows, 0u);

    support::Outcome csv = support::execute(program->name, "--csv -");
    EXPECT_EQ(csv.status, 0) << csv.err;
    std::vector<std::vector<std::string>> records = parse_csv(csv.out);
    ASSERT_EQ(records.size(), rows + 1);
    bool sets = records[0][0] == "set";
    EXPECT_EQ(records[0].size(), main.columns.size() + (sets ? 1 : 0));
    for (std::size_t i = 0; i < main.columns.size(); ++i) {
      std::string head = main.columns[i].name;
      if (*main.columns[i].unit != '\0') head += " (" + unit(main.columns[i].unit) + ")";
      EXPECT_EQ(records[0][i + (sets ? 1 : 0)], head);
    }
    for (std::size_t r = 1; r < records.size(); ++r)
      for (const std::string& field : records[r]) {
        char* end = nullptr;
        std::strtod(field.c_str(), &end);
        EXPECT_EQ(*end, '\0') << field;
      }

    support::Outcome json = support::execute(program->name, "--json -");
    EXPECT_EQ(json.status, 0) << json.err;
    nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["program"], program->name);
    EXPECT_EQ(doc["complete"], true);
    for (const nlohmann::json& item : doc["data"]) {
      const std::string name = item["name"].get<std::string>(), item_unit = item["unit"].get<std::string>();
      bool declared = false;
      for (const console::DataRecord& record : program->method.layout)
        for (const console::DataItem& d : record.items) declared = declared || (name == d.name && item_unit == unit(d.unit));
      EXPECT_TRUE(declared) << item.dump();
    }
    // Every key result it recorded is one it declares, with the declared unit.
    for (const nlohmann::json& result : doc["results"]) {
      const std::string name = result["name"].get<std::string>(), result_unit = result["unit"].get<std::string>();
      bool declared = false;
      for (const console::ResultItem& r : program->method.results) declared = declared || (name == r.name && result_unit == unit(r.unit));
      EXPECT_TRUE(declared) << result.dump();
    }

    for (const char* ending : {".svg", ".png", ".pdf"}) {
      SCOPED_TRACE(ending);
      fs::path picture = dir / (std::string(program->name) + ending);
      fs::remove(picture);
      support::Outcome plot = support::execute(program->name, "--plot '" + picture.string() + "'");
      EXPECT_EQ(plot.status, 0) << plot.err;
      std::string bytes = read_file(picture);
      if (std::string(ending) == ".svg") {
        EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
        EXPECT_NE(bytes.find("</svg>"), std::string::npos);
        // The series it draws as points (the main one, or for a pipe
        // program the history that leads to its table) point by point;
        // wsprofile's panels draw it set by set, which its own test checks.
        const console::Series* drawn = &main;
        for (const console::Series& s : program->method.series)
          if (drawn == &main && points_of(bytes, main.title) == 0 && points_of(bytes, s.title) > 0) drawn = &s;
        if (std::string(program->name) != "wsprofile") {
          EXPECT_EQ(points_of(bytes, drawn->title), support::recorded(*program).of(*drawn).size());
        }
      } else if (std::string(ending) == ".png") {
        EXPECT_EQ(bytes.rfind("\x89PNG", 0), 0u);
      } else {
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
      }
    }
  }
}

// Where the data settle the unit system (G, GAM, wsprofile's UNIT) every
// unit of the run is in it: the CSV's header, the JSON, the check table, the
// data's comments and the picture's labels; where they do not, the units say
// "consistent units", never a unit the data contradict.
TEST(Exports, EveryUnitIsTheOneTheDataSettle) {
  const std::string wsprofile_usc = "\"USC\",600.,8.,.8,.012,.0002,800., 3.\n";
  struct Case {
    const char* program;
    std::string data;
    const char* args;
    const char* wanted;
    bool hedged = false;  // the data hold both systems: "m or ft" is what is true
  } cases[] = {
      {"critbisect", "8.,2.,1.2,9.81\n", "--csv -", "K,YCR (m),FY\r\n"},
      {"critbisect", "8.,2.,1.2,32.2\n", "--csv -", "K,YCR (ft),FY\r\n"},
      {"critbisect", "8.,2.,1.2,15\n", "--csv -", "K,YCR (consistent units),FY\r\n"},
      {"critbisect", "8.,2.,1.2,32.2\n", "--check", "critical depth YCR (ft)"},
      {"critbisect", "8.,2.,1.2,32.2\n", "--plot -", "depth Y (ft)"},
      {"critbisect", "8.,2.,1.2,32.2\n", "--print-data", "# Q discharge (ft^3/s), B bottom width (ft), "},
      // Metric data in a program whose built-in data are in feet.
      {"minorlosses", "2,.00002,.0004,20000\n36,14,9.81,3.1416,.022\n", "--csv -", "I,F,Q (m^3/s),R\r\n"},
      {"minorlosses", "2,.00002,.0004,20000\n36,14,9.81,3.1416,.022\n", "--json -", R"("unit": "m^3/s"})"},
      {"minorlosses", "2,.00002,.0004,20000\n36,14,9.81,3.1416,.022\n", "--plot -", "discharge Q (m^3/s)"},
      // G is read after the items above it: their comment is in its units too.
      {"parallelpipes", "3,12,1.94,.00003\n80,100,80,9.81,15\n3000,1,.001\n2000,.6667,.0001\n4000,1.3333,.0008\n",
       "--print-data", "# N parallel pipes, QQ total discharge (m^3/s), RH0 density (kg/m^3), "},
      {"gatemoment", ".5,.65,62.4,.5,5000.,40\n", "--json -", R"({"name": "W", "value": 5000.0, "unit": "lb"})"},
      {"wsprofile", wsprofile_usc, "--csv -", "DISTANCE (ft),DEPTH (ft),ENERGY (ft),F+M (lb),STATION (ft)\r\n"},
      {"wsprofile", wsprofile_usc, "--check", "normal depth YN (ft)"},
      {"wsprofile", "\"SI\",600.,2.5,.8,.012,.0002,25., .907\n" + wsprofile_usc, "--csv -",
       "set,DISTANCE (m or ft),", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args + " " + c.data);
    support::Outcome run = support::execute(c.program, std::string("--data - ") + c.args, c.data);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.wanted), std::string::npos) << run.out;
    if (!c.hedged) {
      EXPECT_EQ(run.out.find(" or ft"), std::string::npos) << run.out;
    }
  }
  // Each set's own in the JSON: set 1 metric, set 2 in feet.
  nlohmann::json doc = nlohmann::json::parse(
      support::execute("wsprofile", "--data - --json -", "\"SI\",600.,2.5,.8,.012,.0002,25., .907\n" + wsprofile_usc)
          .out);
  for (const nlohmann::json& result : doc["results"]) {
    SCOPED_TRACE(result.dump());
    EXPECT_EQ(result["unit"], result["set"] == 1 ? "m" : "ft");
  }
}

// --csv writes the main series, or with --series NAME another; the names are
// in --help, and a name there is not, or --series without --csv, is refused.
TEST(Exports, SeriesNamesTheSeriesThatCsvWrites) {
  struct Case {
    const char* program;
    const char* args;
    int status;
    const char* out;  // the start of standard output
    const char* err;
  } cases[] = {
      {"pumpjunction", "--csv -", 0, "I,Z (m),L (m),D (m),EP (m),Q (m^3/s),V (m/s),HF (m),F,RE\r\n0,0,10000,4.5,6e-05,20.325417,", ""},
      {"pumpjunction", "--csv - --series bisection", 0, "K,Q(0) (m^3/s),HJ (m),S (m^3/s)\r\n1,20,", ""},
      {"pumpjunction", "--series=search --csv -", 0, "K,QQ (m^3/s),HJ (m),S (m^3/s)\r\n1,8,", ""},
      {"parallelpipes", "--csv -", 0, "I,L (ft),D (ft),EPS (ft),HFF (ft),Q (ft^3/s),V (ft/s),HF (ft),F,RE\r\n1,3000,1,0.001,", ""},
      {"junctionreservoirs", "--csv -", 0, "I,L (m),D (m),EP (m),Z (m),Q (m^3/s),V (m/s),HF (m),F,RE\r\n1,3000,1,2e-04,30,", ""},
      {"pumpjunction", "--csv - --series pipe", 2, "",
       "pumpjunction: --series: \"pipe\": no such series; pumpjunction has pipes, bisection, search\n"},
      {"pumpjunction", "--csv - --series ''", 2, "",
       "pumpjunction: --series: \"\": no such series; pumpjunction has pipes, bisection, search\n"},
      {"pumpjunction", "--series search", 2, "",
       "pumpjunction: --series goes with --csv FILE (try pumpjunction --help)\n"},
      {"critbisect", "--csv - --series bisection --vary Q=1,2", 2, "",
       "critbisect: --series goes with --csv of a run, not of a study (--vary) (try critbisect --help)\n"},
      {"simpsonsum", "--csv - --series x", 2, "", "simpsonsum: --series: \"x\": no such series; simpsonsum has "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::Outcome run = support::execute(c.program, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    if (*c.err != '\0') {
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_NE(support::execute("pumpjunction", "--help").out.find(
                "Series (--csv writes the first, --series NAME another): pipes, bisection, search.\n"),
            std::string::npos);
}

// The text of HTML as it reads: the references html_text writes read back.
std::string unescaped(std::string text) {
  static const std::pair<const char*, const char*> kRefs[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (auto [ref, c] : kRefs)
      if (text.compare(at, std::strlen(ref), ref) == 0) {
        out += c;
        at += std::strlen(ref);
        replaced = true;
        break;
      }
    if (!replaced) out += text[at++];
  }
  return out;
}

// The report block of a sheet, as it reads.
std::string sheet_report(const std::string& sheet) {
  const std::string open = "<pre class=\"report\">";
  std::size_t from = sheet.find(open), to = sheet.find("</pre>", from);
  if (from == std::string::npos || to == std::string::npos) return "(no report block)";
  return unescaped(sheet.substr(from + open.size(), to - from - open.size()));
}

// What in a page would come from elsewhere: a src= at all, an href= to
// anything but a fragment or data:, a script, a stylesheet link, a CSS url()
// or @import.
std::vector<std::string> outside_references(const std::string& page) {
  std::vector<std::string> found;
  for (const char* attribute : {"src=", "href="}) {
    for (std::size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
      std::string value = page.substr(at + std::strlen(attribute), 12);
      bool local = std::string_view(attribute) == "href=" &&
                   (value.starts_with("'#") || value.starts_with("\"#") || value.starts_with("'data:") ||
                    value.starts_with("\"data:"));
      if (!local) found.push_back(page.substr(at, 40));
    }
  }
  for (const char* word : {"<script", "<link", "url(", "@import", "<iframe", "<img"})
    if (page.find(word) != std::string::npos) found.push_back(word);
  return found;
}

TEST(Exports, ARunStoppedByAFaultStillWritesWhatItRecordedAndSaysSo) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports-fault";
  fs::create_directories(dir);
  for (const app::Program* program : programs::all_programs) {
    if (program->method.data.empty() || program->plot == nullptr) continue;
    SCOPED_TRACE(program->name);
    // The first half of the built-in items: out of data part way.
    std::string data;
    std::size_t items = 0;
    for (std::string_view line : program->method.data) items += console::split_data_line(line, "DATA").size();
    std::size_t kept = 0;
    for (std::string_view line : program->method.data)
      for (const console::SplitItem& item : console::split_data_line(line, "DATA"))
        if (kept++ < items / 2) data += (item.quoted ? "\"" + item.text + "\"" : item.text) + "\n";
    fs::path picture = dir / (std::string(program->name) + ".svg");
    fs::path json = dir / (std::string(program->name) + ".json");
    fs::path sheet = dir / (std::string(program->name) + ".html");
    support::Outcome run = support::execute(program->name, "--data - --plot '" + picture.string() + "' --json '" +
                                                           json.string() + "' --html '" + sheet.string() + "'", data);
    EXPECT_EQ(run.status, 1) << run.err;
    // The sheet: the report to the fault, and the fault's line.
    std::string page = read_file(sheet);
    EXPECT_EQ(sheet_report(page), run.out);
    EXPECT_NE(page.find("<li><strong>fault:</strong> Out of DATA"), std::string::npos);
    nlohmann::json doc = nlohmann::json::parse(read_file(json));
    EXPECT_EQ(doc["complete"], false);
    EXPECT_EQ(doc["stopped by"].get<std::string>().rfind("Out of DATA", 0), 0u);
    EXPECT_NE(read_file(picture).find("run stopped: Out of DATA"), std::string::npos);
  }
}

TEST(Exports, TheReportIsTheSameWithAnExportToAFile) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports-report";
  fs::create_directories(dir);
  for (const app::Program* program : programs::all_programs) {
    if (program->method.series.empty() || std::string(program->name) == "wsprofile") continue;  // its clock line
    SCOPED_TRACE(program->name);
    std::string plain = support::execute(program->name, "").out;
    std::string args = "--csv '" + (dir / "a.csv").string() + "' --json '" + (dir / "a.json").string() + "' --plot '" +
                       (dir / "a.svg").string() + "'";
    support::Outcome exported = support::execute(program->name, args);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, plain);
  }
}

TEST(Exports, HostileFileNamesAreWrittenAsNamedAndRunNothing) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports-hostile";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A name gnuplot would take for commands, were it ever given the name.
  std::string name = "a'b\"c;system('touch pwned')\nd.svg";
  support::Outcome run = support::execute("critbisect", "--plot '" + (dir / "a'\\''b\"c;system('\\''touch pwned'\\'')\nd.svg").string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_FALSE(fs::exists(fs::path(SUITE_TEST_TMP).parent_path() / "exec" / "Exports.HostileFileNamesAreWrittenAsNamedAndRunNothing" / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);  // the picture alone

  // A unit text with gnuplot's quote and command characters: the set is
  // drawn (in feet, as any text but "SI" is) and nothing runs.
  fs::path ws = dir / "ws.svg";
  support::Outcome unit = support::execute(
      "wsprofile", "--data - --plot '" + ws.string() + "'",
      "\"SI'; system('touch pwned'); `touch pwned` @x\",200.,2.5,.8,.012,.025,25.,.0\n");
  EXPECT_EQ(unit.status, 0) << unit.err;
  EXPECT_NE(read_file(ws).find("</svg>"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(SUITE_TEST_TMP).parent_path() / "exec" / "Exports.HostileFileNamesAreWrittenAsNamedAndRunNothing" / "pwned"));

  // Texts from data reach gnuplot only through gnuplot_text.
  for (std::string text : {"SI'; system('touch pwned'); '", "`touch pwned`", "a\nb", "@macro", "\\' x"}) {
    std::string safe = app::gnuplot_text(text);
    EXPECT_EQ(safe.find_first_of("'`\n\\@\"!"), std::string::npos) << safe;
  }
}

TEST(Exports, WithoutGnuplotAPictureIsOneLineAndTheReportStillRuns) {
  // PATH without gnuplot: the directory of the executables alone.
  support::Outcome plot = support::execute("critbisect", "--plot x.svg", "", "PATH=/nonexistent");
  EXPECT_EQ(plot.status, 2);
  EXPECT_EQ(plot.out, "");
  EXPECT_EQ(plot.err, "critbisect: --plot needs gnuplot, which was not found on PATH\n");
  support::Outcome plain = support::execute("critbisect", "", "", "PATH=/nonexistent");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, support::golden_report("critbisect"));

  support::Outcome unwritable = support::execute("critbisect", "--csv /nonexistent/dir/x.csv");
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err, "critbisect: --csv: \"/nonexistent/dir/x.csv\": cannot write: No such file or directory\n");
  support::Outcome format = support::execute("critbisect", "--plot x.gif");
  EXPECT_EQ(format.status, 2);
  EXPECT_EQ(format.err, "critbisect: --plot: \"x.gif\": a .svg, .png or .pdf file is wanted\n");
}

// ---- Whole or not at all ---------------------------------------------------

fs::path programs_dir() { return fs::path(SUITE_TEST_TMP).parent_path() / "bin"; }

// A folder of a test's own, empty at the start.
fs::path fresh_dir(const std::string& name) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A command run by sh in `dir`, with $B the programs' folder: its status
// (128 + the signal that ended it, as sh gives it), output and messages.
support::Outcome shell(const fs::path& dir, const std::string& command, const std::string& input = "") {
  std::ofstream(dir / "shell-in", std::ios::binary) << input;
  // The shell's own word on a child a signal ended ("Killed") is not the command's.
  std::string line = "cd '" + dir.string() + "' && B='" + programs_dir().string() + "' && exec 2>/dev/null && (" +
                     command + ") <shell-in >shell-out 2>shell-err";
  int raw = std::system(line.c_str());
  support::Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  r.out = read_file(dir / "shell-out");
  r.err = read_file(dir / "shell-err");
  for (const char* name : {"shell-in", "shell-out", "shell-err"}) fs::remove(dir / name);
  return r;
}

// Whether `text` holds `line` as one whole line.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Whether the process `pid` has ended within 5 s (a zombie, ended but not
// yet waited for, has): a signal that kills it takes effect a moment after
// it is sent.
bool ends(int pid) {
  // Bound: 500 looks, 10 ms apart.
  for (int look = 0; look < 500; ++look) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z' || stat[paren + 2] == 'X')
      return true;
    usleep(10000);
  }
  return false;
}

TEST(Exports, ARunThatFailsLeavesTheOldFilesAsTheyWere) {
  struct Case {
    const char* what;
    std::string command;
    std::string input;
    int status;
    std::string said;  // a line of its messages
  } cases[] = {
      {"a second export that cannot be written", "$B/critbisect --csv keep.csv --json /nonexistent/x.json --plot keep.svg",
       "", 2, "critbisect: --json: \"/nonexistent/x.json\": cannot write: No such file or directory"},
      {"a study of no such item", "$B/critbisect --csv keep.csv --json keep.json --vary NOSUCH=1:2:1", "", 2, ""},
      {"a picture gnuplot cannot draw", "$B/wsprofile --data - --csv keep.csv --json keep.json --plot keep.svg", "", 2,
       "wsprofile: gnuplot could not draw the picture: Can't plot with an empty x range!"},
      {"an export to a full device", "$B/critbisect --csv keep.csv --json /dev/full", "", 2,
       "critbisect: --json: \"/dev/full\": cannot write: No space left on device"},
      {"a sheet that cannot be written", "$B/pumpjunction --csv keep.csv --plot keep.svg --html /nonexistent/x.html", "",
       2, "pumpjunction: --html: \"/nonexistent/x.html\": cannot write: No such file or directory"},
      {"a sheet after a picture gnuplot cannot draw",
       "$B/wsprofile --data - --csv keep.csv --plot keep.svg --html keep.html", "", 2,
       "wsprofile: gnuplot could not draw the picture: Can't plot with an empty x range!"},
      {"a sheet to a full device", "$B/critbisect --csv keep.csv --json keep.json --html /dev/full", "", 2,
       "critbisect: --html: \"/dev/full\": cannot write: No space left on device"},
      // A file size limit reached while the JSON (2 MB) is written: as a full
      // disk would, with the signal that the limit sends ignored, and ended
      // by that signal.
      {"a file size limit, as a full disk", "trap '' XFSZ; ulimit -f 1000; exec $B/critbisect --vary Q=1:5000:1 --csv keep.csv --json keep.json >/dev/null",
       "", 2, "critbisect: --json: \"keep.json\": cannot write: File too large"},
      {"a file size limit that ends the run", "ulimit -f 1000; exec $B/critbisect --vary Q=1:5000:1 --csv keep.csv --json keep.json >/dev/null",
       "", 128 + SIGXFSZ, ""},
      // Killed on the way (a study far longer than the limit): nothing of
      // the exports is there yet.
      {"a run killed by its CPU limit",
       "ulimit -t 1; exec $B/gatemoment --data - --vary R=1:100000:1 --csv keep.csv --json keep.json --plot keep.svg",
       ".5,.65,9806.,.5,5000.,32000\n", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = fresh_dir("exports-kept");
    for (const char* name : {"keep.csv", "keep.html", "keep.json", "keep.svg"})
      std::ofstream(dir / name) << "kept " << name << "\n";
    support::Outcome r = shell(dir, c.command, c.input);
    if (c.status >= 0) {
      EXPECT_EQ(r.status, c.status) << r.err;
    } else {
      EXPECT_GT(r.status, 128) << r.err;  // a signal
    }
    if (!c.said.empty()) {
      EXPECT_TRUE(has_line(r.err, c.said)) << r.err;
    }
    for (const char* name : {"keep.csv", "keep.html", "keep.json", "keep.svg"})
      EXPECT_EQ(read_file(dir / name), "kept " + std::string(name) + "\n");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"keep.csv", "keep.html", "keep.json", "keep.svg"}));
  }
}

TEST(Exports, OneFileNamedTwiceIsRefusedBeforeTheRun) {
  struct Case {
    std::string args, err;
  } cases[] = {
      {"--json g.svg --plot g.svg", "gatemoment: --json and --plot name the same file \"g.svg\": give each export a file of its own"},
      {"--csv a.csv --json ./a.csv", "gatemoment: --csv and --json name the same file \"./a.csv\": give each export a file of its own"},
      {"--csv a.csv --json sub/../a.csv", "gatemoment: --csv and --json name the same file \"sub/../a.csv\": give each export a file of its own"},
      {"--csv kept.csv --json hard.csv", "gatemoment: --csv and --json name the same file \"hard.csv\": give each export a file of its own"},
      {"--csv soft.csv --plot a.svg --json kept.csv", "gatemoment: --csv and --json name the same file \"kept.csv\": give each export a file of its own"},
      {"--csv - --json /dev/stdout", "gatemoment: --csv and --json name the same file \"/dev/stdout\": give each export a file of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::path dir = fresh_dir("exports-twice");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "kept.csv") << "kept\n";
    fs::create_hard_link(dir / "kept.csv", dir / "hard.csv");
    fs::create_symlink("kept.csv", dir / "soft.csv");
    support::Outcome r = shell(dir, "$B/gatemoment " + c.args + " >out.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(read_file(dir / "out.txt"), "");  // nothing ran
    EXPECT_EQ(read_file(dir / "kept.csv"), "kept\n");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"hard.csv", "kept.csv", "out.txt", "soft.csv", "sub"}));
  }
}

TEST(Exports, AnExportOfTheDataFileItselfIsRefusedBeforeTheRun) {
  const std::string said = ": an export never writes over the data it reads; give it a file of its own";
  struct Case {
    std::string command, err;
  } cases[] = {
      {"--data rect.dat --csv rect.dat", "--data and --csv name the same file \"rect.dat\""},
      {"--data rect.dat --json soft.json", "--data and --json name the same file \"soft.json\""},
      {"--data soft.json --csv x.csv --json hard.dat", "--data and --json name the same file \"hard.dat\""},
      {"--data rect.dat --plot picture.svg", "--data and --plot name the same file \"picture.svg\""},
      {"--data - --csv sub/../rect.dat <rect.dat", "--data (standard input) and --csv name the same file \"sub/../rect.dat\""},
      {"--data rect.dat --vary Q=1,2 --json ./rect.dat", "--data and --json name the same file \"./rect.dat\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fs::path dir = fresh_dir("exports-data");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "rect.dat") << "8.,2.,1.2,9.8\n";
    fs::create_hard_link(dir / "rect.dat", dir / "hard.dat");
    fs::create_symlink("rect.dat", dir / "soft.json");
    fs::create_symlink("rect.dat", dir / "picture.svg");
    support::Outcome r = shell(dir, "$B/critbisect " + c.command + " >out.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "critbisect: " + c.err + said + "\n");
    EXPECT_EQ(read_file(dir / "out.txt"), "");  // nothing ran
    EXPECT_EQ(read_file(dir / "rect.dat"), "8.,2.,1.2,9.8\n");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"hard.dat", "out.txt", "picture.svg", "rect.dat", "soft.json", "sub"}));
  }
  // Standard input from a terminal or a pipe, and an export to standard
  // output, are no file the run reads.
  support::Outcome piped = support::execute("critbisect", "--data - --csv -", "8.,2.,1.2,9.8\n");
  EXPECT_EQ(piped.status, 0) << piped.err;
}

TEST(Exports, AFileThatCannotBeReplacedWholeIsRefusedNeverRewrittenInPlace) {
  fs::path dir = fresh_dir("exports-folder");
  fs::create_directories(dir / "shut");
  for (const char* name : {"keep.csv", "keep.json"}) {
    std::ofstream(dir / "shut" / name) << "kept\n";
    fs::permissions(dir / "shut" / name, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
  }
  fs::permissions(dir / "shut", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  // Root may write any folder: the run is then another user's (nobody's).
  std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  if (geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv to run as another user";
  if (as.empty()) fs::permissions(dir / "shut", fs::perms::owner_write, fs::perm_options::remove);
  // A folder open to all whose files only their owners may replace (as
  // /tmp), with a file anyone may write: another user's, where root runs
  // the test.
  fs::create_directories(dir / "sticky");
  std::ofstream(dir / "sticky" / "keep.csv") << "kept\n";
  fs::permissions(dir / "sticky" / "keep.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
  // A folder as the message names it: the whole path where the user running
  // the program can resolve it, else as the command line gave it (the test's
  // own folder may lie below one that user cannot search, as a private
  // temporary folder).
  auto folder = [&](const std::string& name) {
    support::Outcome real = shell(dir, as + "realpath -- " + name);
    return real.status == 0 && !real.out.empty() ? real.out.substr(0, real.out.find('\n')) : name;
  };
  struct Case {
    std::string args, err;
    bool another_user = false;  // only where the file is another user's
  } cases[] = {
      {"--csv shut/keep.csv", "critbisect: --csv: \"shut/keep.csv\": cannot write: no new file can be made beside it in \"" +
                                  folder("shut") + "\" (Permission denied), and an export never rewrites a file in place"},
      {"--json shut/keep.json", "critbisect: --json: \"shut/keep.json\": cannot write: no new file can be made beside it in \"" +
                                  folder("shut") + "\" (Permission denied), and an export never rewrites a file in place"},
      {"--csv shut/new.csv", "critbisect: --csv: \"shut/new.csv\": cannot write: Permission denied"},
      // Renamed onto after the new file beside it was put in place, it would fail.
      {"--csv sticky/new.csv --json sticky/keep.csv",
       "critbisect: --json: \"sticky/keep.csv\": cannot write: another user's file in the sticky folder \"" +
           folder("sticky") + "\" cannot be replaced, and an export never rewrites a file in place",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (c.another_user && as.empty()) continue;
    support::Outcome r = shell(dir, as + "$B/critbisect " + c.args + " >out.txt 2>err.txt; s=$?; cat err.txt >&2; exit $s");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(read_file(dir / "out.txt"), "");  // refused before the run
    for (const char* name : {"keep.csv", "keep.json"}) EXPECT_EQ(read_file(dir / "shut" / name), "kept\n");
    EXPECT_EQ(names_in(dir / "shut"), (std::vector<std::string>{"keep.csv", "keep.json"}));
    EXPECT_EQ(read_file(dir / "sticky" / "keep.csv"), "kept\n");
    EXPECT_EQ(names_in(dir / "sticky"), std::vector<std::string>{"keep.csv"});
  }
  fs::permissions(dir / "shut", fs::perms::owner_all, fs::perm_options::add);
}

TEST(Exports, ASignalThatEndsARunLeavesTheOldFilesAndNothingBeside) {
  fs::path dir = fresh_dir("exports-signal");
  fs::create_directories(dir / "fake");
  // A gnuplot that never ends, saying when it has started.
  std::ofstream(dir / "fake" / "gnuplot") << "#!/bin/sh\necho $$ >gnuplot.pid; sleep 1000 & echo $! >child.pid; wait\n";
  fs::permissions(dir / "fake" / "gnuplot", fs::perms::owner_all);
  // A background job of sh starts with SIGINT ignored: env sets it back.
  const std::string study = "env --default-signal=INT $B/critbisect --vary Q=1:5000:1 ";
  struct Case {
    const char* what;
    std::string command;  // started in the background, its process $p
    std::string ready;    // a test that holds once it is writing its exports
  } cases[] = {
      // Its CSV written to a file beside keep.csv, its JSON (far more than a
      // pipe holds) to a pipe that is never read.
      {"blocked writing an export", "sleep 30 3<pipe.json & r=$!; " + study + "--csv keep.csv --json pipe.json & p=$!",
       "ls -a | grep -q '^[.]keep[.]csv[.]'"},
      {"waiting for gnuplot", study + "--csv keep.csv --json keep.json --plot keep.svg & p=$!", "test -s child.pid"},
      {"waiting for gnuplot, its picture the only export", study + "--plot keep.svg & p=$!", "test -s child.pid"},
  };
  for (const Case& c : cases)
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(c.what) + ", then " + strsignal(signal));
      for (const char* name : {"keep.csv", "keep.json", "keep.svg"}) std::ofstream(dir / name) << "kept " << name << "\n";
      fs::remove(dir / "child.pid");
      fs::remove(dir / "gnuplot.pid");
      fs::remove(dir / "pipe.json");
      ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
      // Bound: 10 s for it to be ready, 5 s for the signal to end it (then
      // SIGKILL, and the test fails).
      support::Outcome r = shell(
          dir, "export PATH=\"$PWD/fake:$PATH\"; r=; " + c.command + "; i=0; while ! { " + c.ready +
                   "; } && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; kill -" + std::to_string(signal) +
                   " $p; i=0; while [ -e /proc/$p ] && ! grep -q ') Z' /proc/$p/stat && [ $i -lt 500 ]; do sleep 0.01; "
                   "i=$((i+1)); done; ! [ -e /proc/$p ] || kill -9 $p; wait $p; s=$?; [ -z \"$r\" ] || kill $r; exit $s");
      EXPECT_EQ(r.status, 128 + signal) << r.err;
      for (const char* name : {"keep.csv", "keep.json", "keep.svg"})
        EXPECT_EQ(read_file(dir / name), "kept " + std::string(name) + "\n");
      if (fs::exists(dir / "child.pid")) {
        EXPECT_TRUE(ends(std::stoi(read_file(dir / "child.pid"))));  // gnuplot's group ended with it
        fs::remove(dir / "child.pid");
        // gnuplot itself reaped, not left a zombie to a parent that may never reap it.
        EXPECT_FALSE(fs::exists("/proc/" + read_file(dir / "gnuplot.pid").substr(0, read_file(dir / "gnuplot.pid").find('\n'))));
        fs::remove(dir / "gnuplot.pid");
      }
      EXPECT_EQ(names_in(dir), (std::vector<std::string>{"fake", "keep.csv", "keep.json", "keep.svg", "pipe.json"}));
    }
}

TEST(Exports, FiftyRunsAtOnceOnTheSameNamesLeaveWholeFilesEachOneRunsOwn) {
  constexpr int kRuns = 50;
  fs::path dir = fresh_dir("exports-at-once");
  // Run i has the discharge Q = i: each run's files are its own.
  std::vector<std::string> csvs;
  for (int i = 1; i <= kRuns; ++i) {
    std::string line = std::to_string(i);
    line += ".,2.,1.2,9.8\n";
    std::string name = "d";
    name += std::to_string(i);
    std::ofstream(dir / name) << line;
    csvs.push_back(support::execute("critbisect", "--data - --csv -", line).out);
  }
  support::Outcome r = shell(dir, "pids=; for i in $(seq 1 " + std::to_string(kRuns) +
                                  "); do $B/critbisect --data d$i --csv same.csv --json same.json --plot same.svg "
                                  ">/dev/null & pids=\"$pids $!\"; done; s=0; for p in $pids; do wait $p || s=1; done; exit $s");
  EXPECT_EQ(r.status, 0) << r.err;

  std::string csv = read_file(dir / "same.csv");
  EXPECT_NE(std::find(csvs.begin(), csvs.end(), csv), csvs.end()) << csv;
  nlohmann::json doc = nlohmann::json::parse(read_file(dir / "same.json"));
  ASSERT_EQ(doc["data"][0]["name"], "Q");
  double q = doc["data"][0]["value"].get<double>();
  EXPECT_TRUE(q >= 1 && q <= kRuns && q == std::floor(q)) << q;
  std::string alone = support::execute("critbisect", "--data - --json -", std::to_string(static_cast<int>(q)) + ".,2.,1.2,9.8\n").out;
  EXPECT_EQ(doc, nlohmann::json::parse(alone));
  std::string svg = read_file(dir / "same.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(svg.find("<?xml", 1), std::string::npos);
  EXPECT_EQ(svg.find("</svg>"), svg.size() - svg.substr(svg.find_last_not_of('\n') + 1).size() - 6);
  std::size_t opened = 0, closed = 0;
  for (std::size_t at = svg.find("<g"); at != std::string::npos; at = svg.find("<g", at + 1)) ++opened;
  for (std::size_t at = svg.find("</g>"); at != std::string::npos; at = svg.find("</g>", at + 1)) ++closed;
  EXPECT_EQ(opened, closed);
  // Nothing of any run is left beside them.
  std::vector<std::string> names = names_in(dir);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".", 0) == 0; }), 0);
}

TEST(Exports, AClosedStandardStreamIsNeverAnExportsFile) {
  fs::path dir = fresh_dir("exports-closed");
  const std::string csv = support::execute("critbisect", "--csv -").out;
  const std::string warned = "8.,0.,0.,9.8\n";  // no width: a warning, and a fault
  struct Case {
    const char* what;
    std::string command, input;
    int status;
    std::string err;
    std::string file;  // what c.csv holds
  } cases[] = {
      {"standard output closed", "$B/critbisect --csv c.csv >&-", "", 1, "critbisect: the output could not be written\n", csv},
      {"standard error closed", "$B/critbisect --data - --csv c.csv 2>&- >/dev/null", warned, 1, "",
       support::execute("critbisect", "--data - --csv -", warned).out},
      {"an export to standard output closed", "$B/critbisect --csv - >&-", "", 2,
       "critbisect: --csv: \"-\": cannot write standard output: Bad file descriptor\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "c.csv");
    support::Outcome r = shell(dir, c.command, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir / "c.csv"), c.file);
  }
  // Standard input closed: gnuplot's pipe is not taken for it.
  support::Outcome plot = shell(dir, "$B/critbisect --plot - <&-");
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(plot.out.find("</svg>"), std::string::npos);
}

TEST(Exports, TextsThatAreNotUtf8AreEscapedAsTheMessagesShowThem) {
  fs::path dir = fresh_dir("exports-utf8");
  std::ofstream(dir / "unit.dat") << "\"\xff\xfe\",200.,2.5,.8,.012,.025,25.,.0\n";
  std::ofstream(dir / "bad\xff.dat") << "x\n";
  support::Outcome unit = shell(dir, "$B/wsprofile --data unit.dat --json x.json >/dev/null");
  EXPECT_EQ(unit.status, 0) << unit.err;
  nlohmann::json doc = nlohmann::json::parse(read_file(dir / "x.json"));
  EXPECT_EQ(doc["data"][0]["text"], "\\xff\\xfe");
  support::Outcome name = shell(dir, "$B/critbisect --data 'bad\xff.dat' --json y.json >/dev/null");
  EXPECT_EQ(name.status, 1);
  EXPECT_EQ(name.err, "critbisect: Syntax error in bad\xff.dat line 1, item 1: \"x\" is not a number (reading Q)\n");
  doc = nlohmann::json::parse(read_file(dir / "y.json"));
  EXPECT_EQ(doc["stopped by"], "Syntax error in bad\\xff.dat line 1, item 1: \"x\" is not a number (reading Q)");
}

TEST(Exports, GnuplotThatEndsEarlyOrNeverIsOneLineAndWhatWasPrintedStays) {
  fs::path dir = fresh_dir("exports-gnuplot");
  fs::create_directories(dir / "fake");
  // A study whose picture's script is far larger than a pipe holds.
  const std::string study = "--vary Q=1:5000:1";
  const std::string table = support::execute("critbisect", study).out;
  struct Case {
    const char* what;
    const char* gnuplot;  // the script of a gnuplot that fails
    std::string said;
  } cases[] = {
      {"one that ends at once", "exit 0", "it ended before it read the whole script"},
      {"one that is killed", "kill -9 $$", "it was ended by signal 9 (Killed)"},
      {"one whose first line is blank", "cat >/dev/null; echo >&2; echo '   line 3: no such thing' >&2; exit 1",
       "no such thing"},
      {"one that says nothing", "cat >/dev/null; exit 1", "it ended with status 1 and said nothing"},
      {"one that draws nothing", "cat >/dev/null; exit 0", "it wrote no picture"},
      // Past its time limit (1 s here), killed with what it started.
      {"one that never ends", "sleep 1000 & echo $! >child.pid; wait", "it had not ended after 1 s, and was stopped"},
      {"one that closes its outputs and runs on", "cat >/dev/null; exec >&- 2>&-; sleep 1000 & echo $! >child.pid; wait",
       "it had not ended after 1 s, and was stopped"},
      // Past the bound of a picture's size, killed at once.
      {"one that floods its output", "cat >/dev/null; exec head -c 100000000 /dev/zero", "it wrote more than 64 MiB, and was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "fake" / "gnuplot") << "#!/bin/sh\n" << c.gnuplot << "\n";
    fs::permissions(dir / "fake" / "gnuplot", fs::perms::owner_all);
    std::ofstream(dir / "keep.svg") << "kept\n";
    fs::remove(dir / "child.pid");
    support::Outcome r = shell(dir, "PATH=\"$PWD/fake:/usr/bin:/bin\" HYDRAULICS_GNUPLOT_SECONDS=1 $B/critbisect " + study +
                                        " --csv keep.csv --plot keep.svg");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, table);  // the whole table, flushed before the picture
    EXPECT_TRUE(has_line(r.err, "critbisect: gnuplot could not draw the picture: " + c.said)) << r.err;
    EXPECT_EQ(read_file(dir / "keep.svg"), "kept\n");
    std::vector<std::string> names = names_in(dir);
    std::erase(names, "child.pid");
    EXPECT_EQ(names, (std::vector<std::string>{"fake", "keep.svg"}));  // no CSV either: written together or not at all
    if (fs::exists(dir / "child.pid")) {
      EXPECT_TRUE(ends(std::stoi(read_file(dir / "child.pid"))));
      fs::remove(dir / "child.pid");
    }
  }
  // The limit as the environment gives it, whole seconds from 1 to 3600.
  for (const char* wrong : {"0", "1.5", "3601", "x"}) {
    SCOPED_TRACE(wrong);
    support::Outcome r = shell(dir, std::string("HYDRAULICS_GNUPLOT_SECONDS=") + wrong + " $B/critbisect --plot keep.svg");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has_line(r.err, std::string("critbisect: HYDRAULICS_GNUPLOT_SECONDS=\"") + wrong +
                                    "\": gnuplot's time limit is wanted, a whole number of seconds from 1 to 3600"))
        << r.err;
    EXPECT_EQ(read_file(dir / "keep.svg"), "kept\n");
  }
}

TEST(Exports, WhatGnuplotStartedEndsWithItAndThePictureIsDrawnOnce) {
  fs::path dir = fresh_dir("exports-gnuplot-child");
  fs::create_directories(dir / "fake");
  // It draws, leaving a child that holds none of its pipes running; each
  // start is counted.
  std::ofstream(dir / "fake" / "gnuplot") << "#!/bin/sh\necho >>starts; cat >/dev/null; sleep 1000 </dev/null >/dev/null 2>&1 & "
                                              "echo $! >child.pid; echo '<svg/>'\n";
  fs::permissions(dir / "fake" / "gnuplot", fs::perms::owner_all);
  support::Outcome r = shell(dir, "PATH=\"$PWD/fake:/usr/bin:/bin\" $B/critbisect --plot p.svg --html p.html >/dev/null");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "p.svg"), "<svg/>\n");
  EXPECT_NE(read_file(dir / "p.html").find("<svg/>"), std::string::npos);
  EXPECT_EQ(read_file(dir / "starts"), "\n");  // once, for the picture and the sheet
  ASSERT_TRUE(fs::exists(dir / "child.pid"));
  EXPECT_TRUE(ends(std::stoi(read_file(dir / "child.pid"))));
}

TEST(Exports, TheRunsOwnStatusStandsAndAFailedPictureIsALineOfItsOwn) {
  struct Case {
    const char* what;
    std::string program, args, input;
    int status;
    std::vector<std::string> lines;  // among its messages
  } cases[] = {
      {"a fault, then a picture gnuplot cannot draw", "trapjump", "--data - --plot p.svg", "0,0,0,0,0\n", 1,
       {"trapjump: Division by zero", "trapjump: gnuplot could not draw the picture: x range is invalid"}},
      {"a fault, then an export that cannot be written", "critbisect", "--data - --json /dev/full", "8.,2.\n", 1,
       {"critbisect: Out of DATA (reading M, line 1); the data are 2 items short", "critbisect: --json: \"/dev/full\": cannot write: No space left on device"}},
      {"a normal end, then a picture of an empty range", "sleeveloss", "--data - --csv p.csv --plot p.svg",
       "1E38,.5,.8,8.,1E-4,.001,1200.,36,3.1416\n", 2,
       {"sleeveloss: gnuplot could not draw the picture: Can't plot with an empty x range!",
        "sleeveloss: note: no file was written: the exports are written together or not at all"}},
  };
  fs::path dir = fresh_dir("exports-status");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Outcome plain = support::execute(c.program, "--data -", c.input);
    support::Outcome r = shell(dir, "$B/" + c.program + " " + c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, plain.out);
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(r.err, line)) << r.err;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
  }
}

// A run's rows are put aside as it records them, and every one reaches
// the exports however many there are: past a million here, the last
// row the last step.
TEST(Exports, AnExportHoldsEveryRowTheRunRecorded) {
  fs::path dir = fresh_dir("exports-long");
  // A march of a million steps and more whose check is quick (a pipe of no
  // length has no accurate answer).
  support::Outcome r = shell(dir, "$B/reservoirempty --data - --csv re.csv --json re.json >/dev/null",
                             ".0003,35.52,20.,32.2,-1E30\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("note"), std::string::npos) << r.err;
  std::string csv = read_file(dir / "re.csv");
  const std::size_t csv_rows = static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
  EXPECT_GT(csv_rows, 1'000'000u);
  EXPECT_EQ(csv.find('#'), std::string::npos);
  nlohmann::json json = nlohmann::json::parse(read_file(dir / "re.json"));
  EXPECT_FALSE(json.contains("rows cut at"));
  EXPECT_EQ(json["series"][0]["rows"].size(), csv_rows);  // the main series'
  // The last row read back whole: the CSV's last line is the JSON's last row.
  const nlohmann::json& last = json["series"][0]["rows"].back()["values"];
  std::string tail = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
  EXPECT_EQ(std::stof(tail.substr(0, tail.find(','))), last[0].get<float>()) << tail;
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves far more address space than these limits

TEST(Exports, MemoryThatRunsOutWhileExportingIsOneLineNeverAnAbort) {
  struct Case {
    std::string program, args, input;
    std::vector<int> megabytes;
  } cases[] = {
      {"gatemoment", "--vary R=1:100000:1 --csv v.csv --json v.json", "", {50}},
      {"reservoirempty", "--data - --csv v.csv --json v.json --plot v.svg", ".0003,35.52,20.,32.2,-1E30\n", {20, 60, 100}},
  };
  fs::path dir = fresh_dir("exports-memory");
  int out_of_memory = 0;
  for (const Case& c : cases)
    for (int megabytes : c.megabytes) {
      SCOPED_TRACE(c.program + " within " + std::to_string(megabytes) + " MB");
      support::Outcome r = shell(dir, "ulimit -v " + std::to_string(megabytes * 1000) + "; $B/" + c.program + " " + c.args + " >/dev/null", c.input);
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.status << "\n" << r.err;
      for (const std::string& line : support::lines_of(r.err)) EXPECT_EQ(line.rfind(c.program + ": ", 0), 0u) << line;
      if (r.status == 1) {
        EXPECT_TRUE(has_line(r.err, c.program + ": out of memory")) << r.err;
        ++out_of_memory;
      }
      // What is there is whole; nothing of a run is left beside it.
      if (fs::exists(dir / "v.json")) {
        EXPECT_TRUE(nlohmann::json::accept(read_file(dir / "v.json")));
      }
      std::vector<std::string> names = names_in(dir);
      EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".", 0) == 0; }), 0);
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
  EXPECT_GT(out_of_memory, 0) << "no limit was tight enough";
}

#endif

// ---- The calculation sheet ---------------------------------------------------

TEST(Exports, EveryProgramsSheetIsOnePageOfItsOwnWithTheReportAsPrinted) {
  fs::path dir = fresh_dir("exports-sheet");
  for (const app::Program* program : programs::all_programs) {
    SCOPED_TRACE(program->name);
    fs::path file = dir / (std::string(program->name) + ".html");
    support::Outcome r = support::execute(program->name, "--check --html '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string sheet = read_file(file);
    EXPECT_TRUE(sheet.starts_with("<!DOCTYPE html>\n")) << sheet.substr(0, 40);
    EXPECT_TRUE(sheet.ends_with("</html>\n"));
    EXPECT_EQ(outside_references(sheet), std::vector<std::string>{});
    // The report of the same run, byte for byte; the check table after it on
    // standard output is the sheet's table, not its report.
    std::string report = r.out.substr(0, r.out.find("\nCHECK: "));
    EXPECT_EQ(sheet_report(sheet), report);
    EXPECT_NE(sheet.find(app::html_text(program->summary)), std::string::npos);
    // Each item's meaning, each check row's status, the picture inline.
    for (const console::DataRecord& record : program->method.layout)
      for (const console::DataItem& item : record.items)
        EXPECT_NE(sheet.find("<td>" + app::html_text(item.meaning) + "</td>"), std::string::npos) << item.name;
    EXPECT_EQ(sheet.find("<section id=\"check\">") != std::string::npos, program->check != nullptr);
    EXPECT_EQ(sheet.find("<figure>\n<svg") != std::string::npos, program->plot != nullptr);
    EXPECT_EQ(sheet.find("<?xml"), std::string::npos);  // gnuplot's prologue is not in the page's middle
  }
}

TEST(Exports, TheSheetEscapesEveryTextAndStandsWithTheOtherExports) {
  fs::path dir = fresh_dir("exports-sheet-texts");
  // A unit text that is markup, as a data file may hold it: drawn in feet,
  // written as text.
  support::Outcome r = support::execute("wsprofile", "--data - --html '" + (dir / "s.html").string() + "'",
                                        "\"<b>&'x</b>\",200.,2.5,.8,.012,.025,25.,.0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string sheet = read_file(dir / "s.html");
  EXPECT_EQ(sheet.find("<b>"), std::string::npos);
  EXPECT_NE(sheet.find("&quot;&lt;b&gt;&amp;&#39;x&lt;/b&gt;&quot;"), std::string::npos);
  EXPECT_NE(sheet.find("data: standard input"), std::string::npos);
  EXPECT_EQ(sheet_report(sheet), r.out);

  // On standard output: the sheet in place of the report, which it holds.
  support::Outcome out = support::execute("critbisect", "--html -");
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(sheet_report(out.out), support::golden_report("critbisect"));

  // Without gnuplot the sheet is made, and says why it has no picture.
  support::Outcome bare = support::execute("critbisect", "--html -", "", "PATH=/nonexistent");
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.out.find("No picture: gnuplot, which draws it, was not found on PATH"), std::string::npos);

  // A study has no sheet: refused before it runs, nothing written.
  support::Outcome study = support::execute("critbisect", "--vary Q=1:3:1 --csv '" + (dir / "q.csv").string() +
                                                              "' --html '" + (dir / "q.html").string() + "'");
  EXPECT_EQ(study.status, 2);
  EXPECT_EQ(study.out, "");
  EXPECT_EQ(study.err, "critbisect: --html: \"" + (dir / "q.html").string() +
                           "\": a calculation sheet is of one run; a study writes --csv, --json and --plot\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"s.html"});
}

}  // namespace
