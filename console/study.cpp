// Studies of one data item: the program run once per value, in process,
// every other item as given; the table, exports and picture of the runs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "console/console.h"

namespace console {

namespace {

// Turns a --vary argument into a list of values, runs the program with those values in place of
// one data item, and writes the outcome as a text table, CSV, JSON or gnuplot script. parse_study
// makes the Study, run_study finds its item in the data and returns one StudyRun per value in the
// same order, and the four writers work from both. Values travel as text, so a run reads them as
// it reads any data line. A run that faults keeps its fault name and does not stop the others; a
// bad argument or an unknown item gives nullopt and a message.
std::string figure(double x, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, x);
  return buf;
}

// strtod needs a closing NUL, which a string_view may lack, hence the copy. It must use up the
// whole text, so "1x" and "1 " are refused. The empty text has its own test, since strtod stops at
// its NUL at once; "inf", "nan" and an overflowing "1e999" fail isfinite. value is written even
// when the answer is false.
bool read_number(std::string_view text, double& value) {
  std::string s(text);
  char* end = nullptr;
  value = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(value);
}

// The name a study gives the item at `place`: "Q", "H1(4)", "D[2]".
std::string study_name(const ItemPlace& place) {
  std::string name = place.name();
  // The number in brackets tells the repeats of a record apart; an item of a record read once goes
  // without it.
  if (place.record->repeat != DataRecord::Once) name += "[" + std::to_string(place.number) + "]";
  return name;
}

// Drops what is written to it. It has no buffer, so characters come to overflow one by one;
// returning c, which is not EOF for a written character, keeps the stream good.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

}  // namespace

// A ':' among the values selects the range form, otherwise they are a list. Whether the item
// exists is not known here; run_study finds that out from the data.
std::optional<Study> parse_study(std::string_view text, std::string& error) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    error = "--vary takes ITEM=FROM:TO:STEP or ITEM=V1,V2,...";
    return std::nullopt;
  }
  Study study{std::string(text.substr(0, equals)), {}};
  std::string_view values = text.substr(equals + 1);
  if (values.find(':') != std::string_view::npos) {
    // A third colon stays in the step's text, so 1:2:3:4 is refused because "3:4" is not a number.
    std::size_t a = values.find(':'), b = values.find(':', a + 1);
    double from, to, step;
    if (b == std::string_view::npos || !read_number(values.substr(0, a), from) ||
        !read_number(values.substr(a + 1, b - a - 1), to) || !read_number(values.substr(b + 1), step)) {
      error = "--vary " + study.item + "=FROM:TO:STEP takes three numbers";
      return std::nullopt;
    }
    // A zero step must be caught here, before the count below divides by it.
    if (step == 0) {
      error = "--vary " + study.item + ": the step is zero";
      return std::nullopt;
    }
    // The product is negative when the step points the wrong way: 5:1:1 gives -4 * 1 and is
    // refused, 5:1:-1 gives 4 and passes. FROM equal to TO gives zero, which passes and yields one
    // value.
    if ((to - from) * step < 0) {
      error = "--vary " + study.item + ": the step " + figure(step, "%g") + " leads away from " + figure(to, "%g");
      return std::nullopt;
    }
    // The values FROM + k STEP up to TO (a thousandth of a step of slack
    // for the decimals' rounding), each formed afresh.
    double count = std::floor((to - from) / step + 1e-3) + 1;
    // For 0:0.3:0.1 the quotient comes out just under 3; the slack lifts it over, and the count is
    // 4. The limit is tested while the count is still a double, because converting one too large
    // for a long is undefined.
    if (count > static_cast<double>(kStudyValues)) {
      error = "--vary " + study.item + ": " + figure(count, "%.0f") + " values, more than " +
              std::to_string(kStudyValues);
      return std::nullopt;
    }
    // Nine significant digits hide the noise of the binary sum: 3 * 0.1 is written as 0.3, not
    // 0.30000000000000004. They are also enough to tell any two singles apart.
    for (long k = 0; k < static_cast<long>(count); ++k) study.values.push_back(figure(from + k * step, "%.9g"));
  } else {
    // The bound is <= so that an empty list and a trailing comma still produce an empty item,
    // which read_number refuses. After the last item comma equals the size, at becomes size + 1,
    // and the loop ends.
    for (std::size_t at = 0; at <= values.size();) {
      std::size_t comma = values.find(',', at);
      if (comma == std::string_view::npos) comma = values.size();
      double v;
      if (!read_number(values.substr(at, comma - at), v)) {
        error = "--vary " + study.item + ": \"" + std::string(values.substr(at, comma - at)) + "\" is not a number";
        return std::nullopt;
      }
      // The value is kept as typed, so "8." appears as "8." in the data line and in the table.
      study.values.emplace_back(values.substr(at, comma - at));
      // Tested after the push: exactly kStudyValues values pass, one more is refused.
      if (study.values.size() > kStudyValues) {
        error = "--vary " + study.item + ": more than " + std::to_string(kStudyValues) + " values";
        return std::nullopt;
      }
      at = comma + 1;
    }
  }
  if (study.values.empty()) {
    error = "--vary " + study.item + ": no value to run";
    return std::nullopt;
  }
  return study;
}

// Fails only when the item is not found. The data list is const here; its unread items are copied
// into a fresh data line for every run.
std::optional<std::vector<StudyRun>> run_study(const Program& program, const DataList& data, const Study& study,
                                               std::string& error) {
  // The items as given, and which of them the study replaces.
  std::vector<SplitItem> items = data.remaining_items();
  // The cursor and the items move in step, one next() and one advance() per item. If the layout
  // ends first, the items left over get no name but still go into the data lines.
  LayoutCursor places(program.layout);
  std::optional<std::size_t> target;
  std::string names;
  std::size_t named = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    std::string name = study_name(*place);
    // True for the first repeat of a repeating record. It lets the bare name stand for that
    // repeat: with first = 1, "D" finds "D[1]", while "D[2]" must be written out.
    bool alone = place->record->repeat != DataRecord::Once && name == std::string(place->name()) + "[" +
                                                                        std::to_string(place->record->first) + "]";
    // An exact name replaces a target found earlier; the bare name counts only while there is
    // none.
    if (name == study.item || (alone && study.item == place->name() && !target)) target = i;
    // All names are counted but just the first 60 are listed, which keeps the error message short;
    // a count above 60 adds the dots.
    if (named++ < 60) names += (names.empty() ? "" : ", ") + name;
    places.advance(items[i].text);
  }
  if (!target) {
    error = "no data item " + study.item + " in the data; the items are " + names + (named > 60 ? ", ..." : "");
    return std::nullopt;
  }

  std::vector<StudyRun> runs;
  runs.reserve(study.values.size());
  NullBuffer nothing;
  std::ostream no_report(&nothing);
  std::ostringstream no_messages;
  for (const std::string& value : study.values) {
    // One data line of every item, the study's one replaced. An item that
    // starts with '#' is quoted, so it cannot begin a comment.
    std::string line;
    // For items "SI", 8. and 2. with the second one varied to 9, the line is "SI",9,2. with the
    // quotes kept around SI.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string& text = i == *target ? value : items[i].text;
      // Quotes are put back because a comma inside the text would otherwise split it in two. The
      // study's own value stays bare: the reader refuses a quoted text where a number is expected.
      bool quote = i != *target && (items[i].quoted || text.starts_with("#"));
      line += (i > 0 ? "," : "") + (quote ? "\"" + text + "\"" : text);
    }
    // A new Console and DataList for each value, so no reading position or step count carries over
    // from the run before.
    Console console(DataList({{line, 1}}, "the study's data"), no_report, system_clock_now, [] {});
    Recording recording;
    // Must come before run_program, since the results and the check below are taken from this
    // recording.
    console.record_to(&recording.run);
    no_messages.str("");
    int status = run_program(program, console, no_messages);
    // An empty fault marks a run that ended normally, and the writers test for that. Results
    // recorded before a fault are kept, but the rows stay empty.
    StudyRun run{value, {}, recording.run.results, status == 0 ? "" : console.fault_name()};
    if (status == 0 && program.check != nullptr) run.rows = program.check(recording.run);
    runs.push_back(std::move(run));
  }
  return runs;
}

namespace {

// The quantities of a study's columns: those of its first run that ended normally.
std::vector<std::string> quantities(const std::vector<StudyRun>& runs, bool& checked) {
  // The writers match columns by position, so the names taken from one run stand for the others
  // too. If every run faulted, the list is empty and checked is false.
  std::vector<std::string> out;
  checked = false;
  for (const StudyRun& run : runs) {
    // A faulted run may have stopped before printing all its quantities, so it cannot name the
    // columns.
    if (!run.fault.empty()) continue;
    checked = !run.rows.empty();
    if (checked) {
      for (const accurate::Row& row : run.rows)
        out.push_back((row.group > 0 ? "set " + std::to_string(row.group) + ": " : "") + row.quantity +
                      (row.unit.empty() ? "" : " (" + row.unit + ")"));
    } else {
      for (const accurate::Result& result : run.results) out.push_back(result.name);
    }
    break;
  }
  return out;
}

// Pads on the left and adds one blank: "8" at width 4 becomes "   8 ". A longer text is not cut;
// it pushes the rest of its line to the right.
std::string cell(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text + " ";
}

const char* item_unit(const Program& program, const std::string& item) {
  // The index and repeat number are cut off to get the layout's name: "H1(4)" gives "H1", "D[2]"
  // gives "D". The first item of that name decides, and an unknown name has the empty unit.
  std::string base = item.substr(0, item.find_first_of("[("));
  for (const DataRecord& record : program.layout)
    for (const DataItem& d : record.items)
      if (base == d.name) return d.unit;
  return "";
}

}  // namespace

// Needs at least one value, for front() and back(); parse_study refuses a study without one.
std::string study_table(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  bool checked = false;
  std::vector<std::string> names = quantities(runs, checked);
  std::string unit = item_unit(program, study.item);
  std::string text = "STUDY: " + std::string(program.name) + " with " + study.item +
                     (unit.empty() ? "" : " (" + unit + ")") + " from " + study.values.front() + " to " +
                     study.values.back() + ", " + std::to_string(runs.size()) + " runs\n";
  // The long names go into a numbered legend, so the column heads can be as short as [1].
  for (std::size_t q = 0; q < names.size(); ++q)
    text += "  [" + std::to_string(q + 1) + "] " + names[q] + (checked ? ": printed, accurate, error %, status" : "") + "\n";
  text += cell(study.item, 12);
  for (std::size_t q = 0; q < names.size(); ++q) {
    std::string n = "[" + std::to_string(q + 1) + "]";
    // These widths, 14, 14, 9 and 7, must stay equal to those of the rows below, or heads and
    // figures drift apart.
    text += checked ? cell(n + " printed", 14) + cell("accurate", 14) + cell("error %", 9) + cell("", 7)
                    : cell(n + " printed", 14);
  }
  text += "\n";
  for (const StudyRun& run : runs) {
    text += cell(run.value, 12);
    if (!run.fault.empty()) {
      text += run.fault + "\n";
      continue;
    }
    if (checked) {
      for (const accurate::Row& row : run.rows) {
        // A percentage needs an accurate value other than zero to divide by; without one the cell
        // shows "-". An accurate value of 2 and a difference of 0.02 give 1.0000. fabs leaves the
        // sign to the difference.
        bool relative = row.accurate && *row.accurate != 0;
        text += cell(row.printed, 14) + cell(row.accurate ? figure(*row.accurate, "%.9g") : "none", 14) +
                cell(relative ? figure(100 * row.difference() / std::fabs(*row.accurate), "%.4f") : "-", 9) +
                cell(accurate::status_name(accurate::status(row, study.tolerance)), 7);
      }
    } else {
      for (const accurate::Result& result : run.results) text += cell(result.printed, 14);
    }
    text += "\n";
  }
  return text;
}

std::string study_csv(const Study& study, const std::vector<StudyRun>& runs) {
  bool checked = false;
  std::vector<std::string> names = quantities(runs, checked);
  auto field = [](const std::string& text) {
    // Quotes are added only where a separator, quote or line end would break the field, and inner
    // quotes are doubled: a "b" becomes "a ""b""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string text = field(study.item);
  for (const std::string& name : names)
    text += checked ? "," + field(name + " printed") + "," + field(name + " accurate") + "," + field(name + " error %") +
                          "," + field(name + " status")
                    : "," + field(name);
  text += "\r\n";
  for (const StudyRun& run : runs) {
    text += field(run.value);
    if (!run.fault.empty()) {
      // Keeps the row as wide as the head: with checked columns, three empty fields and then the
      // fault under status; otherwise the fault in the quantity's single field.
      for (std::size_t q = 0; q < names.size(); ++q) text += checked ? ",,,," + field(run.fault) : "," + field(run.fault);
    } else if (checked) {
      for (const accurate::Row& row : run.rows) {
        // A missing accurate value leaves its field empty, and a missing or zero one leaves the
        // error empty. Seventeen digits let a reader recover the exact double.
        bool relative = row.accurate && *row.accurate != 0;
        text.append(",").append(field(row.printed)).append(",").append(row.accurate ? figure(*row.accurate, "%.17g") : "");
        text.append(",").append(relative ? figure(100 * row.difference() / std::fabs(*row.accurate), "%.6g") : "");
        text.append(",").append(accurate::status_name(accurate::status(row, study.tolerance)));
      }
    } else {
      for (const accurate::Result& result : run.results) text.append(",").append(field(result.printed));
    }
    text += "\r\n";
  }
  return text;
}

std::string study_json(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  using nlohmann::ordered_json;
  // The ordered form writes keys in the order they are set here, not sorted by name.
  ordered_json doc;
  doc["program"] = program.name;
  doc["item"] = study.item;
  doc["unit"] = item_unit(program, study.item);
  ordered_json list = ordered_json::array();
  for (const StudyRun& run : runs) {
    ordered_json entry;
    // A value from parse_study has already been read in full by strtod, so it converts here
    // without a check.
    entry["value"] = std::strtod(run.value.c_str(), nullptr);
    // The key is present only on a faulted run, whereas rows and results are written for every
    // run, if need be as empty arrays.
    if (!run.fault.empty()) entry["fault"] = run.fault;
    ordered_json rows = ordered_json::array();
    for (const accurate::Row& row : run.rows) {
      ordered_json r;
      r["quantity"] = row.quantity;
      r["unit"] = row.unit;
      if (row.group > 0) r["set"] = row.group;
      r["printed"] = row.printed;
      r["accurate"] = row.accurate ? ordered_json(*row.accurate) : ordered_json(nullptr);
      r["allowed"] = row.allowed;
      r["status"] = accurate::status_name(accurate::status(row, study.tolerance));
      r["reason"] = row.reason;
      rows.push_back(r);
    }
    entry["rows"] = rows;
    ordered_json results = ordered_json::array();
    for (const accurate::Result& result : run.results)
      results.push_back({{"name", result.name}, {"printed", result.printed}, {"value", result.value}});
    entry["results"] = results;
    list.push_back(entry);
  }
  doc["runs"] = list;
  return doc.dump(2) + "\n";
}

std::string study_plot(const Program& program, const Study& study, const std::vector<StudyRun>& runs) {
  bool checked = false;
  std::vector<std::string> names = quantities(runs, checked);
  std::string unit = item_unit(program, study.item);
  std::string xlabel = gnuplot_text(study.item + (unit.empty() ? "" : " (" + std::string(unit) + ")"));
  // At most four quantities are drawn, one panel under another; further ones are left out of the
  // plot.
  std::size_t panels = std::min<std::size_t>(names.size(), 4);
  std::string script;
  for (std::size_t q = 0; q < panels; ++q) {
    // Columns: the item, printed, accurate (NaN where none), printed where
    // outside its bound and where coarse (NaN elsewhere).
    script += "$q" + std::to_string(q) + " << EOD\n";
    for (const StudyRun& run : runs) {
      // A faulted run adds no line to the block, so the curve joins its neighbours directly.
      if (!run.fault.empty()) continue;
      // Guards against a run with fewer rows than the one that named the columns.
      if (checked && q < run.rows.size()) {
        const accurate::Row& row = run.rows[q];
        accurate::Status status = accurate::status(row, study.tolerance);
        std::string printed = figure(row.printed_value, "%.9g");
        // Every line has five columns, as the plot commands expect. A coarse 1.99 against an
        // accurate 2 at item value 8 gives "8 1.99 2 NaN 1.99", and gnuplot draws no point for
        // NaN.
        script += run.value + " " + printed + " " + (row.accurate ? figure(*row.accurate, "%.17g") : "NaN") + " " +
                  (status == accurate::Status::Outside ? printed : "NaN") + " " +
                  (status == accurate::Status::Coarse ? printed : "NaN") + "\n";
      } else if (!checked && q < run.results.size()) {
        script += run.value + " " + figure(run.results[q].printed_value(), "%.9g") + " NaN NaN NaN\n";
      }
    }
    script += "EOD\n";
  }
  // With no panel at all the layout still asks for one row, since gnuplot cannot lay out zero.
  script += "set multiplot layout " + std::to_string(std::max<std::size_t>(panels, 1)) + ",1 title '" +
            gnuplot_text(std::string(program.name) + ": how the results change with " + study.item) + "'\n";
  script += "set grid\nset key outside right top\nset xlabel '" + xlabel + "'\n";
  for (std::size_t q = 0; q < panels; ++q) {
    script += "set ylabel '" + gnuplot_text(names[q]) + "'\n";
    script += "plot $q" + std::to_string(q) + " using 1:2 with linespoints pt 7 ps 0.5 title 'printed (the method)', "
              "$q" + std::to_string(q) + " using 1:3 with lines lw 2 title 'accurate', "
              "$q" + std::to_string(q) + " using 1:4 with points pt 6 ps 1.2 lc 'red' title 'outside its bound', "
              "$q" + std::to_string(q) + " using 1:5 with points pt 8 ps 1.2 lc 'dark-orange' title 'coarse: more than " +
              figure(100 * study.tolerance, "%g") + " % off'\n";
  }
  script += "unset multiplot\n";
  return script;
}

}  // namespace console
