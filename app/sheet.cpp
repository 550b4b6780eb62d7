// The calculation sheet (--html): one self-contained HTML page of a run, as
// an engineer hands in a calculation: the program and what it computes, the
// data items with their meanings, units and values, the key results, the
// report as printed, the warnings and notes, the check and the picture. No
// file or script from elsewhere: the style is inline, the picture an inline
// SVG; every text is escaped. Printable on A4.
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/export_formats.h"
#include "app/options.h"
#include "app/run_once.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

// Works in one pass over the source, so an entity already written is never escaped again: "a<b"
// gives "a&lt;b", not "a&amp;lt;b". Both quote marks are replaced too, which makes the result fit
// for a quoted attribute as well as for element text. Every other byte is copied as it is, so
// UTF-8 sequences come through whole.
std::string html_text(std::string_view text) {
  std::string out;
  // A lower bound on the length: each replaced character adds several more, and the string grows
  // past this when it must.
  out.reserve(text.size());
  // Bound: the text's characters.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Goes into the style element unescaped, because HTML does not decode entities there: an escaped
// quote would break the font names. The selectors must match the class names the sections below
// write. The raw string ends at the first closing parenthesis followed by a double quote, so the
// style may not contain that pair.
constexpr const char* kSheetStyle = R"(
:root { color-scheme: light; }
body { font: 10.5pt/1.4 "DejaVu Serif", Georgia, serif; color: #111; margin: 2em auto; max-width: 52em; padding: 0 1.5em; }
header { border-bottom: 2px solid #111; margin-bottom: 1em; }
h1 { font-size: 1.6em; margin: 0 0 .2em; }
h2 { font-size: 1.15em; margin: 1.4em 0 .4em; border-bottom: 1px solid #999; break-after: avoid; }
.summary { font-size: 1.1em; margin: 0 0 .3em; }
.made { color: #444; font-size: .9em; margin: 0 0 .6em; }
table { border-collapse: collapse; width: 100%; font-size: .92em; }
th, td { border-bottom: 1px solid #ccc; padding: .2em .5em; text-align: left; vertical-align: top; }
th { border-bottom: 1px solid #111; }
th.num { text-align: right; }
td.num { text-align: right; font-family: "DejaVu Sans Mono", monospace; white-space: nowrap; }
td.reason { color: #333; font-size: .9em; padding-left: 2em; border-bottom: 1px solid #999; }
tr.row td { border-bottom: none; }
.ok { color: #060; } .COARSE { color: #850; font-weight: bold; } .OUTSIDE { color: #a00; font-weight: bold; }
pre.report { font: 8.5pt/1.25 "DejaVu Sans Mono", monospace; background: #f6f6f6; border: 1px solid #ccc;
  padding: .6em; overflow-x: auto; white-space: pre; }
ul.said { padding-left: 1.2em; } ul.said li { margin: .2em 0; }
figure { margin: 0; } figure svg { width: 100%; height: auto; display: block; }
.none { color: #555; font-style: italic; }
@page { size: A4; margin: 16mm 14mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  pre.report { background: none; overflow: visible; font-size: 7.5pt; white-space: pre-wrap; }
  tr, figure { break-inside: avoid; }
}
)";

// The layout's item of that name and the record it stands in (nullptrs for
// one past the layout's last).
struct Declared {
  // Both point into the program's layout rather than to copies, so they hold only as long as that
  // layout does. They are set together or null together.
  const DataRecord* record = nullptr;
  const DataItem* item = nullptr;
};
// Compares the text of the names, not their pointers, and returns the first match in layout order:
// were a name declared in two records, the earlier one would be taken.
Declared declared_item(const Program& program, std::string_view name) {
  // Bound: the layout's records and items.
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& item : record.items)
      if (name == item.name) return {&record, &item};
  return {};
}

// The record an item stands in, as the report would name it: "pipe 2".
std::string record_of(const Declared& declared, const record::Item& item) {
  // Leaves the Record cell blank for an item the layout does not declare.
  if (declared.record == nullptr) return "";
  std::string text = declared.record->name;
  if (declared.record->repeat != DataRecord::Once) text += " " + std::to_string(item.number);
  return text;
}

// Joins two sources for each row: the recording gives the value as read, the layout gives its
// record, meaning and unit. An item with no declaration is still listed, with those three cells
// empty.
void data_section(const RunExport& run, std::ostream& out) {
  const record::Recording& recording = run.outcome.recording;
  const ShownUnits shown(recording.units, run.outcome.units);
  out << "<section id=\"data\">\n<h2>Data</h2>\n";
  if (recording.items.empty()) {
    // The section is closed here as well, since the return skips the closing tags at the end.
    out << "<p class=\"none\">The program reads no data.</p>\n</section>\n";
    return;
  }
  out << "<table>\n<thead><tr><th>Item</th><th>Record</th><th>Meaning</th><th class=\"num\">Value</th>"
         "<th>Unit</th></tr></thead>\n<tbody>\n";
  // Bound: the items read.
  for (const record::Item& item : recording.items) {
    const Declared found = declared_item(run.program, item.name);
    const DataItem* declared = found.item;
    // The first character is read without a null test, so a recorded item's name must be a valid
    // string, empty for an item past the layout.
    std::string name = *item.name != '\0' ? item.name : "(past the last item)";
    // Only an index above 0 is shown, so the third element of an item X reads "X(3)" and a plain
    // item keeps its bare name.
    if (item.index > 0) name += "(" + std::to_string(item.index) + ")";
    // Text values get quotes around them, which tell a blank or padded text from an empty cell; a
    // number keeps its written form unless converted below.
    std::string value = item.text ? "\"" + item.written + "\"" : item.written;
    std::string unit = declared != nullptr ? shown.unit(declared->unit, item.number) : "";
    // In the asked units, the single the program stored converted.
    if (declared != nullptr && !item.text && !unchanged(shown.change(declared->unit, item.number)))
      value = shortest(shown.single(declared->unit, item.number, item.single));
    // Each cell is escaped only here, as it is written; escaping a part earlier would show its
    // entities on the page.
    out << "<tr><td>" << html_text(name) << "</td><td>" << html_text(record_of(found, item)) << "</td><td>"
        << html_text(declared != nullptr ? declared->meaning : "") << "</td><td class=\"num\">" << html_text(value)
        << "</td><td>" << html_text(unit) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n</section>\n";
}

// With no results it returns before writing anything, so the page has no empty heading, unlike the
// data section, which says that there is none.
void results_section(const RunExport& run, std::ostream& out) {
  const record::Recording& recording = run.outcome.recording;
  const ShownUnits shown(recording.units, run.outcome.units);
  if (recording.results.empty()) return;
  out << "<section id=\"results\">\n<h2>Key results</h2>\n<table>\n<thead><tr><th>Result</th><th>Meaning</th>"
         "<th class=\"num\">As printed</th><th>Unit</th></tr></thead>\n<tbody>\n";
  std::map<std::string, int> seen;  // a name printed again is numbered as a study names it: Q, Q#2, ...
  // Bound: the results printed.
  for (const record::Result& result : recording.results) {
    std::string name = result.declared->name;
    // The count is kept by name and set together, so numbering starts again in each set. The key
    // is built before any suffix is added: the second Q of set 2 counts under "Q/2" and is shown
    // as "Q#2 (set 2)".
    if (int again = ++seen[name + "/" + std::to_string(result.set)]; again > 1) name += "#" + std::to_string(again);
    if (result.set > 0) name += " (set " + std::to_string(result.set) + ")";
    // The figure's conversion and the unit's name are both asked for with the same declared unit
    // and set, which keeps the two cells in step.
    out << "<tr><td>" << html_text(name) << "</td><td>" << html_text(result.declared->meaning)
        << "</td><td class=\"num\">"
        << html_text(printed_in(result.printed, shown.change(result.declared->unit, result.set))) << "</td><td>"
        << html_text(shown.unit(result.declared->unit, result.set)) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n</section>\n";
}

// All messages share one list, opened by the first line that arrives; the flag set then decides at
// the end whether to close a list or write "None."
void said_section(const RunExport& run, std::ostream& out) {
  const RunOutcome& outcome = run.outcome;
  out << "<section id=\"warnings\">\n<h2>Warnings and notes</h2>\n";
  bool any = false;
  auto list = [&](const std::vector<std::string>& lines, const char* kind) {
    // Bound: the lines.
    for (const std::string& line : lines) {
      if (!any) out << "<ul class=\"said\">\n";
      any = true;
      out << "<li><strong>" << kind << ":</strong> " << html_text(line) << "</li>\n";
    }
  };
  // The test matters because an empty fault would still make a bullet and suppress "None."
  if (!outcome.fault.empty()) list({outcome.fault}, "fault");
  list(outcome.warnings_before, "warning");
  list(outcome.warnings_after, "warning");
  list(outcome.notes, "note");
  list(outcome.check_notes, "note");
  out << (any ? "</ul>\n" : "<p class=\"none\">None.</p>\n") << "</section>\n";
}

// A program without a check gets no section at all, while one whose check gave no rows gets the
// heading and a line of text.
void check_section(const RunExport& run, std::ostream& out) {
  if (run.program.check == nullptr) return;
  const std::vector<accurate::Row>& rows = run.outcome.rows;
  out << "<section id=\"check\">\n<h2>Check: the printed results beside the accurate answers</h2>\n";
  if (rows.empty()) {
    out << "<p class=\"none\">No check: the run did not end normally, or read too many items.</p>\n</section>\n";
    return;
  }
  out << "<table>\n<thead><tr><th>Quantity</th><th class=\"num\">Printed</th><th class=\"num\">Accurate</th>"
         "<th class=\"num\">Difference</th><th class=\"num\">%</th><th class=\"num\">Allowed</th><th>Status</th>"
         "</tr></thead>\n<tbody>\n";
  // Bound: the check's rows.
  for (const accurate::Row& row : rows) {
    // Builds, for group 2, quantity Q and unit m, the label "set 2: Q (m)"; group 0 has no prefix
    // and an empty unit no parentheses.
    std::string quantity = row.group > 0 ? "set " + std::to_string(row.group) + ": " : "";
    quantity += row.quantity;
    if (!row.unit.empty()) quantity += " (" + row.unit + ")";
    std::string status = accurate::status_name(row.status);
    out << "<tr class=\"row\"><td>" << html_text(quantity) << "</td><td class=\"num\">" << html_text(row.printed)
        << "</td>";
    if (row.accurate) {
      // The percentage divides by the accurate value, so an accurate answer of zero shows "-"
      // instead. With an accurate value of -2 and a difference of 0.01 it is 100 * 0.01 / 2 = 0.5;
      // taking the magnitude keeps the difference's own sign.
      bool relative = *row.accurate != 0;
      out << "<td class=\"num\">" << html_text(accurate::shown(*row.accurate, "%.9g")) << "</td><td class=\"num\">"
          << html_text(accurate::shown(row.difference(), "%.2e")) << "</td><td class=\"num\">"
          << html_text(relative ? accurate::shown(100 * row.difference() / std::fabs(*row.accurate), "%.4f") : "-")
          << "</td><td class=\"num\">" << html_text(accurate::shown(row.allowed, "%.2e")) << "</td>";
    } else {
      // Fills the same four columns as the branch above, Accurate to Allowed, so that the status
      // stays in the seventh.
      out << "<td class=\"num\">none</td><td></td><td></td><td></td>";
    }
    // The status name serves as both the cell's class and its text, so a colour applies only where
    // the style has a selector of that exact spelling. The reason follows in a row of its own
    // across all seven columns, and must span more if a column is added.
    out << "<td class=\"" << status << "\">" << html_text(status) << "</td></tr>\n"
        << "<tr><td class=\"reason\" colspan=\"7\">" << html_text(row.reason) << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n</section>\n";
}

// The picture as an inline SVG (gnuplot's document from its <svg> on), or
// a note where it could not be drawn.
void picture_section(const RunExport& run, std::ostream& out) {
  // A program that draws nothing gets no section; a drawing that fails leaves a line in the page
  // and does not stop the sheet.
  if (run.program.plot == nullptr) return;
  out << "<section id=\"picture\">\n<h2>Picture</h2>\n";
  std::string error;
  std::optional<std::string> picture;
  if (find_gnuplot().empty()) {
    error = "gnuplot, which draws it, was not found on PATH";
  } else {
    picture = run_svg(run, error);
  }
  // Not found stands for two cases, no picture and a document without an svg element. Both must
  // take the first branch, because substr throws when given npos.
  std::size_t start = picture ? picture->find("<svg") : std::string::npos;
  if (start == std::string::npos) {
    out << "<p class=\"none\">No picture: " << html_text(error.empty() ? "it could not be drawn" : error) << "</p>\n";
  } else {
    // Written unescaped, since it is markup to be rendered. What precedes the svg tag, such as an
    // XML declaration, has no place inside an HTML body.
    out << "<figure>\n" << std::string_view(*picture).substr(start) << "</figure>\n";
  }
  out << "</section>\n";
}

}  // namespace

// Writes the page straight to the export's stream from top to bottom, so the order of the calls is
// the order of the sections. The error text is left unnamed because nothing here sets it.
bool sheet_of_run(const RunExport& run, ExportOut& exported, std::string&) {
  const Program& program = run.program;
  std::ostream& out = exported.stream();
  std::string title = std::string(program.name) + ": " + program.summary;
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>" << html_text(title) << "</title>\n<style>" << kSheetStyle << "</style>\n</head>\n<body>\n"
      << "<header>\n<h1>" << html_text(program.name) << "</h1>\n<p class=\"summary\">" << html_text(program.summary)
      << ".</p>\n<p class=\"made\">Calculation sheet made by hydraulics " << html_text(suite_version())
      << " &middot; data: " << (run.source.empty() ? "the program's built-in data" : html_text(run.source))
      << (run.outcome.status == 0 ? "" : " &middot; the run was stopped by a fault")
      << (run.outcome.units ? std::string(" &middot; data, results, check and picture in ") + units_name(*run.outcome.units) +
                                  " units; the report and the warnings in the data's own"
                            : "")
      << "</p>\n</header>\n";
  data_section(run, out);
  results_section(run, out);
  // Inside pre the report's spaces and line breaks are kept, so its columns stay aligned; it is
  // still escaped, as a "<" in it would otherwise start a tag.
  out << "<section id=\"report\">\n<h2>Report, as printed</h2>\n<pre class=\"report\">" << html_text(run.report)
      << "</pre>\n</section>\n";
  said_section(run, out);
  check_section(run, out);
  picture_section(run, out);
  out << "</body>\n</html>\n";
  return true;
}

}  // namespace app
