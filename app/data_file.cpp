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

namespace app {

using namespace console;

std::string print_data_text(const Program& program, std::span<const SplitItem> items) {
  // The items in order, one data line per record of the layout, each under
  // a '#' line naming the record and its items; items past the layout's
  // last (in a data file of the user's) on one line of their own under a
  // '#' line saying that they are not read. An item is written as it was
  // (a quoted one in its quotes; one that starts with '#' quoted too, so
  // that it cannot begin a comment).
  std::string text, line;
  LayoutCursor cursor(program.method.layout);
  bool past_end = false;
  // The units of a record's comment are those the data settle for its items.
  std::vector<UnitSystem> systems = item_systems(program, items);
  // Bound: the items.
  for (std::size_t at = 0; at < items.size(); ++at) {
    const SplitItem& item = items[at];
    std::optional<ItemPlace> place = cursor.next();
    if ((!place && !past_end) || (place && place->starts_record)) {
      if (!line.empty()) text += line + "\n";
      line.clear();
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
    cursor.advance(item.text);
  }
  if (!line.empty()) text += line + "\n";
  return text;
}

std::vector<UnitSystem> item_systems(const Program& program, std::span<const SplitItem> items) {
  auto settled = [&](const ItemPlace& place, std::size_t at) {
    return settled_by(place.item->settles, std::strtod(numeric_form(items[at].text).c_str(), nullptr), items[at].text);
  };
  // The places of the items, to the layout's last, and the run's system:
  // the first item that settles it outside a record that repeats to the
  // data end.
  std::vector<ItemPlace> places;
  LayoutCursor cursor(program.method.layout);
  std::optional<UnitSystem> run_units;
  // Bound: the items.
  for (const SplitItem& written : items) {
    std::optional<ItemPlace> place = cursor.next();
    if (!place) break;
    places.push_back(*place);
    if (!run_units && place->item->settles != Settles::Nothing && place->record->repeat != DataRecord::UntilEnd)
      run_units = settled(*place, places.size() - 1);
    cursor.advance(written.text);
  }
  std::vector<UnitSystem> systems(places.size(), run_units.value_or(UnitSystem::Unsettled));
  // A data set's own system for all its items, where one of them settles
  // it. Bound: the records, each item passed twice at most.
  for (std::size_t start = 0, end = 0; start < places.size(); start = end) {
    for (end = start + 1; end < places.size() && !places[end].starts_record;) ++end;
    if (places[start].record->repeat != DataRecord::UntilEnd) continue;
    for (std::size_t k = start; k < end; ++k)
      if (places[k].item->settles != Settles::Nothing) {
        std::fill(systems.begin() + static_cast<std::ptrdiff_t>(start), systems.begin() + static_cast<std::ptrdiff_t>(end),
                  settled(places[k], k));
        break;
      }
  }
  return systems;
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
  std::cout << print_data_text(program, items);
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
