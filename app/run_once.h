// One run of a program on a data list, in process: what every caller that
// runs a program takes (a program's main, a study's runs, the server, the
// tests), so that a run reads, prints, records, warns and checks alike
// wherever it is made. It says nothing on standard error itself: the
// messages come back in the outcome, and those that must come while the run
// goes go to a stream the caller gives.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace app {

// How a run is made, besides its program and data.
struct RunSetup {
  bool from_file = false;          // the data are a file's: the items a normal end leaves unread are noted
  std::ostream* report = nullptr;  // the report's stream; nullptr: the report is dropped
  console::Console::Clock clock = system_clock_now;
  console::Console::KeyWait key_wait = [] {};  // returns at once unless told otherwise
  bool record_rows = false;        // keep the series' rows, for the exports
  // With record_rows: each row put aside out of memory as it is recorded
  // (Recording::aside), and with set_checked each set's items and results
  // as the set ends, for exports that read the recording back through
  // Recording::each_row, each_item and each_result alone.
  bool rows_aside = false;
  // With record_rows and set_checked, for a program whose picture draws
  // some data sets alone (Program::pictured): the rows of those sets kept
  // apart for the picture (Recording::pictured), their items and results
  // in the outcome's view, and no other row, item or result kept past its
  // set (a row put aside all the same where rows_aside says so).
  bool picture_apart = false;
  // With record_rows: the rows kept at most (none: all of them).
  std::optional<std::size_t> row_limit = std::nullopt;
  bool check = true;               // check the key results after a normal end (the warnings, the table's rows)
  // The check's warnings are all the caller takes of it (no table, no
  // export of its rows): where the program's check_sure_ok shows every row
  // ok, the check is not run, and there are no rows.
  bool warnings_only = false;
  double tolerance = kTolerance;   // the check's warnings' (accurate::status)
  long march_limit = console::kMarchStepLimit;
  // The report's bytes past which the run is stopped, as a fault (the
  // server's budget); none: the report is as long as the run makes it.
  std::optional<std::size_t> report_budget = std::nullopt;
  // Where the messages said while the run goes are written as they come,
  // each a line "NAME: ...": the warnings on the data before the run, the
  // fault's line when one stops it. nullptr: none is written, and the
  // warnings on the data are not looked for (a study's runs drop them).
  std::ostream* said = nullptr;
  // For a program whose data sets are each a problem of its own
  // (Program::sets_apart) and adds no columns to its rows: where each set's
  // check rows go as the set ends, in place of the outcome's rows. The
  // recording then keeps no set's items or results past its check, nor the
  // outcome a view of them, so that the run's memory does not grow with its
  // sets. The rows given count only where the outcome's status is 0 and no
  // item overflowed the recording; the warnings are the outcome's as always.
  using SetChecked = std::function<void(const std::vector<accurate::Row>& rows)>;
  SetChecked set_checked = nullptr;
  // The unit system the check's rows and the exports show (--units; none:
  // the data's own): the rows are converted once checked, the warnings
  // (which name the report's figures) left in the data's units, and the
  // exports read it from the outcome. The caller has asked units_refusal
  // (app/units_shown.h) of the data first.
  std::optional<console::UnitSystem> units = std::nullopt;
};

// What a run did.
struct RunOutcome {
  int status = 0;          // 0 after a normal end, 1 for a run a fault stopped
  std::string fault;       // what stopped it, as its error line says it after "NAME: "; "" after a normal end
  std::string fault_name;  // the fault's name alone ("Division by zero")
  record::Recording recording;  // its items, results, rows (with record_rows), how it ended
  accurate::RunView view;  // the recording as the accurate checks and the picture read it
  std::vector<accurate::Row> rows;  // the check after a normal end (none unchecked, or past kRecordedItems)
  // The messages' texts, after "NAME: warning: " or "NAME: note: ": the
  // warnings on the data before the run; the notes after it (items not
  // read, a repeated record never read); the check's note (too many items to
  // check) or its warnings at the tolerance.
  std::vector<std::string> warnings_before, notes, check_notes, warnings_after;
  std::optional<console::UnitSystem> units;  // as RunSetup asked: the rows' system and the exports'
  int items_left = 0;              // after a normal end, the data items not read
  bool record_overflowed = false;  // more items were read than kRecordedItems: the results are not checked
};

// Runs `program` once on `data` as `setup` says.
RunOutcome run_once(const Program& program, console::DataList data, const RunSetup& setup);

// The outcome's messages as a run's standard error shows them, each line
// "NAME: note: ..." or "NAME: warning: ...": the notes after the run, and
// the check's note or warnings (which a run's main writes after its
// exports).
std::string notes_text(const Program& program, const RunOutcome& outcome);
std::string check_messages_text(const Program& program, const RunOutcome& outcome);

}  // namespace app
