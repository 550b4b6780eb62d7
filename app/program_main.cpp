// The executable's main: its arguments, its data file, --help and
// --print-data.
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/export_file.h"
#include "app/study.h"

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

}  // namespace

void note_leftovers(const Program& program, const DataList& data, int left, std::ostream& err) {
  constexpr int kNamed = 3;
  std::vector<UnreadItem> first = data.unread(kNamed);
  err << program.name << ": note: " << left << " data item" << (left == 1 ? " was" : "s were") << " not read";
  for (std::size_t i = 0; i < first.size(); ++i) {
    const UnreadItem& item = first[i];
    std::string line = (i == 0 ? data.source() + " line " : "line ") + std::to_string(item.place.line);
    err << (i == 0 ? ": " : ", ");
    if (item.splits) {
      err << item.text << " (" << line << ", item " << item.place.item << ")";
    } else {
      err << "a line that cannot be split (" << line << ", " << item.text << ")";
    }
  }
  if (left > static_cast<int>(first.size())) err << " and " << left - static_cast<int>(first.size()) << " more";
  err << '\n';
}

// A run on data that hold no record of a layout's record that repeats to
// the data end (wsprofile on an empty file) ends normally with nothing
// computed: it says so.
void note_nothing_read(const Program& program, const DataList& data) {
  for (const DataRecord& record : program.layout) {
    if (record.repeat != DataRecord::UntilEnd) continue;
    const std::optional<ItemPlace>& last = data.last_place();
    if (!last || last->record != &record) std::cerr << program.name << ": note: no data " << record.name << " was read\n";
  }
}

// Before a study's table: the items its runs leave unread, named where
// they stand in the data as given (the runs read the same items up to the
// one they vary), the values that are stored alike, the results left out.
void note_study(const Program& program, const DataList& data, const StudyRuns& runs, const StudyColumns& columns,
                bool note_unread, bool picture) {
  for (const StudyRun& run : runs.tables.front()) {  // a study makes its first run always
    if (!run.fault.empty()) continue;
    if (note_unread) {
      // Past the items that the first run that ended normally read.
      DataList rest = data;
      for (int skip = run.read; skip > 0; --skip) rest.read_text();
      if (int left = rest.items_left(); left > 0) note_leftovers(program, rest, left, std::cerr);
    }
    break;
  }
  for (const std::string& note : study_notes(runs, columns, picture))
    std::cerr << program.name << ": note: " << note << '\n';
}

// Warnings on the data before the run: numbers that look written with a
// decimal comma, then record by record the program's own; a repeated
// record's are named for it ("set 2: ").
void warn_on_data(const Program& program, const DataList& data, std::ostream& err) {
  // At most four: three pairs named, one line counting the rest.
  for (const std::string& warning : data.decimal_commas(program.layout))
    err << program.name << ": warning: " << warning << '\n';
  if (program.data_warnings == nullptr) return;
  data.each_record(program.layout, [&](const ItemPlace& first, std::span<const DataList::WrittenItem> items) {
    accurate::Run record = written_record(items);
    std::string where;
    if (first.record->repeat != DataRecord::Once)
      where = std::string(first.record->name) + " " + std::to_string(first.number) + ": ";
    for (const std::string& warning : program.data_warnings(record))
      err << program.name << ": warning: " << where << warning << '\n';
  });
}

namespace {

// What a run is asked for besides its report.
struct Options {
  std::optional<std::string> data;  // --data FILE
  bool check = false;                // --check
  std::optional<std::string> csv, json, plot;  // --csv FILE, --json FILE, --plot FILE
  std::optional<std::string> vary, vary_again;  // --vary ITEM=..., once or twice
  std::optional<std::string> results;          // --results NAMES
  std::optional<std::string> tolerance;        // --tolerance PCT
  double tolerance_fraction = kTolerance;      // its fraction
};

// The options, one row each: the parser reads them and --help lists them
// from here. An option with an argument puts it in its `value`, a flag sets
// its `flag`; one with neither (--help, --print-data) stands alone.
struct OptionRow {
  const char* name;
  const char* argument;  // as --help shows it; nullptr: the option takes none
  const char* help;
  std::optional<std::string> Options::*value = nullptr;
  bool Options::*flag = nullptr;
  const char* needs = nullptr;  // what its argument must be, for the messages
  std::optional<std::string> Options::*again = nullptr;  // its argument given a second time (--vary)
};
constexpr OptionRow kOptions[] = {
    {"--data", "FILE", "run on the data lines of FILE; - reads standard input", &Options::data, nullptr,
     "a file name (- for standard input)"},
    {"--check", nullptr, "after the report, the key results beside the accurate answers", nullptr, &Options::check},
    {"--tolerance", "PCT",
     "a result more than PCT % off the accurate answer: COARSE (1)",
     &Options::tolerance, nullptr, "a percentage"},
    {"--csv", "FILE", "the main series as CSV; - writes it instead of the report", &Options::csv, nullptr,
     "a file name (- for standard output)"},
    {"--json", "FILE", "everything recorded as JSON; - as for --csv", &Options::json, nullptr,
     "a file name (- for standard output)"},
    {"--plot", "FILE", "a picture (.svg, .png or .pdf) drawn by gnuplot; - as --csv", &Options::plot, nullptr,
     "a file name (- for standard output)"},
    {"--vary", "ITEM=FROM:TO:STEP, ITEM=FROM:TO:*F or ITEM=V1,V2,...",
     "a study: one run per value of one item (numbers, or texts as\n"
     "                  data write them: UNIT=SI,US), a table of the results; given\n"
     "                  twice, one run per pair of values of two items",
     &Options::vary, nullptr, "ITEM=FROM:TO:STEP or ITEM=V1,V2,...", &Options::vary_again},
    {"--results", "all or NAME,...",
     "the results a study shows, named as its table names them\n"
     "                  (YN[3],YC[3]); by default those that change from run to run",
     &Options::results, nullptr, "all or the names of results"},
    {"--print-data", nullptr, "print the built-in data as a data file, a line per record"},
    {"--help", nullptr, "print this text"},
};

const OptionRow* option_named(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// An argument as a message names it: an option by its name, anything else
// quoted and escaped.
std::string shown_argument(const std::string& arg) { return option_named(arg) != nullptr ? arg : shown_item(arg); }

void print_help(const Program& p) {
  // An option's name and argument in a column of 16, its help after them,
  // or on the next line where they are wider.
  auto line = [](std::string left, const char* help) {
    left = "  " + left;
    left += left.size() < 18 ? std::string(18 - left.size(), ' ') : "\n" + std::string(18, ' ');
    return left + help + "\n";
  };
  std::cout << p.name << ": " << p.summary << ".\n"
            << "usage: " << p.name << " [OPTION...]\n"
            << line("(no option)", "run on the built-in data");
  for (const OptionRow& row : kOptions)
    std::cout << line(std::string(row.name) + (row.argument != nullptr ? std::string(" ") + row.argument : ""), row.help);
  std::cout << "Exit status: 0 a normal end; 1 a run-time fault, or output that could not be\n"
            << "written (still 1 when an export then fails too); 2 a usage error, or an export\n"
            << "or picture that could not be written after a normal end.\n";
  if (p.layout.empty()) {
    std::cout << "Data items: none; the program reads no data.\n";
  } else {
    std::cout << "Data items, in order:\n" << layout_text(p.layout);
  }
}

// Set when standard output was closed at the start: it is then /dev/null,
// and nothing written to it may count as written.
bool stdout_closed = false;

// A stream that writes nothing: the report's place when an export goes to
// standard output.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// The files of a run's or a study's exports, opened before anything is
// run, so that a picture that cannot be drawn or a file that cannot be
// written is said first. Each is written to a file of its own beside its
// target, and the targets are replaced together once all are written: a
// run whose exports did not all succeed changes no file.
struct Exports {
  std::unique_ptr<ExportFile> csv, json, plot;
  bool to_stdout = false;  // one of them writes to standard output
};

// Opens the exports; false, with the message, if one cannot be written or
// two name the same file.
bool open_exports(const Program& program, const Options& options, bool own_picture, Exports& out) {
  auto refuse = [&](const std::string& why) {
    std::cerr << program.name << ": " << why << '\n';
    return false;
  };
  if (options.plot) {
    if (own_picture && program.plot == nullptr) return refuse("this program draws no picture");
    if (*options.plot != "-" && picture_terminal(*options.plot).empty())
      return refuse("--plot draws a .svg, .png or .pdf file");
    if (find_gnuplot().empty()) return refuse("--plot needs gnuplot, which was not found on PATH");
  }
  int to_stdout = 0;
  for (const auto* path : {&options.csv, &options.json, &options.plot}) to_stdout += *path && **path == "-";
  if (to_stdout > 1) return refuse("only one of --csv, --json and --plot can write to standard output");
  if (to_stdout > 0 && stdout_closed) return refuse("cannot write standard output: " + std::string(std::strerror(EBADF)));
  out.to_stdout = to_stdout > 0;
  struct Named {
    const char* option;
    const std::optional<std::string>& path;
    std::unique_ptr<ExportFile>& file;
  } exports[] = {{"--csv", options.csv, out.csv}, {"--json", options.json, out.json}, {"--plot", options.plot, out.plot}};
  for (Named& e : exports) {
    if (!e.path) continue;
    std::string error;
    e.file = ExportFile::open(*e.path, error);
    if (!e.file) return refuse("cannot write " + shown_item(*e.path) + ": " + error);
  }
  // Bound: the three pairs of the three exports.
  for (std::size_t i = 0; i < std::size(exports); ++i)
    for (std::size_t j = i + 1; j < std::size(exports); ++j)
      if (exports[i].file && exports[j].file && exports[i].file->same_file(*exports[j].file))
        return refuse(std::string(exports[i].option) + " and " + exports[j].option + " name the same file " +
                      shown_item(*exports[j].path) + ": give each export a file of its own");
  return true;
}

// What writes an export's content to its stream.
using ExportWriter = std::function<void(std::ostream& out)>;
// What draws a picture: the picture, or nothing with the reason in `error`.
using PictureDrawer = std::function<std::optional<std::string>(std::string& error)>;

// Writes one export; false, with the message, if it could not be written.
bool write_export(const Program& program, ExportFile& file, const ExportWriter& write) {
  if (file.to_stdout()) std::cout.flush();
  std::string error;
  if (file.start(error)) {
    write(file.stream());
    if (file.finish(error)) return true;
  }
  std::cerr << program.name << ": cannot write " << (file.to_stdout() ? "standard output" : shown_item(file.path()))
            << ": " << error << '\n';
  return false;
}

// Writes the exports asked for, in order, stopping at the first that fails,
// and puts them in place once all are written. False, with the message, if
// one could not be written (and then no file is changed) or put in place.
bool write_exports(const Program& program, Exports& exports, const ExportWriter& csv, const ExportWriter& json,
                   const PictureDrawer& draw) {
  std::cout.flush();  // the report or table is out before any export is written
  bool written = true;
  const ExportFile* failed = nullptr;
  if (exports.csv && !write_export(program, *exports.csv, csv)) failed = exports.csv.get();
  if (!failed && exports.json && !write_export(program, *exports.json, json)) failed = exports.json.get();
  if (!failed && exports.plot) {
    std::string error;
    std::optional<std::string> picture = draw(error);
    if (!picture) std::cerr << program.name << ": " << error << '\n';
    if (!picture || !write_export(program, *exports.plot, [&](std::ostream& out) { out << *picture; }))
      failed = exports.plot.get();
  }
  if (failed) {
    written = false;
    // Bound: the three exports.
    for (const std::unique_ptr<ExportFile>* file : {&exports.csv, &exports.json, &exports.plot})
      if (*file && file->get() != failed && !(*file)->to_stdout()) {
        std::cerr << program.name << ": note: no file was written: the exports are written together or not at all\n";
        break;
      }
  }
  // Bound: the three exports.
  for (std::unique_ptr<ExportFile>* file : {&exports.csv, &exports.json, &exports.plot}) {
    std::string error;
    if (written && *file && !(*file)->commit(error)) {
      std::cerr << program.name << ": cannot write " << shown_item((*file)->path()) << ": " << error << '\n';
      written = false;
    }
  }
  return written;
}

// The status a run ends with: its own fault first (1, even when an export
// then fails too), then output that could not be written (1), then an export
// or picture that could not be written (2).
int final_status(int run, int output, bool exported) {
  if (run != 0) return run;
  if (output != 0) return output;
  return exported ? 0 : 2;
}

// A run's exports; false if one could not be written.
bool export_run(const Program& program, const Options& options, const Recording& recording, Exports& exports) {
  bool written = write_exports(
      program, exports, [&](std::ostream& out) { write_csv(program, recording, out); },
      [&](std::ostream& out) { write_json(program, recording, out); },
      [&](std::string& error) {
        // A picture on standard output is an SVG.
        return draw_picture(program, recording, *options.plot == "-" ? "picture.svg" : *options.plot, error);
      });
  // An export of rows cut at the limit says so.
  if (written && recording.rows_cut)
    // Bound: the three exports.
    for (const std::unique_ptr<ExportFile>* file : {&exports.csv, &exports.json, &exports.plot})
      if (*file)
        std::cerr << program.name << ": note: "
                  << ((*file)->to_stdout() ? "standard output" : shown_item((*file)->path())) << " holds the first "
                  << Console::kRecordedRows << " recorded rows alone: the run recorded more\n";
  return written;
}

int run_on(const Program& program, DataList data, bool note_unread, const Options& options) {
  Exports exports;
  if (!open_exports(program, options, true, exports)) return 2;
  int to_stdout = exports.to_stdout ? 1 : 0;

  // With an export on standard output the report is not printed, and no
  // key is waited for.
  NullBuffer nothing;
  std::ostream no_report(&nothing);
  bool exporting = exports.csv || exports.json || exports.plot;
  Console console(std::move(data), to_stdout > 0 ? no_report : std::cout, system_clock_now,
                  to_stdout > 0 ? Console::KeyWait([] {}) : Console::KeyWait(wait_key_on_stdin));
  warn_on_data(program, console.data(), std::cerr);
  Recording recording;
  RunRecorder recorder(recording.run);
  if (program.check != nullptr || exporting) console.record_to(&recorder);
  if (exporting) console.record_rows_to(&recording.rows);
  int status = run_program(program, console, std::cerr);
  int left = note_unread && status == 0 ? console.data().items_left() : 0;
  if (left > 0) note_leftovers(program, console.data(), left, std::cerr);
  if (status == 0) note_nothing_read(program, console.data());

  recording.complete = status == 0;
  recording.fault = console.fault();
  recording.rows_cut = console.rows_overflowed();
  bool exported = !exporting || export_run(program, options, recording, exports);

  if (program.check == nullptr || status != 0) return final_status(status, 0, exported);
  if (console.record_overflowed()) {
    std::cerr << program.name << ": note: too many data items to check the results\n";
    return final_status(status, 0, exported);
  }
  // After a normal end: the warnings, and with --check the table after the report.
  std::vector<accurate::Row> rows = accurate::run_check(program.check, recording.run);
  for (const accurate::Row& row : rows)
    if (std::optional<std::string> warning = check_warning(row, options.tolerance_fraction))
      std::cerr << program.name << ": warning: " << *warning << '\n';
  if (!options.check || to_stdout > 0) return final_status(status, 0, exported);
  std::cout << check_table(rows, options.tolerance_fraction);
  return final_status(status, output_status(program), exported);
}

// A study: its table on standard output in place of the reports, its
// exports, and one line on standard error counting the runs outside their bound.
int study_on(const Program& program, const DataList& data, const StudySpec& study, bool note_unread,
             const Options& options) {
  Exports exports;
  if (!open_exports(program, options, false, exports)) return 2;
  std::string error;
  std::optional<StudyRuns> runs = run_studies(program, data, study, error);
  std::optional<StudyColumns> columns = runs ? study_columns(*runs, error) : std::nullopt;
  if (!columns) {
    std::cerr << program.name << ": " << error << '\n';
    return 2;
  }
  note_study(program, data, *runs, *columns, note_unread, options.plot.has_value());
  if (!exports.to_stdout) std::cout << study_table(program, *runs, *columns);
  bool exported = write_exports(
      program, exports, [&](std::ostream& out) { out << study_csv(*runs, *columns); },
      [&](std::ostream& out) { write_study_json(program, *runs, *columns, out); },
      [&](std::string& why) {
        return draw_script(study_plot(program, *runs, *columns), *options.plot == "-" ? "study.svg" : *options.plot, why);
      });
  std::cerr << study_summary(program, *runs) << '\n';
  return final_status(0, output_status(program), exported);
}

// A command line that cannot be run: one line naming what to change, status 2.
int usage_error(const Program& program, const std::string& what) {
  std::cerr << program.name << ": " << what << " (try " << program.name << " --help)\n";
  return 2;
}

int main_of(const Program& program, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::vector<const OptionRow*> given;
  // One pass over the arguments, an option's argument taken with it.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionRow* row = option_named(args[i]);
    if (row == nullptr)
      return usage_error(program, (args[i].starts_with("-") ? "unknown option " : "unexpected argument ") +
                                      shown_item(args[i]));
    bool again = std::find(given.begin(), given.end(), row) != given.end();
    if (again && (row->again == nullptr || options.*(row->again)))
      return usage_error(program, std::string(row->name) + (row->again != nullptr ? " given three times: a study varies one item or two"
                                                                                   : " given twice"));
    given.push_back(row);
    if (row->value == nullptr && row->flag == nullptr && args.size() > 1) {
      const std::string& other = args[i == 0 ? 1 : 0];
      return usage_error(program, std::string(row->name) + (other == row->name ? " given twice"
                                                                                : " goes alone, not with " +
                                                                                      shown_argument(other)));
    }
    if (row->flag != nullptr) options.*(row->flag) = true;
    if (row->value == nullptr) continue;
    if (i + 1 == args.size()) {
      std::cerr << program.name << ": " << row->name << " needs " << row->needs << '\n';
      return 2;
    }
    // An option is never taken for an argument: "--csv --check" would
    // otherwise write a file named --check.
    const std::string& value = args[++i];
    if (value.starts_with("-") && value != "-") {
      std::cerr << program.name << ": " << row->name << " needs " << row->needs << ", not " << shown_argument(value);
      if (std::string_view(row->argument) == "FILE")
        std::cerr << "; write " << shown_item("./" + value) << " for a file of that name";
      std::cerr << '\n';
      return 2;
    }
    options.*(again ? row->again : row->value) = value;
  }
  if (args.size() == 1 && args[0] == "--help") {
    print_help(program);
    return output_status(program);
  }
  if (args.size() == 1 && args[0] == "--print-data") {
    std::cout << print_data_text(program);
    return output_status(program);
  }
  if (options.tolerance) {
    // A percentage: a finite number, 0 or more.
    char* end = nullptr;
    double pct = std::strtod(options.tolerance->c_str(), &end);
    if (options.tolerance->empty() || *end != '\0' || !std::isfinite(pct) || pct < 0) {
      std::cerr << program.name << ": --tolerance takes a percentage, a number 0 or more (1 for 1 %), not "
                << shown_item(*options.tolerance) << '\n';
      return 2;
    }
    options.tolerance_fraction = pct / 100;
  }
  std::optional<StudySpec> study;
  if (options.results && !options.vary) return usage_error(program, "--results chooses the results of a study: give --vary");
  if (options.vary) {
    std::string error;
    std::vector<std::string> vary{*options.vary};
    if (options.vary_again) vary.push_back(*options.vary_again);
    study = parse_studies(vary, error);
    std::optional<StudyChoice> choice = options.results ? parse_results(*options.results, error) : StudyChoice{};
    if (!study || !choice) {
      std::cerr << program.name << ": " << error << '\n';
      return 2;
    }
    study->choice = std::move(*choice);
    study->tolerance = options.tolerance_fraction;
    study->detail = options.json.has_value();
  }
  if (!options.data) {
    DataList data(program.data);
    return study ? study_on(program, data, *study, false, options) : run_on(program, std::move(data), false, options);
  }
  std::string source = *options.data == "-" ? "standard input" : *options.data;
  std::string error;
  std::optional<std::string> text = read_all(*options.data, error);
  if (!text) {
    std::cerr << program.name << ": cannot read " << source << ": " << error << '\n';
    return 2;
  }
  DataList data = data_file(std::move(*text), source);
  return study ? study_on(program, data, *study, true, options) : run_on(program, std::move(data), true, options);
}

}  // namespace

int program_main(const Program& program, int argc, char** argv) {
  // A standard stream closed at the start is opened on /dev/null before
  // anything else, so that no file the run opens (an export, gnuplot's
  // pipes) takes its number and gets the report or the messages. Standard
  // output that was closed still cannot be written.
  // Bound: the three standard streams.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
    if (fd == STDOUT_FILENO) {
      stdout_closed = true;
      std::cout.setstate(std::ios::badbit);
    }
  }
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
