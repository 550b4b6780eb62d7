// What a program's run is asked for: its options read and checked
// together, its --help, and the message of a command line that cannot be run.
#include <iostream>

#include "app/program_main.h"
#include "console/quantities.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

// Writes to standard output and returns nothing, so the exit status stays the caller's business.
// The option list comes from kProgramOptions, the table that man_page and bash_completion also
// read by default, so a new row there shows up in all three.
void print_help(const Program& p, std::string_view command) {
  std::cout << p.name << ": " << p.summary << ".\n"
            << "usage: " << command << " [OPTION...]\n"
            << "  (no option)     run on the built-in data\n"
            << options_help(kProgramOptions)
            << "Exit status: 0 a normal end; 1 a run-time fault, or output that could not be\n"
            << "written (still 1 when an export then fails too); 2 a usage error, or an export\n"
            << "or picture that could not be written after a normal end.\n";
  // A program without series gets no line at all, since the sentence would end in an empty list.
  if (!p.method.series.empty())
    std::cout << "Series (--csv writes the first, --series NAME another): " << series_names(p) << ".\n";
  if (p.method.layout.empty()) {
    std::cout << "Data items: none; the program reads no data.\n";
  } else {
    std::cout << "Data items, in order:\n" << layout_text(p.method.layout) << units_help(p.method.layout);
  }
}

// Puts the whole message on one line of standard error and returns 2, so that a caller can hand
// the result straight on as the exit status. The hint to try --help is added only where the error
// asks for it.
int usage_error(const Program& program, std::string_view command, const UsageError& error) {
  std::cerr << program.name << ": " << error.message;
  if (error.try_help) std::cerr << " (try " << command << " --help)";
  std::cerr << '\n';
  return 2;
}

// The reference points into this Options and lasts only as long as it does. It relies on exports
// having the order of kExportFormats, which read_options keeps by filling both with the same
// index.
const std::optional<std::string>& Options::export_path(std::string_view name) const {
  return exports[export_row(name)];
}

// Checks what parse_options cannot see in one argument: which options go together. Where nothing
// is returned, the message is already printed and status holds the exit status. On success status
// is 2 as well, so it tells a caller nothing unless the result is empty.
std::optional<Options> read_options(const Program& program, std::string_view command, const ParsedOptions& parsed,
                                    int& status) {
  status = 2;
  // Returns nullopt itself, so that each refusal is a single return statement; the 2 from
  // usage_error is dropped because status already holds it.
  auto refuse = [&](const UsageError& error) {
    usage_error(program, command, error);
    return std::nullopt;
  };
  Options options;
  options.data = parsed.value("--data");
  options.check = parsed.has("--check");
  options.tolerance_fraction = parsed.number("--tolerance").value_or(kTolerance);
  if (std::optional<std::string> units = parsed.value("--units")) options.units = asked_units(*units);
  // Bound: the table's rows.
  for (std::size_t k = 0; k < kExportCount; ++k) options.exports[k] = parsed.value(kExportFormats[k].option);
  // Read with values, not value, because a study of two items gives --vary twice and both texts
  // are needed.
  std::vector<std::string> vary = parsed.values("--vary");
  options.results = parsed.value("--results");
  options.series = parsed.value("--series");
  options.print_data = parsed.has("--print-data");
  // The first other option in the order given is the one named: --print-data --check is refused
  // with --check in the message.
  if (options.print_data) {
    // The data as a data file: the built-in data, or --data FILE's.
    // Bound: the options given.
    for (const auto& [option, value] : parsed.given)
      if (std::string_view(option->name) != "--print-data" && std::string_view(option->name) != "--data")
        return refuse({std::string("--print-data goes with --data FILE alone, not with ") + option->name, true});
  }
  if (options.series) {
    // A series of the run's own, for its --csv.
    if (!options.export_path("csv") || !vary.empty())
      return refuse({!vary.empty() ? "--series goes with --csv of a run, not of a study (--vary)"
                                   : "--series goes with --csv FILE",
                     true});
    // An empty name is refused even if find_series accepts it. The message lists the names there
    // are, so it goes out without the hint to try --help.
    if (find_series(program, *options.series) == nullptr || options.series->empty())
      return refuse({argument_message("--series", *options.series,
                                      program.method.series.empty()
                                          ? std::string(program.name) + " records no series"
                                          : "no such series; " + std::string(program.name) + " has " +
                                                series_names(program)),
                     false});
  }
  if (options.results && vary.empty()) return refuse({"--results chooses the results of a study: give --vary"});
  if (!vary.empty()) {
    // One error text serves both parsers: --results is parsed only once the studies are, so at
    // most one of them has failed when it is printed.
    std::string error;
    std::optional<StudySpec> study = parse_studies(vary, error);
    // Without --results the choice is a default StudyChoice, not nullopt. An empty choice beside a
    // good study therefore means just one thing, that the --results text was refused.
    std::optional<StudyChoice> choice =
        !study ? std::nullopt : options.results ? parse_results(*options.results, error) : StudyChoice{};
    if (!study || !choice) {
      std::cerr << program.name << ": " << error << '\n';
      return std::nullopt;
    }
    study->choice = std::move(*choice);
    study->tolerance = options.tolerance_fraction;
    study->units = options.units;
    // Starts false and turns true as soon as one export asked for has study_detail set in its row;
    // exports not asked for do not count.
    study->detail = false;
    // Bound: the table's rows.
    for (std::size_t k = 0; k < kExportCount; ++k)
      study->detail = study->detail || (kExportFormats[k].study_detail && options.exports[k]);
    options.study = std::move(study);
  }
  return options;
}

}  // namespace app
