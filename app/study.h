// Studies: a program run once per value of one data item, or once per pair
// of values of two items, in process, every other item as given; the table
// of the runs for people, their CSV and JSON, and their picture. The command
// line (--vary) and the web server make the same studies through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/units_shown.h"

namespace app {

// ---- What a study varies ----------------------------------------------------------

// One item's values. `item` names it as the layout does, with the record's
// number in brackets where the record repeats ("Q", "D[2]", "Q[3]",
// "H1(4)").
struct Study {
  std::string item;
  std::vector<std::string> values;  // the item's text in each run (a text's without its quotes)
  bool texts = false;               // the values are texts, for an item the program reads as a text
  bool logarithmic = false;         // FROM:TO:*F: the picture sets the item on a logarithmic axis
  std::string text = "";            // as --vary was given, which the messages name ("" for a study made in code)
};

// The most values of one study, and the most runs of a study of two items.
inline constexpr std::size_t kStudyValues = 100'000;

// Parses "ITEM=FROM:TO:STEP", "ITEM=FROM:TO:*F" (FROM, then each value F
// times the one before, up to TO) or "ITEM=V1,V2,...": numbers as a data
// file writes them (20!, 1E-6, .5), or texts as a data line writes them
// (SI or "SI"; quoted where a text holds a comma or reads as a number, as
// "1" does). The values are all numbers or all texts, as the first one is;
// blanks around a value are dropped. Nothing, with the reason in `error`,
// for an empty range, a zero step or one of the wrong sign, a factor that
// leads away from TO or a range of a factor step that holds 0 or changes
// sign, more than kStudyValues values, a value that is not a number where
// the first is one (or a number written bare where the first is a text),
// and a text that a data line cannot hold (a control character, a quote
// inside it).
// With `values_made` false, a range's values are not made: the text is
// checked alone.
std::optional<Study> parse_study(std::string_view text, std::string& error, bool values_made = true);

// Which results a study's table and picture show: by default those that
// change from run to run (a result the same in every run is left out, and
// a note names it); all of them; or those named, in the order named, as
// the table's legend names them ("YN[3]", "Q#2" for the second Q), which
// the CSV and JSON then hold alone too.
struct StudyChoice {
  bool all = false;
  std::vector<std::string> names;
  std::string text = "";  // as --results was given, which the messages name
};

// Parses --results: "all", or names separated by commas. Nothing, with the
// reason in `error`, for an empty name or one given twice.
std::optional<StudyChoice> parse_results(std::string_view text, std::string& error);

// A study as asked for: its item, or a first item studied for each value
// of a second; the results shown; the tolerance of the rows' statuses
// (accurate::status), as --tolerance sets it.
struct StudySpec {
  Study first;
  std::optional<Study> second;
  StudyChoice choice;
  double tolerance = kTolerance;
  // The unit system its tables, exports and picture show (--units; none:
  // the data's own): each run's rows and results, and the values of an
  // item of two forms, converted from the system that run's data settled.
  std::optional<console::UnitSystem> units = std::nullopt;
  // How a refusal of those units names the choice (the command line's
  // --units unless a caller takes it in other words).
  UnitsWording units_wording{};
  // Each run keeps its rows' reasons and its printed results beside its
  // rows, which the JSON writes; without them a study of many runs holds
  // about half the memory.
  bool detail = true;
  // How many threads make the runs: 0 one for each core this process may
  // run on. The runs and all they show are the same for any number.
  unsigned threads = 0;
};

// Parses one or two texts of --vary (parse_study); nothing, with the reason
// in `error`, for none or more than two, the same item named twice, or more
// than kStudyValues runs in all.
std::optional<StudySpec> parse_studies(std::span<const std::string> vary, std::string& error);

// ---- The runs -------------------------------------------------------------------

// What a study keeps of a check's row. The words (the quantity, its
// result, unit and data set, the reason) are most often those of the run
// before, and shared with it; the figures are the run's own.
struct StudyRow {
  struct Words {
    std::string quantity, result, unit;
    int group = 0;
    std::string reason;  // "" where the study keeps none (StudySpec's detail)
    bool comparison = false;
    double noise = 0;
  };
  std::shared_ptr<const Words> words;
  std::string printed;
  double printed_value = 0;
  std::optional<double> accurate;
  double allowed = 0;
  accurate::Status status = accurate::Status::Outside;

  // A row alone, its words its own.
  static StudyRow of(accurate::Row row);
  const Words& said() const { return *words; }
  accurate::Row row() const;  // the row whole, as the check gave it
};

// The name of the fault that stopped a run, held out of line: most runs
// of a study end normally, and each then keeps a pointer's room, not a
// string's. Read as the name ("" for a normal end).
class StudyFault {
 public:
  StudyFault() = default;
  StudyFault(std::string name)
      : name_(name.empty() ? nullptr : std::make_unique<const std::string>(std::move(name))) {}
  StudyFault(const char* name) : StudyFault(std::string(name)) {}
  StudyFault(const StudyFault& other) : StudyFault(other.str()) {}
  StudyFault(StudyFault&&) noexcept = default;
  StudyFault& operator=(const StudyFault& other) {
    if (this != &other) *this = StudyFault(other);
    return *this;
  }
  StudyFault& operator=(StudyFault&&) noexcept = default;

  bool empty() const { return !name_; }
  const std::string& str() const {
    static const std::string none;
    return name_ ? *name_ : none;
  }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  friend bool operator==(const StudyFault& a, std::string_view b) { return a.str() == b; }

 private:
  std::unique_ptr<const std::string> name_;
};

// One run of a study: the value, and the check's rows (or the fault that
// stopped the run).
struct StudyRun {
  std::string value;  // the first item's
  std::vector<StudyRow> rows;
  std::vector<accurate::Result> results;  // as printed, for a program without a check
  StudyFault fault;  // the fault's name ("Division by zero"), "" for a normal end
  std::optional<float> stored;  // what the program stored for the item (a single); none where it was not read
  int read = 0;                 // after a normal end, how many data items the run read
  std::optional<float> stored_second;  // the same for the second item of a study of two
  // The unit systems the run's data settled for the items' data sets.
  console::UnitSystem units = console::UnitSystem::Either, units_second = console::UnitSystem::Either;
};

// A study made: one table of runs of the first item, its values in order,
// for each value of the second item in order (the one table of a study of
// one item). A study stopped early holds the runs it made: its last table
// may be short, and the tables after it are not there.
struct StudyRuns {
  StudySpec spec;
  std::vector<std::vector<StudyRun>> tables;
  std::size_t runs() const;
};

// Asked before each run but the first, with the run made last: false
// stops the study there (a server's budgets of time and of the answer's
// size). None: every run is made.
using StudyGoOn = std::function<bool(const StudyRun& last)>;

// The runs of a study on `data`, in process. Nothing, with the reason in
// `error` and before any run, where the program reads no data, the data
// hold no such item (the reason lists those they have), a bare name stands
// for several ("Q" for the Q of every set: the reason lists them, Q[1],
// Q[2], ...), two names stand for one item, or the values are numbers for
// an item the program reads as a text or texts for one it reads as a
// number (as one run on the data as given reads it). The spec given by
// value ends in the study made: a caller that needs it no more moves it in.
std::optional<StudyRuns> run_studies(const Program& program, const console::DataList& data, StudySpec spec,
                                     std::string& error, const StudyGoOn& go_on = {});

// How many threads make a study of `runs` runs where `asked` (StudySpec's
// threads) are asked: at least one, at most one for every 64 runs.
std::size_t study_threads(unsigned asked, std::size_t runs);

// The runs of a study of one item, as run_studies makes them.
std::optional<std::vector<StudyRun>> run_study(const Program& program, const console::DataList& data, const Study& study,
                                               std::string& error);

// ---- What a study shows -----------------------------------------------------------

// A study's quantities: one column per quantity (its name, unit and data
// set) that some run ended normally with, in the order the runs give them,
// whatever place each run gives it; those the table and the picture show,
// and those the CSV and JSON hold.
struct StudyQuantity {
  std::string name;  // as --results names it: the result's, its data set in brackets ("YN[3]"); again "#2"
  std::string key;   // as the exports head it: "set 3: normal depth YN (m)"
  bool changes = true;  // not the same in every run that ended normally
};
struct StudyColumns {
  bool checked = false;  // the quantities are the check's rows (else the printed results)
  std::vector<StudyQuantity> quantities;
  std::vector<std::size_t> shown;     // in the table and the picture, in order
  std::vector<std::size_t> exported;  // in the CSV and JSON, in order
  // The quantity of each row (result) of a run, as runs give them: each
  // order once, most runs giving the one of the run before them.
  std::vector<std::vector<std::size_t>> shapes;
  std::vector<std::vector<std::uint32_t>> of_run;  // [table][run]: its order among `shapes`

  // A run's rows (or results) by quantity, nullptr where it has none.
  template <class T>
  std::vector<const T*> cells(std::size_t table, std::size_t run, const std::vector<T>& values) const {
    std::vector<const T*> out(quantities.size(), nullptr);
    const std::vector<std::size_t>& at = shapes[of_run[table][run]];
    for (std::size_t i = 0; i < values.size() && i < at.size(); ++i) out[at[i]] = &values[i];
    return out;
  }
};

// The columns of a study, chosen as its spec's choice says; nothing, with
// the reason in `error`, where it names a result the study does not have
// (the reason lists those it has).
std::optional<StudyColumns> study_columns(const StudyRuns& runs, std::string& error);

// The notes before a study's table (after "NAME: note: "): values that the
// program stores as an earlier value is stored, so that their runs repeat
// that one's; the results left out because they are the same in every run;
// and, for a `picture`, the results beyond the panels it draws.
inline constexpr std::size_t kStudyPanels = 4;
std::vector<std::string> study_notes(const StudyRuns& runs, const StudyColumns& columns, bool picture);

// The line that ends a study on standard error (without "\n"): the runs,
// those with a result outside its bound, those with one coarse, those
// stopped by a fault.
std::string study_summary(const Program& program, const StudyRuns& runs);

// The study as a table for people, as CSV and as JSON, and its picture's
// gnuplot commands. The table: a legend of the quantities shown by name,
// then a row per run, the value and each result as printed, its accurate
// value, its error in per cent and its status; a study of two items a
// block for each value of the second under "WITH ITEM=VALUE". The CSV a
// column for each item (the second first), the JSON a document per value
// of the second item (an array of them, each "with" its value). A run
// without a quantity shows "-" there, an empty CSV field, a JSON null. The
// picture: each quantity shown (kStudyPanels at most) against the first
// item, printed and accurate, with one curve for each value of the second,
// the runs outside their bound and the coarse ones marked.
std::string study_table(const Program& program, const StudyRuns& runs, const StudyColumns& columns);
void write_study_table(const Program& program, const StudyRuns& runs, const StudyColumns& columns, std::ostream& out);
std::string study_csv(const StudyRuns& runs, const StudyColumns& columns);
void write_study_json(const Program& program, const StudyRuns& runs, const StudyColumns& columns, std::ostream& out);
std::string study_json(const Program& program, const StudyRuns& runs, const StudyColumns& columns);
std::string study_plot(const Program& program, const StudyRuns& runs, const StudyColumns& columns);

// The name a study gives the item at `place`: "Q", "H1(4)", "D[2]".
std::string study_name(const console::ItemPlace& place);

// The unit of a study's item as its layout declares it ("" for none); with
// `made`, in the units its runs' data settled, each form once in the order
// the runs give them ("m", "m or ft" for a study of G itself).
std::string study_unit(const Program& program, const std::string& item, const StudyRuns* made = nullptr);

}  // namespace app
