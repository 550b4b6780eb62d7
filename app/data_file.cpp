// The data file: its text read whole, and --print-data, the data laid out
// as a data file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/program_main.h"
#include "units/units.h"

namespace app {

using namespace console;

std::string print_data_text(const Program& program, std::span<const SplitItem> items,
                            std::span<const std::string> written) {
  // The items in order, one data line per record of the layout, each under
  // a '#' line naming the record and its items; items past the layout's
  // last (in a data file of the user's) on one line of their own under a
  // '#' line saying that they are not read. An item is written as it was
  // (a quoted one in its quotes; one that starts with '#' quoted too, so
  // that it cannot begin a comment).
  std::string text, line, notes;
  auto end_line = [&] {
    if (!line.empty()) text += line + (notes.empty() ? "" : "  # " + notes) + "\n";
    line.clear();
    notes.clear();
  };
  LayoutCursor cursor(program.method.layout);
  bool past_end = false;
  // The units of a record's comment are those the data settle for its items.
  std::vector<UnitSystem> systems = item_systems(program, items);
  // Bound: the items.
  for (std::size_t at = 0; at < items.size(); ++at) {
    const SplitItem& item = items[at];
    std::optional<ItemPlace> place = cursor.next();
    if ((!place && !past_end) || (place && place->starts_record)) {
      end_line();
      if (!place) {
        past_end = true;
        text += "# not read: past the last item " + std::string(program.name) + " reads\n";
      } else {
        // A repeated record's items are named in full above its first line
        // and by name and unit above the others.
        const DataRecord& record = *place->record;
        bool again = record.repeat != DataRecord::Once && place->number > record.first;
        text += "# ";
        if (record.repeat != DataRecord::Once) {
          text += std::string(record.name) + " " + std::to_string(place->number) + ": ";
        } else if (*record.name != '\0') {
          text += std::string(record.name) + ": ";
        }
        text += record_items_text(record, again, systems[at]) + "\n";
      }
    }
    if (!line.empty()) line += ',';
    bool quote = item.quoted || item.text.starts_with("#");
    if (quote) line += '"';
    line += item.text;
    if (quote) line += '"';
    if (place && at < written.size() && !written[at].empty())
      notes += (notes.empty() ? "" : ", ") + place->name() + " = " + written[at];
    cursor.advance(item.text);
  }
  end_line();
  return text;
}

std::string convert_data_units(const Program& program, DataList& data) {
  return data.convert_units(program.method.layout, units::data_converter());
}

std::vector<std::string> written_texts(const DataList& data, std::size_t items) {
  std::vector<std::string> written;
  // Bound: the items converted.
  for (const DataList::ConvertedItem& item : data.converted()) {
    auto at = static_cast<std::size_t>(item.place.number - 1);
    if (at < items) {
      written.resize(items);
      written[at] = item.written;
    }
  }
  return written;
}

std::vector<UnitSystem> item_systems(const Program& program, std::span<const SplitItem> items) {
  return settled_systems(program.method.layout, items);
}

std::string print_data_text(const Program& program) {
  std::vector<SplitItem> items;
  // Bound: the built-in lines and their items.
  for (std::string_view data_line : program.method.data)
    for (SplitItem& item : split_data_line(data_line, "DATA")) items.push_back(std::move(item));
  return print_data_text(program, items);
}

namespace {

// Far more than any data file holds; a larger input (an endless pipe, a
// device) is refused rather than read until memory runs out.
constexpr std::size_t kDataFileLimit = 16u << 20;

}  // namespace

std::optional<std::string> read_data_file(const std::string& path, std::string& error) {
  bool from_stdin = path == "-";
  std::FILE* file = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  bool too_large = false;
  for (std::size_t n; !too_large && (n = std::fread(buf, 1, sizeof buf, file)) > 0;) {
    text.append(buf, n);
    too_large = text.size() > kDataFileLimit;
  }
  bool failed = too_large || std::ferror(file) != 0;
  if (failed) error = too_large ? "larger than 16 MiB" : std::strerror(errno);
  if (!from_stdin) std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

// The data of `data` as --print-data lays out the built-in data, to the
// first line that cannot be split, which ends it with status 1 as a run
// would end there; items past the layout's last are noted as a run notes
// them.
int print_data_on(const Program& program, const DataList& data) {
  std::vector<SplitItem> items = data.remaining_items();
  // The numbers converted from their units, each noted as written.
  std::cout << print_data_text(program, items, written_texts(data, items.size()));
  DataList rest = data;
  // More items than split: the items stop at a line that cannot be split.
  bool bad_line = static_cast<std::size_t>(rest.items_left()) > items.size();
  std::size_t read = 0;
  LayoutCursor places(program.method.layout);
  // One place per item, to the layout's last.
  for (; read < items.size() && places.next(); ++read) places.advance(items[read].text);
  // Bound: the items the layout takes.
  for (std::size_t skip = read; skip > 0; --skip) rest.read_text();
  if (bad_line) {
    // Past the items before the line; bound: those the layout did not take.
    for (std::size_t skip = items.size() - read; skip > 0; --skip) rest.read_text();
    std::vector<UnreadItem> bad = rest.unread(1);
    std::cout.flush();
    std::cerr << program.name << ": " << data.source() << " line " << bad.at(0).place.line << " cannot be split ("
              << bad.at(0).text << "): the items before it are printed\n";
    return 1;
  }
  if (int left = rest.items_left(); left > 0) note_leftovers(program, rest, left, std::cerr);
  return output_status(program);
}

}  // namespace app
