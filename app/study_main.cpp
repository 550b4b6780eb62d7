// A study on the command line: its notes, its table and its exports.
#include <iostream>

#include "app/program_main.h"

namespace app {

using namespace console;

namespace {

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

}  // namespace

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

}  // namespace app
