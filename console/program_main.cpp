// The executable's main: its arguments, its data file, --help and
// --print-data.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
            << "usage: " << p.name << " [OPTION...]\n"
            << "  (no option)     run on the built-in data\n"
            << "  --data FILE     run on the data lines of FILE; - reads standard input\n"
            << "  --check         after the report, the key results beside the accurate answers\n"
            << "  --tolerance PCT a result more than PCT % off the accurate answer warns and is\n"
            << "                  COARSE, even within its method's bound (default 1)\n"
            << "  --csv FILE      the main series as CSV; - writes it instead of the report\n"
            << "  --json FILE     everything recorded as JSON; - as for --csv\n"
            << "  --plot FILE     a picture (.svg, .png or .pdf) drawn by gnuplot; - as --csv\n"
            << "  --vary ITEM=FROM:TO:STEP or ITEM=V1,V2,...\n"
            << "                  a study: one run per value of one item, a table of the results\n"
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

// What a run is asked for besides its report.
struct Options {
  std::optional<std::string> data;  // --data FILE
  bool check = false;                // --check
  std::optional<std::string> csv, json, plot;  // --csv FILE, --json FILE, --plot FILE
  std::optional<std::string> vary;             // --vary ITEM=...
  std::optional<std::string> tolerance;        // --tolerance PCT
  double tolerance_fraction = kTolerance;      // its fraction
};

// An export's file, opened before the run so that one that cannot be
// written stops nothing that was done; "-" is standard output.
struct ExportFile {
  std::string path;
  std::FILE* file = nullptr;
};

std::optional<ExportFile> open_export(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  if (*path == "-") return ExportFile{*path, stdout};
  return ExportFile{*path, std::fopen(path->c_str(), "wb")};
}

// Writes an export; false, with a message, if it could not be written.
bool write_export(const Program& program, ExportFile& out, const std::string& text) {
  bool written = std::fwrite(text.data(), 1, text.size(), out.file) == text.size();
  written = (out.file == stdout ? std::fflush(out.file) : std::fclose(out.file)) == 0 && written;
  if (!written) std::cerr << program.name << ": cannot write " << shown_item(out.path) << '\n';
  return written;
}

// A stream that writes nothing: the report's place when an export goes to
// standard output.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// The files of a run's or a study's exports, opened before anything is
// run, so that a picture that cannot be drawn or a file that cannot be
// written is said first: false, with the message, if one cannot.
struct Exports {
  std::optional<ExportFile> csv, json, plot;
  bool to_stdout = false;  // one of them writes to standard output
};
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
  out.to_stdout = to_stdout > 0;
  out.csv = open_export(options.csv);
  out.json = open_export(options.json);
  out.plot = open_export(options.plot);
  for (const std::optional<ExportFile>* file : {&out.csv, &out.json, &out.plot})
    if (*file && (*file)->file == nullptr)
      return refuse("cannot write " + shown_item((*file)->path) + ": " + std::strerror(errno));
  return true;
}

int run_on(const Program& program, DataList data, bool note_unread, const Options& options) {
  Exports exports;
  if (!open_exports(program, options, true, exports)) return 2;
  std::optional<ExportFile> &csv = exports.csv, &json = exports.json, &plot = exports.plot;
  int to_stdout = exports.to_stdout ? 1 : 0;

  // With an export on standard output the report is not printed, and no
  // key is waited for.
  NullBuffer nothing;
  std::ostream no_report(&nothing);
  bool exporting = csv || json || plot;
  Console console(std::move(data), to_stdout > 0 ? no_report : std::cout, system_clock_now,
                  to_stdout > 0 ? Console::KeyWait([] {}) : Console::KeyWait(wait_key_on_stdin));
  warn_on_data(program, console.data());
  Recording recording;
  if (program.check != nullptr || exporting) console.record_to(&recording.run);
  if (exporting) console.record_rows_to(&recording.rows);
  int status = run_program(program, console, std::cerr);
  int left = note_unread && status == 0 ? console.data().items_left() : 0;
  if (left > 0) note_leftovers(program, console.data(), left);

  recording.complete = status == 0;
  recording.fault = console.fault();
  recording.rows_cut = console.rows_overflowed();
  if (csv && !write_export(program, *csv, csv_text(program, recording))) return 2;
  if (json && !write_export(program, *json, json_text(program, recording))) return 2;
  if (plot) {
    std::string error;
    // A picture on standard output is an SVG.
    std::string format = *options.plot == "-" ? "picture.svg" : *options.plot;
    std::optional<std::string> picture = draw_picture(program, recording, format, error);
    if (!picture) {
      std::cerr << program.name << ": " << error << '\n';
      if (plot->file != stdout) std::fclose(plot->file);
      return 2;
    }
    if (!write_export(program, *plot, *picture)) return 2;
  }

  if (program.check == nullptr || status != 0) return status;
  if (console.record_overflowed()) {
    std::cerr << program.name << ": note: too many data items to check the results\n";
    return status;
  }
  // After a normal end: the warnings, and with --check the table after the report.
  std::vector<accurate::Row> rows = program.check(recording.run);
  for (const accurate::Row& row : rows)
    if (std::optional<std::string> warning = check_warning(row, options.tolerance_fraction))
      std::cerr << program.name << ": warning: " << *warning << '\n';
  if (!options.check || to_stdout > 0) return status;
  std::cout << check_table(rows, options.tolerance_fraction);
  return output_status(program);
}

// A study: its table on standard output in place of the reports, its
// exports, and one line on standard error counting the runs outside their bound.
int study_on(const Program& program, const DataList& data, const Study& study, const Options& options) {
  Exports exports;
  if (!open_exports(program, options, false, exports)) return 2;
  std::optional<ExportFile> &csv = exports.csv, &json = exports.json, &plot = exports.plot;
  int to_stdout = exports.to_stdout ? 1 : 0;
  std::string error;
  std::optional<std::vector<StudyRun>> runs = run_study(program, data, study, error);
  if (!runs) {
    std::cerr << program.name << ": " << error << '\n';
    return 2;
  }
  if (to_stdout == 0) std::cout << study_table(program, study, *runs);
  if (csv && !write_export(program, *csv, study_csv(study, *runs))) return 2;
  if (json && !write_export(program, *json, study_json(program, study, *runs))) return 2;
  if (plot) {
    std::optional<std::string> picture =
        draw_script(study_plot(program, study, *runs), *options.plot == "-" ? "study.svg" : *options.plot, error);
    if (!picture) {
      std::cerr << program.name << ": " << error << '\n';
      return 2;
    }
    if (!write_export(program, *plot, *picture)) return 2;
  }
  long outside = 0, coarse = 0, faults = 0;
  for (const StudyRun& run : *runs) {
    faults += !run.fault.empty();
    accurate::Status worst = accurate::Status::Ok;
    for (const accurate::Row& row : run.rows) worst = std::max(worst, accurate::status(row, study.tolerance));
    outside += worst == accurate::Status::Outside;
    coarse += worst == accurate::Status::Coarse;
  }
  std::cerr << program.name << ": study of " << study.item << ": " << runs->size() << " runs, " << outside
            << " with a result outside its bound, ";
  if (coarse > 0) std::cerr << coarse << " with one coarse (more than " << 100 * study.tolerance << " % off), ";
  std::cerr << faults << " stopped by a fault\n";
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
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string>* file = args[i] == "--data"   ? &options.data
                                       : args[i] == "--csv"  ? &options.csv
                                       : args[i] == "--json" ? &options.json
                                       : args[i] == "--plot" ? &options.plot
                                       : args[i] == "--vary" ? &options.vary
                                       : args[i] == "--tolerance" ? &options.tolerance
                                                             : nullptr;
    if (args[i] == "--check" && !options.check) {
      options.check = true;
    } else if (file != nullptr && !*file) {
      if (i + 1 == args.size()) {
        if (args[i] == "--vary" || args[i] == "--tolerance") {
          std::cerr << program.name << ": " << args[i]
                    << (args[i] == "--vary" ? " needs ITEM=FROM:TO:STEP or ITEM=V1,V2,...\n" : " needs a percentage\n");
        } else {
          std::cerr << program.name << ": " << args[i] << " needs a file name (- for standard "
                    << (args[i] == "--data" ? "input" : "output") << ")\n";
        }
        return 2;
      }
      *file = args[++i];
    } else {
      std::cerr << program.name << ": unknown arguments (try " << program.name << " --help)\n";
      return 2;
    }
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
  std::optional<Study> study;
  if (options.vary) {
    std::string error;
    study = parse_study(*options.vary, error);
    if (!study) {
      std::cerr << program.name << ": " << error << '\n';
      return 2;
    }
    study->tolerance = options.tolerance_fraction;
  }
  if (!options.data) {
    DataList data(program.data);
    return study ? study_on(program, data, *study, options) : run_on(program, std::move(data), false, options);
  }
  std::string source = *options.data == "-" ? "standard input" : *options.data;
  std::string error;
  std::optional<std::string> text = read_all(*options.data, error);
  if (!text) {
    std::cerr << program.name << ": cannot read " << source << ": " << error << '\n';
    return 2;
  }
  DataList data = data_file(std::move(*text), source);
  return study ? study_on(program, data, *study, options) : run_on(program, std::move(data), true, options);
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
