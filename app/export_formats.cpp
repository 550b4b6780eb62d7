// The writers of the export formats' rows (app/export_formats.h) but the
// calculation sheet's (app/sheet.cpp), and the look-ups of the table.
#include "app/export_formats.h"

#include <ostream>
#include <stdexcept>
#include <sstream>
#include <vector>

#include "app/options.h"
#include "app/run_once.h"
#include "app/study.h"

namespace app {

namespace {

// The reason an export's rows put aside could not be read back, as a writer's error.
bool rows_read(bool read, const std::string& why, std::string& error) {
  if (!read) error = "the rows the run recorded could not be read back: " + why;
  return read;
}

}  // namespace

bool csv_of_run(const RunExport& run, ExportOut& out, std::string& error) {
  std::string why;
  // `why` is passed by reference and read only inside rows_read, after write_csv has filled it, so
  // the unspecified evaluation order of the arguments does no harm. Taken by value, it could be
  // copied while still empty.
  return rows_read(write_csv(run.program, run.outcome.recording, out.stream(), run.series, why, run.outcome.units), why, error);
}

bool csv_of_study(const StudyExport& study, ExportOut& out, std::string&) {
  out.stream() << study_csv(study.runs, study.columns);
  return true;
}

bool json_of_run(const RunExport& run, ExportOut& out, std::string& error) {
  std::string why;
  return rows_read(write_json(run.program, run.outcome.recording, out.stream(), why, run.outcome.units), why, error);
}

bool json_of_study(const StudyExport& study, ExportOut& out, std::string&) {
  write_study_json(study.program, study.runs, study.columns, out.stream());
  return true;
}

std::optional<std::string> run_svg(const RunExport& run, std::string& error) {
  // A drawing that failed counts as drawn too: its kept reason is handed to each later caller and
  // gnuplot is not started again.
  if (run.svg != nullptr && run.svg->drawn) {
    if (!run.svg->picture) error = run.svg->error;
    return run.svg->picture;
  }
  std::optional<std::string> picture =
      draw_picture(run.program, run.outcome.recording, run.outcome.view, "picture.svg", error, run.outcome.units);
  // The kept entry records neither the view nor the units it was drawn with, so one SharedSvg must
  // serve a single run. The reason is kept only when there is no picture, so that text already in
  // `error` is not stored beside a good one.
  if (run.svg != nullptr) *run.svg = {true, picture, picture ? std::string() : error};
  return picture;
}

bool picture_of_run(const RunExport& run, ExportOut& out, std::string& error) {
  // Formats are compared, not file names, so any path that ends as an SVG shares the kept picture.
  // Other formats are drawn afresh under their own path.
  std::optional<std::string> picture =
      picture_terminal(run.path) == picture_terminal("picture.svg")
          ? run_svg(run, error)
          : draw_picture(run.program, run.outcome.recording, run.outcome.view, run.path, error, run.outcome.units);
  // stream() opens the output, so it is called only once there is a picture; a failed drawing
  // leaves the destination untouched.
  if (picture) out.stream() << *picture;
  return picture.has_value();
}

bool picture_of_study(const StudyExport& study, ExportOut& out, std::string& error) {
  std::optional<std::string> picture =
      draw_script(study_plot(study.program, study.runs, study.columns), study.path, error);
  if (picture) out.stream() << *picture;
  return picture.has_value();
}

bool draws_picture(const Program& program) { return program.plot != nullptr; }

std::string picture_refusal(const Program& program, std::string_view path, bool study) {
  // A study skips this test because its plot is built from its runs and columns, not from the
  // program's own picture.
  if (!study && !draws_picture(program))
    return argument_message("--plot", path, std::string(program.name) + " draws no picture");
  // Standard output, "-", has no ending to judge and passes here.
  if (path != "-" && picture_terminal(path).empty())
    return argument_message("--plot", path, "a .svg, .png or .pdf file is wanted");
  if (find_gnuplot().empty()) return "--plot needs gnuplot, which was not found on PATH";
  return "";
}

const ExportFormat* export_format(std::string_view name) {
  // Bound: the table's rows.
  for (const ExportFormat& format : kExportFormats)
    if (name == format.name) return &format;
  return nullptr;
}

std::size_t export_row(std::string_view name) {
  const ExportFormat* format = export_format(name);
  if (format == nullptr) throw std::logic_error("no export " + std::string(name) + " in the table");
  // The subtraction is valid only because export_format returns a pointer into kExportFormats
  // itself, never to a copy: "json", the second row, gives 1.
  return static_cast<std::size_t>(format - kExportFormats);
}

std::string study_options_text() {
  // The options are gathered before any text is made, as the separator depends on which one is
  // last. With three, k = 1 takes a comma and k = 2 takes " and "; k = 0 is tested first, so a
  // lone option gets neither.
  std::vector<const char*> options;
  // Bound: the table's rows.
  for (const ExportFormat& format : kExportFormats)
    if (format.study != nullptr) options.push_back(format.option);
  std::string text;
  // Bound: those options.
  for (std::size_t k = 0; k < options.size(); ++k)
    text += (k == 0 ? "" : k + 1 == options.size() ? " and " : ", ") + std::string(options[k]);
  return text;
}

namespace {

// An export's text in memory.
class TextOut final : public ExportOut {
 public:
  std::ostream& stream() override { return text; }
  std::ostringstream text;
};

}  // namespace

std::optional<std::string> run_export_text(const ExportFormat& format, const RunExport& run, std::string& error) {
  TextOut out;
  // Whatever the writer had put in `out` before failing is dropped with it, so a caller never sees
  // part of an export.
  if (!format.run(run, out, error)) return std::nullopt;
  return std::move(out.text).str();
}

std::optional<std::string> study_export_text(const ExportFormat& format, const StudyExport& study,
                                             std::string& error) {
  TextOut out;
  // This must come before the call below, since a format without a study has a null writer.
  if (format.study == nullptr) {
    error = std::string(format.study_refusal) + "; a study writes " + study_options_text();
    return std::nullopt;
  }
  if (!format.study(study, out, error)) return std::nullopt;
  return std::move(out.text).str();
}

}  // namespace app
