// The export formats: one row each (its option, what it writes of a run
// and of a study, its media type and file suffix, whether the page offers
// it, and its writers). The command line's options, --help, the man page,
// the completion, the exports' writer, the server's API and the page's
// downloads are all made from this table, so that a new format is one row
// and one writer.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace record {
struct Recording;
}
namespace accurate {
struct RunView;
}

namespace app {

struct Program;
struct RunOutcome;
struct StudyRuns;
struct StudyColumns;

// A run's picture as an SVG, drawn once and kept for every export that
// holds it: the picture, or the reason there is none. A gnuplot that fails
// (or hangs to its time limit) is asked once, not by each export in turn.
struct SharedSvg {
  bool drawn = false;                  // asked of gnuplot already
  std::optional<std::string> picture;  // what it drew
  std::string error;                   // why it drew nothing
};

// What a run's export is made of.
struct RunExport {
  const Program& program;
  const RunOutcome& outcome;  // its recording, run view, check rows and messages
  std::string_view report;    // the report as printed (the sheet's)
  std::string_view series;    // the series --csv writes ("": the main one)
  std::string_view source;    // the data's name ("rect.dat", "standard input"); "": the built-in data
  std::string_view path;      // the file's name, whose ending says a picture's format (.svg for standard output)
  // The run's picture as an SVG, kept by the first writer that draws it for
  // the others (nullptr: each draws its own).
  SharedSvg* svg = nullptr;
};

// The run's picture as an SVG (drawn once where run.svg keeps it), or
// nothing with the reason in `error`.
std::optional<std::string> run_svg(const RunExport& run, std::string& error);

// What a study's export is made of.
struct StudyExport {
  const Program& program;
  const StudyRuns& runs;
  const StudyColumns& columns;
  std::string_view path;
};

// Where an export is written. The stream is opened at the first call of
// stream(), so that a writer that fails before it writes (a picture that
// could not be drawn) has touched nothing.
class ExportOut {
 public:
  virtual ~ExportOut() = default;
  virtual std::ostream& stream() = 0;
};

// A format's writer: the export on `out`; false, with the reason in
// `error` (a line after "NAME: "), where it could not be made.
using RunWriter = bool (*)(const RunExport& run, ExportOut& out, std::string& error);
using StudyWriter = bool (*)(const StudyExport& study, ExportOut& out, std::string& error);

struct ExportFormat {
  const char* name;          // as the API's "exports" and replies name it: "csv"
  const char* option;        // "--csv"
  const char* help;          // its line of --help and of the man page
  const char* of_run;        // what it writes of a run, for the man page
  const char* of_study;      // what it writes of a study; nullptr: a study has none (study_refusal says why)
  const char* media_type;    // "text/csv"
  const char* suffix;        // the page's file suffix: ".csv"
  bool offered;              // the page offers it as a download
  RunWriter run;
  StudyWriter study;         // nullptr where of_study is
  // Whether a run of `program` has this export (nullptr: every run's has):
  // the server leaves out one that does not.
  bool (*made_for)(const Program& program) = nullptr;
  // Whether the command line can be asked for it, to `path`: "" if it
  // can, else the whole message why not; nullptr: always.
  std::string (*refusal)(const Program& program, std::string_view path, bool study) = nullptr;
  // Why a study has none (after "OPTION: "PATH": "; the message goes on to
  // name the formats a study has).
  const char* study_refusal = nullptr;
  bool holds_report = false;  // its writer reads RunExport::report: the run keeps a copy as it prints
  bool study_detail = false;  // a study's runs keep their rows' reasons and printed results for it
  // Its writer of a run reads the recording through its each_row,
  // each_item and each_result and its units alone, never its view or check:
  // a run whose exports all do may put each row aside as it is recorded,
  // and each data set's items and results once the set is checked
  // (RunSetup::rows_aside, RunSetup::set_checked).
  bool read_back = false;
};

// The writers of the rows.
bool csv_of_run(const RunExport& run, ExportOut& out, std::string& error);
bool csv_of_study(const StudyExport& study, ExportOut& out, std::string& error);
bool json_of_run(const RunExport& run, ExportOut& out, std::string& error);
bool json_of_study(const StudyExport& study, ExportOut& out, std::string& error);
bool picture_of_run(const RunExport& run, ExportOut& out, std::string& error);
bool picture_of_study(const StudyExport& study, ExportOut& out, std::string& error);
bool draws_picture(const Program& program);
std::string picture_refusal(const Program& program, std::string_view path, bool study);
bool sheet_of_run(const RunExport& run, ExportOut& out, std::string& error);

inline constexpr ExportFormat kExportFormats[] = {
    {.name = "csv", .option = "--csv", .help = "the main series as CSV; - writes it instead of the report",
     .of_run = "the main series (or --series NAME) as one CSV table, a header row naming each column with its unit",
     .of_study = "one row per run: the values varied, then each result shown",
     .media_type = "text/csv", .suffix = ".csv", .offered = true, .run = csv_of_run, .study = csv_of_study,
     .read_back = true},
    {.name = "json", .option = "--json", .help = "everything recorded as JSON; - as for --csv",
     .of_run = "the program, its data items, its key results, every series and whether the run was complete",
     .of_study = "every run: its values, its results and its check",
     .media_type = "application/json", .suffix = ".json", .offered = true, .run = json_of_run,
     .study = json_of_study, .study_detail = true, .read_back = true},
    {.name = "picture", .option = "--plot",
     .help = "a picture (.svg, .png or .pdf) drawn by gnuplot; - as --csv",
     .of_run = "the program's picture of the run (an SVG on standard output)",
     .of_study = "each result shown against the value varied",
     .media_type = "image/svg+xml", .suffix = ".svg", .offered = true, .run = picture_of_run,
     .study = picture_of_study, .made_for = draws_picture, .refusal = picture_refusal},
    {.name = "html", .option = "--html",
     .help = "a calculation sheet: the data, report, check and picture as one HTML page for A4; - as --csv",
     .of_run = "the program and what it computes, the data items with their meanings, units and values, the "
               "report as printed, the warnings, the check table and the picture inline, in one page",
     .of_study = nullptr, .media_type = "text/html", .suffix = ".html", .offered = true, .run = sheet_of_run,
     .study = nullptr,
     .study_refusal = "a calculation sheet is of one run",
     .holds_report = true},
};

inline constexpr std::size_t kExportCount = std::size(kExportFormats);

// A text as HTML holds it: & < > " ' written as references.
std::string html_text(std::string_view text);

// The row of that API name ("csv"), or nullptr.
const ExportFormat* export_format(std::string_view name);

// The index in kExportFormats of the row of that name, which a caller
// knows is there (std::logic_error if it is not).
std::size_t export_row(std::string_view name);

// The options of the formats a study has, "--csv, --json and --plot", for messages.
std::string study_options_text();

// A run's export as a text (the server's), or nothing with the reason in `error`.
std::optional<std::string> run_export_text(const ExportFormat& format, const RunExport& run, std::string& error);
std::optional<std::string> study_export_text(const ExportFormat& format, const StudyExport& study,
                                             std::string& error);

}  // namespace app
