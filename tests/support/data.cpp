/*
 * Edits and measures built-in data lines by finding the commas that separate their items.
 * item_ends does the scanning, and replacing, listing, counting and cutting rest on the positions
 * it returns, so they agree on what an item is. The edits work on copies and leave the caller's
 * lines as they were.
 */
#include "tests/support/data.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace support {

namespace {

// Where each item of a line ends: the position of the comma after it, or the
// line's length for the last.
std::vector<std::size_t> item_ends(const std::string& line) {
  std::vector<std::size_t> ends;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A doubled quote flips the state twice, so it leaves a quoted text still quoted.
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ',' && !quoted) ends.push_back(i);
  }
  // This last end is added even to an empty line, which therefore counts as one empty item.
  ends.push_back(line.size());
  return ends;
}

}  // namespace

DataLines data_of(const app::Program& program) { return DataLines(program.method.data.begin(), program.method.data.end()); }

console::DataList data_list(const DataLines& lines) {
  std::vector<console::DataLine> numbered;
  int number = 0;
  // Every line once.
  for (const std::string& text : lines) numbered.push_back({text, ++number});
  return console::DataList(std::move(numbered), "DATA");
}

DataLines with_line(DataLines lines, std::size_t line, std::string text) {
  // at() throws std::out_of_range when there is no such line.
  lines.at(line) = std::move(text);
  return lines;
}

DataLines with_item(DataLines lines, std::size_t line, std::size_t item, const std::string& text) {
  std::string& changed = lines.at(line);
  std::vector<std::size_t> ends = item_ends(changed);
  if (item >= ends.size())
    throw std::out_of_range("with_item: line " + std::to_string(line) + " has no item " + std::to_string(item));
  // In "1,22,3" the ends are 1, 4 and 6, so item 1 begins at 2 and is 2 characters long.
  std::size_t begin = item == 0 ? 0 : ends[item - 1] + 1;
  changed.replace(begin, ends[item] - begin, text);
  return lines;
}

std::vector<std::string> items_of(const std::string& line) {
  std::vector<std::string> items;
  std::size_t begin = 0;
  // Every item once.
  for (std::size_t end : item_ends(line)) {
    items.push_back(line.substr(begin, end - begin));
    begin = end + 1;
  }
  return items;
}

std::size_t item_count(const DataLines& lines) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += item_ends(line).size();
  return count;
}

DataLines first_items(const DataLines& lines, std::size_t count) {
  DataLines kept;
  for (const std::string& line : lines) {
    if (count == 0) break;
    std::vector<std::size_t> ends = item_ends(line);
    std::size_t taken = std::min(count, ends.size());
    // count is not 0 here and ends is never empty, so taken is at least 1. With count 3, "1,2" is
    // kept whole and "3,4" becomes "3".
    kept.push_back(line.substr(0, ends[taken - 1]));
    count -= taken;
  }
  return kept;
}

}  // namespace support
