// Homologous resizing of a turbomachine to a required head and discharge.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "accurate/homologous.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data: the heads, discharges and efficiencies of the measured
// characteristic, one line each, then the sizing line.
constexpr std::size_t kEfficiencies = 2, kSizing = 3;
support::DataLines built_in() { return support::data_of(programs::homologous); }
// One data record as the console records it: every item by its layout name
// (H1, Q and E by their point 1 to 15), its decimal and its single.
accurate::RunView record_of(const support::DataLines& data) {
  support::Items items(data);
  accurate::RunView run;
  for (const char* table : {"H1", "Q", "E"})
    for (int i = 1; i <= 15; ++i) run.items.push_back(items.item(table, i));
  for (const char* name : {"HH", "QQ", "NSYN", "D1", "N1"}) run.items.push_back(items.item(name));
  return run;
}
accurate::HomologousMachine built_in_machine() { return accurate::HomologousMachine::of(record_of(built_in())); }

// The numbers after a line's label ("D,N= 51.01563  366.6748 " gives both).
std::vector<double> values_of(const std::string& line) { return numbers_in(line.substr(line.find('=') + 1)); }

// The report line that starts with `label`.
std::string line_starting(const support::Outcome& run, const std::string& label, int which = 0) {
  for (const std::string& line : lines_of(run.out)) {
    if (line.rfind(label, 0) == 0 && which-- == 0) return line;
  }
  ADD_FAILURE() << "no line " << label;
  return label;
}

TEST(Homologous, SizingDeliversTheRequiredPointAtBestEfficiency) {
  support::Outcome run = support::run(programs::homologous);
  ASSERT_EQ(run.status, 0);
  const accurate::HomologousMachine m = built_in_machine();
  const int ii = 7;  // E = 88 at point 7
  EXPECT_EQ(m.best(), ii);
  EXPECT_EQ(values_of(line_starting(run, "II,E(I)=")), (std::vector<double>{ii, 88}));
  std::vector<double> dn = values_of(line_starting(run, "D,N="));
  // Equal head and discharge coefficients: the sized machine delivers HH = 60
  // and QQ = 200 at the best-efficiency point. Seven printed digits of D and
  // N give about 5e-7 relative each, five factors at most.
  double d = dn.at(0) / m.D1, n = dn.at(1) / m.N1;
  EXPECT_NEAR(n * n * d * d * m.H1[ii - 1], m.HH, m.HH * 4e-6);
  EXPECT_NEAR(n * d * d * d * m.Q[ii - 1], m.QQ, m.QQ * 4e-6);
}

TEST(Homologous, ResizedTablesFollowTheHomologousRelations) {
  support::Outcome run = support::run(programs::homologous);
  ASSERT_EQ(run.status, 0);
  const accurate::HomologousMachine m = built_in_machine();
  std::vector<double> chosen = values_of(line_starting(run, "D,N,QQ="));
  std::vector<double> candidates = values_of(line_starting(run, "N,NN1,NN2="));
  // Candidates NSYN/k and NSYN/(k+1) around the computed speed; the nearer is chosen.
  double n = candidates.at(0), nn1 = candidates.at(1), nn2 = candidates.at(2);
  EXPECT_EQ(nn1, m.speed_above(n));
  EXPECT_EQ(nn2, m.speed_below(n));
  EXPECT_LT(nn2, n);
  EXPECT_GT(nn1, n);
  EXPECT_EQ(chosen.at(1), (nn1 - n < n - nn2) ? nn1 : nn2);

  double speed = chosen.at(1) / m.N1, diameter = chosen.at(0) / m.D1;
  double head_ratio = std::pow(speed * diameter, 2);
  double flow_ratio = speed * std::pow(diameter, 3);
  std::vector<double> heads = values_of(line_starting(run, "H="));
  std::vector<double> flows = values_of(line_starting(run, "Q=", 1));
  ASSERT_EQ(heads.size(), 15u);
  ASSERT_EQ(flows.size(), 15u);
  // Printed to one decimal: half a unit of it, plus the digits of D and N.
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(heads[i], m.H1[i] * head_ratio, 0.05 + 1e-4);
    EXPECT_NEAR(flows[i], m.Q[i] * flow_ratio, 0.05 + 1e-4);
  }
  // The diameter is chosen to keep the required head at the best point; the
  // discharge there is the QQ printed.
  EXPECT_NEAR(heads[6], m.HH, 0.05);
  EXPECT_NEAR(flows[6], chosen.at(2), 0.05 + 1e-4);
}

TEST(Homologous, FirstOfEqualMaximaIsTheBestPoint) {
  struct Case {
    std::string efficiencies;
    double ii;
  } cases[] = {
      {" 69., 75., 80., 83.7, 86., 88., 88., 87.4, 86.3, 88., 82., 79., 75., 71., 66.5", 6},
      {" 50,50,50,50,50,50,50,50,50,50,50,50,50,50,50", 1},
      {" 1,2,3,4,5,6,7,8,9,10,11,12,13,14,90", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.efficiencies);
    support::Outcome run = support::run(programs::homologous, support::with_line(built_in(), kEfficiencies, c.efficiencies));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(values_of(line_starting(run, "II,E(I)=")).at(0), c.ii);
  }
}

TEST(Homologous, SpeedMidwayBetweenCandidatesTakesTheLowerOne) {
  // HH = H1(7) and QQ = Q(7) keep D = D1 and N = N1 exactly; with NSYN = 3600
  // the candidates around 1500 are 1800 and 1200.
  struct Case {
    const char* sizing;
    const char* sized;
    const char* candidates;
    const char* chosen;
  } cases[] = {
      {" 45., 345., 3600., 72., 1500", "D,N= 72  1500 ", "N,NN1,NN2= 1500  1800  1200 ", "D,N,QQ= 90  1200  539.0625 "},
      {" 45., 345., 3600., 72., 1499", "D,N= 72  1499 ", "N,NN1,NN2= 1499  1800  1200 ", "D,N,QQ= 89.94  1200 "},
      {" 45., 345., 3600., 72., 1501", "D,N= 72  1501 ", "N,NN1,NN2= 1501  1800  1200 ", "D,N,QQ= 60.04  1800 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizing);
    support::Outcome run = support::run(programs::homologous, support::with_line(built_in(), kSizing, c.sizing));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(line_starting(run, "D,N="), c.sized);
    EXPECT_EQ(line_starting(run, "N,NN1,NN2="), c.candidates);
    EXPECT_EQ(line_starting(run, "D,N,QQ=").rfind(c.chosen, 0), 0u) << line_starting(run, "D,N,QQ=");
  }
}

TEST(Homologous, FaultsStopTheRunAndKeepTheReport) {
  struct Case {
    std::vector<std::string> data;
    const char* last_line;  // the last line printed before the fault
    const char* err;
  } cases[] = {
      // The sized speed 366.67 is above NSYN: floor(NSYN/N) = 0 and NSYN/0.
      {support::with_item(built_in(), kSizing, 2, " 300."), "D,N= 51.01563  366.6748 ", "homologous: Division by zero\n"},
      // No efficiency above 0: II stays 0 and the sizing divides by Q(0) = 0.
      {support::with_line(built_in(), kEfficiencies, " 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       "HH, QQ, NSYN, D1, N1= 60  200  3600  72  225 ", "homologous: Division by zero\n"},
      // The sizing items are read after the best point is printed.
      {support::first_items(built_in(), 45 + 4), "II,E(I)= 7  88 ", "homologous: Out of DATA (reading N1, line 4); the data are one item short\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_line);
    support::Outcome run = support::run(programs::homologous, c.data);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(lines_of(run.out).back(), c.last_line);
  }
}

// The check's rows for a run of the program on `data`, from the figures it
// printed: D and N on the "D,N=" line, D and QQ on the "D,N,QQ=" line.
std::vector<accurate::Row> checked(const support::DataLines& data) {
  support::Outcome run = support::run(programs::homologous, data);
  EXPECT_EQ(run.status, 0);
  accurate::RunView record = record_of(data);
  auto add = [&](const char* name, const std::string& line, std::size_t which) {
    std::size_t label = line.find('=') + 1;
    support::NumberText number = support::number_texts_in(line.substr(label)).at(which);
    accurate::Result result;
    result.name = name;
    result.printed = line.substr(label + number.begin, number.end - number.begin);
    record.results.push_back(result);
  };
  add("D", line_starting(run, "D,N="), 0);
  add("N", line_starting(run, "D,N="), 1);
  add("DSYNC", line_starting(run, "D,N,QQ="), 0);
  add("QQ", line_starting(run, "D,N,QQ="), 2);
  return accurate::homologous(record);
}

TEST(Homologous, CheckOnTheBuiltInDataIsQuietAndOk) {
  support::Outcome run = support::execute("homologous", "--check");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(support::golden_report("homologous"), 0), 0u);
  // The accurate figures of docs/accuracy.md.
  const char* figures[] = {"51.015631", "366.674848", "51.9615242", "207.485253"};
  std::vector<accurate::Row> rows = checked(built_in());
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].quantity);
    EXPECT_TRUE(rows[i].ok());
    EXPECT_EQ(accurate::shown(rows[i].accurate.value(), "%.9g"), figures[i]);
  }
}

TEST(Homologous, CheckedSizesDeliverTheDutyByTheHomologousRelations) {
  const char* sizings[] = {
      " 80., 250., 3600., 72., 225",  // a higher duty
      " 45., 300., 1800., 60., 900",  // a smaller measured machine, another synchronous speed
      " 60.3, 201.7, 3600., 72.1, 225.3",  // data that single precision rounds
  };
  for (const char* sizing : sizings) {
    SCOPED_TRACE(sizing);
    support::DataLines data = support::with_line(built_in(), kSizing, sizing);
    const accurate::HomologousMachine m = accurate::HomologousMachine::of(record_of(data));
    std::vector<accurate::Row> rows = checked(data);
    ASSERT_EQ(rows.size(), 4u);
    for (const accurate::Row& row : rows) EXPECT_TRUE(row.ok()) << row.quantity << ": " << row.reason;
    // Equal head and discharge coefficients at the best point (7).
    double d = *rows[0].accurate / m.D1, n = *rows[1].accurate / m.N1;
    EXPECT_NEAR(n * n * d * d * m.H1[6], m.HH, m.HH * 1e-12);
    EXPECT_NEAR(n * d * d * d * m.Q[6], m.QQ, m.QQ * 1e-12);
    // At the synchronous speed NSYN/k the head is kept and the discharge follows.
    double chosen = m.chosen_speed(), k = std::round(m.NSYN / chosen);
    EXPECT_EQ(chosen, std::floor(m.NSYN / k));
    double ds = *rows[2].accurate / m.D1, ns = chosen / m.N1;
    EXPECT_NEAR(ns * ns * ds * ds * m.H1[6], m.HH, m.HH * 1e-12);
    EXPECT_NEAR(*rows[3].accurate, ns * ds * ds * ds * m.Q[6], m.QQ * 1e-12);
  }
}

TEST(Homologous, DataWarningsNameTheItem) {
  struct Case {
    support::DataLines data;
    std::vector<std::string> warnings;
  } cases[] = {
      {built_in(), {}},
      {support::with_item(built_in(), 0, 2, "-55"), {"H1(3) = -55: a negative measured head"}},
      {support::with_item(built_in(), 1, 1, "-228"), {"Q(2) = -228: a negative measured discharge"}},
      {support::with_line(built_in(), kEfficiencies, " 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"),
       {"E: no efficiency above 0, so the machine has no best point"}},
      {support::with_item(built_in(), kSizing, 0, "0"), {"HH = 0: the required head must be positive"}},
      {support::with_item(built_in(), kSizing, 1, "-200"), {"QQ = -200: the required discharge must be positive"}},
      {support::with_item(built_in(), kSizing, 2, "0"), {"NSYN = 0: the synchronous speed must be positive"}},
      // The documented stop, warned of before it: the sized speed (the
      // "D,N=" line's 366.6748) above NSYN.
      {support::with_item(built_in(), kSizing, 2, " 300."),
       {"NSYN = 300: below the sized speed 366.6748, so no synchronous speed divides it and the run stops after the "
        "D,N= line (Division by zero)"}},
      {support::with_item(built_in(), kSizing, 3, "0"), {"D1 = 0: the measured diameter must be positive"}},
      {support::with_item(built_in(), kSizing, 4, "-225"), {"N1 = -225: the measured speed must be positive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.warnings));
    EXPECT_EQ(accurate::homologous_data(record_of(c.data)), c.warnings);
  }
  // An item that does not read as a number is recorded as NaN: no warning.
  accurate::RunView unread = record_of(built_in());
  unread.items.back().decimal = std::nan("");
  EXPECT_EQ(accurate::homologous_data(unread), std::vector<std::string>{});
}

TEST(Homologous, RecordedPointsAndSizingsAreThePrintedOnes) {
  const console::Series& points = programs::homologous.method.series[0];
  const console::Series& sizing = programs::homologous.method.series[1];
  support::Recorded recording = support::recorded(programs::homologous);
  ASSERT_EQ(recording.status, 0) << recording.err;
  support::Outcome run;
  run.out = recording.out;

  // Each table line: its label, then one template use per recorded point.
  struct Line {
    const char* label;
    int which;            // the how-many-th line with that label
    std::size_t column;   // of the point series
    const char* tmpl;
  } lines[] = {
      {"H1=", 0, 2, "##.# "}, {"Q=", 0, 1, "###.# "}, {"E=", 0, 3, "##.# "},
      {"H=", 0, 5, " ###.#"}, {"Q=", 1, 4, " ###.#"},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(std::string(l.label) + " " + std::to_string(l.which));
    std::string printed = l.label;
    std::size_t n = 0;
    for (const console::RecordedRow& row : recording.rows) {
      if (row.series != &points) continue;
      EXPECT_EQ(row.values[0], static_cast<float>(++n));
      printed += console::format_with(console::parse_template(l.tmpl), row.values[l.column]);
    }
    EXPECT_EQ(n, 15u);
    EXPECT_EQ(line_starting(run, l.label, l.which), printed);
  }

  // The two sizings, in free format: D and N at the required duty, then D,
  // N and QQ at the chosen speed.
  std::vector<const console::RecordedRow*> sizings;
  for (const console::RecordedRow& row : recording.rows)
    if (row.series == &sizing) sizings.push_back(&row);
  ASSERT_EQ(sizings.size(), 2u);
  EXPECT_EQ(line_starting(run, "D,N="),
            "D,N=" + console::free_format(sizings[0]->values[0]) + console::free_format(sizings[0]->values[1]));
  std::string chosen = "D,N,QQ=";
  for (float value : sizings[1]->values) chosen += console::free_format(value);
  EXPECT_EQ(line_starting(run, "D,N,QQ="), chosen);
}

}  // namespace
