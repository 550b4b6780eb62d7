// Exports through the executables, for every program that records a
// series: --csv parses as CSV with one row per recorded row of the main
// series; --json parses and names every data item with its unit; --plot
// writes a valid SVG (one point per recorded row of the main series), PNG
// and PDF; hostile file names and texts run nothing; without gnuplot,
// --plot is one line and exit 2; the report stays as it is.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
std::size_t main_rows(const console::Program& program) {
  return support::recorded(program).of(program.series.front()).size();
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

TEST(Exports, EveryProgramsSeriesThroughTheExecutable) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports";
  fs::create_directories(dir);
  for (const console::Program* program : programs::all_programs) {
    if (program->series.empty()) continue;
    SCOPED_TRACE(program->name);
    const console::Series& main = program->series.front();
    std::size_t rows = main_rows(*program);
    EXPECT_GT(rows, 0u);

    support::Run csv = support::execute(program->name, "--csv -");
    EXPECT_EQ(csv.status, 0) << csv.err;
    std::vector<std::vector<std::string>> records = parse_csv(csv.out);
    ASSERT_EQ(records.size(), rows + 1);
    bool sets = records[0][0] == "set";
    EXPECT_EQ(records[0].size(), main.columns.size() + (sets ? 1 : 0));
    for (std::size_t i = 0; i < main.columns.size(); ++i) {
      std::string head = main.columns[i].name;
      if (*main.columns[i].unit != '\0') head += std::string(" (") + main.columns[i].unit + ")";
      EXPECT_EQ(records[0][i + (sets ? 1 : 0)], head);
    }
    for (std::size_t r = 1; r < records.size(); ++r)
      for (const std::string& field : records[r]) {
        char* end = nullptr;
        std::strtod(field.c_str(), &end);
        EXPECT_EQ(*end, '\0') << field;
      }

    support::Run json = support::execute(program->name, "--json -");
    EXPECT_EQ(json.status, 0) << json.err;
    nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["program"], program->name);
    EXPECT_EQ(doc["complete"], true);
    for (const nlohmann::json& item : doc["data"]) {
      const std::string name = item["name"].get<std::string>(), unit = item["unit"].get<std::string>();
      bool declared = false;
      for (const console::DataRecord& record : program->layout)
        for (const console::DataItem& d : record.items) declared = declared || (name == d.name && unit == d.unit);
      EXPECT_TRUE(declared) << item.dump();
    }

    for (const char* ending : {".svg", ".png", ".pdf"}) {
      SCOPED_TRACE(ending);
      fs::path picture = dir / (std::string(program->name) + ending);
      fs::remove(picture);
      support::Run plot = support::execute(program->name, "--plot '" + picture.string() + "'");
      EXPECT_EQ(plot.status, 0) << plot.err;
      std::string bytes = read_file(picture);
      if (std::string(ending) == ".svg") {
        EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
        EXPECT_NE(bytes.find("</svg>"), std::string::npos);
        EXPECT_EQ(points_of(bytes, main.title), rows);
      } else if (std::string(ending) == ".png") {
        EXPECT_EQ(bytes.rfind("\x89PNG", 0), 0u);
      } else {
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
      }
    }
  }
}

TEST(Exports, ARunStoppedByAFaultStillWritesWhatItRecordedAndSaysSo) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports-fault";
  fs::create_directories(dir);
  for (const console::Program* program : programs::all_programs) {
    if (program->data.empty() || program->plot == nullptr) continue;
    SCOPED_TRACE(program->name);
    // The first half of the built-in items: out of data part way.
    std::string data;
    std::size_t items = 0;
    for (std::string_view line : program->data) items += console::split_data_line(line, "DATA").size();
    std::size_t kept = 0;
    for (std::string_view line : program->data)
      for (const console::SplitItem& item : console::split_data_line(line, "DATA"))
        if (kept++ < items / 2) data += (item.quoted ? "\"" + item.text + "\"" : item.text) + "\n";
    fs::path picture = dir / (std::string(program->name) + ".svg");
    fs::path json = dir / (std::string(program->name) + ".json");
    support::Run run = support::execute(program->name, "--data - --plot '" + picture.string() + "' --json '" +
                                                           json.string() + "'", data);
    EXPECT_EQ(run.status, 1) << run.err;
    nlohmann::json doc = nlohmann::json::parse(read_file(json));
    EXPECT_EQ(doc["complete"], false);
    EXPECT_EQ(doc["stopped by"].get<std::string>().rfind("Out of DATA", 0), 0u);
    EXPECT_NE(read_file(picture).find("run stopped: Out of DATA"), std::string::npos);
  }
}

TEST(Exports, TheReportIsTheSameWithAnExportToAFile) {
  fs::path dir = fs::path(SUITE_TEST_TMP) / "exports-report";
  fs::create_directories(dir);
  for (const console::Program* program : programs::all_programs) {
    if (program->series.empty() || std::string(program->name) == "wsprofile") continue;  // its clock line
    SCOPED_TRACE(program->name);
    std::string plain = support::execute(program->name, "").out;
    std::string args = "--csv '" + (dir / "a.csv").string() + "' --json '" + (dir / "a.json").string() + "' --plot '" +
                       (dir / "a.svg").string() + "'";
    support::Run exported = support::execute(program->name, args);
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
  support::Run run = support::execute("critbisect", "--plot '" + (dir / "a'\\''b\"c;system('\\''touch pwned'\\'')\nd.svg").string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_FALSE(fs::exists(fs::path(SUITE_TEST_TMP).parent_path() / "exec" / "Exports.HostileFileNamesAreWrittenAsNamedAndRunNothing" / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);  // the picture alone

  // A unit text with gnuplot's quote and command characters: the set is
  // drawn (in feet, as any text but "SI" is) and nothing runs.
  fs::path ws = dir / "ws.svg";
  support::Run unit = support::execute(
      "wsprofile", "--data - --plot '" + ws.string() + "'",
      "\"SI'; system('touch pwned'); `touch pwned` @x\",200.,2.5,.8,.012,.025,25.,.0\n");
  EXPECT_EQ(unit.status, 0) << unit.err;
  EXPECT_NE(read_file(ws).find("</svg>"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(SUITE_TEST_TMP).parent_path() / "exec" / "Exports.HostileFileNamesAreWrittenAsNamedAndRunNothing" / "pwned"));

  // Texts from data reach gnuplot only through gnuplot_text.
  for (std::string text : {"SI'; system('touch pwned'); '", "`touch pwned`", "a\nb", "@macro", "\\' x"}) {
    std::string safe = console::gnuplot_text(text);
    EXPECT_EQ(safe.find_first_of("'`\n\\@\"!"), std::string::npos) << safe;
  }
}

TEST(Exports, WithoutGnuplotAPictureIsOneLineAndTheReportStillRuns) {
  // PATH without gnuplot: the directory of the executables alone.
  support::Run plot = support::execute("critbisect", "--plot x.svg", "", "PATH=/nonexistent");
  EXPECT_EQ(plot.status, 2);
  EXPECT_EQ(plot.out, "");
  EXPECT_EQ(plot.err, "critbisect: --plot needs gnuplot, which was not found on PATH\n");
  support::Run plain = support::execute("critbisect", "", "", "PATH=/nonexistent");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, support::golden_report("critbisect"));

  support::Run unwritable = support::execute("critbisect", "--csv /nonexistent/dir/x.csv");
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err, "critbisect: cannot write \"/nonexistent/dir/x.csv\": No such file or directory\n");
  support::Run format = support::execute("critbisect", "--plot x.gif");
  EXPECT_EQ(format.status, 2);
  EXPECT_EQ(format.err, "critbisect: --plot draws a .svg, .png or .pdf file\n");
}

}  // namespace
