// What a study shows: its quantities, one column each whatever place each
// run gives it, named as --results names them; those that change from run
// to run, or those chosen; the notes before its table and the line after.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "app/options.h"
#include "app/study.h"

namespace app {

using namespace console;

namespace {

std::string group_name(int group) { return group > 0 ? "set " + std::to_string(group) + ": " : ""; }

// The keys of a run's quantities, in its order: "set 2: critical depth YC
// (m)"; a key the run gives twice is told apart by a count after it. And
// the names of the results they are of: "YC[2]".
void run_keys(const StudyRun& run, bool checked, std::vector<std::string>& keys, std::vector<std::string>& names) {
  auto name = [](const std::string& result, int group) {
    return group > 0 ? result + "[" + std::to_string(group) + "]" : result;
  };
  if (checked) {
    for (const StudyRow& kept : run.rows) {
      const StudyRow::Words& row = kept.said();
      keys.push_back(group_name(row.group) + row.quantity + (row.unit.empty() ? "" : " (" + row.unit + ")"));
      names.push_back(name(row.result.empty() ? row.quantity : row.result, row.group));
    }
  } else {
    for (const accurate::Result& result : run.results) {
      keys.push_back(group_name(result.group) + result.name);
      names.push_back(name(result.name, result.group));
    }
  }
  std::unordered_map<std::string, int> seen;
  for (std::string& key : keys)
    if (int times = seen[key]++; times > 0) key += " #" + std::to_string(times + 1);
}

// Whether two runs give the same quantities in the same order, so that
// their keys and names are the same (most runs of a study do).
bool same_quantities(const StudyRun& a, const StudyRun& b, bool checked) {
  if (checked)
    return std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(),
                      [](const StudyRow& a_row, const StudyRow& b_row) {
                        if (a_row.words == b_row.words) return true;
                        const StudyRow::Words &x = a_row.said(), &y = b_row.said();
                        return x.group == y.group && x.quantity == y.quantity && x.unit == y.unit && x.result == y.result;
                      });
  return std::equal(a.results.begin(), a.results.end(), b.results.begin(), b.results.end(),
                    [](const accurate::Result& x, const accurate::Result& y) {
                      return x.group == y.group && std::string_view(x.name) == y.name;
                    });
}

// What a row shows of its run: the same in two runs where the printed
// figure, the accurate value and the status are.
bool same_row(const StudyRow& a, const StudyRow& b) {
  bool accurate_same = a.accurate.has_value() == b.accurate.has_value() &&
                       (!a.accurate || std::bit_cast<std::uint64_t>(*a.accurate) == std::bit_cast<std::uint64_t>(*b.accurate));
  return a.printed == b.printed && accurate_same && a.status == b.status;
}

// Counts the quantities a run has, and marks those that differ from the
// first run that had them.
template <class T, class Same>
void compare_cells(const std::vector<const T*>& cells, std::vector<const T*>& first, std::vector<std::size_t>& present,
                   std::vector<bool>& differs, Same same) {
  for (std::size_t q = 0; q < cells.size(); ++q) {
    if (cells[q] == nullptr) continue;
    ++present[q];
    if (first[q] == nullptr) {
      first[q] = cells[q];
    } else if (!differs[q] && !same(*cells[q], *first[q])) {
      differs[q] = true;
    }
  }
}

// The names of `columns`' quantities at `at`, the first `listed` of them.
std::string names_of(const StudyColumns& columns, const std::vector<std::size_t>& at, std::size_t listed) {
  std::string text;
  for (std::size_t i = 0; i < std::min(at.size(), listed); ++i) text += (i > 0 ? ", " : "") + columns.quantities[at[i]].name;
  if (at.size() > listed) text += " and " + std::to_string(at.size() - listed) + " more";
  return text;
}

// The values of `n` runs that are stored as an earlier one is, as a note:
// "" where none is. `value(i)` is the i-th run's value, `stored(i)` what
// the program stored for it.
template <class Value, class Stored>
std::string stored_alike(const std::string& item, std::size_t n, Value value_of, Stored stored_of) {
  // Values stored alike, by the stored value's bits (0 and -0 differ for a
  // program), each with its run: sorted, those alike stand together, the
  // earliest first.
  // Values stored in strictly rising or falling order (a range's) are all
  // different: nothing to sort.
  bool rising = true, falling = true;
  for (std::size_t i = 0; i < n && (rising || falling); ++i) {
    const std::optional<float>& stored = stored_of(i);
    const std::optional<float>& before = i > 0 ? stored_of(i - 1) : std::nullopt;
    if (!stored || (i > 0 && !before)) {
      rising = falling = false;
    } else if (i > 0) {
      rising = rising && *before < *stored;
      falling = falling && *before > *stored;
    }
  }
  if (rising || falling) return "";
  std::vector<std::pair<std::uint64_t, std::size_t>> bits;
  bits.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (const std::optional<float>& stored = stored_of(i)) bits.emplace_back(std::bit_cast<std::uint64_t>(double{*stored}), i);
  std::sort(bits.begin(), bits.end());
  // The first run of all that repeat an earlier one, and that earlier one.
  std::size_t repeats = 0, example = 0, earliest = 0;
  for (std::size_t k = 1, first = 0; k < bits.size(); ++k) {
    if (bits[k].first != bits[k - 1].first) {
      first = k;
      continue;
    }
    if (repeats++ == 0 || bits[k].second < example) {
      example = bits[k].second;
      earliest = bits[first].second;
    }
  }
  if (repeats == 0) return "";
  const std::string& value = value_of(example);
  const std::optional<float>& stored = stored_of(example);
  std::string earlier = value_of(earliest);
  std::string single = " (" + shortest(*stored) + ")";
  return "--vary " + item + ": " +
         (repeats == 1 ? value + " is stored as " + earlier + " is" + single + ": its run repeats that one"
                       : std::to_string(repeats) + " values are stored as an earlier one is, the first " + value +
                             " as " + earlier + single + ": their runs repeat those");
}

}  // namespace

std::optional<StudyColumns> study_columns(const StudyRuns& runs, std::string& error) {
  StudyColumns columns;
  for (const std::vector<StudyRun>& table : runs.tables)
    for (const StudyRun& run : table) columns.checked = columns.checked || (run.fault.empty() && !run.rows.empty());
  // Each run's new quantities go in after the last of its quantities that
  // an earlier run gave (those before the first such, just before it), so
  // a quantity that one run lacks keeps its place among the others. Each
  // is named, as it is met, by its result; a name met again gets "#2", "#3".
  struct Placed {
    std::list<std::string>::iterator at;
    std::string name;
  };
  std::list<std::string> order;
  std::unordered_map<std::string, Placed> placed;
  std::unordered_map<std::string, int> times;
  std::vector<std::string> keys, names;
  // The last run that ended normally: a run with its quantities places
  // nothing new.
  const StudyRun* last = nullptr;
  // Every run once, and each of its quantities once.
  for (const std::vector<StudyRun>& table : runs.tables) {
    for (const StudyRun& run : table) {
      if (!run.fault.empty()) continue;
      if (last != nullptr && same_quantities(run, *last, columns.checked)) continue;
      last = &run;
      keys.clear();
      names.clear();
      run_keys(run, columns.checked, keys, names);
      auto next = order.end();
      for (const std::string& key : keys)
        if (auto found = placed.find(key); found != placed.end()) {
          next = found->second.at;
          break;
        }
      for (std::size_t i = 0; i < keys.size(); ++i) {
        auto found = placed.find(keys[i]);
        if (found == placed.end()) {
          std::string name = names[i];
          if (int earlier = times[name]++; earlier > 0) name.append("#").append(std::to_string(earlier + 1));
          found = placed.emplace(keys[i], Placed{order.insert(next, keys[i]), name}).first;
        }
        next = std::next(found->second.at);
      }
    }
  }
  std::unordered_map<std::string, std::size_t> index;
  for (const std::string& key : order) {
    index.emplace(key, columns.quantities.size());
    columns.quantities.push_back({placed.at(key).name, key, true});
  }
  columns.of_run.resize(runs.tables.size());
  columns.shapes.emplace_back();  // a run that a fault stopped has no quantity
  last = nullptr;
  // Every run once, and each of its quantities once.
  for (std::size_t t = 0; t < runs.tables.size(); ++t) {
    columns.of_run[t].reserve(runs.tables[t].size());
    for (const StudyRun& run : runs.tables[t]) {
      std::uint32_t& shape = columns.of_run[t].emplace_back(0);
      if (!run.fault.empty()) continue;
      if (last != nullptr && same_quantities(run, *last, columns.checked)) {
        shape = static_cast<std::uint32_t>(columns.shapes.size() - 1);
        continue;
      }
      last = &run;
      keys.clear();
      names.clear();
      run_keys(run, columns.checked, keys, names);
      std::vector<std::size_t>& at = columns.shapes.emplace_back();
      for (const std::string& key : keys) at.push_back(index.at(key));
      shape = static_cast<std::uint32_t>(columns.shapes.size() - 1);
    }
  }

  // A quantity changes unless every run that ended normally has it, the
  // same in each; with fewer than two such runs, nothing is compared.
  std::size_t normal = 0;
  std::vector<std::size_t> present(columns.quantities.size(), 0);
  std::vector<bool> differs(columns.quantities.size(), false);
  std::vector<const StudyRow*> first_rows(columns.quantities.size(), nullptr);
  std::vector<const accurate::Result*> first_results(columns.quantities.size(), nullptr);
  // Every run once, and each quantity once.
  for (std::size_t t = 0; t < runs.tables.size(); ++t) {
    for (std::size_t r = 0; r < runs.tables[t].size(); ++r) {
      const StudyRun& run = runs.tables[t][r];
      if (!run.fault.empty()) continue;
      ++normal;
      if (columns.checked) {
        compare_cells(columns.cells(t, r, run.rows), first_rows, present, differs,
                      [&](const StudyRow& a, const StudyRow& b) { return same_row(a, b); });
      } else {
        compare_cells(columns.cells(t, r, run.results), first_results, present, differs,
                      [](const accurate::Result& a, const accurate::Result& b) { return a.printed == b.printed; });
      }
    }
  }
  for (std::size_t q = 0; q < columns.quantities.size(); ++q)
    columns.quantities[q].changes = normal < 2 || differs[q] || present[q] != normal;

  const StudyChoice& choice = runs.spec.choice;
  std::vector<std::size_t> all(columns.quantities.size());
  for (std::size_t q = 0; q < all.size(); ++q) all[q] = q;
  if (!choice.names.empty()) {
    for (const std::string& name : choice.names) {
      auto found = std::find_if(columns.quantities.begin(), columns.quantities.end(),
                                [&](const StudyQuantity& quantity) { return quantity.name == name; });
      if (found == columns.quantities.end()) {
        error = argument_message("--results", choice.text.empty() ? name : choice.text,
                                 "no result " + shown_item(name) + " in this study; " +
                                     (all.empty() ? std::string("no run ended normally, so it has none")
                                                  : "its results are " + names_of(columns, all, 60)));
        return std::nullopt;
      }
      columns.shown.push_back(static_cast<std::size_t>(found - columns.quantities.begin()));
    }
    columns.exported = columns.shown;
    return columns;
  }
  columns.exported = all;
  for (std::size_t q : all)
    if (choice.all || columns.quantities[q].changes) columns.shown.push_back(q);
  // Where nothing changes, the table shows it all, and a note says so.
  if (columns.shown.empty()) columns.shown = all;
  return columns;
}

std::vector<std::string> study_notes(const StudyRuns& runs, const StudyColumns& columns, bool picture) {
  std::vector<std::string> notes;
  const StudySpec& spec = runs.spec;
  if (!runs.tables.empty()) {
    const std::vector<StudyRun>& front = runs.tables.front();
    if (std::string note = stored_alike(
            spec.first.item, front.size(), [&](std::size_t i) -> const std::string& { return front[i].value; },
            [&](std::size_t i) -> const std::optional<float>& { return front[i].stored; });
        !note.empty())
      notes.push_back(note);
  }
  if (spec.second) {
    if (std::string note = stored_alike(
            spec.second->item, runs.tables.size(),
            [&](std::size_t t) -> const std::string& { return spec.second->values[t]; },
            [&](std::size_t t) -> const std::optional<float>& { return runs.tables[t].front().stored_second; });
        !note.empty())
      notes.push_back(note);
  }
  std::string items = spec.first.item + (spec.second ? " and " + spec.second->item : "");
  if (spec.choice.names.empty() && !spec.choice.all) {
    std::vector<std::size_t> same;
    for (std::size_t q = 0; q < columns.quantities.size(); ++q)
      if (!columns.quantities[q].changes) same.push_back(q);
    if (!same.empty() && same.size() == columns.quantities.size()) {
      notes.push_back("--vary " + items + ": no result changes from run to run");
    } else if (!same.empty()) {
      notes.push_back(std::to_string(same.size()) + (same.size() == 1 ? " result is" : " results are") +
                      " the same in every run, so the table and the picture leave " +
                      (same.size() == 1 ? "it" : "them") + " out (--results all shows them): " +
                      names_of(columns, same, 12));
    }
  }
  if (picture && columns.shown.size() > kStudyPanels)
    notes.push_back("--plot: the picture shows the first " + std::to_string(kStudyPanels) + " of the " +
                    std::to_string(columns.shown.size()) + " results in the table (" +
                    names_of(columns, {columns.shown.begin(), columns.shown.begin() + kStudyPanels}, kStudyPanels) +
                    "); --results chooses which");
  return notes;
}

std::string study_summary(const Program& program, const StudyRuns& runs) {
  const StudySpec& spec = runs.spec;
  long outside = 0, coarse = 0, faults = 0;
  // Every run once, and each of its rows once.
  for (const std::vector<StudyRun>& table : runs.tables)
    for (const StudyRun& run : table) {
      faults += !run.fault.empty();
      accurate::Status worst = accurate::Status::Ok;
      for (const StudyRow& row : run.rows) worst = std::max(worst, row.status);
      outside += worst == accurate::Status::Outside;
      coarse += worst == accurate::Status::Coarse;
    }
  std::string text = std::string(program.name) + ": study of " + spec.first.item +
                     (spec.second ? " and " + spec.second->item : "") + ": " + std::to_string(runs.runs()) +
                     " runs, " + std::to_string(outside) + " with a result outside its bound, ";
  if (coarse > 0)
    text += std::to_string(coarse) + " with one coarse (more than " + accurate::shown(100 * spec.tolerance, "%g") +
            " % off), ";
  return text + std::to_string(faults) + " stopped by a fault";
}

}  // namespace app
