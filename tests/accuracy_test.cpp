// Each key printed result lies within the tolerance its method allows of the
// accurate answer; a printed value moved just outside that tolerance in the
// report is caught, one moved just inside it is not; every program has rows;
// docs/accuracy.md is current.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/accuracy/accuracy.h"
#include "tests/support/run.h"

namespace {

TEST(Accuracy, EveryPrintedResultIsWithinItsTolerance) {
  for (const accuracy::Row& row : accuracy::all_rows()) {
    SCOPED_TRACE(row.program + ": " + row.quantity + " (" + row.why + ")");
    EXPECT_TRUE(std::isfinite(row.accurate));
    EXPECT_GT(row.tolerance, 0);
    EXPECT_TRUE(accuracy::within(row, row.printed.value))
        << "printed " << row.printed.value << ", accurate " << row.accurate << ", difference "
        << row.printed.value - row.accurate << ", allowed " << row.tolerance;
  }
}

// The unit of the last digit of a printed number ("2.752" 0.001, "-3.025027E-08" 1e-14).
double last_digit_unit(const std::string& text) {
  std::size_t e = text.find_first_of("Ee");
  std::string mantissa = text.substr(0, e);
  std::size_t point = mantissa.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  return std::pow(10.0, exponent - decimals);
}

// The number nearest the bound of `row` on the side of its printed value,
// just outside the bound or just inside it, in the digits of the printed
// text `printed`, or in finer digits where those have no value inside the
// bound. A margin of a thousandth of the tolerance keeps the value clear of
// the bound when the row is built again and its tolerance moves a little
// with the value.
std::string moved(const accuracy::Row& row, const std::string& printed, bool outside) {
  double side = row.printed.value >= row.accurate ? 1 : -1;
  double bound = row.accurate + side * row.tolerance, margin = row.tolerance * 1e-3;
  for (double unit = last_digit_unit(printed);; unit /= 10) {
    double beyond = side * std::ceil(side * (bound + side * margin) / unit) * unit;
    double inside = side * std::floor(side * (bound - side * margin) / unit) * unit;
    if (std::fabs(inside - row.accurate) > row.tolerance - margin) continue;
    int decimals = std::max(0, static_cast<int>(std::lround(-std::log10(unit))));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, outside ? beyond : inside);
    return text;
  }
}

// `report` with the characters [begin, end) of line `line` replaced by `text`.
std::string replaced(const std::string& report, const accuracy::Printed& at, const std::string& text) {
  std::size_t start = 0;
  for (std::size_t line = 0; line < at.line; ++line) start = report.find('\n', start) + 1;
  return report.substr(0, start + at.begin) + text + report.substr(start + at.end);
}

TEST(Accuracy, APrintedValueMovedJustOutsideItsToleranceIsCaughtAndJustInsideIsNot) {
  for (const console::Program* program : programs::all_programs) {
    const std::string report = support::run(*program).out;
    std::vector<accuracy::Row> rows = accuracy::rows_of(*program, report);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const accuracy::Row& row = rows[i];
      std::string printed = support::lines_of(report).at(row.printed.line).substr(
          row.printed.begin, row.printed.end - row.printed.begin);
      for (bool outside : {true, false}) {
        std::string text = moved(row, printed, outside);
        SCOPED_TRACE(row.program + ": " + row.quantity + ", printed " + printed + " moved to " + text + " (accurate " +
                     accuracy::shown(row.accurate, "%.9g") + ", allowed " + accuracy::shown(row.tolerance, "%.3g") +
                     ")");
        std::vector<accuracy::Row> again = accuracy::rows_of(*program, replaced(report, row.printed, text));
        ASSERT_EQ(again.size(), rows.size());
        EXPECT_EQ(again[i].quantity, row.quantity);
        EXPECT_EQ(again[i].printed.value, std::strtod(text.c_str(), nullptr)) << "the row reads another number";
        EXPECT_EQ(accuracy::within(again[i], again[i].printed.value), !outside);
      }
    }
  }
}

TEST(Accuracy, EveryProgramHasItsRows) {
  std::vector<accuracy::Row> rows = accuracy::all_rows();
  for (const console::Program* program : programs::all_programs) {
    bool found = false;
    for (const accuracy::Row& row : rows) found = found || row.program == program->name;
    EXPECT_TRUE(found) << program->name << " has no accuracy rows";
  }
}

TEST(Accuracy, ReportIsCurrent) {
  std::ifstream in(std::filesystem::path(SUITE_SOURCE_DIR) / "docs" / "accuracy.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), accuracy::markdown(accuracy::all_rows()))
      << "docs/accuracy.md is out of date: run scripts/accuracy.sh";
}

}  // namespace
