// The executable's main: its arguments, its data file, --help and
// --print-data.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

std::string print_data_text(const Program& program) {
  // The built-in items in order, one data line per record of the layout,
  // each under a '#' line naming the record and its items.
  std::string text, line;
  LayoutCursor cursor(program.layout);
  for (std::string_view data_line : program.data) {
    for (const SplitItem& item : split_data_line(data_line, "DATA")) {
      std::optional<ItemPlace> place = cursor.next();
      if (!place || place->starts_record) {
        if (!line.empty()) text += line + "\n";
        line.clear();
        if (place) {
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
          text += record_items_text(record, again) + "\n";
        }
      }
      line += (line.empty() ? "" : ",") + (item.quoted ? "\"" + item.text + "\"" : item.text);
      cursor.advance(item.text);
    }
  }
  if (!line.empty()) text += line + "\n";
  return text;
}

namespace {

void print_help(const Program& p) {
  std::cout << p.name << ": " << p.summary << ".\n"
            << "usage: " << p.name << " [OPTION]\n"
            << "  (no option)     run on the built-in data\n"
            << "  --data FILE     run on the data lines of FILE; - reads standard input\n"
            << "  --check         after the report, the key results beside the accurate answers\n"
            << "  --print-data    print the built-in data as a data file, a line per record\n"
            << "  --help          print this text\n";
  if (p.layout.empty()) {
    std::cout << "Data items: none; the program reads no data.\n";
  } else {
    std::cout << "Data items, in order:\n" << layout_text(p.layout);
  }
}

// Far more than any data file holds; a larger input (an endless pipe, a
// device) is refused rather than read until memory runs out.
constexpr std::size_t kDataFileLimit = 16u << 20;

// The whole text of a data file, or nothing with the reason in `error`.
std::optional<std::string> read_all(const std::string& path, std::string& error) {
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

// Output that is not a run's (the help, the printed data) is checked as a
// run's is: one line and status 1 if it could not be written.
int output_status(const Program& program) {
  if (std::cout.flush()) return 0;
  std::cerr << program.name << ": the output could not be written\n";
  return 1;
}

// The note on items left over at the end of a run: how many, and the first
// few of them with their places, so that a shifted item can be found.
void note_leftovers(const Program& program, const DataList& data, int left) {
  constexpr int kNamed = 3;
  std::vector<UnreadItem> first = data.unread(kNamed);
  std::cerr << program.name << ": note: " << left << " data item" << (left == 1 ? " was" : "s were") << " not read";
  for (std::size_t i = 0; i < first.size(); ++i) {
    const UnreadItem& item = first[i];
    std::string line = (i == 0 ? data.source() + " line " : "line ") + std::to_string(item.place.line);
    std::cerr << (i == 0 ? ": " : ", ");
    if (item.splits) {
      std::cerr << item.text << " (" << line << ", item " << item.place.item << ")";
    } else {
      std::cerr << "a line that cannot be split (" << line << ", " << item.text << ")";
    }
  }
  if (left > static_cast<int>(first.size())) std::cerr << " and " << left - static_cast<int>(first.size()) << " more";
  std::cerr << '\n';
}

// Warnings on the data, record by record, before the run; a repeated
// record's are named for it ("set 2: ").
void warn_on_data(const Program& program, const DataList& data) {
  if (program.data_warnings == nullptr) return;
  data.each_record(program.layout, [&](const ItemPlace& first, const accurate::Run& record) {
    std::string where;
    if (first.record->repeat != DataRecord::Once)
      where = std::string(first.record->name) + " " + std::to_string(first.number) + ": ";
    for (const std::string& warning : program.data_warnings(record))
      std::cerr << program.name << ": warning: " << where << warning << '\n';
  });
}

int run_on(const Program& program, DataList data, bool note_unread, bool check) {
  Console console(std::move(data), std::cout, system_clock_now, wait_key_on_stdin);
  warn_on_data(program, console.data());
  accurate::Run run;
  if (program.check != nullptr) console.record_to(&run);
  int status = run_program(program, console, std::cerr);
  int left = note_unread && status == 0 ? console.data().items_left() : 0;
  if (left > 0) note_leftovers(program, console.data(), left);
  if (program.check == nullptr || status != 0) return status;
  if (console.record_overflowed()) {
    std::cerr << program.name << ": note: too many data items to check the results\n";
    return status;
  }
  // After a normal end: the warnings, and with --check the table after the report.
  std::vector<accurate::Row> rows = program.check(run);
  for (const accurate::Row& row : rows)
    if (std::optional<std::string> warning = check_warning(row))
      std::cerr << program.name << ": warning: " << *warning << '\n';
  if (!check) return status;
  std::cout << check_table(rows);
  return output_status(program);
}

int main_of(const Program& program, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    print_help(program);
    return output_status(program);
  }
  if (args.size() == 1 && args[0] == "--print-data") {
    std::cout << print_data_text(program);
    return output_status(program);
  }
  std::optional<std::string> path;
  bool check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check" && !check) {
      check = true;
    } else if (args[i] == "--data" && !path) {
      if (i + 1 == args.size()) {
        std::cerr << program.name << ": --data needs a file name (- reads standard input)\n";
        return 2;
      }
      path = args[++i];
    } else {
      std::cerr << program.name << ": unknown arguments (try " << program.name << " --help)\n";
      return 2;
    }
  }
  if (!path) return run_on(program, DataList(program.data), false, check);
  std::string source = *path == "-" ? "standard input" : *path;
  std::string error;
  std::optional<std::string> text = read_all(*path, error);
  if (!text) {
    std::cerr << program.name << ": cannot read " << source << ": " << error << '\n';
    return 2;
  }
  return run_on(program, data_file(std::move(*text), source), true, check);
}

}  // namespace

int program_main(const Program& program, int argc, char** argv) {
  try {
    return main_of(program, argc, argv);
  } catch (const std::bad_alloc&) {
    // What was written before stays; the message itself needs no memory.
    std::cout.flush();
    std::cerr << program.name << ": out of memory\n";
    return 1;
  }
}

}  // namespace console
