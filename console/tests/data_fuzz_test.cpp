// Fixed-seed fuzz loops over the data reader: random and mutated data lines
// either split into items or stop with a syntax error, and every item reads
// as a value or a named fault; data files with unprintable bytes, comments,
// every kind of line end and byte-order marks read as their lines do, with
// messages in printable text; nothing crashes (the sanitizer build runs
// this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// A data file from random lines: bytes that are not printable, comments
// after the items, every kind of line end, now and then a byte-order mark.
struct FuzzFile {
  std::string text;
  std::vector<std::string> lines;  // as the file's lines are numbered, from 1
};

const char* const kPieces[] = {"\x00", "\x1B[31m", "\xC2\xA0", "\xEF\xBB\xBF", "\xFF", "\xE2\x80", "#", " #", "\\"};

std::string hostile_line(std::mt19937& rng) {
  std::string line = rng() % 2 ? random_line(rng) : mutated_line(rng);
  for (int n = static_cast<int>(rng() % 3); n > 0; --n)
    line.insert(line.empty() ? 0 : rng() % (line.size() + 1), kPieces[rng() % std::size(kPieces)]);
  std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });  // a line end in a file
  return line;
}

FuzzFile fuzz_file(std::mt19937& rng, bool mark) {
  const char* const ends[] = {"\n", "\r\n", "\r"};
  FuzzFile file;
  if (mark) file.text = "\xEF\xBB\xBF";
  std::string previous_end;
  for (int n = 1 + static_cast<int>(rng() % 5); n > 0; --n) {
    std::string line = rng() % 8 == 0 ? "" : hostile_line(rng);
    if (rng() % 3 == 0) line += std::string(" \t").substr(rng() % 2, 1) + "# " + hostile_line(rng);
    std::string end = ends[rng() % 3];
    // An empty line after a CR must not end with LF: the two would be one CR LF.
    if (line.empty() && previous_end == "\r" && end == "\n") end = "\r";
    file.text += line;
    // A mark the first line starts with is the file's, when it has none before.
    if (!mark && file.lines.empty() && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    file.lines.push_back(line);
    if (n > 1 || rng() % 2) file.text += end;
    previous_end = end;
  }
  return file;
}

TEST(DataFuzz, FilesReadAsTheirLinesWhateverTheirEndsMarksAndComments) {
  std::mt19937 rng(20261224);
  int files_with_items = 0;
  for (int round = 0; round < 4000; ++round) {
    bool mark = round % 4 == 0;
    FuzzFile file = fuzz_file(rng, mark);
    SCOPED_TRACE("file: [" + file.text + "]");

    // What the file must hold: the items of each line in turn, up to the
    // first line that cannot be split.
    std::vector<std::pair<std::string, int>> expected;
    int bad_line = 0, left = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
      try {
        std::vector<SplitItem> items = split_data_line(file.lines[i], "f");
        left += static_cast<int>(items.size());
        if (bad_line == 0)
          for (const SplitItem& item : items) expected.emplace_back(item.text, static_cast<int>(i) + 1);
      } catch (const RunError&) {
        ++left;  // a line that cannot be split counts as one item
        if (bad_line == 0) bad_line = static_cast<int>(i) + 1;
      }
    }
    DataList data = data_file(file.text, "f");
    ASSERT_EQ(data.items_left(), left);
    std::vector<std::pair<std::string, int>> read;
    try {
      while (!data.exhausted()) {
        std::string text = data.read_text();
        read.emplace_back(text, data.wanted().line);
      }
      ASSERT_EQ(bad_line, 0);
    } catch (const RunError& e) {
      ASSERT_EQ(e.fault, Fault::SyntaxError);
      ASSERT_EQ(e.detail.rfind("in f line " + std::to_string(bad_line) + ", item ", 0), 0u) << e.detail;
    }
    ASSERT_EQ(read, expected);
    files_with_items += !expected.empty();

    // Every message shows the items' text as printable ASCII, and briefly.
    DataList numbers = data_file(file.text, "f");
    for (std::size_t i = 0; i <= expected.size(); ++i) {
      try {
        numbers.read_real();
      } catch (const RunError& e) {
        ASSERT_TRUE(std::all_of(e.detail.begin(), e.detail.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            << e.detail;
        ASSERT_LT(e.detail.size(), 500u);
        if (e.fault == Fault::OutOfData || i == expected.size()) break;
      }
    }
  }
  EXPECT_GT(files_with_items, 1000);
}

TEST(DataFuzz, ACommentAfterALineChangesNoneOfItsItems) {
  std::mt19937 rng(20261225);
  int checked = 0;
  for (int round = 0; round < 10000; ++round) {
    std::string line = hostile_line(rng);
    std::vector<SplitItem> items;
    try {
      items = split_data_line(line, "f");
    } catch (const RunError&) {
      continue;  // a comment may close what the line left open
    }
    std::string commented = line + (rng() % 2 ? " " : "\t") + "#" + hostile_line(rng);
    SCOPED_TRACE("line: [" + commented + "]");
    std::vector<SplitItem> with_comment = split_data_line(commented, "f");
    ASSERT_EQ(with_comment.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      ASSERT_EQ(with_comment[i].text, items[i].text);
      ASSERT_EQ(with_comment[i].quoted, items[i].quoted);
    }
    ++checked;
  }
  EXPECT_GT(checked, 2000);
}

}  // namespace
