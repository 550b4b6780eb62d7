// One run of a program on a data list, in process: the console it runs on,
// the warnings on its data before it, the notes after it and its check, as
// every caller takes them.
#include "app/run_once.h"

#include "app/units_shown.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace app {

using namespace console;

namespace {

// Drops what is written, a whole write at once (the default passes it on
// one character at a time).
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Thrown by the report's budget once the report passes it.
struct ReportBudgetSpent {};

// The report passed on to its stream up to a budget of bytes: the write
// that passes it passes on what fits and stops the run; nothing after that
// is passed on.
class BudgetBuffer : public std::streambuf {
 public:
  BudgetBuffer(std::ostream& to, std::size_t limit) : to_(to), limit_(limit) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (spent_) return n;
    std::size_t room = limit_ - used_;
    if (static_cast<std::size_t>(n) <= room) {
      to_.write(s, n);
      used_ += static_cast<std::size_t>(n);
      return n;
    }
    to_.write(s, static_cast<std::streamsize>(room));
    used_ = limit_;
    spent_ = true;
    throw ReportBudgetSpent{};
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  int sync() override { return to_.flush() ? 0 : -1; }

 private:
  std::ostream& to_;
  std::size_t limit_, used_ = 0;
  bool spent_ = false;
};

std::string megabytes(std::size_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g MiB", static_cast<double>(bytes) / (1u << 20));
  return buf;
}

// Warnings on the data before the run: numbers that look written with a
// decimal comma, then record by record the program's own; a repeated
// record's are named for it ("set 2: ").
std::vector<std::string> warnings_on_data(const Program& program, const DataList& data) {
  // At most four: three pairs named, one line counting the rest.
  std::vector<std::string> warnings = data.decimal_commas(program.method.layout);
  if (program.data_warnings == nullptr) return warnings;
  data.each_record(program.method.layout, [&](const ItemPlace& first, std::span<const DataList::WrittenItem> items) {
    const accurate::RunView record = written_view(items);
    std::string where;
    if (first.record->repeat != DataRecord::Once)
      where = std::string(first.record->name) + " " + std::to_string(first.number) + ": ";
    for (const std::string& warning : program.data_warnings(record)) warnings.push_back(where + warning);
  });
  return warnings;
}

// A run on data that hold no record of a layout's record that repeats to
// the data end (wsprofile on an empty file) ends normally with nothing
// computed: it says so.
void note_nothing_read(const Program& program, const DataList& data, std::vector<std::string>& notes) {
  for (const DataRecord& record : program.method.layout) {
    if (record.repeat != DataRecord::UntilEnd) continue;
    const std::optional<ItemPlace>& last = data.last_place();
    if (!last || last->record != &record) notes.push_back("no data " + std::string(record.name) + " was read");
  }
}

std::string lines_of(const Program& program, const char* kind, const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& said : texts) text.append(program.name).append(kind).append(said).append("\n");
  return text;
}

std::string leftovers_note(const DataList& data, int left) {
  constexpr int kNamed = 3;
  std::vector<UnreadItem> first = data.unread(kNamed);
  std::string note = std::to_string(left) + " data item" + (left == 1 ? " was" : "s were") + " not read";
  for (std::size_t i = 0; i < first.size(); ++i) {
    const UnreadItem& item = first[i];
    std::string line = (i == 0 ? data.source() + " line " : "line ") + std::to_string(item.place.line);
    note += i == 0 ? ": " : ", ";
    if (item.splits) {
      note += item.text + " (" + line + ", item " + std::to_string(item.place.item) + ")";
    } else {
      note += "a line that cannot be split (" + line + ", " + item.text + ")";
    }
  }
  if (left > static_cast<int>(first.size()))
    note += " and " + std::to_string(left - static_cast<int>(first.size())) + " more";
  return note;
}

// The view a picture reads of a run that kept its share apart: the items
// and results of no data set, then those of the sets it draws, then those
// the recording holds still (the last set's), each in the order recorded.
accurate::RunView picture_view(const record::Recording& recording, const std::vector<record::Item>& items,
                               const std::vector<record::Result>& results) {
  record::Recording shown;
  shown.units = recording.units;
  // Bound: the items and results of each part once.
  for (const record::Item& item : recording.items)
    if (item.number == 0) shown.items.push_back(item);
  shown.items.insert(shown.items.end(), items.begin(), items.end());
  for (const record::Item& item : recording.items)
    if (item.number != 0) shown.items.push_back(item);
  for (const record::Result& result : recording.results)
    if (result.set == 0) shown.results.push_back(result);
  shown.results.insert(shown.results.end(), results.begin(), results.end());
  for (const record::Result& result : recording.results)
    if (result.set != 0) shown.results.push_back(result);
  return run_view(shown);
}

}  // namespace

void note_leftovers(const Program& program, const DataList& data, int left, std::ostream& err) {
  err << program.name << ": note: " << leftovers_note(data, left) << '\n';
}

RunOutcome run_once(const Program& program, DataList data, const RunSetup& setup) {
  RunOutcome outcome;
  outcome.units = setup.units;
  // Made once for each thread: a stream costs more to make than a short run.
  thread_local NullBuffer nothing;
  thread_local std::ostream dropped(&nothing);
  std::ostream& said = setup.said != nullptr ? *setup.said : dropped;
  std::ostream& report = setup.report != nullptr ? *setup.report : dropped;
  std::optional<BudgetBuffer> budget;
  std::optional<std::ostream> budgeted;
  if (setup.report_budget) {
    budget.emplace(report, *setup.report_budget);
    budgeted.emplace(&*budget);
    budgeted->exceptions(std::ios::badbit);  // the budget's end reaches the run
  }

  // A data file's numbers given with their units, converted before the
  // run; one that cannot be is a data error, as a value the layout refuses.
  if (setup.from_file) {
    if (std::string refused = convert_data_units(program, data); !refused.empty()) {
      outcome.status = 1;
      outcome.fault = refused;
      outcome.fault_name = "refused";
      said << program.name << ": " << refused << '\n' << std::flush;
      return outcome;
    }
  }
  Console console(std::move(data), budgeted ? *budgeted : report, setup.clock, setup.key_wait);
  console.set_march_limit(setup.march_limit);
  // A report nobody reads, nor counts against a budget, is not formatted.
  if (setup.report == nullptr && !setup.report_budget) console.drop_report();
  if (setup.said != nullptr) {
    outcome.warnings_before = warnings_on_data(program, console.data());
    said << lines_of(program, ": warning: ", outcome.warnings_before);
  }
  record::Recording& recording = outcome.recording;
  record::Recorder recorder(recording);
  console.record_to(&recorder);
  if (setup.record_rows) console.record_rows_to(&recording.rows);
  if (setup.record_rows && setup.row_limit) console.set_row_limit(*setup.row_limit);
  if (setup.record_rows && setup.rows_aside) recording.aside = std::make_shared<record::Aside>();
  // Each set checked as it ends, and dropped: the rows to the caller, the
  // warnings kept until the run has ended normally.
  const bool each_set = setup.set_checked && setup.check && program.check != nullptr && program.sets_apart &&
                        program.derive_row == nullptr;
  // The picture's share of a run that keeps it apart: the sets it draws
  // (at most Program::pictured.sets), their items and results, and the
  // run's last row where the picture kept it not.
  const bool picture_apart = setup.record_rows && setup.picture_apart && each_set && program.pictured.series != nullptr;
  struct PictureShare {
    std::vector<int> sets;
    std::vector<record::Item> items;
    std::vector<record::Result> results;
    std::optional<RecordedRow> last;  // the last row, where it was left out
    bool last_names = false;          // and it was of the naming series
  } share;
  if (picture_apart) recording.pictured.emplace();
  auto drawn = [&](int set) { return std::find(share.sets.begin(), share.sets.end(), set) != share.sets.end(); };
  // A row the picture reads: of a set it draws, or of the set now running
  // while it has room for more (dropped at the set's end if that set never
  // records the naming series).
  auto picture_row = [&](const RecordedRow& row) {
    const bool names = row.series == program.pictured.series;
    if (names && !drawn(row.set) && share.sets.size() < program.pictured.sets) share.sets.push_back(row.set);
    if (drawn(row.set) || share.sets.size() < program.pictured.sets) {
      recording.pictured->rows.push_back(row);
      share.last.reset();
      return;
    }
    if (names) ++recording.pictured->left_out;
    share.last = row;
    share.last_names = names;
  };
  // Each row whole (with its own columns), then put aside where asked.
  if (setup.record_rows && (program.derive_row != nullptr || recording.aside || picture_apart))
    console.on_row([&](RecordedRow& row, std::span<const double> given) {
      if (program.derive_row != nullptr) program.derive_row(row, given, recording);
      if (picture_apart) picture_row(row);
      if (recording.aside) recording.aside->add(row);
      if (recording.aside || picture_apart) recording.rows.pop_back();
    });
  // A run that takes the check's warnings alone skips a check sure to give none.
  auto quiet = [&](const accurate::RunView& view) {
    return setup.warnings_only && program.check_sure_ok != nullptr && program.check_sure_ok(view, setup.tolerance);
  };
  std::vector<std::string> set_warnings;
  auto check_sets_kept = [&](int set) {
    if (console.record_overflowed()) return;  // the run's results are not checked
    const accurate::RunView view = run_view(recording);
    const std::vector<accurate::Row> rows =
        quiet(view) ? std::vector<accurate::Row>() : accurate::run_check(program.check, view, setup.tolerance);
    // Bound: the set's rows.
    for (const accurate::Row& row : rows)
      if (std::optional<std::string> warning = check_warning(row)) set_warnings.push_back(std::move(*warning));
    if (!setup.units) {
      setup.set_checked(rows);
    } else {
      std::vector<accurate::Row> shown = rows;
      convert_rows(program, ShownUnits(recording.units, setup.units), shown);
      setup.set_checked(shown);
    }
    // What the exports read of the set, put aside before it goes.
    if (record::Aside* aside = recording.aside.get()) {
      // Bound: the items and results since the last set's end.
      for (std::size_t k = aside->items_kept; k < recording.items.size(); ++k) aside->add(recording.items[k]);
      for (std::size_t k = aside->results_kept; k < recording.results.size(); ++k) aside->add(recording.results[k]);
    }
    // A set the picture draws keeps its items and results for it; one it
    // does not draws none of its rows.
    if (picture_apart && drawn(set)) {
      // Bound: the set's items and results.
      for (const record::Item& item : recording.items)
        if (item.number == set) share.items.push_back(item);
      for (const record::Result& result : recording.results)
        if (result.set == set) share.results.push_back(result);
    } else if (picture_apart) {
      std::vector<RecordedRow>& kept = recording.pictured->rows;
      // Bound: the set's rows, the last kept.
      while (!kept.empty() && kept.back().set == set) kept.pop_back();
    }
    std::erase_if(recording.items, [](const record::Item& item) { return item.number != 0; });
    std::erase_if(recording.results, [](const record::Result& result) { return result.set != 0; });
    if (record::Aside* aside = recording.aside.get()) {
      aside->items_kept = recording.items.size();
      aside->results_kept = recording.results.size();
    }
  };
  if (each_set) recorder.on_set_end = [&](int set) { check_sets_kept(set); };

  try {
    outcome.status = run_program(program, console, said);
    outcome.fault = console.fault();
    outcome.fault_name = console.fault_name();
  } catch (const ReportBudgetSpent&) {
    outcome.status = 1;
    outcome.fault_name = "Work budget spent";
    outcome.fault = "Work budget spent (the report passed " + megabytes(*setup.report_budget) +
                    ", the most a run here may print; the command line prints it all)";
    said << program.name << ": " << outcome.fault << '\n';
  }
  recording.complete = outcome.status == 0;
  recording.fault = outcome.fault;
  outcome.record_overflowed = console.record_overflowed();
  if (!each_set) outcome.view = run_view(recording);
  if (picture_apart) {
    // The run's last row stands last, as the picture of the whole run has it.
    if (share.last) {
      recording.pictured->rows.push_back(std::move(*share.last));
      if (share.last_names) --recording.pictured->left_out;
    }
    outcome.view = picture_view(recording, share.items, share.results);
  }
  if (outcome.status != 0) return outcome;

  outcome.items_left = console.data().items_left();
  if (setup.from_file && outcome.items_left > 0)
    outcome.notes.push_back(leftovers_note(console.data(), outcome.items_left));
  note_nothing_read(program, console.data(), outcome.notes);
  if (!setup.check || program.check == nullptr) return outcome;
  if (outcome.record_overflowed) {
    outcome.check_notes.push_back("too many data items to check the results");
    return outcome;
  }
  if (each_set) {
    check_sets_kept(console.data().data_set());
    outcome.warnings_after = std::move(set_warnings);
    return outcome;
  }
  if (quiet(outcome.view)) return outcome;
  outcome.rows = accurate::run_check(program.check, outcome.view, setup.tolerance);
  for (const accurate::Row& row : outcome.rows)
    if (std::optional<std::string> warning = check_warning(row))
      outcome.warnings_after.push_back(std::move(*warning));
  convert_rows(program, ShownUnits(recording.units, setup.units), outcome.rows);
  return outcome;
}

std::string notes_text(const Program& program, const RunOutcome& outcome) {
  return lines_of(program, ": note: ", outcome.notes);
}

std::string check_messages_text(const Program& program, const RunOutcome& outcome) {
  return lines_of(program, ": note: ", outcome.check_notes) + lines_of(program, ": warning: ", outcome.warnings_after);
}

}  // namespace app
