// Decimal rounding against the slow exact conversion: free format and
// templates, written from the full decimal expansion of each single (the way
// they were first written), must agree with the fast rounding byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// ---- The reference: rounding from the full exact expansion ------------------

std::string reference_free_format(float value) {
  if (value == 0.0f) return " 0 ";
  std::string out = value < 0 ? "-" : " ";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.119e", std::fabs(static_cast<double>(value)));
  std::string exact;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') exact += *p;
  int e = std::atoi(p + 1);
  std::string digits = exact.substr(0, 7);
  if (exact[7] >= '5') {
    int i = 6;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits = "1000000";
      ++e;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int k = static_cast<int>(digits.size());

  int fixed_width = e >= 0 ? std::max(k, e + 1) : k - e - 1;
  if (fixed_width <= 7) {
    if (e >= 0) {
      if (k <= e + 1) {
        out += digits + std::string(e + 1 - k, '0');
      } else {
        out.append(digits, 0, e + 1).append(".").append(digits, e + 1);
      }
    } else {
      out.append(".").append(-e - 1, '0').append(digits);
    }
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out.append(".").append(digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    out += exp;
  }
  return out + " ";
}

void reference_round(float value, int decimals, std::string& whole, std::string& fraction) {
  char buf[224];
  std::snprintf(buf, sizeof buf, "%.150f", std::fabs(static_cast<double>(value)));
  std::string text = buf;
  std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, decimals);
  bool up = text[point + 1 + decimals] >= '5';
  for (std::size_t i = digits.size(); up && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      up = false;
    }
  }
  if (up) digits.insert(digits.begin(), '1');
  whole = digits.substr(0, digits.size() - decimals);
  fraction = digits.substr(digits.size() - decimals);
  whole.erase(0, whole.find_first_not_of('0'));
}

std::string reference_format_with(const console::NumericTemplate& tmpl, float value) {
  std::string whole, fraction;
  reference_round(value, tmpl.after, whole, fraction);
  bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  bool negative = value < 0 && !zero;

  std::string tail = tmpl.point ? std::string(".").append(fraction) : "";
  std::string sign = negative ? "-" : "";
  std::string number = sign + (whole.empty() && tmpl.before >= 1 ? "0" : whole) + tail;
  std::size_t width = tmpl.before + (tmpl.point ? 1 : 0) + tmpl.after;
  if (number.size() > width && negative && whole.empty()) number = sign + tail;
  if (number.size() > width) return tmpl.prefix + "%" + number + tmpl.suffix;
  return tmpl.prefix + std::string(width - number.size(), ' ') + number + tmpl.suffix;
}

// ---- Samples ------------------------------------------------------------------

// The sanitizers slow the reference down many times: a smaller sample there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSampleScale = 1;
#else
constexpr int kSampleScale = 8;
#endif

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Finite singles from a fixed seed: every other one any bit pattern, the
// others with magnitudes between 2^-30 and 2^30, where templates show digits.
std::vector<float> random_singles(int count, std::uint32_t seed) {
  std::mt19937 bits(seed);
  std::vector<float> values;
  while (static_cast<int>(values.size()) < count) {
    std::uint32_t b = bits();
    if (values.size() % 2 == 1) b = (b & 0x807fffffu) | ((127u - 30u + b % 61u) << 23);
    float v = from_bits(b);
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// The single nearest a decimal written as digits and an exponent, and the
// two singles on either side of it (none beyond the largest single).
std::vector<float> around(const std::string& digits, int exponent) {
  float v = std::strtof((digits + "e" + std::to_string(exponent)).c_str(), nullptr);
  if (!std::isfinite(v)) return {};
  std::vector<float> near{v};
  float down = v, up = v;
  for (int i = 0; i < 2; ++i) {
    down = std::nextafter(down, 0.0f);
    up = std::nextafter(up, INFINITY);
    near.push_back(down);
    if (std::isfinite(up)) near.push_back(up);
  }
  return near;
}

std::string random_digits(std::mt19937& rng, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
  return digits;
}

// An odd significand of at most 24 bits, times 2^q.
float binary(std::uint32_t m, int q) { return static_cast<float>(std::ldexp(static_cast<double>(m), q)); }

// The templates checked: several widths, 0 to 8 decimals, with and without
// a point and a digit position before it.
std::vector<console::NumericTemplate> templates() {
  std::vector<console::NumericTemplate> all;
  for (int before : {0, 1, 3, 8}) {
    for (int after = 0; after <= 8; ++after) {
      if (before > 0) all.push_back({"", " ", before, after > 0, after});
      if (after > 0 && before == 0) all.push_back({"<", ">", 0, true, after});
    }
  }
  all.push_back({"", "", 4, true, 0});  // "####."
  return all;
}

void expect_free_format(const std::vector<float>& values) {
  for (float v : values) {
    EXPECT_EQ(console::free_format(v), reference_free_format(v)) << std::hexfloat << v;
  }
}

void expect_templates(const std::vector<console::NumericTemplate>& tmpls, const std::vector<float>& values) {
  for (const console::NumericTemplate& t : tmpls) {
    SCOPED_TRACE(std::string(t.before, '#') + (t.point ? "." : "") + std::string(t.after, '#'));
    for (float v : values) {
      EXPECT_EQ(console::format_with(t, v), reference_format_with(t, v)) << std::hexfloat << v;
    }
  }
}

// ---- Free format ----------------------------------------------------------------

TEST(Rounding, FreeFormatAgreesOnRandomSingles) {
  expect_free_format(random_singles(40000 * kSampleScale, 1));
}

TEST(Rounding, FreeFormatAgreesNextToSevenDigitHalves) {
  // Eight digits ending in 5 at every decimal exponent a single reaches,
  // and the singles nearest them.
  std::mt19937 rng(2);
  std::vector<float> values;
  for (int exponent = -45; exponent <= 38; ++exponent) {
    for (int i = 0; i < 8 * kSampleScale; ++i) {
      std::string digits = random_digits(rng, 7) + "5";
      for (float v : around(digits, exponent - 7)) values.push_back(v);
    }
    // Next to the carry into a new leading digit: 9999999.5 x 10^(exponent - 6).
    for (float v : around("99999995", exponent - 7)) values.push_back(v);
  }
  expect_free_format(values);
}

TEST(Rounding, FreeFormatTakesEveryExactHalfAwayFromZero) {
  // A half at the seventh digit has eight digits, the last a 5: |value| =
  // m x 2^q, m odd, q one below the place of the seventh digit, and
  // |value| / 10^place = n / 2 with n odd in [2 x 10^6, 2 x 10^7). That
  // happens at places -10 (m = 1: 2^-11) to 1 (m = 5n from 10^7 up).
  std::mt19937 rng(3);
  std::vector<float> values;
  for (int place = -10; place <= 1; ++place) {
    std::uint64_t five = 1;
    for (int i = 0; i < std::abs(place); ++i) five *= 5;
    const std::uint64_t m_limit = (1u << 24) - 1;
    // n = m 5^-place for the places up to 0, n = m / 5 for place 1.
    std::uint64_t low = place > 0 ? 2'000'000 : (2'000'000 + five - 1) / five;
    std::uint64_t high = place > 0 ? m_limit / five : std::min<std::uint64_t>(19'999'999 / five, m_limit);
    low |= 1;
    if (high % 2 == 0) --high;
    for (int i = 0; i < 200 * kSampleScale && low <= high; ++i) {
      std::uint64_t n = i == 0 ? low : i == 1 ? high : low + 2 * (rng() % ((high - low) / 2 + 1));
      float half = binary(static_cast<std::uint32_t>(place > 0 ? 5 * n : n), place - 1);
      values.push_back(half);
      values.push_back(-half);
    }
  }
  // Each is exactly a half: its exact expansion is eight digits, the last a 5.
  for (float v : values) {
    char exact[160];
    std::snprintf(exact, sizeof exact, "%.119e", std::fabs(static_cast<double>(v)));
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, std::strchr(exact, 'e'));
    ASSERT_EQ(digits.find_last_not_of('0'), 7u) << exact;
    ASSERT_EQ(digits[7], '5') << exact;
  }
  expect_free_format(values);
  struct Case {
    float value;
    const char* printed;
  } cases[] = {
      {0x1p-11f, " 4.882813E-04 "},  // 4.8828125E-04
      {-0x1p-11f, "-4.882813E-04 "},
      {0x1p-10f, " 9.765625E-04 "},  // seven digits exactly: nothing to round
      {1234567.5f, " 1234568 "},
      {1234566.5f, " 1234567 "},     // a half goes up from an even digit too
      {10000005.0f, " 1.000001E+07 "},
      {16777215.0f, " 1.677722E+07 "},  // the largest 24-bit significand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(console::free_format(c.value), c.printed);
  }
}

// ---- Templates ----------------------------------------------------------------

TEST(Rounding, TemplatesAgreeOnRandomSingles) {
  expect_templates(templates(), random_singles(800 * kSampleScale, 4));
}

TEST(Rounding, TemplatesWithManyDecimalsAgree) {
  // Long expansions, and exact halves far below the point.
  std::vector<console::NumericTemplate> many;
  for (int after : {9, 12, 17, 25, 45, 60, 100}) many.push_back({"", "", 2, true, after});
  expect_templates(many, random_singles(300 * kSampleScale, 5));
}

TEST(Rounding, TemplatesAgreeNextToHalves) {
  // A 5 just below the last decimal, after 0 to 16 digits, and the singles
  // nearest it.
  std::mt19937 rng(6);
  for (int after = 0; after <= 8; ++after) {
    std::vector<float> values;
    for (int count = 0; count <= 16; ++count) {
      for (int i = 0; i < 4 * kSampleScale; ++i) {
        for (float v : around((count > 0 ? random_digits(rng, count) : "") + "5", -after - 1)) {
          values.push_back(v);
          values.push_back(-v);
        }
      }
    }
    expect_templates({{"", "", 3, after > 0, after}, {"", "", 12, true, after}}, values);
  }
}

TEST(Rounding, TemplatesTakeEveryExactHalfAwayFromZero) {
  // A half at the last of `after` decimals is m / 2^(after + 1), m odd.
  std::mt19937 rng(7);
  for (int after = 0; after <= 100; ++after) {
    std::vector<float> halves;
    for (std::uint32_t m : {1u, 3u, 5u, 7u, 9u, 11u, 99u, 12345u, (1u << 24) - 1}) halves.push_back(binary(m, -after - 1));
    for (int i = 0; i < 2 * kSampleScale; ++i) halves.push_back(binary(rng() % (1u << 24) | 1u, -after - 1));
    for (float h : halves) {
      std::vector<console::NumericTemplate> tmpls{{"", "", 2, after > 0, after}};
      if (after <= 8) tmpls.push_back({"", "", 9, after > 0, after});
      expect_templates(tmpls, {h, -h});
    }
  }
  struct Case {
    const char* tmpl;
    float value;
    const char* printed;
  } cases[] = {
      {"#", 0.5f, "1"},
      {"#", -0.5f, "%-1"},
      {"##", 2.5f, " 3"},
      {"##.#", 0.25f, " 0.3"},
      {"##.##", 0.125f, " 0.13"},
      {"##.##", -0.375f, "-0.38"},
      {"#.###", 0.0625f, "0.063"},
      {"#.##########", 0x1p-11f, "0.0004882813"},
      {"#.##", 0.005f, "0.00"},  // 0.005 is stored just below 0.005: no half
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tmpl) + " with " + std::to_string(c.value));
    EXPECT_EQ(console::format_with(console::parse_template(c.tmpl), c.value), c.printed);
  }
}

TEST(Rounding, TemplatesAgreeWithinAHairOfAHalf) {
  // Singles within a few parts in 10^17 of a half of the last decimal, on
  // either side, found by a search over all singles (which finds none as
  // near a half at seven significant digits, nor at eight decimals or fewer).
  struct Case {
    std::uint32_t bits;
    int after;
    const char* printed;
  } cases[] = {
      {0x2f5c87dc, 19, "0.0000000002005715038"},  // 2.005715038|49999999915E-10
      {0x30b93054, 19, "0.0000000013474257266"},  // 1.347425726|55000000036E-09
      {0x06779a70, 42, "0.000000000000000000000000000000000046569000"},     // 4.6568999|50000000046E-35
      {0x024007f9, 45, "0.000000000000000000000000000000000000141082202"},  // 1.41082202|49999999966E-37
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    console::NumericTemplate t{"", "", 1, true, c.after};
    EXPECT_EQ(console::format_with(t, from_bits(c.bits)), c.printed);
    EXPECT_EQ(console::format_with(t, -from_bits(c.bits)), reference_format_with(t, -from_bits(c.bits)));
  }
}

// ---- The helper itself --------------------------------------------------------

TEST(Rounding, DigitsAndPlace) {
  struct Case {
    float value;
    int decimals;  // for round_to_decimals, when count is 0
    int count;     // significant digits for round_to_digits
    const char* digits;
    int place;
  } cases[] = {
      {1234.5f, 0, 0, "1235", 0},
      {-1234.5f, 0, 0, "1235", 0},
      {0.004f, 2, 0, "", -2},  // rounds to zero: no digits
      {0.006f, 2, 0, "1", -2},
      {0.0f, 3, 0, "", -3},
      {3.4028235e38f, 2, 0, "340282346638528859811704183484516925440" "00", -2},
      {0x1p-149f, 44, 0, "", -44},  // 1.4E-45: below half of 10^-44
      {0x1p-149f, 45, 0, "1", -45},
      {0x1p-149f, 46, 0, "14", -46},
      {1234.5f, 0, 2, "12", 2},
      {1250.0f, 0, 2, "13", 2},  // an exact half above the point
      {1249.0f, 0, 2, "12", 2},
      {3.4028235e38f, 0, 9, "340282347", 30},
      {99999997952.0f, 0, 7, "1000000", 5},  // 9999999|7952: the carry moves the place up
      {123456.78f, 0, 3, "123", 3},
      {0x1p-149f, 0, 17, "14012984643248171", -61},
      {0.0f, 0, 7, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.digits);
    console::RoundedDecimal r =
        c.count > 0 ? console::round_to_digits(c.value, c.count) : console::round_to_decimals(c.value, c.decimals);
    EXPECT_EQ(r.digits, c.digits);
    EXPECT_EQ(r.place, c.place);
  }
}

}  // namespace
