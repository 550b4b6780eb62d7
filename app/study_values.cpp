// What a study varies, as --vary and --results write it: an item's values
// (a range of numbers, a range by a factor, a list of numbers or of texts),
// one item or two, and the results shown.
#include <cmath>
#include <cstdlib>

#include "app/options.h"
#include "app/study.h"

namespace app {

using namespace console;

namespace {

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
}

// Why --vary's argument `whole` cannot be studied, as a message names it.
std::string refused(std::string_view whole, std::string_view what) { return argument_message("--vary", whole, what); }

// A number of --vary FROM:TO:STEP read as the data list reads a number:
// "" where it is one a study can run, or why it is not.
std::string read_number(std::string_view whole, std::string_view text, double& value) {
  std::string form = numeric_form(trimmed(text));
  if (form.empty()) return refused(whole, shown_item(text) + " is not a number");
  value = std::strtod(form.c_str(), nullptr);
  if (!std::isfinite(value)) return refused(whole, shown_item(text) + " is too large");
  return "";
}

// A value as a data line holds it, as a figure a message shows.
std::string figure(double x) { return accurate::shown(x, "%g"); }

// One value of a list, scanned from `at` as the data list scans an item: a
// text in quotes, or the characters to the next comma without the blanks
// around them. Its end (the comma after it, or the list's end) goes in
// `next`; "" where it is one, or why it is not.
struct ListValue {
  std::string text;
  bool quoted = false;
};
std::string scan_value(std::string_view whole, std::string_view list, std::size_t at, ListValue& value,
                       std::size_t& next) {
  std::size_t end = list.find(',', at);
  std::size_t open = list.find_first_not_of(" \t", at);
  if (open != std::string_view::npos && open < std::min(end, list.size()) && list[open] == '"') {
    std::size_t close = list.find('"', open + 1);
    if (close == std::string_view::npos) return refused(whole, "a text without its closing quote");
    value = {std::string(list.substr(open + 1, close - open - 1)), true};
    std::size_t after = list.find_first_not_of(" \t", close + 1);
    if (after != std::string_view::npos && list[after] != ',')
      return refused(whole, shown_item(value.text) + " has more after its closing quote");
    next = after == std::string_view::npos ? list.size() : after;
  } else {
    if (end == std::string_view::npos) end = list.size();
    value = {std::string(trimmed(list.substr(at, end - at))), false};
    next = end;
  }
  // A value stands on one data line and shows in a table's cell.
  for (char c : value.text)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
      return refused(whole, shown_item(value.text) + " is neither a number nor a text a data line can hold");
  if (!value.quoted && value.text.find('"') != std::string::npos)
    return refused(whole, "a quote inside the value " + value.text + ": quote a whole text (\"a b\")");
  return "";
}

// FROM:TO:STEP, or FROM:TO:*F, into `study`'s values: "" or why not.
std::string read_range(Study& study, std::string_view values, bool make) {
  const std::string& whole = study.text;
  std::size_t a = values.find(':'), b = values.find(':', a + 1);
  if (b == std::string_view::npos || values.find(':', b + 1) != std::string_view::npos)
    return refused(whole, "FROM:TO:STEP is three numbers");
  std::string_view step_text = trimmed(values.substr(b + 1));
  bool factor = step_text.starts_with("*");
  if (factor) step_text.remove_prefix(1);
  std::string_view parts[] = {values.substr(0, a), values.substr(a + 1, b - a - 1), step_text};
  double numbers[3];
  // Bound: the three numbers.
  for (int i = 0; i < 3; ++i)
    if (std::string error = read_number(whole, parts[i], numbers[i]); !error.empty()) return error;
  double from = numbers[0], to = numbers[1], step = numbers[2];
  // The values FROM + k STEP, or FROM F^k, up to TO (a thousandth of a
  // step of slack for the decimals' rounding), each formed afresh.
  double count = 0;
  if (factor) {
    if (from == 0 || to == 0 || (from < 0) != (to < 0))
      return refused(whole, "a range by a factor runs between two numbers of one sign, neither 0, not from " +
                                figure(from) + " to " + figure(to));
    if (!(step > 0) || step == 1)
      return refused(whole, "the factor of *F is a number above 0 other than 1, not " + figure(step));
    // In logarithms, so that no quotient of the ends overflows.
    double span = (std::log(std::fabs(to)) - std::log(std::fabs(from))) / std::log(step);
    if (span < 0) return refused(whole, "the factor " + figure(step) + " leads away from " + figure(to));
    count = std::floor(span + 1e-3) + 1;
    study.logarithmic = true;
  } else {
    if (step == 0) return refused(whole, "the step must not be 0");
    if ((to - from) * step < 0)
      return refused(whole, std::string("the step must be ") + (step > 0 ? "negative" : "positive") + " to go from " +
                                figure(from) + " to " + figure(to));
    count = std::floor((to - from) / step + 1e-3) + 1;
  }
  if (!(count <= static_cast<double>(kStudyValues)))
    return refused(whole, (std::isfinite(count) ? accurate::shown(count, "%.0f") + " values, " : "") + "more than " +
                              std::to_string(kStudyValues) + (std::isfinite(count) ? "" : " values"));
  // count values, at most kStudyValues. A factor's values are FROM F^k,
  // each rounded to nine digits, so that a decade runs 0.001, 0.01, 0.1.
  if (!make) return "";
  study.values.reserve(study.values.size() + static_cast<std::size_t>(count));
  for (long k = 0; k < static_cast<long>(count); ++k) {
    double x = factor ? from * std::pow(step, static_cast<double>(k)) : from + static_cast<double>(k) * step;
    study.values.push_back(accurate::shown(x, "%.9g"));
  }
  return "";
}

// V1,V2,... into `study`'s values: "" or why not.
std::string read_list(Study& study, std::string_view values) {
  const std::string& whole = study.text;
  // One value per comma, at most kStudyValues + 1 of them before the refusal.
  for (std::size_t at = 0; at <= values.size();) {
    ListValue value;
    std::size_t next = 0;
    if (std::string error = scan_value(whole, values, at, value, next); !error.empty()) return error;
    bool number = !value.quoted && !numeric_form(value.text).empty();
    if (study.values.empty()) study.texts = !number;
    if (!study.texts && !number) return refused(whole, shown_item(value.text) + " is not a number");
    if (!study.texts) {
      double x = std::strtod(numeric_form(value.text).c_str(), nullptr);
      if (!std::isfinite(x)) return refused(whole, shown_item(value.text) + " is too large");
    }
    if (study.texts && number)
      return refused(whole, value.text + " is a number among texts: quote it (\"" + value.text + "\") for the text");
    study.values.push_back(std::move(value.text));
    if (study.values.size() > kStudyValues) return refused(whole, "more than " + std::to_string(kStudyValues) + " values");
    at = next + 1;
  }
  return "";
}

}  // namespace

std::optional<Study> parse_study(std::string_view text, std::string& error, bool values_made) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    error = refused(text, "ITEM=FROM:TO:STEP or ITEM=V1,V2,... is wanted");
    return std::nullopt;
  }
  Study study{std::string(text.substr(0, equals)), {}};
  study.text = text;
  // An item's name is printable and has no blank, so every message and
  // heading that shows it stays one line.
  for (char c : study.item) {
    if (c <= ' ' || c > '~') {
      error = refused(text, shown_item(study.item) + " is not an item's name");
      return std::nullopt;
    }
  }
  // A range holds neither a comma nor a quote; a list may hold texts with colons.
  std::string_view values = text.substr(equals + 1);
  bool range = values.find(':') != std::string_view::npos && values.find_first_of(",\"") == std::string_view::npos;
  error = range ? read_range(study, values, values_made) : read_list(study, values);
  if (!error.empty()) return std::nullopt;
  if (study.values.empty() && (values_made || !range)) {
    error = refused(text, "no value to run");
    return std::nullopt;
  }
  return study;
}

std::optional<StudyChoice> parse_results(std::string_view text, std::string& error) {
  StudyChoice choice;
  choice.text = text;
  if (trimmed(text) == "all") {
    choice.all = true;
    return choice;
  }
  // One name per comma.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t comma = std::min(text.find(',', at), text.size());
    std::string name(trimmed(text.substr(at, comma - at)));
    if (name.empty()) {
      error = argument_message("--results", text,
                               "all, or the names of results as the study's table heads them (YN[3],YC[3]), is wanted");
      return std::nullopt;
    }
    for (const std::string& earlier : choice.names)
      if (earlier == name) {
        error = argument_message("--results", text, "names " + shown_item(name) + " twice");
        return std::nullopt;
      }
    choice.names.push_back(std::move(name));
    at = comma + 1;
  }
  return choice;
}

std::optional<StudySpec> parse_studies(std::span<const std::string> vary, std::string& error) {
  if (vary.empty() || vary.size() > 2) {
    error = "a study varies one item or two";
    return std::nullopt;
  }
  StudySpec spec;
  std::optional<Study> first = parse_study(vary[0], error);
  if (!first) return std::nullopt;
  spec.first = std::move(*first);
  if (vary.size() == 1) return spec;
  spec.second = parse_study(vary[1], error);
  if (!spec.second) return std::nullopt;
  if (spec.second->item == spec.first.item) {
    error = refused(vary[1], "a study of two items varies two different items, not " + spec.first.item + " twice");
    return std::nullopt;
  }
  std::size_t runs = spec.first.values.size() * spec.second->values.size();  // at most 10^10: no overflow
  if (runs > kStudyValues) {
    error = refused(vary[1], std::to_string(spec.first.values.size()) + " values of " + spec.first.item +
                                 " for each of " + std::to_string(spec.second->values.size()) + " of " +
                                 spec.second->item + ": " + std::to_string(runs) + " runs, more than " +
                                 std::to_string(kStudyValues));
    return std::nullopt;
  }
  return spec;
}

}  // namespace app
