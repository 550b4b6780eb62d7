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

int study_on(const Program& program, const DataList& data, StudySpec study, bool note_unread,
             const Options& options) {
  Exports exports;
  if (!open_exports(program, options, true, exports)) return 2;
  std::string error;
  std::optional<StudyRuns> runs = run_studies(program, data, std::move(study), error);
  std::optional<StudyColumns> columns = runs ? study_columns(*runs, error) : std::nullopt;
  if (!columns) {
    std::cerr << program.name << ": " << error << '\n';
    return 2;
  }
  note_study(program, data, *runs, *columns, note_unread, exports.has("picture"));
  if (!exports.to_stdout) write_study_table(program, *runs, *columns, std::cout);
  bool exported = write_exports(program, exports, [&](const ExportFormat& format, ExportOut& out, std::string& why) {
    const std::string& path = *options.exports[static_cast<std::size_t>(&format - kExportFormats)];
    // A picture on standard output is an SVG.
    return format.study({program, *runs, *columns, path == "-" ? "study.svg" : path}, out, why);
  });
  std::cerr << study_summary(program, *runs) << '\n';
  return final_status(0, output_status(program), exported);
}

}  // namespace app
