// Water-surface profiles: depths by bisection, control choice, Simpson
// stepping and the table, over the built-in sets and edge-case data.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accurate/wsprofile.h"
#include "programs/wsprofile/wsprofile.h"
#include "tests/support/data.h"
#include "tests/support/items.h"
#include "tests/support/run.h"

namespace {

using support::lines_of;
using support::numbers_in;

// The built-in data sets, one line each, as the program holds them.
support::DataLines built_in() { return support::data_of(programs::wsprofile); }

const double kCriticalHalfWidth = 30.0 / 65536.0;  // half the last bracket of [0, 30] after 15 halvings
const double kNormalHalfWidth = 40.0 / 65536.0;    // half the last bracket of [0, 40] after 15 halvings

// The channel of one data set in double precision: the physical relations
// the report must satisfy.
using Channel = accurate::WsChannel;

// The channel of the data line `line`, its numbers as decimals.
Channel channel_of(const std::string& line) {
  support::Items items({line});
  return {items.text(),    items.single(), items.single(), items.single(),
          items.single(), items.single(), items.single(), items.single()};
}

// 1 - Froude number squared: zero at the critical depth, rising with it.
double critical(const Channel& ch, double y) { return 1 - ch.froude2(y); }
// 1 - Sf/S0 with Manning's friction slope: zero at the normal depth, rising with it.
double manning(const Channel& ch, double y) { return 1 - ch.friction(y) / ch.S0; }

struct Row {
  double x, y, e, fm;
};

// The report of one data set.
struct Set {
  std::string units;
  bool has_normal = false;
  double yn = 0, yc = 0, yd = 0;
  std::string control;  // the control line's text up to its number
  std::vector<Row> rows;
  bool waits = false;  // ends with "Press any key to continue"
};

std::vector<Set> sets_of(const std::string& out) {
  std::vector<Set> sets;
  bool in_table = false;
  for (const std::string& line : lines_of(out)) {
    if (line == "SI UNITS" || line == "  USC UNITS") {
      sets.push_back({});
      sets.back().units = line;
      in_table = false;
    } else if (sets.empty()) {
      continue;
    } else if (line.rfind(" NORMAL DEPTH=", 0) == 0) {
      sets.back().has_normal = true;
      sets.back().yn = numbers_in(line).at(0);
      sets.back().yc = numbers_in(line).at(1);
    } else if (line.rfind(" CRITICAL DEPTH=", 0) == 0) {
      sets.back().yc = numbers_in(line).at(0);
    } else if (line.find("DEPTH=") != std::string::npos && line.find("CONTROL") != std::string::npos) {
      std::size_t eq = line.find('=');
      sets.back().control = line.substr(0, eq + 1);
      sets.back().yd = numbers_in(line.substr(eq + 1)).at(0);
    } else if (line == " DISTANCE DEPTH ENERGY  F+M") {
      in_table = true;
    } else if (line == "Press any key to continue") {
      sets.back().waits = true;
      in_table = false;
    } else if (in_table && !line.empty()) {
      std::vector<double> v = numbers_in(line);
      EXPECT_EQ(v.size(), 4u) << line;
      if (v.size() == 4) sets.back().rows.push_back({v[0], v[1], v[2], v[3]});
    }
  }
  return sets;
}

// The printed depth lies within `half_width` (plus the last printed digit)
// of the sign change of `f`, which rises through zero.
template <class F>
void expect_root_within(F f, double printed, double half_width) {
  double h = half_width + 1e-6;
  EXPECT_LT(f(printed - h), 0) << "at " << printed;
  EXPECT_GT(f(printed + h), 0) << "at " << printed;
}

// Energy and F+M of every row agree with the depth printed beside them, to
// the printed digits (the depth's rounding propagated through the slope).
void expect_rows_consistent(const Channel& ch, const Set& set) {
  for (const Row& r : set.rows) {
    double de = std::abs(ch.energy(r.y + 1e-4) - ch.energy(r.y - 1e-4)) / 2e-4;
    double df = std::abs(ch.force(r.y + 1e-4) - ch.force(r.y - 1e-4)) / 2e-4;
    EXPECT_NEAR(r.e, ch.energy(r.y), 0.0005 * de + 0.0006) << "depth " << r.y;
    EXPECT_NEAR(r.fm, ch.force(r.y), 0.0005 * df + 0.6) << "depth " << r.y;
  }
}

// Distances grow from 0 to at most XL (a first pair may stay below the
// printed 0.1); depths move monotonically from the control depth toward
// `target` without passing it.
void expect_profile(const Set& set, double xl, double target) {
  ASSERT_GE(set.rows.size(), 2u);
  EXPECT_EQ(set.rows.front().x, 0);
  EXPECT_NEAR(set.rows.front().y, set.yd, 0.0005);
  double way = target > set.yd ? 1 : -1;
  for (std::size_t i = 1; i < set.rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_GE(set.rows[i].x, set.rows[i - 1].x);
    EXPECT_LE(set.rows[i].x, xl);
    EXPECT_GT(way * (set.rows[i].y - set.rows[i - 1].y), 0);
    EXPECT_LE(way * (set.rows[i].y - target), 0.0005);
  }
}

TEST(Wsprofile, WaitsForAKeyAfterEachProfileThatReachesTheChannelLength) {
  EXPECT_EQ(support::run(programs::wsprofile).keys, 2);  // the first and third profiles
}

TEST(Wsprofile, HeadingShowsTheDateAndTimeOfTheClock) {
  std::vector<std::string> lines = lines_of(support::run(programs::wsprofile).out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], std::string(18, ' ') + "DATE=01-02-2026 TIME=03:04:05");
}

TEST(Wsprofile, DepthsSatisfyTheCriticalAndManningConditions) {
  std::vector<Set> sets = sets_of(support::run(programs::wsprofile).out);
  ASSERT_EQ(sets.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("set " + std::to_string(i + 1));
    const Channel ch = channel_of(built_in()[i]);
    ASSERT_TRUE(sets[i].has_normal);
    expect_root_within([&](double y) { return critical(ch, y); }, sets[i].yc, kCriticalHalfWidth);
    expect_root_within([&](double y) { return manning(ch, y); }, sets[i].yn, kNormalHalfWidth);
  }
  EXPECT_LT(sets[0].yn, sets[0].yc);  // steep
  EXPECT_GT(sets[1].yn, sets[1].yc);  // mild
}

TEST(Wsprofile, ProfilesRunFromTheControlTowardTheirTargetDepth) {
  std::vector<Set> sets = sets_of(support::run(programs::wsprofile).out);
  ASSERT_EQ(sets.size(), 3u);

  // Set 1, steep, control depth 0 -> the critical depth, case 4: toward the
  // normal depth in 60 increments, so each row steps two of (YN - YC)*0.998/60.
  const Set& s1 = sets[0];
  EXPECT_EQ(s1.control, " CONTROL IS UPSTREAM, DEPTH=");
  EXPECT_EQ(s1.yd, s1.yc);
  expect_profile(s1, 200, s1.yn);
  EXPECT_NEAR(s1.rows[1].y - s1.rows[0].y, 2 * (s1.yn - s1.yc) * 0.998 / 60, 0.001);
  EXPECT_EQ(s1.rows.size(), 30u);  // the 29th of 30 pairs passes XL and is interpolated there
  EXPECT_EQ(s1.rows.back().x, 200);
  EXPECT_TRUE(s1.waits);

  // Set 2, mild, supercritical control: toward the critical depth, reached
  // before the channel length, so no wait.
  const Set& s2 = sets[1];
  EXPECT_EQ(s2.control, "CONTROL IS UPSTREAM, DEPTH=");
  expect_profile(s2, 600, s2.yc);
  EXPECT_EQ(s2.rows.size(), 16u);
  EXPECT_NEAR(s2.rows.back().y, s2.yc, 0.0005);
  EXPECT_LT(s2.rows.back().x, 600);
  EXPECT_FALSE(s2.waits);

  // Set 3, mild, subcritical control below the normal depth: toward it,
  // passing the channel length.
  const Set& s3 = sets[2];
  EXPECT_EQ(s3.control, "CONTROLIS DOWNSTREAM,DEPTH=");
  expect_profile(s3, 600, s3.yn);
  EXPECT_EQ(s3.rows.back().x, 600);
  EXPECT_TRUE(s3.waits);

  expect_rows_consistent(channel_of(built_in()[0]), s1);
  expect_rows_consistent(channel_of(built_in()[1]), s2);
  expect_rows_consistent(channel_of(built_in()[2]), s3);
}

TEST(Wsprofile, AProfileEndingShortOfTheChannelGoesStraightOnToTheNextSet) {
  std::vector<std::string> lines = lines_of(support::run(programs::wsprofile).out);
  int units = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] != "SI UNITS" || ++units != 3) continue;
    EXPECT_EQ(numbers_in(lines[i - 1]).size(), 4u) << lines[i - 1];  // set 2's last row, no wait
    return;
  }
  ADD_FAILURE() << "no third set";
}

TEST(Wsprofile, ASteepProfileThatNeverReachesTheChannelLengthPrintsAllSixtyIncrements) {
  // Set 1 on a channel of 9000.
  support::Outcome run = support::run(programs::wsprofile, support::first_items(support::with_item(built_in(), 0, 1, "9000."), 8));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.keys, 0);
  std::vector<Set> sets = sets_of(run.out);
  ASSERT_EQ(sets.size(), 1u);
  expect_profile(sets[0], 9000, sets[0].yn);
  EXPECT_EQ(sets[0].rows.size(), 31u);  // 30 passes of two increments, plus the start row
  EXPECT_NEAR(sets[0].rows.back().y, sets[0].yc + 0.998 * (sets[0].yn - sets[0].yc), 0.0006);
  EXPECT_FALSE(sets[0].waits);
}

TEST(Wsprofile, AnyUnitsTextButSISelectsTheUSCConstants) {
  for (const char* unit : {"si", "", "SI ", "Si"}) {
    SCOPED_TRACE(std::string("units \"") + unit + "\"");
    // Set 1 with that units text.
    support::DataLines data =
        support::first_items(support::with_item(built_in(), 0, 0, std::string(" \"") + unit + "\""), 8);
    support::Outcome run = support::run(programs::wsprofile, data);
    EXPECT_EQ(run.status, 0);
    std::vector<Set> sets = sets_of(run.out);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].units, "  USC UNITS");
    // G = 32.2, CF = (RN/1.486)^2/S0, GAM = 62.4 in F+M.
    Channel usc = channel_of(data[0]);
    ASSERT_FALSE(usc.si());
    expect_root_within([&](double y) { return critical(usc, y); }, sets[0].yc, kCriticalHalfWidth);
    expect_root_within([&](double y) { return manning(usc, y); }, sets[0].yn, kNormalHalfWidth);
    expect_rows_consistent(usc, sets[0]);
  }
}

TEST(Wsprofile, ZeroBedSlopeStopsBeforeThatSetsUnitsLine) {
  // Set 1, then set 2 on a flat bed.
  support::Outcome first = support::run(programs::wsprofile, {built_in()[0]});
  support::Outcome run =
      support::run(programs::wsprofile, support::first_items(support::with_item(built_in(), 1, 5, "0"), 16));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "wsprofile: Division by zero\n");
  EXPECT_EQ(run.out, first.out);  // set 1 kept, nothing of set 2
  EXPECT_EQ(lines_of(run.out).back(), "Press any key to continue");
  EXPECT_EQ(run.keys, 1);
}

TEST(Wsprofile, NegativeBedSlopeHasNoNormalDepth) {
  // YN = 3*YC stands in for the normal depth, and only the mild-slope
  // cases follow. Below 3*YC the depths rise toward it over a growing
  // distance; above it the distances come out negative, and the last pass
  // replaces its distance by XL.
  // Set 3 on an adverse slope, from its own control depth and from 6.
  const std::string adverse = support::with_item(built_in(), 2, 5, "-.0002")[2];
  support::Outcome run = support::run(programs::wsprofile, {adverse, support::with_item({adverse}, 0, 7, "6.")[0]});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("NORMAL DEPTH"), std::string::npos);
  std::vector<Set> sets = sets_of(run.out);
  ASSERT_EQ(sets.size(), 2u);
  for (const Set& s : sets) {
    expect_root_within([&](double y) { return critical(channel_of(adverse), y); }, s.yc, kCriticalHalfWidth);
    EXPECT_EQ(s.control, "CONTROLIS DOWNSTREAM,DEPTH=");
  }

  const Set& rising = sets[0];
  expect_profile(rising, 600, 3 * rising.yc);
  EXPECT_EQ(rising.rows.back().x, 600);
  EXPECT_TRUE(rising.waits);

  const Set& backward = sets[1];
  ASSERT_EQ(backward.rows.size(), 16u);
  for (std::size_t i = 1; i + 1 < backward.rows.size(); ++i) EXPECT_LT(backward.rows[i].x, 0) << "row " << i;
  EXPECT_EQ(backward.rows.back().x, 600);
  EXPECT_NEAR(backward.rows.back().y, 6 - 0.998 * (6 - 3 * backward.yc), 0.0006);
  EXPECT_FALSE(backward.waits);
  EXPECT_EQ(run.keys, 1);
}

TEST(Wsprofile, ZeroControlDepthOnAMildSlopeStartsDownstreamAtTheCriticalDepth) {
  // Set 3 with a control depth of 0.
  support::Outcome run = support::run(programs::wsprofile, {support::with_item(built_in(), 2, 7, "0")[2]});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<Set> sets = sets_of(run.out);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].control, "CONTROLIS DOWNSTREAM,DEPTH=");
  EXPECT_EQ(sets[0].yd, sets[0].yc);
  expect_profile(sets[0], 600, sets[0].yn);
}

TEST(Wsprofile, TheRunEndsNormallyWhenTheDataEndWithASet) {
  struct Case {
    std::vector<std::string> data;
    int sets;
  } cases[] = {
      {{}, 0},
      {{built_in()[1]}, 1},
      {{built_in()[1], built_in()[2]}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.sets) + " sets");
    support::Outcome run = support::run(programs::wsprofile, k.data);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sets_of(run.out).size(), static_cast<std::size_t>(k.sets));
    EXPECT_EQ(lines_of(run.out).size() > 4, k.sets > 0);
  }
}

TEST(Wsprofile, ADataListEndingInsideASetIsOutOfData) {
  // Set 1, then three items of set 2.
  support::Outcome first = support::run(programs::wsprofile, {built_in()[0]});
  support::Outcome run = support::run(programs::wsprofile, support::first_items(built_in(), 8 + 3));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "wsprofile: Out of DATA (reading Z of set 2, line 2); set 2 is 5 items short\n");
  EXPECT_EQ(run.out, first.out);
}

using CheckRow = support::CheckLine;
using support::check_lines;

TEST(WsprofileCheck, BuiltInDataAreWithinTheirBoundsAndGiveNoWarning) {
  support::Outcome run = support::execute("wsprofile", "--check", "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  struct Case {
    const char* quantity;
    double accurate;  // as the accuracy table shows it
  } cases[] = {
      {"set 1: normal depth YN", 0.855751461},      {"set 1: critical depth YC", 1.78015269},
      {"set 1: depth at the channel length", NAN},  {"set 2: normal depth YN", 3.18999816},
      {"set 2: critical depth YC", 1.78015269},     {"set 2: distance of the profile's last row", 261.53724},
      {"set 3: normal depth YN", 3.18999816},       {"set 3: critical depth YC", 1.78015269},
      {"set 3: depth at the channel length", 2.52627989},
  };
  std::vector<CheckRow> rows = check_lines(run.out);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].quantity);
    EXPECT_EQ(rows[i].quantity, cases[i].quantity);
    if (!std::isnan(cases[i].accurate)) {
      EXPECT_NEAR(rows[i].accurate_number(), cases[i].accurate, 5e-9 * cases[i].accurate);
    }
    EXPECT_EQ(rows[i].verdict, "ok");
  }
}

TEST(WsprofileCheck, ChangedChannelsAgreeWithTheirPhysicalConditions) {
  // The depths meet Sf = S0 and Q^2 T = G A^3; the distance is a fine
  // Simpson sum of dx/dy from the control depth to the profile's end.
  struct Case {
    const char* data;
    bool to_critical;  // the profile ends at the critical depth, else 0.998 of the way to the normal depth
    const char* warning;
    const char* distance_verdict;
  } cases[] = {
      // Set 1 on a channel too long to reach: the last pairs, near the
      // normal depth, are far too long, and the distance is 17 % off,
      // within the bound of the same pairs in double: COARSE.
      {"\"SI\",9000.,2.5,.8,.012,.025,25.,.0", false,
       "wsprofile: warning: set 1: distance of the profile's last row (m) printed 617.8, accurate 527.6355, 17 % off",
       "COARSE"},
      // A wider mild channel, supercritical below a gate.
      {"\"SI\",600.,4.,1.5,.015,.0004,30.,.5", true, "", "ok"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.data);
    support::Outcome run = support::execute("wsprofile", "--data - --check", std::string(k.data) + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.substr(0, std::string(k.warning).size()), k.warning);
    std::vector<CheckRow> rows = check_lines(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].verdict, "ok");
    EXPECT_EQ(rows[1].verdict, "ok");
    EXPECT_EQ(rows[2].verdict, k.distance_verdict);
    Channel ch = channel_of(k.data);
    EXPECT_NEAR(ch.friction(rows[0].accurate_number()) / ch.S0, 1, 1e-7);
    EXPECT_NEAR(ch.froude2(rows[1].accurate_number()), 1, 1e-7);
    ASSERT_EQ(rows[2].quantity, "set 1: distance of the profile's last row");
    std::vector<Set> sets = sets_of(run.out.substr(0, run.out.find("\nCHECK:")));  // the report alone
    ASSERT_EQ(sets.size(), 1u);
    // From the control depth (the critical depth where YD is 0).
    double from = ch.YD == 0 ? rows[1].accurate_number() : ch.YD;
    double to = k.to_critical ? rows[1].accurate_number() : sets[0].yd + 0.998 * (sets[0].yn - sets[0].yd);
    double fine = accurate::simpson([&](double y) { return ch.dxdy(y); }, std::min(from, to), std::max(from, to), 20000);
    EXPECT_NEAR(rows[2].accurate_number(), std::fabs(fine), 0.0005 * std::fabs(fine) + 0.05);
  }
}

TEST(WsprofileCheck, ADepthAtTheChannelLengthShortOfTheNormalDepthIsFound) {
  // A mild channel whose last row (1.98428) lies past the normal depth
  // 1.98456, which the profile never reaches; it reaches 600 m long before,
  // at 1.9966025835: the depth where the integral of dx/dy from the control
  // depth 2 is 600, by mpmath's quad and findroot at 30 digits (the data as
  // the program holds them, its exponents 1.333 and 3.333).
  support::Outcome run = support::run(programs::wsprofile, {"\"SI\",600.,2.5,.8,.012,.0002,10.,2."});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.rows.size(), 3u);
  const accurate::Row& depth = run.rows[2];
  EXPECT_EQ(depth.quantity, "depth at the channel length");
  ASSERT_TRUE(depth.accurate.has_value()) << depth.reason;
  EXPECT_NEAR(*depth.accurate, 1.9966025834547109, 1e-9);
  EXPECT_EQ(depth.status, accurate::Status::Ok) << depth.reason;
  EXPECT_EQ(depth.reason.find("never reaches"), std::string::npos);
}

TEST(WsprofileCheck, WithoutReasonsItsRowsAndItsWorkAreTheSame) {
  // A check that shows no reasons skips the normal depth of the exact
  // exponents but counts its work: the same rows, statuses and work, and
  // the same stop at a limit one value short of that work. Discharges
  // close together, on channels of each shape and in feet.
  const char* channels[] = {"\"SI\",600.,2.5,.8,.012,.0002,%.4f,2.", "\"SI\",9000.,2.5,0.,.012,.025,%.4f,.0",
                            "\"SI\",600.,0.,1.5,.015,.0004,%.4f,.5", "\"US\",2000.,8.,.8,.012,.0002,%.4f,6.5"};
  auto checked = [](const accurate::RunView& view, bool reasons, long limit, long& work) {
    accurate::Reasons scope(reasons);
    accurate::WorkLimit bound(limit);
    long before = accurate::work_done();
    std::vector<accurate::Row> rows = accurate::run_check(programs::wsprofile.check, view, app::kTolerance);
    work = accurate::work_done() - before;
    return rows;
  };
  // Bound: the channels, and 150 discharges each.
  for (const char* channel : channels)
    for (int k = 0; k < 150; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, channel, 20.001 + 0.0537 * k);
      SCOPED_TRACE(line);
      accurate::RunView view = support::view_of(programs::wsprofile, {line});
      long work = 0, terse_work = 0;
      std::vector<accurate::Row> full = checked(view, true, accurate::kCheckWork, work);
      std::vector<accurate::Row> terse = checked(view, false, accurate::kCheckWork, terse_work);
      ASSERT_EQ(terse_work, work);
      ASSERT_EQ(terse.size(), full.size());
      for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(terse[i].quantity, full[i].quantity);
        EXPECT_EQ(terse[i].accurate, full[i].accurate);
        EXPECT_EQ(terse[i].allowed, full[i].allowed);
        EXPECT_EQ(terse[i].status, full[i].status);
        EXPECT_TRUE(full[i].reason.starts_with(terse[i].reason)) << full[i].reason;
      }
      if (k % 10 == 0) {
        const long short_of = work - 1;
        full = checked(view, true, short_of, work);
        terse = checked(view, false, short_of, terse_work);
        ASSERT_EQ(terse_work, work);
        ASSERT_EQ(terse.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
          EXPECT_NE(full[i].reason.find("would take more than"), std::string::npos) << full[i].reason;
          EXPECT_EQ(terse[i].reason, full[i].reason);
        }
      }
    }
}

TEST(WsprofileCheck, DataThePhysicsHasNotAreWarnedBeforeTheRun) {
  struct Case {
    std::size_t item;
    const char* text;
    const char* warning;
  } cases[] = {
      {0, "\"si\"", "UNIT = \"si\": not \"SI\" exactly, so the set is read in US customary units (ft)"},
      {0, "\"SI \"", "UNIT = \"SI \": not \"SI\" exactly, so the set is read in US customary units (ft)"},
      {0, "\"SL\"", "UNIT = \"SL\": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, BG), so the set is "
                    "read in US customary units (ft)"},
      {0, "\"metric\"", "UNIT = \"metric\": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, BG), so the "
                        "set is read in US customary units (ft)"},
      {0, "1", "UNIT = \"1\": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, BG), so the set is read "
               "in US customary units (ft)"},
      {0, "\"SI\\\x1b[2J\"", "UNIT = \"SI\\\\\\x1b[2J\": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, "
                              "BG), so the set is read in US customary units (ft)"},
      {0, "\"\"", "UNIT = \"\": neither \"SI\" nor a feet unit (US, USC, FT, FEET, ENGLISH, BG), so the set is read "
                  "in US customary units (ft)"},
      {1, "-200.", "XL = -200: the channel has no length"},
      {2, "-2.5", "B = -2.5: a negative bottom width"},
      {3, "-.8", "Z = -0.8: a negative side slope narrows the channel upward"},
      {4, "0", "RN = 0: Manning's roughness must be positive"},
      {4, ".0079", "RN = 0.0079: outside 0.008 to 0.2, the range of Manning's n in channels"},
      {4, ".21", "RN = 0.21: outside 0.008 to 0.2, the range of Manning's n in channels"},
      {5, "0", "S0 = 0: a horizontal bed has no normal depth, and the friction coefficient RN^2/S0 divides by zero: "
               "the run stops at this set"},
      {5, "1E-50", "S0 = 1e-50 is stored as 0: a horizontal bed has no normal depth, and the friction coefficient "
                   "RN^2/S0 divides by zero: the run stops at this set"},
      {6, "-25.", "Q = -25: no discharge downstream"},
      {7, "-1.", "YD = -1: a negative control depth"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Set 2 changed, after set 1 as it stands.
    support::DataLines data = support::first_items(support::with_item(built_in(), 1, k.item, k.text), 16);
    support::Outcome run = support::execute("wsprofile", "--data -", data[0] + "\n" + data[1] + "\n");
    EXPECT_EQ(run.err.rfind(std::string("wsprofile: warning: set 2: ") + k.warning + "\n", 0), 0u) << run.err;
  }
  support::Outcome zero_width = support::execute("wsprofile", "--data -", "\"SI\",200.,0,0,.012,.025,25.,.0\n");
  EXPECT_EQ(zero_width.err.rfind("wsprofile: warning: set 1: B = 0 and Z = 0: the channel has no width\n", 0), 0u)
      << zero_width.err;
  // A horizontal bed still stops the run where it did, after the report of set 1.
  support::DataLines flat = support::with_item(built_in(), 1, 5, "0");
  support::Outcome stopped = support::execute("wsprofile", "--data -", flat[0] + "\n" + flat[1] + "\n");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(lines_of(stopped.err).back(), "wsprofile: Division by zero");
  // Its report is set 1's alone: compared in process, on the fixed clock,
  // as two executables' headings show the times of their runs, which a
  // second can part.
  EXPECT_EQ(support::run(programs::wsprofile, {flat[0], flat[1]}).out, support::run(programs::wsprofile, {flat[0]}).out);
}

TEST(WsprofileCheck, FeetUnitTextsAndManningsNWithinItsRangeGiveNoDataWarning) {
  struct Case {
    std::size_t item;
    const char* text;
  } cases[] = {
      {0, "SI"},   {0, "US"},   {0, "\"US\""},   {0, "\" us \""},      {0, "\"USC\""}, {0, "\"ft\""}, {0, "\"Feet\""},
      {0, "\"ENGLISH\""}, {0, "\"bg\""}, {4, ".008"},    {4, ".2"},     {5, "-.0002"},
  };
  const char* items[] = {"UNIT", "XL", "B", "Z", "RN", "S0", "Q", "YD"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    support::DataLines data = support::first_items(support::with_item(built_in(), 1, k.item, k.text), 16);
    support::Outcome run = support::execute("wsprofile", "--data -", data[0] + "\n" + data[1] + "\n");
    std::string warning = std::string("wsprofile: warning: set 2: ") + items[k.item] + " =";
    EXPECT_EQ(run.err.find(warning), std::string::npos) << run.err;
  }
}

// A run on `lines` with its series recorded, and its report.
struct Recorded {
  record::Recording recording;
  std::string out;
  // The recorded rows of series `k`, in order.
  std::vector<const console::RecordedRow*> rows(std::size_t k) const {
    std::vector<const console::RecordedRow*> found;
    for (const console::RecordedRow& row : recording.rows)
      if (row.series == &programs::wsprofile.method.series[k]) found.push_back(&row);
    return found;
  }
};

Recorded recorded(const support::DataLines& lines) {
  support::Recorded run = support::recorded(programs::wsprofile, lines);
  EXPECT_EQ(run.status, 0) << run.err;
  Recorded r;
  r.recording.rows = std::move(run.rows);
  r.out = run.out;
  return r;
}

// The built-in sets, and set 3 on an adverse slope (no normal depth) from
// a control depth of 6, whose distances come out negative.
std::vector<support::DataLines> recorded_cases() {
  return {built_in(), {support::with_item(support::with_item(built_in(), 2, 5, "-.0002"), 2, 7, "6.")[2]}};
}

TEST(Wsprofile, EveryRecordedProfileRowIsTheTableRowPrinted) {
  const console::NumericTemplate distance = console::parse_template("    ####.#");
  const console::NumericTemplate depth = console::parse_template("     ###.###");
  const console::NumericTemplate force = console::parse_template("    ########.");
  for (const support::DataLines& data : recorded_cases()) {
    SCOPED_TRACE(data[0]);
    Recorded r = recorded(data);
    // The table lines of each set, in order.
    std::vector<std::pair<int, std::string>> printed;
    int set = 0;
    bool in_table = false;
    for (const std::string& line : lines_of(r.out)) {
      if (line == " DISTANCE DEPTH ENERGY  F+M") {
        in_table = true;
        ++set;
      } else if (line == "Press any key to continue" || line == "SI UNITS") {
        in_table = false;
      } else if (in_table) {
        printed.emplace_back(set, line);
      }
    }
    std::vector<const console::RecordedRow*> rows = r.rows(0);
    ASSERT_EQ(rows.size(), printed.size());
    accurate::RunView run = support::view_of(programs::wsprofile, data);
    std::vector<const console::RecordedRow*> controls = r.rows(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(printed[i].second);
      const std::vector<float>& v = rows[i]->values;
      ASSERT_EQ(v.size(), 5u);
      EXPECT_EQ(rows[i]->set, printed[i].first);
      EXPECT_EQ("    " + console::format_with(distance, v[0]) + console::format_with(depth, v[1]) +
                    console::format_with(depth, v[2]) + console::format_with(force, v[3]),
                printed[i].second);
      // STATION is measured from the channel's upstream end: the distance
      // itself below an upstream control, XL less it above a downstream one
      // (a profile computed upstream, SG -1), whose control row is at XL.
      const float sg = controls.at(static_cast<std::size_t>(rows[i]->set - 1))->values[3];
      const float xl = static_cast<float>(run.single("XL", rows[i]->set));
      EXPECT_NEAR(sg < 0 ? xl - v[4] : v[4], v[0], 1e-6 * std::abs(xl));
      if (v[0] == 0) {
        EXPECT_EQ(v[4], sg < 0 ? xl : 0.0f);
      }
    }
  }
}

TEST(Wsprofile, EachSetsDepthsAreRecordedAsPrintedAndItsSearchesEndHalfABracketFromThem) {
  // 15 passes of a bisection leave the printed midpoint half the last
  // bracket, 30/2^16 (critical) or 40/2^16 (normal), from the depth tested last.
  for (const support::DataLines& data : recorded_cases()) {
    SCOPED_TRACE(data[0]);
    Recorded r = recorded(data);
    std::vector<std::string> lines = lines_of(r.out);
    std::vector<std::string> depths, controls;
    for (const std::string& line : lines) {
      if (line.rfind(" NORMAL DEPTH=", 0) == 0 || line.rfind(" CRITICAL DEPTH=", 0) == 0) depths.push_back(line);
      if (line.find("CONTROL") != std::string::npos) controls.push_back(line);
    }
    std::vector<const console::RecordedRow*> sets = r.rows(1);
    ASSERT_EQ(sets.size(), data.size());
    ASSERT_EQ(depths.size(), data.size());
    ASSERT_EQ(controls.size(), data.size());
    for (std::size_t k = 0; k < sets.size(); ++k) {
      SCOPED_TRACE("set " + std::to_string(k + 1));
      const std::vector<float>& v = sets[k]->values;  // YN, YC, YD, SG, DY
      Channel ch = channel_of(data[k]);
      bool normal = ch.S0 > 0;
      EXPECT_EQ(depths[k], normal ? " NORMAL DEPTH=" + console::free_format(v[0]) + " CRITICAL DEPTH=" +
                                        console::free_format(v[1])
                                  : " CRITICAL DEPTH=" + console::free_format(v[1]));
      if (!normal) {
        EXPECT_EQ(v[0], 3 * v[1]);
      }
      EXPECT_EQ(controls[k].substr(controls[k].find('=') + 1), console::free_format(v[2]));
      EXPECT_EQ(v[3], v[2] >= v[1] && (v[0] >= v[1] || v[2] > v[1]) ? -1 : 1);

      for (auto [series, printed, half] :
           {std::tuple{2u, v[1], 30.0f / 65536}, std::tuple{3u, v[0], 40.0f / 65536}}) {
        std::vector<const console::RecordedRow*> passes;
        for (const console::RecordedRow* row : r.rows(series))
          if (row->set == static_cast<int>(k + 1)) passes.push_back(row);
        if (series == 3 && !normal) {
          EXPECT_TRUE(passes.empty());
          continue;
        }
        ASSERT_EQ(passes.size(), 15u);
        EXPECT_EQ(std::abs(passes.back()->values[1] - printed), half);
      }
    }
  }
}

// The picture's plot elements in the panels, in order, from the SVG: the
// positions each draws (the vertices of its line, or its
// points' places). The legend's own elements (a sample each) are left out.
struct Drawn {
  std::vector<std::string> vertices, points;  // "x,y" as the SVG writes them
};
std::vector<Drawn> drawn(const std::string& svg) {
  std::vector<Drawn> found;
  const std::string head = "<g id=\"gnuplot_plot_";
  // Each plot element once, to the next one or the picture's end.
  for (std::size_t at = svg.find(head); at != std::string::npos;) {
    std::size_t next = svg.find(head, at + 1);
    std::string part = svg.substr(at, next == std::string::npos ? std::string::npos : next - at);
    part = part.substr(0, part.find("\n\t</g>"));  // the element alone, not the frame and grid after it
    at = next;
    if (part.find("<text>") != std::string::npos) continue;  // the legend's
    Drawn d;
    std::size_t path = part.find(" d='M");
    if (path != std::string::npos) {
      std::istringstream words(part.substr(path + 4, part.find('\'', path + 4) - path - 4));
      // Each vertex once, "M" or "L" before it.
      for (std::string word; words >> word;)
        if (word.size() > 1 && (word[0] == 'M' || word[0] == 'L')) d.vertices.push_back(word.substr(1));
    }
    // Each point once.
    for (std::size_t use = part.find("translate("); use != std::string::npos; use = part.find("translate(", use + 1))
      if (part.rfind("<use", use) != std::string::npos && part.rfind("<use", use) > part.rfind('\n', use))
        d.points.push_back(part.substr(use + 10, part.find(')', use) - use - 10));
    found.push_back(std::move(d));
  }
  return found;
}

// Where the picture writes the title of each of its first `sets` panels
// ("set N: ..."), as the SVG places its text: x, y from the top.
std::vector<std::pair<double, double>> title_places(const std::string& svg, std::size_t sets) {
  std::vector<std::pair<double, double>> places;
  for (std::size_t n = 1; n <= sets; ++n) {
    std::size_t title = svg.find("<text>set " + std::to_string(n) + ": ");
    std::size_t at = title == std::string::npos ? title : svg.rfind("translate(", title);
    if (at == std::string::npos) break;
    double x = 0, y = 0;
    if (std::sscanf(svg.c_str() + at, "translate(%lf,%lf)", &x, &y) != 2) break;
    places.emplace_back(x, y);
  }
  return places;
}

std::string input_of(const support::DataLines& data) {
  std::string input;
  for (const std::string& line : data) input += line + "\n";
  return input;
}

TEST(Wsprofile, ThePictureDrawsEachSetInItsPanelWithEveryComputedDepthOnItsWaterSurface) {
  // Sets drawn from either end of channels of several lengths, in both
  // units, so that each computed depth's station comes from its own set.
  support::DataLines data;
  const char* const lengths[] = {"200.", "600.", "350.", "1000."};
  // Eight sets: the built-in three's channels in turn, at four lengths in turn.
  for (int k = 0; k < 8; ++k) {
    support::DataLines set = support::with_item({built_in()[static_cast<std::size_t>(k % 3)]}, 0, 1, lengths[k % 4]);
    if (k >= 4) set = support::with_item(set, 0, 0, "\"US\"");
    data.push_back(set[0]);
  }
  for (std::size_t sets : {std::size_t{6}, std::size_t{8}}) {
    SCOPED_TRACE(sets);
    support::Outcome run = support::execute("wsprofile", "--data - --plot -",
                                        input_of(support::DataLines(data.begin(), data.begin() + static_cast<long>(sets))));
    ASSERT_EQ(run.status, 0) << run.err;
    // Panel by panel: the computed depths (points after a line) lie on the
    // water surface, the line drawn just before them.
    std::vector<Drawn> elements = drawn(run.out);
    std::size_t panels = 0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
      if (elements[i].points.empty() || elements[i - 1].vertices.empty()) continue;
      ++panels;
      EXPECT_EQ(elements[i - 1].vertices, elements[i].points);
    }
    EXPECT_EQ(panels, 6u);  // the first six sets; a note names the others
    EXPECT_EQ(run.out.find("sets 7 to 8 not drawn") != std::string::npos, sets == 8);
    EXPECT_NE(run.out.find("set 1: S2"), std::string::npos);
    EXPECT_NE(run.out.find("set 2: M3"), std::string::npos);
    EXPECT_NE(run.out.find("set 3: M2"), std::string::npos);
    // Two columns in reading order: sets 1 and 2 side by side, 3 under 1.
    std::vector<std::pair<double, double>> at = title_places(run.out, 6);
    ASSERT_EQ(at.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(k + 1);
      const auto& [x, y] = at[k];
      EXPECT_EQ(x, at[k % 2].first);          // the column, left or right
      EXPECT_EQ(y, at[k - k % 2].second);     // the row, beside its neighbour
      if (k % 2 == 1) {
        EXPECT_GT(x, at[k - 1].first);
      }
      if (k >= 2) {
        EXPECT_GT(y, at[k - 2].second);
      }
    }
  }
}

TEST(Wsprofile, ThePictureMarksAProfileThatEndsShortOfItsChannel) {
  // The built-in set 2 reaches the critical depth some 260 m into its 600;
  // set 3 runs the whole channel; a third set cut short stops the run.
  support::DataLines sets = {built_in()[1], built_in()[2]};
  support::Outcome run = support::execute("wsprofile", "--data - --plot -", input_of(sets));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ends at X = 261.5 m"), std::string::npos);
  // The end's mark: one point after set 2's computed depths, at its last.
  std::vector<Drawn> elements = drawn(run.out);
  std::size_t ends = 0;
  for (std::size_t i = 1; i < elements.size(); ++i)
    if (!elements[i].points.empty() && elements[i - 1].vertices.empty() && !elements[i - 1].points.empty()) {
      ++ends;
      EXPECT_EQ(elements[i].points, std::vector<std::string>{elements[i - 1].points.back()});
    }
  EXPECT_EQ(ends, 1u);

  support::Outcome full = support::execute("wsprofile", "--data - --plot -", input_of({built_in()[2]}));
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.out.find("profile ends short"), std::string::npos);
}

TEST(Wsprofile, ProfileTypesFromTheDepthsTheSlopeAndTheControl) {
  struct Case {
    float yn, yc, s0, yd;
    const char* type;
  };
  // yn, yc, s0, yd: one row a type, then the depths at the zones' edges.
  const Case cases[] = {
      {3, 2, 0.001f, 4, "M1"},    {3, 2, 0.001f, 2.5f, "M2"}, {3, 2, 0.001f, 1, "M3"},
      {1, 2, 0.02f, 3, "S1"},     {1, 2, 0.02f, 1.5f, "S2"},  {1, 2, 0.02f, 0.5f, "S3"},
      {2, 2, 0.005f, 3, "C"},     {2, 2, 0.005f, 1, "C"},     {6, 2, 0, 3, "H2"},
      {6, 2, 0, 1, "H3"},         {6, 2, -0.001f, 3, "A2"},   {6, 2, -0.001f, 1, "A3"},
      {3, 2, 0.001f, 3, "M2"},    {3, 2, 0.001f, 2, "M2"},    {1, 2, 0.02f, 2, "S2"},
      {1, 2, 0.02f, 1, "S2"},     {6, 2, -0.001f, 2, "A2"},   {6, 2, -0.0f, 1, "H3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "YN " << c.yn << " YC " << c.yc << " S0 " << c.s0 << " YD " << c.yd);
    EXPECT_EQ(programs::profile_type(c.yn, c.yc, c.s0, c.yd), c.type);
  }
}

}  // namespace
