// Numeric templates: parsing into a field description, and writing values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

using console::format_with;
using console::parse_template;

TEST(Template, ParsesTheFirstFieldAndTheLiteralsAround) {
  struct Case {
    const char* text;
    const char* prefix;
    int before;
    bool point;
    int after;
    const char* suffix;
  } cases[] = {
      {"##.##", "", 2, true, 2, ""},
      {"    ########.", "    ", 8, true, 0, ""},
      {" ###.### ", " ", 3, true, 3, " "},
      {"Q. ###", "Q. ", 3, false, 0, ""},  // a lone point is literal text
      {".##x", "", 0, true, 2, "x"},
      {"#.#.#", "", 1, true, 1, ".#"},     // the field ends before a second point
      {"A=##B##", "A=", 2, false, 0, "B##"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    console::NumericTemplate t = parse_template(c.text);
    EXPECT_EQ(t.prefix, c.prefix);
    EXPECT_EQ(t.before, c.before);
    EXPECT_EQ(t.point, c.point);
    EXPECT_EQ(t.after, c.after);
    EXPECT_EQ(t.suffix, c.suffix);
  }
}

TEST(Template, TemplatesWithoutAUsableFieldAreAnIllegalCall) {
  for (std::string text : {std::string("no field."), "." + std::string(101, '#')}) {
    SCOPED_TRACE(text);
    try {
      parse_template(text);
      FAIL() << "no fault";
    } catch (const console::RunError& e) {
      EXPECT_EQ(e.fault, console::Fault::IllegalFunctionCall);
    }
  }
}

TEST(Template, WritesValues) {
  struct Case {
    const char* tmpl;
    float value;
    const char* printed;
  } cases[] = {
      {"##.##", 0.78f, " 0.78"},
      {"###.### ", 1.5f, "  1.500 "},
      {"##.##", 111.22f, "%111.22"},
      {"#.##", -0.5f, "-.50"},
      {"##.##", -0.5f, "-0.50"},
      {"    ########.", 12345.5f, "       12346."},
      {"###.#", 2.25f, "  2.3"},            // an exact half goes away from zero
      {"###.#", -2.25f, " -2.3"},
      {"###.#", 2.35f, "  2.3"},            // 2.35 is stored just below 2.35
      {"###.#", 2.45f, "  2.5"},            // 2.45 is stored just above 2.45
      {"###.#", 0.05f, "  0.1"},            // 0.05 is stored just above 0.05
      {"###.#", 0.25f, "  0.3"},
      {"##.##", -0.001f, " 0.00"},          // rounds to zero: no minus sign
      {"##.##", 0.0f, " 0.00"},
      {"###", 99.5f, "100"},
      {"###", 999.5f, "%1000"},             // rounding carries past the field
      {"##.##", -12.5f, "%-12.50"},
      {".##", 0.5f, ".50"},                  // no digit position before the point: no "0"
      {".##", 1.5f, "%1.50"},
      {"   ##.#####", 0.0078125f, "    0.00781"},
      {"  #######.##", 1.0e10f, "  %10000000000.00"},
      {"X=##.# m", 3.14159f, "X= 3.1 m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " with " + std::to_string(c.value));
    EXPECT_EQ(format_with(parse_template(c.tmpl), c.value), c.printed);
  }
}

// A template written as it was before its digits came from one product in
// double: every value through the exact expansion of round_to_decimals.
std::string through_expansion(const console::NumericTemplate& tmpl, float value) {
  console::RoundedDecimal rounded = console::round_to_decimals(value, tmpl.after);
  const std::string& digits = rounded.digits;
  int decimals = tmpl.after;
  int whole = std::max(static_cast<int>(digits.size()) - decimals, 0);
  bool negative = value < 0 && !digits.empty();
  int width = tmpl.before + (tmpl.point ? 1 : 0) + decimals;
  int tail = tmpl.point ? 1 + decimals : 0;
  bool zero_before_point = whole == 0 && tmpl.before >= 1;
  if (negative && zero_before_point && 2 + tail > width) zero_before_point = false;
  int size = (negative ? 1 : 0) + (zero_before_point ? 1 : whole) + tail;
  std::string out = tmpl.prefix;
  if (size > width) {
    out += '%';
  } else {
    out.append(static_cast<std::size_t>(width - size), ' ');
  }
  if (negative) out += '-';
  if (whole > 0) {
    out.append(digits, 0, static_cast<std::size_t>(whole));
  } else if (zero_before_point) {
    out += '0';
  }
  if (tmpl.point) {
    out += '.';
    out.append(static_cast<std::size_t>(decimals - (static_cast<int>(digits.size()) - whole)), '0');
    out.append(digits, static_cast<std::size_t>(whole));
  }
  return out + tmpl.suffix;
}

// Singles of every kind, from a fixed seed: any bit pattern of a finite
// single; the sizes a report shows; exact halves at 0 to 14 decimals and
// the singles either side of them; whole numbers near 2^53 / 10^d, where
// one product stops being exact.
std::vector<float> values_of_every_kind() {
  std::mt19937_64 bits(20270104);
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.25f, -2.25f, 0.125f, 9.5f, 99.5f, 999.5f,
                               16777216.0f, 3.4028235e38f, 1.4e-45f, -1.4e-45f, 1.1754944e-38f};
  for (int i = 0; i < 6000; ++i) {
    float any = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    if (std::isfinite(any)) values.push_back(any);
    double unit = static_cast<double>(bits() >> 11) / 9007199254740992.0;  // [0, 1)
    float sized = static_cast<float>(std::pow(10.0, -5.0 + 13.0 * unit));
    values.push_back(bits() % 2 ? sized : -sized);
    int d = static_cast<int>(bits() % 15);
    float half = static_cast<float>((2.0 * static_cast<double>(bits() % 2000000) + 1) / 2 / std::pow(10.0, d));
    for (float v : {half, std::nextafter(half, 0.0f), std::nextafter(half, 1e30f)}) values.push_back(bits() % 2 ? v : -v);
    float edge = static_cast<float>(9007199254740992.0 / std::pow(10.0, static_cast<double>(bits() % 13)));
    for (float v : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1e30f)}) values.push_back(v);
  }
  return values;
}

TEST(Template, OneProductInDoubleWritesWhatTheExactExpansionWrites) {
  const std::vector<float> values = values_of_every_kind();
  // Fields of 0 to 9 digits before a point, with 0 to 14 decimals (past 12
  // no product is exact, and the expansion writes them), and without one.
  std::vector<std::string> templates = {"#", "####", "  ########  ", "A=##B", "    ####.#", "     ###.###",
                                        "    ########.", "   ##.#####", " .####", ".#"};
  for (int before = 0; before <= 9; before += 3)
    for (int after = before == 0 ? 1 : 0; after <= 14; ++after) templates.push_back(std::string(before, '#') + "." + std::string(after, '#'));
  long compared = 0, exact = 0;
  for (const std::string& text : templates) {
    SCOPED_TRACE(text);
    const console::NumericTemplate tmpl = parse_template(text);
    for (float value : values) {
      std::uint64_t whole = 0;
      if (console::scaled_to_whole(value, tmpl.after, whole)) ++exact;
      ++compared;
      ASSERT_EQ(format_with(tmpl, value), through_expansion(tmpl, value)) << "value " << std::hexfloat << value;
    }
  }
  // Most go the one product's way, and some the expansion's.
  EXPECT_GT(exact, compared / 2);
  EXPECT_LT(exact, compared);
}

}  // namespace
