// Numeric templates: parsing into a field description, and writing values.
#include <gtest/gtest.h>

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

}  // namespace
