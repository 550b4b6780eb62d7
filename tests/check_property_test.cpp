// Every program's check on data it was not shown: many data sets made from
// its built-in data (every number item changed by a factor of 0.5 to 2, from
// a fixed seed), each number item alone set to an edge (0, its negative,
// 1E30), and the hard cases met before. Each check must end within a budget
// of work as the numerics count it (not of seconds), give finite accurate
// values, and agree with the same check at a thousandth of its tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "accurate/accurate.h"
#include "tests/support/data.h"
#include "tests/support/run.h"

namespace {

// The work a data set's check may take on data changed moderately (the
// costliest, reservoirempty's marches, take about 100,000), and on any data:
// the limit at which the check stops without accurate answers, and one more
// step of a march, the most a tool spends at once.
constexpr long kSoundWorkPerSet = 250'000;
constexpr long kAnyWorkPerSet = accurate::kCheckWork + 4;
// The steps a program may march here, far fewer than a user's run allows:
// data that the program cannot finish give no check to make.
constexpr long kMarchLimit = 200'000;
constexpr int kChangedSets = 50;

// A number item of the data lines: where it stands, and as it is written.
struct NumberItem {
  std::size_t line = 0, item = 0;
  double value = 0;
  bool whole = false;  // written without a point or an exponent
  std::string mark;    // a type mark after it ("!", "#"), or ""
  int most = 0;        // the largest value the program takes, 0: no limit of its own
};

std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
  return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// The number items of a program's built-in data that a change leaves its
// layout: every one but the counts of records (pipes, sets), named as the
// built-in run's record names the items, in the order they are read.
std::vector<NumberItem> number_items(const app::Program& program, const support::DataLines& lines) {
  const accurate::RunView record = support::run(program).view;
  std::set<std::string> counts;
  // Every record and item of the layout once.
  for (const console::DataRecord& r : program.method.layout)
    if (r.count != nullptr) counts.insert(r.count);
  auto most_of = [&](const char* name) {
    // Every record and item of the layout once.
    for (const console::DataRecord& r : program.method.layout)
      for (const console::DataItem& item : r.items)
        if (std::string(item.name) == name) return item.most;
    return 0;
  };
  std::vector<NumberItem> found;
  std::size_t read = 0;
  // Every item of every line once.
  for (std::size_t line = 0; line < lines.size(); ++line) {
    std::vector<std::string> items = support::items_of(lines[line]);
    for (std::size_t item = 0; item < items.size(); ++item, ++read) {
      if (read >= record.items.size()) break;
      const char* name = record.items[read].name;
      std::string text = trimmed(items[item]);
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      std::string mark = end != nullptr ? std::string(end) : "";
      if (text.empty() || text[0] == '"' || end == text.c_str() || (mark != "" && mark != "!" && mark != "#") ||
          counts.count(name) > 0)
        continue;
      bool whole = text.find_first_of(".Ee") == std::string::npos;
      found.push_back({line, item, value, whole, mark, most_of(name)});
    }
  }
  EXPECT_EQ(read, record.items.size()) << program.name << ": the record names every item read";
  return found;
}

// `value` written as the item is: whole, or in seven significant digits,
// with its type mark.
std::string written(const NumberItem& item, double value) {
  char text[48];
  std::snprintf(text, sizeof text, item.whole ? "%.0f" : "%.7G", value);
  return text + item.mark;
}

// The item changed by `factor`: a whole number stays one, within the
// program's largest value, and a count of at least 1 stays so.
std::string changed(const NumberItem& item, double factor) {
  if (!item.whole) return written(item, item.value * factor);
  double whole = std::round(item.value * factor);
  if (item.most > 0) whole = std::fmin(whole, item.most);
  if (item.value >= 1) whole = std::fmax(whole, 1);
  return written(item, whole);
}

// A factor of 0.5 to 2, evenly spread in its logarithm, from a 32-bit
// generator whose sequence the standard fixes.
double factor(std::mt19937& random) { return 0.5 * std::pow(4.0, random() / 4294967296.0); }

std::string joined(const support::DataLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " / ") + line;
  return text;
}

// The program run on `lines` and its check made again finer: within its
// budget of work, finite, and in agreement.
void expect_sound_check(const app::Program& program, const support::DataLines& lines, long work_per_set) {
  SCOPED_TRACE(joined(lines));
  long before = accurate::work_done();
  support::Outcome run = support::run(program, support::data_list(lines), kMarchLimit);
  long work = accurate::work_done() - before;
  if (run.status != 0) return;  // a fault, which the program's own tests cover: no check to make
  std::set<int> sets;
  for (const accurate::Result& result : run.view.results) sets.insert(result.group);
  const long set_count = static_cast<long>(std::max<std::size_t>(1, sets.size()));
  EXPECT_LE(work, work_per_set * set_count);
  if (work >= accurate::kCheckWork * set_count) return;  // stopped at its limit: no answers to compare

  std::vector<accurate::Row> finer;
  {
    accurate::Finer tighter(1e-3);
    finer = accurate::run_check(program.check, run.view, app::kTolerance);
  }
  ASSERT_EQ(finer.size(), run.rows.size());
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    const accurate::Row &row = run.rows[i], &fine = finer[i];
    SCOPED_TRACE(row.quantity + ": " + row.reason);
    ASSERT_EQ(row.accurate.has_value(), fine.accurate.has_value()) << fine.reason;
    if (!row.accurate) continue;
    EXPECT_TRUE(std::isfinite(*row.accurate)) << *row.accurate;
    EXPECT_TRUE(row.allowed >= 0) << row.allowed;
    EXPECT_LE(std::fabs(*row.accurate - *fine.accurate), 1e-2 * row.allowed + 1e-12 * std::fabs(*fine.accurate))
        << "accurate " << *row.accurate << ", finer " << *fine.accurate << ", allowed " << row.allowed;
  }
}

TEST(CheckProperty, ChangedBuiltInDataGiveSoundChecks) {
  std::mt19937 random(20260102);
  for (const app::Program* program : programs::all_programs) {
    if (program->check == nullptr) continue;
    SCOPED_TRACE(program->name);
    const support::DataLines built_in = support::data_of(*program);
    const std::vector<NumberItem> items = number_items(*program, built_in);
    if (items.empty()) continue;  // a program without data
    // Every changed data set once.
    for (int set = 0; set < kChangedSets; ++set) {
      support::DataLines lines = built_in;
      for (const NumberItem& item : items)
        lines = support::with_item(lines, item.line, item.item, changed(item, factor(random)));
      expect_sound_check(*program, lines, kSoundWorkPerSet);
    }
  }
}

TEST(CheckProperty, EachNumberItemAtAnEdgeGivesASoundCheck) {
  for (const app::Program* program : programs::all_programs) {
    if (program->check == nullptr) continue;
    SCOPED_TRACE(program->name);
    const support::DataLines built_in = support::data_of(*program);
    for (const NumberItem& item : number_items(*program, built_in))
      for (const std::string& edge : {std::string("0"), written(item, -item.value), std::string("1E30")})
        expect_sound_check(*program, support::with_item(built_in, item.line, item.item, edge), kAnyWorkPerSet);
  }
}

// A program's cheap test that its check gives no warning, on changed data
// and at edges, at three tolerances: wherever it says so, every row of the
// check is ok; and it says so often enough to be worth asking.
TEST(CheckProperty, ACheckSureToBeOkGivesOkRowsAlone) {
  std::mt19937 random(20270104);
  for (const app::Program* program : programs::all_programs) {
    if (program->check_sure_ok == nullptr) continue;
    SCOPED_TRACE(program->name);
    const support::DataLines built_in = support::data_of(*program);
    const std::vector<NumberItem> items = number_items(*program, built_in);
    std::vector<support::DataLines> cases = {built_in};
    // Moderate changes, wide ones (a factor of 0.1 to 10), and each number
    // item alone at an edge.
    for (int set = 0; set < 400; ++set) {
      support::DataLines lines = built_in;
      for (const NumberItem& item : items)
        lines = support::with_item(lines, item.line, item.item,
                                   changed(item, set < 200 ? factor(random) : std::pow(factor(random), 3.32)));
      cases.push_back(lines);
    }
    for (const NumberItem& item : items)
      for (const std::string& edge : {std::string("0"), written(item, -item.value), std::string("1E30")})
        cases.push_back(support::with_item(built_in, item.line, item.item, edge));
    int sure = 0, asked = 0;
    for (const support::DataLines& lines : cases) {
      SCOPED_TRACE(joined(lines));
      support::Outcome run = support::run(*program, support::data_list(lines), kMarchLimit);
      if (run.status != 0) continue;
      for (double tolerance : {0.01, 0.001, 0.1}) {
        ++asked;
        if (!program->check_sure_ok(run.view, tolerance)) continue;
        ++sure;
        for (const accurate::Row& row : accurate::run_check(program->check, run.view, tolerance))
          EXPECT_EQ(row.status, accurate::Status::Ok) << "at " << tolerance << ": " << row.quantity << " printed "
                                                      << row.printed << ": " << row.reason;
      }
    }
    EXPECT_GT(sure, asked / 4) << sure << " of " << asked;
  }
}

// The program named so.
const app::Program& program_named(const std::string& name) {
  for (const app::Program* program : programs::all_programs)
    if (program->name == name) return *program;
  throw std::invalid_argument("no program " + name);
}

TEST(CheckProperty, HardCasesGiveSoundChecks) {
  struct Case {
    const char* program;
    support::DataLines lines;  // empty: the built-in data
    std::size_t line = 0, item = 0;
    const char* text = nullptr;  // replaces that item, if given
  } cases[] = {
      // Roots where neighbouring doubles lie farther apart than 1e-15.
      {"newtonroot", {"100.,10.,-2.,5.,.5,10."}},
      {"newtonroot", {"60,1.,-.5,1.,1.5708,.95"}},
      {"newtonroot", {"-200.,0.,1.,0.,1.,10."}},
      {"newtonroot", {"1E6,1.,-.5,1.,1.5708,.95"}},
      {"newtonroot", {"-64.,0.,1.,0.,1.,3."}},
      {"newtonroot", {"-2.,0,1.,0.,1.,1."}},
      {"regulafalsi", {"3.,2.,1E20,9.806,29.,1E-4"}},
      // An integrand the quadrature cannot resolve, and one angle step.
      {"sleeveloss", {"2.,.5,.8,8.,1E-4,.001,1200.,36,1E9"}},
      {"sleeveloss", {"2.,.5,.8,8.,1E-4,.001,1200.,1,3.1416"}},
      {"critbisect", {"1E38,1E38,1E38,1E38"}},
      {"reservoirdrain",
       {"4.74127,.100111,.0107195,1.58328,.0351474,.000109616,19.2122!,350.654!,3.05487,1.17805,9.84442,.1637"}},
      {"reservoirdrain", {"4.,.1,.01,1.5,.04,.0001,20!,300!,-0,1.,9.806001,.15"}},
      {"reservoirdrain", {"4.,.1,.01,1.5,.04,.0001,20!,0!,3.1416,1.,9.806001,.15"}},
      {"minorlosses", {"2.,.00002,.0004,20000.,120.,0.,32.2,3.1416,.022"}},
      {"gatemoment", {".5,.65,9806.,.5,50.,3"}},
      {"parallelpipes",
       {"3,12.,2.,.00003,80.,100.,80.,32.2,15", "3000.,4.,.001", "2000.,.6667,.0001", "4000.,1.3333,.0008"}},
      {"pumpjunction",
       {"1,9.806,1E-6,20,2.", "200.,-.5,-.05,-.001", "10.,20000.,1.,.0001", "20.,500.,2.,.00005"}},
      {"pumpjunction", {}, 0, 3, "24"},
      {"pumpjunction", {}, 0, 3, "30"},
      {"homologous",
       {"60.,57.5,55.,52.5,50.,47.5,45.,42.5,40.,37.5,35.,32.5,30.,27.5,25.",
        "200.,228.,256.,280.,303.,330.,345.,362.,382.,396.,411.,425.,438.,449.,459.",
        "69.,75.,80.,83.7,86.,87.3,88.,87.4,86.3,84.4,82.,79.,75.,71.,66.5", "45,345,3600.,72.,225"}},
      {"parabolicarea", {"6320.,10.,348.,692.,1217.,2133.", "6330."}},
  };
  for (const Case& c : cases) {
    const app::Program& program = program_named(c.program);
    SCOPED_TRACE(c.program);
    support::DataLines lines = c.lines.empty() ? support::data_of(program) : c.lines;
    if (c.text != nullptr) lines = support::with_item(lines, c.line, c.item, c.text);
    expect_sound_check(program, lines, kAnyWorkPerSet);
  }
}

}  // namespace
