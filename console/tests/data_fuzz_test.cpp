// A fixed-seed fuzz loop over the data-line reader: random and mutated data
// lines either split into items or stop with a syntax error, and every item
// reads as a value or a named fault; nothing crashes (the sanitizer build
// runs this too).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "console/console.h"

namespace {

using namespace console;

const char* const kSeeds[] = {
    " 8.,2.,1.2,9.8", "\"SI\",600.,2.5,.8,.012,.0002,25., .907", " 9.806,16.,4.,.4,9806.",
    "20!,1E-6,.0,-3.5D2,2#", "\"a, b\",\"\",x", "1,,2,", " 8.02,35.52,20.,32.2,1000",
};
const char kAlphabet[] = "0123456789.,\" +-EeDd!#x \t\r";

std::string random_line(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(0, 40), pick(0, sizeof kAlphabet - 2), byte(1, 255);
  std::string line;
  for (int n = length(rng); n > 0; --n)
    line += rng() % 16 == 0 ? static_cast<char>(byte(rng)) : kAlphabet[pick(rng)];
  return line;
}

std::string mutated_line(std::mt19937& rng) {
  std::string line = kSeeds[rng() % std::size(kSeeds)];
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
    std::size_t at = line.empty() ? 0 : rng() % (line.size() + 1);
    switch (rng() % 3) {
      case 0: line.insert(at, 1, kAlphabet[pick(rng)]); break;
      case 1: if (at < line.size()) line.erase(at, 1); break;
      default: if (at < line.size()) line[at] = kAlphabet[pick(rng)]; break;
    }
  }
  return line;
}

TEST(DataFuzz, EveryLineGivesItemsOrASyntaxError) {
  std::mt19937 rng(20261222);
  int split = 0, refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line = round % 2 ? random_line(rng) : mutated_line(rng);
    SCOPED_TRACE("line: [" + line + "]");
    std::size_t count = 0;
    try {
      count = split_data_line(line, "DATA line 1").size();
      ++split;
    } catch (const RunError& e) {
      ASSERT_EQ(e.fault, Fault::SyntaxError);
      ++refused;
      continue;
    }

    // Every item of a line that splits is read, as a number or as text.
    DataList data(std::vector<DataLine>{{line, 1}}, "fuzz");
    ASSERT_EQ(data.items_left(), static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      try {
        if (i % 3 == 2) {
          data.read_text();
        } else if (i % 3 == 1) {
          data.read_int();
        } else {
          ASSERT_TRUE(std::isfinite(static_cast<double>(data.read_real())));
        }
      } catch (const RunError& e) {
        ASSERT_TRUE(e.fault == Fault::SyntaxError || e.fault == Fault::Overflow) << fault_message(e.fault);
      }
    }
    ASSERT_TRUE(data.exhausted());
  }
  // The loop reaches both outcomes often.
  EXPECT_GT(split, 1000);
  EXPECT_GT(refused, 1000);
}

}  // namespace
