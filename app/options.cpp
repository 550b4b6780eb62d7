// The command line's parser, and --help's list of options, from the tables
// of app/options.h.
#include "app/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "app/study.h"
#include "app/units_shown.h"
#include "app/version.h"
#include "console/console.h"

namespace app {

using namespace console;

namespace {

const Option* long_option(std::span<const Option> table, std::string_view name) {
  // Bound: the table's rows.
  for (const Option& option : table)
    if (name == option.name) return &option;
  return nullptr;
}

const Option* short_option(std::span<const Option> table, std::string_view name) {
  // Bound: the table's rows.
  for (const Option& option : table)
    if (option.short_name != nullptr && name == option.short_name) return &option;
  return nullptr;
}

const Option* named(std::span<const Option> table, std::string_view name) {
  const Option* option = long_option(table, name);
  return option != nullptr ? option : short_option(table, name);
}

const Option& table_row(std::span<const Option> table, std::string_view name) {
  const Option* option = long_option(table, name);
  if (option == nullptr) throw std::logic_error("no option " + std::string(name) + " in the table");
  return *option;
}

}  // namespace

std::string shown_argument(std::string_view text) {
  constexpr std::size_t kShown = 1024, kSlice = 32;
  std::size_t size = std::min(text.size(), kShown);
  // Not inside a character of UTF-8: bound, the three bytes that may follow its first.
  for (int back = 0; back < 3 && size < text.size() && size > 0 && (text[size] & 0xC0) == 0x80; ++back) --size;
  std::string shown = "\"";
  // Slices that shown_item shows whole, each at a character's start; bound:
  // the shown bytes.
  for (std::size_t at = 0; at < size;) {
    std::size_t end = std::min(at + kSlice, size);
    // Bound: the three bytes that may follow a character's first.
    for (int back = 0; back < 3 && end < size && end > at + 1 && (text[end] & 0xC0) == 0x80; ++back) --end;
    std::string piece = shown_item(text.substr(at, end - at));
    shown += piece.substr(1, piece.size() - 2);
    at = end;
  }
  shown += "\"";
  if (size < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

bool ParsedOptions::has(std::string_view name) const {
  const Option* option = &table_row(table, name);
  // Bound: the options given.
  for (const auto& [given_option, value] : given)
    if (given_option == option) return true;
  return false;
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
  const Option* option = &table_row(table, name);
  // Bound: the options given.
  for (const auto& [given_option, value] : given)
    if (given_option == option) return value;
  return std::nullopt;
}

std::vector<std::string> ParsedOptions::values(std::string_view name) const {
  const Option* option = &table_row(table, name);
  std::vector<std::string> out;
  // Bound: the options given.
  for (const auto& [given_option, value] : given)
    if (given_option == option) out.push_back(value);
  return out;
}

std::optional<double> ParsedOptions::number(std::string_view name) const {
  const Option& option = table_row(table, name);
  std::optional<std::string> text = value(name);
  if (!text || option.kind == nullptr || option.kind->number == nullptr) return std::nullopt;
  return option.kind->number(*text);
}

std::optional<double> percentage_fraction(std::string_view text) { return tolerance_fraction(text); }

std::string percentage_check(std::string_view option, std::string_view text) {
  return tolerance_fraction(text) ? "" : argument_message(option, text, kToleranceWanted);
}

std::string study_range_check(std::string_view, std::string_view text) {
  std::string error;
  return parse_study(text, error, false) ? "" : error;
}

std::string result_names_check(std::string_view, std::string_view text) {
  std::string error;
  return parse_results(text, error) ? "" : error;
}

std::string unit_system_check(std::string_view option, std::string_view text) {
  return asked_units(text) ? "" : argument_message(option, text, kUnitsWanted);
}

namespace {

// A whole number of at most six digits from `low` to `high`.
std::optional<int> whole_in(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int value = std::atoi(std::string(text).c_str());
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "OPTION: "TEXT": WHAT is wanted", or "" where `fits`.
std::string wanted_unless(bool fits, std::string_view option, std::string_view text, std::string_view what) {
  return fits ? "" : argument_message(option, text, std::string(what) + " is wanted");
}

// The names of a kHostNames text, each with its brackets; nothing where
// one is empty, longer than 255 or holds a character a Host header's name
// does not (letters, digits, '.', '-', ':' and brackets).
std::optional<std::vector<std::string>> host_names_of(std::string_view text) {
  std::vector<std::string> names;
  std::string name;
  // Bound: the text's characters.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != ',') {
      name += text[at];
      continue;
    }
    bool plain = !name.empty() && name.size() <= 255 &&
                 name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") ==
                     std::string::npos;
    if (!plain) return std::nullopt;
    names.push_back(std::move(name));
    name.clear();
  }
  return names;
}

}  // namespace

std::optional<double> whole_number(std::string_view text) {
  std::optional<int> value = whole_in(text, 0, 999'999);
  if (!value) return std::nullopt;
  return *value;
}

std::string port_check(std::string_view option, std::string_view text) {
  return wanted_unless(whole_in(text, 0, 65535).has_value(), option, text, kPort.wants);
}

std::string run_count_check(std::string_view option, std::string_view text) {
  return wanted_unless(whole_in(text, 1, 64).has_value(), option, text, kRunCount.wants);
}

std::string address_check(std::string_view option, std::string_view text) {
  bool fits = !text.empty() && text.size() <= 255 && text.find_first_of(" /\\") == std::string_view::npos;
  return wanted_unless(fits, option, text, "an address (a name or a number, no blank or slash)");
}

std::string host_names_check(std::string_view option, std::string_view text) {
  return wanted_unless(host_names_of(text).has_value(), option, text,
                       "host names separated by commas (letters, digits, '.', '-')");
}

std::vector<std::string> host_names(std::string_view text) {
  std::vector<std::string> names = host_names_of(text).value_or(std::vector<std::string>{});
  // Bound: the names.
  for (std::string& name : names)
    if (name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return names;
}

std::optional<std::tm> clock_time(std::string_view text) {
  int mon, day, year, hour, min, sec;
  char end;
  if (std::sscanf(std::string(text).c_str(), "%2d-%2d-%4d %2d:%2d:%2d%c", &mon, &day, &year, &hour, &min, &sec,
                  &end) != 6)
    return std::nullopt;
  if (mon < 1 || mon > 12 || day < 1 || day > 31 || year < 1000 || hour > 23 || min > 59 || sec > 60 || hour < 0 ||
      min < 0 || sec < 0)
    return std::nullopt;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return t;
}

std::string clock_text_check(std::string_view option, std::string_view text) {
  return wanted_unless(clock_time(text).has_value(), option, text, kClockText.wants);
}

std::optional<ParsedOptions> parse_options(std::span<const Option> table, std::span<const std::string> args,
                                           std::size_t operands, UsageError& error) {
  ParsedOptions parsed;
  parsed.table = table;
  // --help, -h or --version anywhere before --: the first of them, alone.
  // Bound: the arguments.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    const Option* option = named(table, arg);
    if (option != nullptr && option->does != Option::Set) {
      parsed.ask = option->does;
      return parsed;
    }
  }
  // An option as a message names it, anything else quoted and escaped.
  auto shown = [&](const std::string& arg) { return named(table, arg) != nullptr ? arg : shown_argument(arg); };
  bool options_ended = false;
  // One pass over the arguments, an option's argument taken with it.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      if (parsed.operands.size() == operands) {
        error = {"unexpected argument " + shown_argument(arg), true};
        return std::nullopt;
      }
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const Option* option =
        arg.starts_with("--") ? long_option(table, std::string_view(arg).substr(0, equals)) : short_option(table, arg);
    if (option == nullptr) {
      error = {"unknown option " + shown_argument(arg), true};
      return std::nullopt;
    }
    std::string value;
    if (option->argument == nullptr) {
      if (equals != std::string::npos) {
        error = {std::string(option->name) + " takes no argument, not " + shown_argument(arg.substr(equals + 1))};
        return std::nullopt;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 == args.size()) {
      error = {std::string(option->name) + " needs " + option->wants()};
      return std::nullopt;
    } else {
      value = args[++i];
      // An option is never taken for an argument: "--csv --check" would
      // otherwise write a file named --check.
      if (value.starts_with("-") && value != "-") {
        error = {std::string(option->name) + " needs " + option->wants() + ", not " + shown(value)};
        if (option->complete() == Completion::Files)
          error.message += "; write " + shown_argument("./" + value) + " or " + option->name + "=" + value +
                           " for a file of that name";
        return std::nullopt;
      }
    }
    if (option->kind != nullptr && option->kind->check != nullptr) {
      if (std::string wrong = option->kind->check(option->name, value); !wrong.empty()) {
        error = {std::move(wrong)};
        return std::nullopt;
      }
    }
    std::vector<const std::string*> earlier;
    // Bound: the options given before.
    for (const auto& [given, argument] : parsed.given)
      if (given == option) earlier.push_back(&argument);
    // A flag twice is the flag; an argument twice is one too many, but for
    // an option that may be given again, where a third is.
    if (!earlier.empty() && option->argument != nullptr) {
      if (option->again == nullptr) {
        error = {std::string(option->name) + " given twice, " + shown_argument(*earlier[0]) + " and " +
                 shown_argument(value) + ": give it once"};
        return std::nullopt;
      }
      if (earlier.size() > 1) {
        error = {std::string(option->name) + " given three times, " + shown_argument(*earlier[0]) + ", " +
                 shown_argument(*earlier[1]) + " and " + shown_argument(value) + ": " + option->again};
        return std::nullopt;
      }
    }
    if (earlier.empty() || option->argument != nullptr) parsed.given.emplace_back(option, std::move(value));
  }
  return parsed;
}

std::string options_help(std::span<const Option> table) {
  constexpr std::size_t kColumn = 18, kWidth = 80;
  std::string text;
  // Bound: the table's rows.
  for (const Option& option : table) {
    std::string line = "  ";
    if (option.short_name != nullptr) line += std::string(option.short_name) + ", ";
    line += option.name;
    if (option.argument != nullptr) line += std::string(" ") + option.argument;
    if (line.size() < kColumn) {
      line += std::string(kColumn - line.size(), ' ');
    } else {
      text += line + "\n";
      line = std::string(kColumn, ' ');
    }
    // The help word by word, a line broken before a word that would pass
    // the width; bound: the help's characters.
    std::string_view help = option.help;
    bool first = true;
    for (std::size_t at = 0; at < help.size();) {
      std::size_t end = help.find(' ', at);
      if (end == std::string_view::npos) end = help.size();
      std::string_view word = help.substr(at, end - at);
      if (!first && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line = std::string(kColumn, ' ');
        first = true;
      }
      if (!first) line += ' ';
      line += word;
      first = false;
      at = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

std::string argument_message(std::string_view option, std::string_view argument, std::string_view what) {
  return std::string(option) + ": " + shown_argument(argument) + ": " + std::string(what);
}

const char* suite_version() { return SUITE_VERSION; }

std::string version_line(std::string_view name) {
  if (name == "hydraulics") return "hydraulics " + std::string(SUITE_VERSION) + "\n";
  return std::string(name) + " (hydraulics) " + SUITE_VERSION + "\n";
}

}  // namespace app
