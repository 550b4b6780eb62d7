// A program's main: its options (app/options.h), its data file, --help and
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
#include "app/options.h"
#include "app/run_once.h"
#include "app/study.h"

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
  // The units of a record's comment are those the data settle: a set's
  // own (a record that repeats to the data end), else the run's.
  auto settled = [&](const ItemPlace& place, const SplitItem& written) {
    return settled_by(place.item->settles, std::strtod(numeric_form(written.text).c_str(), nullptr), written.text);
  };
  UnitSystem run_units = UnitSystem::Unsettled;
  {
    LayoutCursor ahead = cursor;
    // Bound: the items, to the first that settles the run's units.
    for (const SplitItem& written : items) {
      std::optional<ItemPlace> place = ahead.next();
      if (!place) break;
      if (place->item->settles != Settles::Nothing && place->record->repeat != DataRecord::UntilEnd) {
        run_units = settled(*place, written);
        break;
      }
      ahead.advance(written.text);
    }
  }
  auto record_units = [&](std::size_t at, const ItemPlace& first) {
    if (first.record->repeat != DataRecord::UntilEnd) return run_units;
    LayoutCursor ahead = cursor;
    // Bound: the set's items, at most every item left.
    for (std::size_t k = at; k < items.size(); ++k) {
      std::optional<ItemPlace> place = ahead.next();
      if (!place || place->record != first.record || place->number != first.number) break;
      if (place->item->settles != Settles::Nothing) return settled(*place, items[k]);
      ahead.advance(items[k].text);
    }
    return run_units;
  };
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
        text += record_items_text(record, again, record_units(at, *place)) + "\n";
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

namespace {

// What a run is asked for besides its report.
struct Options {
  std::optional<std::string> data;  // --data FILE
  bool check = false;                // --check
  std::optional<std::string> csv, json, plot;  // --csv FILE, --json FILE, --plot FILE
  std::optional<std::string> series;           // --series NAME: --csv writes it
  std::optional<std::string> results;          // --results NAMES
  std::optional<std::string> tolerance;        // --tolerance PCT
  double tolerance_fraction = kTolerance;      // its fraction
};

// `command` is how the program was called: "critbisect", or "hydraulics
// critbisect".
void print_help(const Program& p, std::string_view command) {
  std::cout << p.name << ": " << p.summary << ".\n"
            << "usage: " << command << " [OPTION...]\n"
            << "  (no option)     run on the built-in data\n"
            << options_help(kProgramOptions)
            << "Exit status: 0 a normal end; 1 a run-time fault, or output that could not be\n"
            << "written (still 1 when an export then fails too); 2 a usage error, or an export\n"
            << "or picture that could not be written after a normal end.\n";
  if (!p.method.series.empty())
    std::cout << "Series (--csv writes the first, --series NAME another): " << series_names(p) << ".\n";
  if (p.method.layout.empty()) {
    std::cout << "Data items: none; the program reads no data.\n";
  } else {
    std::cout << "Data items, in order:\n" << layout_text(p.method.layout);
  }
}

// Set when standard output was closed at the start: it is then /dev/null,
// and nothing written to it may count as written.
bool stdout_closed = false;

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
    if (own_picture && program.plot == nullptr)
      return refuse(argument_message("--plot", *options.plot, std::string(program.name) + " draws no picture"));
    if (*options.plot != "-" && picture_terminal(*options.plot).empty())
      return refuse(argument_message("--plot", *options.plot, "a .svg, .png or .pdf file is wanted"));
    if (find_gnuplot().empty()) return refuse("--plot needs gnuplot, which was not found on PATH");
  }
  int to_stdout = 0;
  const char* on_stdout = nullptr;  // the option that writes standard output
  // Bound: the three exports.
  for (auto [option, path] : {std::pair{"--csv", &options.csv}, {"--json", &options.json}, {"--plot", &options.plot}})
    if (*path && **path == "-") {
      ++to_stdout;
      on_stdout = option;
    }
  if (to_stdout > 1) return refuse("only one of --csv, --json and --plot can write to standard output");
  if (to_stdout > 0 && stdout_closed)
    return refuse(argument_message(on_stdout, "-", "cannot write standard output: " + std::string(std::strerror(EBADF))));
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
    if (!e.file) return refuse(argument_message(e.option, *e.path, "cannot write: " + error));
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
bool write_export(const Program& program, const char* option, ExportFile& file, const ExportWriter& write) {
  if (file.to_stdout()) std::cout.flush();
  std::string error;
  if (file.start(error)) {
    write(file.stream());
    if (file.finish(error)) return true;
  }
  std::cerr << program.name << ": "
            << argument_message(option, file.path(),
                                std::string("cannot write") + (file.to_stdout() ? " standard output" : "") + ": " + error)
            << '\n';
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
  if (exports.csv && !write_export(program, "--csv", *exports.csv, csv)) failed = exports.csv.get();
  if (!failed && exports.json && !write_export(program, "--json", *exports.json, json)) failed = exports.json.get();
  if (!failed && exports.plot) {
    std::string error;
    std::optional<std::string> picture = draw(error);
    if (!picture) std::cerr << program.name << ": " << error << '\n';
    if (!picture || !write_export(program, "--plot", *exports.plot, [&](std::ostream& out) { out << *picture; }))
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
  for (auto [option, file] : {std::pair{"--csv", &exports.csv}, {"--json", &exports.json}, {"--plot", &exports.plot}}) {
    std::string error;
    if (written && *file && !(*file)->commit(error)) {
      std::cerr << program.name << ": " << argument_message(option, (*file)->path(), "cannot write: " + error) << '\n';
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
bool export_run(const Program& program, const Options& options, const record::Recording& recording,
                const accurate::RunRecord& run, Exports& exports) {
  bool written = write_exports(
      program, exports, [&](std::ostream& out) { write_csv(program, recording, out, options.series.value_or("")); },
      [&](std::ostream& out) { write_json(program, recording, out); },
      [&](std::string& error) {
        // A picture on standard output is an SVG.
        return draw_picture(program, recording, run, *options.plot == "-" ? "picture.svg" : *options.plot, error);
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
  bool exporting = exports.csv || exports.json || exports.plot;
  RunOutcome outcome = run_once(program, std::move(data),
                                {.from_file = note_unread,
                                 .report = to_stdout > 0 ? nullptr : &std::cout,
                                 .key_wait = to_stdout > 0 ? Console::KeyWait([] {}) : Console::KeyWait(wait_key_on_stdin),
                                 .record_rows = exporting,
                                 .tolerance = options.tolerance_fraction,
                                 .said = &std::cerr});
  int status = outcome.status;
  std::cerr << notes_text(program, outcome);
  bool exported = !exporting || export_run(program, options, outcome.recording, outcome.run, exports);

  if (program.check == nullptr || status != 0) return final_status(status, 0, exported);
  // After a normal end: the warnings, and with --check the table after the report.
  std::cerr << check_messages_text(program, outcome);
  if (outcome.record_overflowed || !options.check || to_stdout > 0) return final_status(status, 0, exported);
  std::cout << check_table(outcome.rows);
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
int usage_error(const Program& program, std::string_view command, const UsageError& error) {
  std::cerr << program.name << ": " << error.message;
  if (error.try_help) std::cerr << " (try " << command << " --help)";
  std::cerr << '\n';
  return 2;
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

int main_of(const Program& program, std::string_view command, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  UsageError usage;
  std::optional<ParsedOptions> parsed = parse_options(kProgramOptions, args, 0, usage);
  if (!parsed) return usage_error(program, command, usage);
  if (parsed->ask == Option::Help) {
    print_help(program, command);
    return output_status(program);
  }
  if (parsed->ask == Option::Version) {
    std::cout << version_line(program.name);
    return output_status(program);
  }
  Options options;
  options.data = parsed->value("--data");
  options.check = parsed->has("--check");
  options.tolerance = parsed->value("--tolerance");
  options.csv = parsed->value("--csv");
  options.json = parsed->value("--json");
  options.plot = parsed->value("--plot");
  std::vector<std::string> vary = parsed->values("--vary");
  options.results = parsed->value("--results");
  options.series = parsed->value("--series");
  bool print_data = parsed->has("--print-data");
  if (print_data) {
    // The data as a data file: the built-in data, or --data FILE's.
    // Bound: the options given.
    for (const auto& [option, value] : parsed->given)
      if (std::string_view(option->name) != "--print-data" && std::string_view(option->name) != "--data")
        return usage_error(program, command,
                           {std::string("--print-data goes with --data FILE alone, not with ") + option->name, true});
  }
  if (options.tolerance) {
    std::optional<double> fraction = tolerance_fraction(*options.tolerance);
    if (!fraction) {
      std::cerr << program.name << ": " << argument_message("--tolerance", *options.tolerance, kToleranceWanted) << '\n';
      return 2;
    }
    options.tolerance_fraction = *fraction;
  }
  if (options.series) {
    // A series of the run's own, for its --csv.
    if (!options.csv || !vary.empty())
      return usage_error(program, command, {!vary.empty() ? "--series goes with --csv of a run, not of a study (--vary)"
                                                          : "--series goes with --csv FILE",
                                            true});
    if (find_series(program, *options.series) == nullptr || options.series->empty())
      return usage_error(program, command,
                         {argument_message("--series", *options.series,
                                           program.method.series.empty()
                                               ? std::string(program.name) + " records no series"
                                               : "no such series; " + std::string(program.name) +
                                                     " has " + series_names(program)),
                          false});
  }
  std::optional<StudySpec> study;
  if (options.results && vary.empty())
    return usage_error(program, command, {"--results chooses the results of a study: give --vary"});
  if (!vary.empty()) {
    std::string error;
    study = parse_studies(vary, error);
    std::optional<StudyChoice> choice =
        !study ? std::nullopt : options.results ? parse_results(*options.results, error) : StudyChoice{};
    if (!study || !choice) {
      std::cerr << program.name << ": " << error << '\n';
      return 2;
    }
    study->choice = std::move(*choice);
    study->tolerance = options.tolerance_fraction;
    study->detail = options.json.has_value();
  }
  if (!options.data) {
    if (print_data) {
      std::cout << print_data_text(program);
      return output_status(program);
    }
    DataList data(program.method.data);
    return study ? study_on(program, data, *study, false, options) : run_on(program, std::move(data), false, options);
  }
  std::string source = *options.data == "-" ? "standard input" : *options.data;
  std::string error;
  std::optional<std::string> text = read_all(*options.data, error);
  if (!text) {
    std::cerr << program.name << ": "
              << argument_message("--data", *options.data,
                                  "cannot read" + std::string(*options.data == "-" ? " standard input" : "") + ": " +
                                      error)
              << '\n';
    return 2;
  }
  DataList data = data_file(std::move(*text), source);
  if (print_data) return print_data_on(program, data);
  return study ? study_on(program, data, *study, true, options) : run_on(program, std::move(data), true, options);
}

}  // namespace

int program_main(const Program& program, int argc, char** argv, std::string_view command) {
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
    return main_of(program, command.empty() ? std::string_view(program.name) : command, argc, argv);
  } catch (const std::bad_alloc&) {
    // What was written before stays; the message itself needs no memory.
    std::cout.flush();
    std::cerr << program.name << ": out of memory\n";
    return 1;
  }
}

}  // namespace app
