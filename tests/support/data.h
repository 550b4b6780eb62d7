// A program's built-in data lines, as the tests run it on them: as they are,
// with one line or one item replaced, or cut short after a number of items.
// Items are the comma-separated fields of a line (a comma inside quotes
// belongs to its text), counted from 0 as the lines are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/app.h"

namespace support {

using DataLines = std::vector<std::string>;

// The program's built-in data lines, as it holds them.
DataLines data_of(const app::Program& program);

// `lines` as a program reads them: a data list named DATA, its lines
// numbered from 1.
console::DataList data_list(const DataLines& lines);

// `lines` with line `line` replaced by `text`.
DataLines with_line(DataLines lines, std::size_t line, std::string text);

// `lines` with item `item` of line `line` replaced by `text`, written as it
// stands in the line (" 0" or "\"SI\""); the other items keep their text.
DataLines with_item(DataLines lines, std::size_t line, std::size_t item, const std::string& text);

// The items of a line as written, blanks and quotes kept.
std::vector<std::string> items_of(const std::string& line);

// How many items `lines` hold.
std::size_t item_count(const DataLines& lines);

// The first `count` items of `lines`: the line that holds the last of them
// cut after it, the lines after it left out.
DataLines first_items(const DataLines& lines, std::size_t count);

}  // namespace support
