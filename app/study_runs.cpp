// The runs of a study: the item or two items found in the data as given,
// their values checked against what the program reads there (a number or
// a text), then the program run once per value, or per pair of values, in
// process, every other item as given.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "app/options.h"
#include "app/run_once.h"
#include "app/study.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

std::string study_name(const ItemPlace& place) {
  std::string name = place.name();
  if (place.record->repeat != DataRecord::Once) name.append("[").append(std::to_string(place.number)).append("]");
  return name;
}

std::string study_unit(const Program& program, const std::string& item, const StudyRuns* made) {
  std::string base = item.substr(0, item.find_first_of("[("));
  const char* declared = "";
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& d : record.items)
      if (base == d.name && *declared == '\0') declared = d.unit;
  if (made == nullptr || std::string_view(declared).find(" or ") == std::string_view::npos) return declared;
  bool second = made->spec.second && item == made->spec.second->item;
  std::vector<std::string> forms;
  // Bound: the runs, and the few forms a unit can take.
  for (const std::vector<StudyRun>& table : made->tables)
    for (const StudyRun& run : table) {
      std::string form = unit_in(declared, second ? run.units_second : run.units);
      if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
    }
  std::string text;
  for (const std::string& form : forms) text += (text.empty() ? "" : " or ") + form;
  return forms.empty() ? std::string(declared) : text;
}

namespace {

// A quantity's unit across a study's runs, where the runs' data settle
// different unit systems (a study of G itself): each form once, in the
// order the runs give them ("m or ft"), so that it stays one column.
void one_unit_per_quantity(StudyRuns& made) {
  // Only the study of the item that settles the units (G, UNIT[2]) changes
  // them from run to run; any other keeps each run's as the first run's.
  bool alike = true;
  // Bound: the runs.
  for (const std::vector<StudyRun>& table : made.tables)
    for (const StudyRun& run : table)
      alike = alike && run.units == made.tables.front().front().units &&
              run.units_second == made.tables.front().front().units_second;
  if (alike) return;
  std::unordered_map<std::string, std::string> units;  // group and quantity: its units
  auto key = [](const StudyRow::Words& row) { return std::to_string(row.group) + "\n" + row.quantity; };
  // Bound: the runs' rows, twice.
  for (const std::vector<StudyRun>& table : made.tables)
    for (const StudyRun& run : table)
      for (const StudyRow& row : run.rows) {
        auto [at, fresh] = units.try_emplace(key(row.said()), row.said().unit);
        if (!fresh && (" or " + at->second + " or ").find(" or " + row.said().unit + " or ") == std::string::npos)
          at->second += " or " + row.said().unit;
      }
  // Words shared before are shared after (the words replaced held until
  // the end, so that no other takes their place).
  using Shared = std::shared_ptr<const StudyRow::Words>;
  std::unordered_map<const StudyRow::Words*, std::pair<Shared, Shared>> renamed;
  for (std::vector<StudyRun>& table : made.tables)
    for (StudyRun& run : table)
      for (StudyRow& row : run.rows) {
        auto& [before, after] = renamed[row.words.get()];
        if (!after) {
          StudyRow::Words with = row.said();
          with.unit = units[key(with)];
          before = row.words;
          after = std::make_shared<const StudyRow::Words>(std::move(with));
        }
        row.words = after;
      }
}

}  // namespace

std::size_t StudyRuns::runs() const {
  std::size_t n = 0;
  for (const std::vector<StudyRun>& table : tables) n += table.size();
  return n;
}

namespace {

// Why a study cannot be run, as a message names it: with --vary's argument
// as given (a study made in code names its item alone).
std::string refused(const Study& study, std::string_view what) {
  return argument_message("--vary", study.text.empty() ? study.item : study.text, what);
}

// Where a study's item stands among the items as given: the one of that
// name, or the one a bare name ("Q" for Q[1], "H1" for H1(1)) stands for
// where it stands for only one. Nothing, with the reason in `error`, where
// there is none or a bare name stands for several.
std::optional<std::size_t> find_item(const Program& program, const std::vector<SplitItem>& items,
                                     const Study& study, std::string& error) {
  const std::string& item = study.item;
  LayoutCursor places(program.method.layout);
  std::optional<std::size_t> target;
  std::vector<std::pair<std::size_t, std::string>> bare;
  std::string names;
  std::size_t named = 0;
  // One place per item given, to the layout's last.
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<ItemPlace> place = places.next();
    if (!place) break;
    std::string name = study_name(*place);
    if (name == item) {
      target = i;
    } else if (item == place->item->name || item == place->name()) {
      bare.emplace_back(i, name);
    }
    if (named++ < 60) names += (names.empty() ? "" : ", ") + name;
    places.advance(items[i].text);
  }
  if (!target && bare.size() == 1) target = bare[0].first;
  if (!target && bare.size() > 1) {
    constexpr std::size_t kListed = 10;
    std::string listed;
    for (std::size_t i = 0; i < std::min(bare.size(), kListed); ++i) listed += (i > 0 ? ", " : "") + bare[i].second;
    if (bare.size() > kListed) listed += " and " + std::to_string(bare.size() - kListed) + " more";
    error = refused(study, item + " stands for " + std::to_string(bare.size()) + " items here: " + listed + "; name one");
    return std::nullopt;
  }
  if (!target)
    error = refused(study, "no data item " + item + " in the data; " +
                               (named == 0 ? "the data hold no items"
                                           : "the items are " + names + (named > 60 ? ", ..." : "")));
  return target;
}

// "" where the study's values are of the kind the program reads, or why not.
std::string kinds_agree(const Program& program, const Study& study, std::optional<bool> text) {
  if (!text || *text == study.texts) return "";
  std::string meaning;
  std::string base = study.item.substr(0, study.item.find_first_of("[("));
  for (const DataRecord& record : program.method.layout)
    for (const DataItem& d : record.items)
      if (base == d.name) meaning = d.meaning;
  std::string what = study.item + (meaning.empty() ? "" : " (" + meaning + ")");
  const std::string& value = study.values.front();
  if (*text)
    return refused(study, value + " is a number, and " + what + " is read as a text: vary it over texts (" + study.item +
                              "=SI,US), quoted where a text reads as a number (\"" + value + "\")");
  return refused(study, shown_item(value) + " is not a number, and " + what + " is read as a number");
}

// A value as it stands on the study's data line: a text always in quotes,
// so that a comma or '#' in it stays its own.
void put_value(std::string& line, const std::string& value, bool text) {
  if (text) {
    line.append("\"").append(value).append("\"");
  } else {
    line.append(value);
  }
}

// Why a study's values of the item at `target` cannot be shown in `asked`,
// or "": a value of the item that settles the units that settles none.
std::string study_units_refusal(const Program& program, const std::vector<SplitItem>& items, std::size_t target,
                                const Study& study, UnitSystem asked, const UnitsWording& wording) {
  LayoutCursor places(program.method.layout);
  // Bound: the items before the target.
  for (std::size_t i = 0; i < target; ++i) places.advance(items[i].text);
  std::optional<ItemPlace> place = places.next();
  if (!place || place->item->settles == Settles::Nothing) return "";
  // Bound: the study's values.
  for (const std::string& value : study.values)
    if (std::string why = unsettled_refusal(asked, *place, value, study.texts, wording); !why.empty()) return why;
  return "";
}

// Why a study of two items cannot show the second's values in `asked`, or
// "": where the first item settles the units and its values settle more
// than one system, the second's value in a unit of two forms is a
// different one in the asked units from run to run, where the table and
// its exports give one for all the runs of its block.
std::string second_units_refusal(const Program& program, const std::vector<SplitItem>& items, std::size_t target,
                                 const StudySpec& spec, UnitSystem asked) {
  if (!spec.second || spec.second->texts) return "";
  LayoutCursor places(program.method.layout);
  // Bound: the items before the target.
  for (std::size_t i = 0; i < target; ++i) places.advance(items[i].text);
  std::optional<ItemPlace> place = places.next();
  if (!place || place->item->settles == Settles::Nothing) return "";
  const Study& second = *spec.second;
  const char* declared = item_unit(program, second.item.substr(0, second.item.find_first_of("[(")));
  if (std::string_view(declared).find(" or ") == std::string_view::npos) return "";
  std::optional<UnitSystem> one;
  // Bound: the first item's values.
  for (const std::string& value : spec.first.values) {
    UnitSystem system = settled_by(place->item->settles, std::strtod(numeric_form(value).c_str(), nullptr), value);
    if (one && *one != system)
      return spec.units_wording.asked(asked) + ": the values of " + second.item +
             " (" + declared + ") are each in the system its run's " + spec.first.item +
             " settles, which is not the same in every run: vary " + spec.first.item + " second (--vary " +
             second.item + "=... --vary " + spec.first.item + "=...)";
    one = system;
  }
  return "";
}

// The study's values of an item in two units, converted as the runs'
// rows are (each run's from the system its data settled), and each run's
// systems then the asked one, which the columns' units name.
void values_in_units(const Program& program, StudyRuns& made) {
  const std::optional<UnitSystem> asked = made.spec.units;
  if (!asked || made.tables.empty()) return;
  auto converted = [&](const Study& study, const std::string& value, UnitSystem from) {
    const char* declared = item_unit(program, study.item.substr(0, study.item.find_first_of("[(")));
    record::UnitSystems systems;
    systems.settle(0, from);
    const units::Linear change = ShownUnits(systems, asked).change(declared, 0);
    // A value that is not a bare number (a text) stays as given.
    const std::string number = study.texts ? "" : numeric_form(value);
    if (number.empty() || unchanged(change)) return value;
    return printed_in(number, change);
  };
  StudySpec& spec = made.spec;
  const std::vector<StudyRun>& front = made.tables.front();
  // Bound: the first table's runs, then every run.
  for (std::size_t k = 0; k < front.size() && k < spec.first.values.size(); ++k)
    spec.first.values[k] = converted(spec.first, spec.first.values[k], front[k].units);
  for (std::size_t t = 0; spec.second && t < made.tables.size() && !made.tables[t].empty(); ++t)
    spec.second->values[t] = converted(*spec.second, spec.second->values[t], made.tables[t].front().units_second);
  for (std::vector<StudyRun>& table : made.tables)
    for (StudyRun& run : table) {
      run.value = converted(spec.first, run.value, run.units);
      run.units = *asked;
      if (spec.second) run.units_second = *asked;
    }
}

// The check of a run set by set, as a run checks a program whose data sets
// are each a problem of their own: each set with its own items and results
// alone (and those of no set), in the order the sets were read; sets
// numbered `below` or more left out (0: none).
std::vector<accurate::Row> checked_by_set(const Program& program, const record::Recording& recording, double tolerance,
                                          int below = 0) {
  std::vector<accurate::Row> rows;
  if (program.check == nullptr) return rows;
  std::vector<int> sets;
  // Bound: the items, and the sets they hold.
  for (const record::Item& item : recording.items)
    if (item.number > 0 && (below == 0 || item.number < below) &&
        std::find(sets.begin(), sets.end(), item.number) == sets.end())
      sets.push_back(item.number);
  // A recording of one set alone is that set's (a study's run of its last set).
  if (sets.size() == 1 && std::all_of(recording.items.begin(), recording.items.end(),
                                      [&](const record::Item& item) { return item.number == sets[0]; }))
    return accurate::run_check(program.check, run_view(recording), tolerance);
  for (int set : sets) {
    record::Recording part;
    part.units = recording.units;
    // Bound: the items and results, once a set.
    for (const record::Item& item : recording.items)
      if (item.number == set || item.number == 0) part.items.push_back(item);
    for (const record::Result& result : recording.results)
      if (result.set == set || result.set == 0) part.results.push_back(result);
    std::vector<accurate::Row> of_set = accurate::run_check(program.check, run_view(part), tolerance);
    std::move(of_set.begin(), of_set.end(), std::back_inserter(rows));
  }
  return rows;
}

// What every run of a study shares where the program's data sets are each
// a problem of their own (Program::sets_apart), one record repeated to the
// data end: the sets before the one of the first item studied are the same
// in every run, so each run is made from that set on, numbered as in the
// whole data, and given the earlier sets' results and check rows as the
// run on the data as given made them.
struct SharedSets {
  std::size_t items = 0;  // the items of the earlier sets
  int sets = 0;           // how many they are
  std::vector<accurate::Row> rows;        // in the data's units
  std::vector<accurate::Row> rows_without_reasons;
  std::vector<accurate::Result> results;  // the same
  record::UnitSystems units;              // as the earlier sets settled them
};

std::optional<SharedSets> shared_sets(const Program& program, const std::vector<SplitItem>& items,
                                      const std::vector<std::size_t>& targets, const RunOutcome& probe,
                                      double tolerance) {
  const DataLayout layout = program.method.layout;
  if (!program.sets_apart || layout.size() != 1 || layout[0].repeat != DataRecord::UntilEnd) return std::nullopt;
  // Neither the whole run nor one from a later set reads past what a
  // recording keeps.
  if (items.size() > Console::kRecordedItems || probe.record_overflowed) return std::nullopt;
  const std::size_t first = *std::min_element(targets.begin(), targets.end());
  LayoutCursor places(layout);
  SharedSets shared;
  // One place per item, to the first studied one.
  for (std::size_t i = 0; i <= first; ++i) {
    std::optional<ItemPlace> place = places.next();
    if (!place) return std::nullopt;
    if (place->starts_record) {
      shared.items = i;
      shared.sets = place->number - 1;
    }
    places.advance(items[i].text);
  }
  // The run on the data as given reached the studied set, so every
  // earlier set ended normally in it, as it does in every run.
  if (shared.sets < 1 || probe.recording.items.size() <= shared.items) return std::nullopt;
  shared.rows = checked_by_set(program, probe.recording, tolerance, shared.sets + 1);
  shared.units = probe.recording.units;
  shared.rows_without_reasons = shared.rows;
  for (accurate::Row& row : shared.rows_without_reasons) row.reason.clear();
  for (const accurate::Result& result : probe.view.results)
    if (result.group <= shared.sets) shared.results.push_back(result);
  return shared;
}

// The data's items where a study varies an item that settles the units
// (G, GAM, a set's UNIT) and numbers are given with their units: those
// numbers are in the system each run's value settles, so the data as
// written are converted once for each system the values settle, and each
// run takes the items of its own. Empty where no value can change how a
// unit converts.
class UnitVariants {
 public:
  // Nothing, with the reason in `error`, where a value settles a system
  // that the numbers cannot be converted into (consistent units).
  static std::optional<UnitVariants> of(const Program& program, const DataList& data,
                                        const std::vector<SplitItem>& items, const std::vector<std::size_t>& targets,
                                        const std::vector<const Study*>& studies, std::string& error) {
    UnitVariants made;
    if (data.converted().empty()) return made;
    LayoutCursor places(program.method.layout);
    // Bound: the items, to the last target.
    const std::size_t last = *std::max_element(targets.begin(), targets.end());
    for (std::size_t i = 0; i <= last && i < items.size(); ++i) {
      std::optional<ItemPlace> place = places.next();
      if (!place) break;
      for (std::size_t j = 0; j < targets.size(); ++j)
        if (targets[j] == i && place->item->settles != Settles::Nothing)
          made.settling_.push_back({j, place->item->settles});
      places.advance(items[i].text);
    }
    if (made.settling_.empty()) return made;
    // The items as written, each on its line.
    std::vector<SplitItem> written = items;
    for (const DataList::ConvertedItem& item : data.converted())
      if (auto at = static_cast<std::size_t>(item.place.number - 1); at < written.size()) written[at].text = item.written;
    std::vector<UnreadItem> at = data.unread(static_cast<int>(written.size()));
    const Study& first = *studies[0];
    const std::size_t tables = studies.size() > 1 ? studies[1]->values.size() : 1;
    // Bound: every pair of values, and the few systems they settle.
    for (std::size_t t = 0; t < tables; ++t)
      for (const std::string& value : first.values) {
        std::vector<const std::string*> values{&value};
        if (studies.size() > 1) values.push_back(&studies[1]->values[t]);
        Key key = made.key(values);
        if (made.find(key) != nullptr) continue;
        std::vector<DataLine> lines;
        for (std::size_t i = 0; i < written.size() && i < at.size() && at[i].splits; ++i) {
          if (lines.empty() || lines.back().number != at[i].place.line) lines.push_back({"", at[i].place.line});
          std::string& line = lines.back().text;
          if (!line.empty()) line += ',';
          auto target = std::find(targets.begin(), targets.end(), i);
          if (target != targets.end()) {
            std::size_t j = static_cast<std::size_t>(target - targets.begin());
            put_value(line, *values[j], studies[j]->texts);
          } else {
            put_value(line, written[i].text, written[i].quoted || written[i].text.starts_with("#"));
          }
        }
        DataList variant(std::move(lines), data.source());
        if (std::string refused = convert_data_units(program, variant); !refused.empty()) {
          const std::size_t j = made.settling_.front().first;
          error = app::refused(*studies[j], "with " + studies[j]->item + " = " + *values[j] + ": " + refused);
          return std::nullopt;
        }
        made.items_.emplace_back(key, variant.remaining_items());
      }
    return made;
  }

  // The items of the run of these values (the first item's, then the
  // second's), or nullptr where they are the data's as converted.
  const std::vector<SplitItem>* items(const std::string& first, const std::string* second) const {
    if (settling_.empty()) return nullptr;
    std::vector<const std::string*> values{&first};
    if (second != nullptr) values.push_back(second);
    return find(key(values));
  }
  // Each system's items.
  std::vector<const std::vector<SplitItem>*> all() const {
    std::vector<const std::vector<SplitItem>*> each;
    for (const auto& [systems, items] : items_) each.push_back(&items);
    return each;
  }

 private:
  using Key = std::vector<UnitSystem>;
  Key key(const std::vector<const std::string*>& values) const {
    Key systems;
    for (const auto& [j, settles] : settling_)
      systems.push_back(settled_by(settles, std::strtod(numeric_form(*values[j]).c_str(), nullptr), *values[j]));
    return systems;
  }
  const std::vector<SplitItem>* find(const Key& key) const {
    for (const auto& [systems, items] : items_)
      if (systems == key) return &items;
    return nullptr;
  }
  std::vector<std::pair<std::size_t, Settles>> settling_;  // the studied items that settle the units
  std::vector<std::pair<Key, std::vector<SplitItem>>> items_;  // a few: one for each system they settle
};

// The words of the rows a thread made last, by their place in the run.
using SharedWords = std::vector<std::shared_ptr<const StudyRow::Words>>;

// A run's rows as the study keeps them (their reasons only with `reasons`),
// each row's words those in `last` at its place where they are the same,
// and `last` then this run's.
std::vector<StudyRow> kept_rows(std::vector<accurate::Row>& rows, bool reasons, SharedWords& last) {
  std::vector<StudyRow> kept;
  kept.reserve(rows.size());
  if (last.size() < rows.size()) last.resize(rows.size());
  // Bound: the run's rows.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    accurate::Row& row = rows[i];
    if (!reasons) row.reason.clear();
    std::shared_ptr<const StudyRow::Words>& words = last[i];
    const bool same = words && words->group == row.group && words->comparison == row.comparison &&
                      words->noise == row.noise && words->quantity == row.quantity && words->result == row.result &&
                      words->unit == row.unit && words->reason == row.reason;
    if (same) {
      kept.push_back({words, std::move(row.printed), row.printed_value, row.accurate, row.allowed, row.status});
    } else {
      words = kept.emplace_back(StudyRow::of(std::move(row))).words;
    }
  }
  return kept;
}

}  // namespace

StudyRow StudyRow::of(accurate::Row row) {
  return {std::make_shared<const Words>(Words{std::move(row.quantity), std::move(row.result), std::move(row.unit),
                                              row.group, std::move(row.reason), row.comparison, row.noise}),
          std::move(row.printed), row.printed_value, row.accurate, row.allowed, row.status};
}

accurate::Row StudyRow::row() const {
  accurate::Row whole;
  whole.quantity = words->quantity;
  whole.result = words->result;
  whole.unit = words->unit;
  whole.group = words->group;
  whole.printed = printed;
  whole.printed_value = printed_value;
  whole.accurate = accurate;
  whole.allowed = allowed;
  whole.reason = words->reason;
  whole.comparison = words->comparison;
  whole.noise = words->noise;
  whole.status = status;
  return whole;
}

std::size_t study_threads(unsigned asked, std::size_t runs) {
  std::size_t cores = asked;
  if (cores == 0) {
    // The cores this process may run on (a process pinned to one gets one).
    cpu_set_t set;
    CPU_ZERO(&set);
    cores = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<std::size_t>(CPU_COUNT(&set))
                                                        : std::thread::hardware_concurrency();
  }
  // A thread costs about as much to start as a few short runs: one for
  // every 64 runs at most, and never more than 64.
  return std::clamp<std::size_t>(std::min<std::size_t>(cores, runs / 64), 1, 64);
}

std::optional<StudyRuns> run_studies(const Program& program, const DataList& given, StudySpec spec,
                                     std::string& error, const StudyGoOn& go_on) {
  if (program.method.layout.empty()) {
    error = refused(spec.first, std::string(program.name) + " reads no data, so it has no item to vary");
    return std::nullopt;
  }
  // Numbers given with their units converted once, for every run.
  DataList data = given;
  error = convert_data_units(program, data);
  if (!error.empty()) return std::nullopt;
  // The items as given, and where the study's one or two stand among them.
  std::vector<SplitItem> items = data.remaining_items();
  std::vector<const Study*> studies{&spec.first};
  if (spec.second) studies.push_back(&*spec.second);
  std::vector<std::size_t> targets;
  for (const Study* study : studies) {
    std::optional<std::size_t> at = find_item(program, items, *study, error);
    if (!at) return std::nullopt;
    targets.push_back(*at);
  }
  if (targets.size() == 2 && targets[0] == targets[1]) {
    error = refused(*spec.second, "a study of two items varies two different items: " + spec.first.item + " and " +
                                      spec.second->item + " are one item here");
    return std::nullopt;
  }

  std::optional<SharedSets> shared;
  {
    // What the program reads at the study's items, a number or a text: what
    // one run on the data as given reads there (nothing for an item that run
    // does not reach).
    RunOutcome probe = run_once(program, data, {.check = false});
    const std::vector<record::Item>& read = probe.recording.items;
    for (std::size_t j = 0; j < studies.size(); ++j) {
      std::optional<bool> text;
      if (targets[j] < read.size()) text = read[targets[j]].text;
      error = kinds_agree(program, *studies[j], text);
      if (!error.empty()) return std::nullopt;
    }
    shared = shared_sets(program, items, targets, probe, spec.tolerance);
  }
  // The values of the kinds the program reads: the numbers with units in
  // each system they settle.
  std::optional<UnitVariants> variants = UnitVariants::of(program, data, items, targets, studies, error);
  if (!variants) return std::nullopt;
  // Where the runs start, among the items as given.
  const std::size_t skipped = shared ? shared->items : 0;

  if (spec.units) {
    error = units_refusal(program, data, *spec.units, spec.units_wording);
    // Bound: the one or two items, and their values.
    for (std::size_t j = 0; j < studies.size() && error.empty(); ++j)
      error = study_units_refusal(program, items, targets[j], *studies[j], *spec.units, spec.units_wording);
    if (error.empty()) error = second_units_refusal(program, items, targets[0], spec, *spec.units);
    if (!error.empty()) return std::nullopt;
  }

  // The spec is the study's once its runs are made (its values not held twice).
  StudyRuns out;
  const Study& first = spec.first;
  std::size_t tables = spec.second ? spec.second->values.size() : 1;
  // The run of the first item's value `value` in table t; `line` is room
  // for its data line.
  // The numbers of the items every run shares, read once: the studied
  // ones are read in each run.
  // (Those of each unit system's items, where the study changes it.)
  auto numbers_of = [&](const std::vector<SplitItem>& shared_items) {
    std::string line;
    // Bound: the items the runs read.
    for (std::size_t i = skipped; i < shared_items.size(); ++i) {
      if (i > skipped) line += ',';
      put_value(line, shared_items[i].text, shared_items[i].quoted || shared_items[i].text.starts_with("#"));
    }
    auto numbers = std::make_shared<std::vector<ReadNumber>>(DataList({{line, 1}}, "").remaining_numbers());
    for (std::size_t target : targets)
      if (target - skipped < numbers->size()) (*numbers)[target - skipped] = {};
    return numbers;
  };
  std::vector<std::pair<const std::vector<SplitItem>*, std::shared_ptr<std::vector<ReadNumber>>>> numbers{
      {&items, numbers_of(items)}};
  for (const std::vector<SplitItem>* own : variants->all()) numbers.emplace_back(own, numbers_of(*own));
  auto make_run = [&](const std::string& value, std::size_t t, std::string& line, SharedWords& words) {
    // One data line of every item, the study's replaced. An item that
    // starts with '#' is quoted, so it cannot begin a comment.
    line.clear();
    const std::vector<SplitItem>* own = variants->items(value, spec.second ? &spec.second->values[t] : nullptr);
    const std::vector<SplitItem>& given_items = own != nullptr ? *own : items;
    for (std::size_t i = skipped; i < given_items.size(); ++i) {
      if (i > skipped) line += ',';
      if (i == targets[0]) {
        put_value(line, value, first.texts);
      } else if (targets.size() == 2 && i == targets[1]) {
        put_value(line, spec.second->values[t], spec.second->texts);
      } else {
        const SplitItem& item = given_items[i];
        put_value(line, item.text, item.quoted || item.text.starts_with("#"));
      }
    }
    DataList run_data({{line, 1}}, "the study's data");
    if (shared) run_data.begin_after_records(shared->sets);
    run_data.take_numbers(std::find_if(numbers.begin(), numbers.end(), [&](const auto& of) {
                            return of.first == &given_items;
                          })->second);
    // The check leaves out what only the reasons show where the study keeps none.
    accurate::Reasons reasons(spec.detail);
    RunOutcome outcome = run_once(program, std::move(run_data),
                                  {.check = !shared, .tolerance = spec.tolerance, .units = spec.units});
    if (shared) {
      // The earlier sets' units, results and rows, then this run's sets',
      // each set checked alone.
      record::UnitSystems& units = outcome.recording.units;
      for (std::size_t set = 0; set < shared->units.by_set.size() && static_cast<int>(set) <= shared->sets; ++set)
        if (shared->units.by_set[set] && (set >= units.by_set.size() || !units.by_set[set]))
          units.settle(static_cast<int>(set), *shared->units.by_set[set]);
      if (outcome.status == 0) {
        // Without the reasons, where the run keeps none (below).
        outcome.rows = spec.detail ? shared->rows : shared->rows_without_reasons;
        std::vector<accurate::Row> rows = checked_by_set(program, outcome.recording, spec.tolerance);
        std::move(rows.begin(), rows.end(), std::back_inserter(outcome.rows));
        convert_rows(program, ShownUnits(units, spec.units), outcome.rows);
      }
      // The results, where the run keeps them (below).
      if (spec.detail || outcome.rows.empty()) {
        std::vector<accurate::Result> results = shared->results;
        std::move(outcome.view.results.begin(), outcome.view.results.end(), std::back_inserter(results));
        outcome.view.results = std::move(results);
      }
    }
    StudyRun run{value, kept_rows(outcome.rows, spec.detail, words), std::move(outcome.view.results),
                 outcome.status == 0 ? "" : outcome.fault_name, std::nullopt, 0, std::nullopt};
    convert_results(program, ShownUnits(outcome.recording.units, spec.units), run.results);
    if (!spec.detail && !run.rows.empty()) std::vector<accurate::Result>().swap(run.results);
    // The items are recorded in the order they are read, as they stand on the line.
    const std::vector<record::Item>& read = outcome.recording.items;
    auto stored = [&](std::size_t at) -> std::optional<float> {
      at -= skipped;
      if (at < read.size() && !read[at].text) return read[at].single;
      return std::nullopt;
    };
    run.stored = stored(targets[0]);
    if (targets.size() == 2) run.stored_second = stored(targets[1]);
    // The items' sets' units; an item the run did not reach has the run's.
    auto units = [&](std::size_t at) {
      at -= skipped;
      return outcome.recording.units.of(at < read.size() ? read[at].number : 0);
    };
    run.units = units(targets[0]);
    if (targets.size() == 2) run.units_second = units(targets[1]);
    if (outcome.status == 0) run.read = static_cast<int>(items.size()) - outcome.items_left;
    return run;
  };

  // Where nothing may stop the study part way, its runs are shared among
  // threads, this one and helpers, each taking the next stretch of 16
  // values until none is left: every run stands on its own data and has its
  // own place in the table, so the tables are the same as one thread makes
  // them. A helper the system cannot start leaves its share to the others.
  const std::size_t threads = go_on ? 1 : study_threads(spec.threads, first.values.size());
  if (threads > 1) {
    constexpr std::size_t kStretch = 16;
    const std::size_t n = first.values.size();
    // One table for each value of the second item (one without it).
    for (std::size_t t = 0; t < tables; ++t) {
      std::vector<StudyRun>& table = out.tables.emplace_back(n);
      std::atomic<std::size_t> next{0};
      std::atomic<bool> failing{false};
      std::mutex fault;
      std::exception_ptr failed;
      auto work = [&] {
        try {
          std::string line;
          SharedWords words;
          // Stretch by stretch, each value once, until the values or the study end.
          for (std::size_t from; !failing && (from = next.fetch_add(kStretch)) < n;)
            for (std::size_t i = from; i < std::min(n, from + kStretch); ++i)
              table[i] = make_run(first.values[i], t, line, words);
        } catch (...) {
          std::lock_guard<std::mutex> lock(fault);
          if (!failed) failed = std::current_exception();
          failing = true;
        }
      };
      std::vector<std::thread> helpers;
      try {
        while (helpers.size() + 1 < threads) helpers.emplace_back(work);
      } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one share the runs.
      }
      work();
      for (std::thread& helper : helpers) helper.join();
      if (failed) std::rethrow_exception(failed);
    }
    out.spec = std::move(spec);
    one_unit_per_quantity(out);
    values_in_units(program, out);
    return out;
  }

  std::string line;
  SharedWords words;
  bool stopped = false;
  const StudyRun* last = nullptr;  // in its table, which holds room for every run of the table
  // One table for each value of the second item (one without it), one run
  // for each value of the first: at most kStudyValues runs in all.
  for (std::size_t t = 0; t < tables && !stopped; ++t) {
    std::vector<StudyRun>& table = out.tables.emplace_back();
    table.reserve(first.values.size());
    for (const std::string& value : first.values) {
      if (go_on && last != nullptr && !go_on(*last)) {
        stopped = true;
        break;
      }
      last = &table.emplace_back(make_run(value, t, line, words));
    }
    if (table.empty()) out.tables.pop_back();
  }
  out.spec = std::move(spec);
  one_unit_per_quantity(out);
  values_in_units(program, out);
  return out;
}

std::optional<std::vector<StudyRun>> run_study(const Program& program, const DataList& data, const Study& study,
                                               std::string& error) {
  StudySpec spec;
  spec.first = study;
  std::optional<StudyRuns> runs = run_studies(program, data, std::move(spec), error);
  if (!runs) return std::nullopt;
  return runs->tables.empty() ? std::vector<StudyRun>{} : std::move(runs->tables.front());
}

}  // namespace app
