// The console run-time layer: the one library that every program links.
// Standard library only.
// Line output with free-format numbers, print zones and numeric templates,
// the built-in data list, the numeric model, and the end of a run.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace console {

// ---- Ends and errors ------------------------------------------------------

// The run-time faults that stop a program with exit status 1.
enum class Fault {
  OutOfData,            // "Out of DATA"
  SyntaxError,          // "Syntax error"
  DivisionByZero,       // "Division by zero"
  Overflow,             // "Overflow"
  IllegalFunctionCall,  // "Illegal function call"
  SubscriptOutOfRange,  // "Subscript out of range"
  StepLimit,            // "Step limit reached": a march that never meets its end test
};

// The fixed message of a fault, as the error line shows it.
const char* fault_message(Fault fault);

// Thrown to stop the run with a fault; `detail` (may be empty) follows the message.
struct RunError : std::runtime_error {
  RunError(Fault fault, std::string detail = {});
  Fault fault;
  std::string detail;
};

// Stops the run with a fault: the single place every fault passes through.
[[noreturn]] void fail(Fault fault, std::string detail = {});

// Thrown by a statement after end_program: the run ends with exit status 0.
struct ProgramEnd {};

// ---- Numeric model --------------------------------------------------------
//
// A constant in a formula is the single nearest the decimal written: write
// it as a single-precision literal (0.998f, 3.7f, 1.486f), so that the
// formula uses that single. A constant that a single holds exactly (2, 0.5,
// 9802, 0.25) may stay as it is: it is the same value either way.

class Int;

// A single-precision value. Expressions over Reals are evaluated in double
// (a Real converts to double implicitly); building a Real from a double
// rounds to single, so every store rounds once. A stored infinity or NaN is
// "Division by zero"; a finite value beyond the single range is "Overflow".
class Real {
 public:
  Real() = default;
  Real(double value) {  // NOLINT: implicit on purpose, a store rounds to single
    if (value >= -FLT_MAX && value <= FLT_MAX) {
      value_ = static_cast<float>(value);
    } else {
      refuse(value);
    }
  }
  Real(Int value);     // NOLINT
  operator double() const { return value_; }  // NOLINT
  float single() const { return value_; }

 private:
  // A value with no single: an infinity or NaN, or one beyond the range.
  [[noreturn]] static void refuse(double value);
  float value_ = 0.0f;
};

// A 16-bit signed whole number. A value outside -32768..32767 is "Overflow";
// a double or Real stored into an Int rounds to nearest, a half to even.
// An expression of Ints alone is C++ integer arithmetic (so I / J drops the
// fraction): mix in a Real or a double literal where a quotient is meant.
class Int {
 public:
  Int() = default;
  Int(int value);     // NOLINT: implicit on purpose, a store checks the range
  Int(double value);  // NOLINT
  Int(Real value);    // NOLINT
  operator int() const { return value_; }  // NOLINT

 private:
  std::int16_t value_ = 0;
};

// An Int that counts steps or loop passes, with a name for its fault: a
// store beyond 16 bits is "Overflow (step counter I passed 32767)".
//   Counter I{"step counter I"};  ...  I = I + 1;
class Counter : public Int {
 public:
  explicit Counter(const char* what) : what_(what) {}
  Counter& operator=(int value);

 private:
  const char* what_;
};

// A table of Reals with subscripts 0..Bound, all zero at the start. A
// subscript outside 0..Bound is "Subscript out of range".
template <int Bound>
class Table {
 public:
  Real& operator[](int i) { return cells_[checked(i)]; }
  const Real& operator[](int i) const { return cells_[checked(i)]; }

 private:
  static std::size_t checked(int i) {
    if (i < 0 || i > Bound) fail(Fault::SubscriptOutOfRange, "(subscript " + std::to_string(i) + ")");
    return static_cast<std::size_t>(i);
  }
  Real cells_[Bound + 1] = {};
};

// The mathematical operations, evaluated in double. Faults: the square root
// of a negative number, the logarithm of a number that is not positive and
// a negative base with a non-whole exponent are "Illegal function call";
// zero to a negative power and a remainder by zero are "Division by zero".
namespace math {
double sqrt(double x);
double abs(double x);
double sgn(double x);  // -1, 0 or +1
double floor(double x);
double log(double x);  // natural logarithm
double sin(double x);  // angles in radians
double cos(double x);
double tan(double x);
// x^y. A single squared (the commonest power of a program) is exact in
// double, so it is the product, as std::pow's own result then is; every
// other power goes through power().
double power(double x, double y);
inline double pow(double x, double y) {
  if (y == 2 && x >= -FLT_MAX && x <= FLT_MAX && static_cast<double>(static_cast<float>(x)) == x) return x * x;
  return power(x, y);
}
// The remainder of a by b, with the sign of a; a zero b is "Division by zero".
Int mod(Int a, Int b);
}  // namespace math

// ---- Free format and templates ---------------------------------------------

// |value| as a decimal rounded from its exact binary value, a half going
// away from zero: digits x 10^place, the digits without leading zeros
// (empty for zero).
struct RoundedDecimal {
  std::string digits;
  int place = 0;
};

// |value| rounded to `decimals` places (0 to 148): the digits of a multiple
// of 10^-decimals, place = -decimals.
RoundedDecimal round_to_decimals(float value, int decimals);

// |value| rounded to `count` significant digits (1 to 17); the place is that
// of the last digit (a carry into a new leading digit moves it up one).
RoundedDecimal round_to_digits(float value, int count);

// A number as print_real writes it: sign position, at most 7 significant
// digits (a half rounding away from zero) in fixed or E form, one trailing
// blank (" .5 ", "-20 ", " 1E+07 ").
std::string free_format(float value);

// A numeric template parsed once: the literal text around one field of
// `before` digit positions, an optional point and `after` decimals.
struct NumericTemplate {
  std::string prefix;
  std::string suffix;
  int before = 0;
  bool point = false;
  int after = 0;
};

// Parses a template; one without a `#` is "Illegal function call".
NumericTemplate parse_template(std::string_view text);

// The template's text with `value` in its field: rounded to `after` decimals,
// half away from zero, right-aligned; "%" and the full number when too wide.
std::string format_with(const NumericTemplate& tmpl, float value);
// The same text appended to `out`.
void append_formatted(std::string& out, const NumericTemplate& tmpl, float value);

// |value| x 10^decimals rounded to a whole number, a half away from zero, as
// round_to_decimals rounds it, where one product in double is exact (up to
// 12 decimals, below 2^53): false, and `whole` untouched, elsewhere.
bool scaled_to_whole(float value, int decimals, std::uint64_t& whole);

// ---- Data layout ------------------------------------------------------------
//
// What a program's data items are, in the order it reads them: named items
// with their meaning and unit, grouped into records (the items read
// together: a data set, a pipe, a table row). --help lists it, --print-data
// writes one data line per record under a '#' line naming its items, and
// the data list's messages say which item of which record was wanted.

// ---- Units -------------------------------------------------------------------
//
// A unit that the data's unit system decides is declared once as its metric
// and its feet form, "m or ft", "m^3/s or ft^3/s"; every other unit ("s",
// "degrees", "unit of D1") is the same whatever the data. A run's data
// settle the system through the one item declared to settle it (G, GAM,
// UNIT); where they do not, such a unit is shown as "consistent units".

// The unit system of a run or data set. Either: no data to decide by (the
// help, which shows both forms); Unsettled: data that settle nothing.
enum class UnitSystem { Either, Unsettled, Metric, Feet };

// How an item settles the unit system by its value: gravitational
// acceleration (9.7 to 9.9 metric, 32.0 to 32.3 feet), the specific weight
// of water (9700 to 9900 metric, 62.0 to 62.7 feet), or a text ("SI" metric,
// any other text feet).
enum class Settles { Nothing, Gravity, SpecificWeight, SiText };

// The system that an item of that kind, read as `value` (or the text
// `text`), settles.
UnitSystem settled_by(Settles settles, double value, std::string_view text);

// The unit a declared one is in `system`: "m or ft" is "m" in Metric, "ft"
// in Feet, "m or ft" in Either and "consistent units" in Unsettled; a unit
// without an " or " is itself in every system.
std::string unit_in(std::string_view declared, UnitSystem system);

// How the help says what settles the units: "G settles the units: 9.7 to
// 9.9 metric, 32.0 to 32.3 feet, otherwise consistent units".
std::string settles_text(const char* name, Settles settles);

// One item, or a table of `count` items NAME(1)..NAME(count).
struct DataItem {
  const char* name;     // as the report labels it: "Q", "KVIS"
  const char* meaning;  // "discharge"
  const char* unit = "";  // "m^3/s"; "" for a pure number
  int count = 1;
  // The largest value the program can work with (0: no limit of its own),
  // checked before the run: a loop bound whose 16-bit counter must step past
  // it to end the loop can be at most 32766.
  int most = 0;
  // Read as a whole number (an Int: a count, a number of steps), not a real.
  bool whole = false;
  // The unit system its value settles, for the units of its record and of
  // the records that follow (a record that repeats to the data end: its own).
  Settles settles = Settles::Nothing;
};

// A number written with its unit in the data ("900 L/s", "300mm"),
// converted by the application's converter (the units layer's; the
// console itself knows no units): given the item, the number, the unit's
// text and the system the data settle (Metric or Feet; Unsettled where
// they settle none; Either for the item that settles them, whose unit then
// says which), it gives the value in the item's unit in that system and
// the system it took, or `error`, a phrase for after the item's name and
// a colon ("\"kg\" is a mass; a discharge is wanted, such as m^3/s, ...").
struct UnitValue {
  bool ok = false;
  double value = 0;
  UnitSystem system = UnitSystem::Unsettled;
  std::string error;
  bool not_a_unit = false;  // refused because the text is no unit at all
};
using UnitConverter =
    std::function<UnitValue(const DataItem& item, double value, std::string_view unit, UnitSystem system)>;

// A record: items read together. It stands once, once for each of a count
// read before it (the value of the item `count` plus `extra`: pipes 0 to N
// are N + 1 records numbered from 0), or again and again to the data end.
struct DataRecord {
  enum Repeat { Once, Counted, UntilEnd };
  const char* name;  // "pipe", "set"; "" for the lone first record
  std::span<const DataItem> items;
  Repeat repeat = Once;
  const char* count = nullptr;
  int extra = 0;
  int first = 1;  // the number of the first record
};

using DataLayout = std::span<const DataRecord>;

// Where one item stands in a layout.
struct ItemPlace {
  const DataRecord* record = nullptr;
  int number = 0;  // the record's number, for a repeated record
  const DataItem* item = nullptr;
  int index = 0;  // within a table item, from 1; 0 for a single item
  bool starts_record = false;

  std::string name() const;   // "D", "H1(3)"
  std::string where() const;  // "D of pipe 2", "YD of set 1", "H1(3)"
};

// Walks a layout item by item, as the reads take the items: the place of
// the next item, then a step past it with its text (a count item's text
// gives the number of records that it counts).
class LayoutCursor {
 public:
  explicit LayoutCursor(DataLayout layout);
  // The next item's place; none past the layout's last item.
  std::optional<ItemPlace> next() const;
  void advance(std::string_view text);
  // At the start of a layout whose first record repeats to the data end:
  // past `records` of them, as though they had been read.
  void skip_records(int records);

 private:
  void settle();  // skips records that stand no time, and the layout's end
  bool counts_item(std::string_view name) const;  // some record counts by this item
  DataLayout layout_;
  std::size_t record_ = 0;
  int repeat_ = 0;  // records of this kind done
  std::size_t item_ = 0;
  int index_ = 0;   // within a table item, from 0
  std::vector<std::pair<std::string, int>> counts_;  // count items read: name, value, latest last
};

// A record's items, "Z reservoir elevation (m), L length (m)"; brief, by
// name and unit alone, "Z (m), L (m)"; units in `system`.
std::string record_items_text(const DataRecord& record, bool brief = false, UnitSystem system = UnitSystem::Either);

// The layout as --help lists it: one line per record, each item with its
// meaning and unit (both forms of a unit the data decide), and a last line
// naming the item that settles them.
std::string layout_text(DataLayout layout);

// ---- Recorded results -----------------------------------------------------------
//
// What a program computes along the way, for --csv, --json and --plot: its
// key results (printed with result()) and its series, recorded row by row
// with record(): every table its report prints, and the steps of its
// iterations and marches where the report shows only their end. Values are
// the stored singles, not their printed digits.

// A key result: its name, meaning and unit, declared once as a named object
// that result() prints and records, and the program's list of results names:
//   constexpr ResultItem kYCR{"YCR", "critical depth", "m"};
struct ResultItem {
  const char* name;
  const char* meaning;
  const char* unit = "";
};

// A column of a series, as its table heads it, with its unit.
struct Column {
  const char* name;
  const char* unit = "";
};

// A series: a name for exports ("profile"), a title for people, its columns.
struct Series {
  const char* name;
  const char* title;
  std::span<const Column> columns;
};

// One recorded row of a series, in the data set it belongs to (0: the run
// has one).
struct RecordedRow {
  const Series* series;
  int set = 0;
  std::vector<float> values;
};

// ---- Built-in data ----------------------------------------------------------

// One data line and where it came from, for error messages.
struct DataLine {
  std::string text;
  int number = 0;  // line number within its source, from 1
};

// Where an item of the data list stands: its line, its place on that line,
// and its number counted from the first item of the list.
struct DataPlace {
  int line = 0;     // line number within the source, from 1 (0: past the last line)
  int item = 0;     // place on its line, from 1 (0: past the last line, or on a line that cannot be split)
  long number = 0;  // place in the whole list, from 1
};

// An item not yet read, as the note on left-over items names it.
struct UnreadItem {
  std::string text;  // the item as a message shows it (shown_item), or what is wrong with its line
  DataPlace place;
  bool splits = true;  // false: a line that cannot be split, counted as one item
};

// An item of a data line: its text (a quoted item's without the quotes).
struct SplitItem {
  std::string text;
  bool quoted = false;
};

// A program's data items, read strictly in order across its lines. A line
// is checked when the reader first reaches it and its items are then taken
// one at a time, so the list costs its text and a few words beyond it; a
// line that cannot be split is a "Syntax error" at every read that reaches
// it. On a line, a '#' outside a quoted text that starts the line or
// follows a blank begins a comment to the line end.
// A data item's number as a read reads it: none for a quoted item or one
// that is no number; else its decimal, in double, and the single nearest it.
struct ReadNumber {
  bool number = false;
  double decimal = 0;
  float single = 0;
};

class DataList {
 public:
  // Built-in data: the program's lines, numbered from 1, source "DATA".
  explicit DataList(std::span<const std::string_view> lines);
  DataList(std::vector<DataLine> lines, std::string source);

  Real read_real();       // next numeric item, the single nearest it
  Int read_int();         // next numeric item, stored as an Int
  std::string read_text();  // next item: a quoted item's text, or as written

  bool exhausted();  // no item is left to read
  int items_left();  // how many items are not yet read
  // The first `max` items not yet read, in order; a line that cannot be
  // split stands as one entry and the list goes on after it.
  std::vector<UnreadItem> unread(int max) const;
  // The item the last read wanted, also when the list had none left.
  DataPlace wanted() const { return wanted_; }
  // Reads follow `layout` from here on: a fault at a read names the item it
  // wanted ("reading YD of set 1").
  void follow(DataLayout layout) {
    layout_.emplace(layout);
    layout_->skip_records(records_before_);
  }
  // The items here begin a layout's repeated record part way: `records`
  // of them were read elsewhere, so that a read names its item as the whole
  // data would ("YD of set 3"), and a data set is numbered so.
  void begin_after_records(int records) { records_before_ = records; }
  // The items not yet read, in order, each as written (to the first line
  // that cannot be split): what a study replaces one item of.
  std::vector<SplitItem> remaining_items() const;
  // The numbers of the items not yet read, in order, as remaining_items.
  std::vector<ReadNumber> remaining_numbers() const;
  // The k-th item read from here on takes the number `numbers[k]` holds
  // (where it holds one) in place of reading it again: for a list that
  // holds the same items as the one they were read from but some (a
  // study's runs, whose numbers are read once for them all).
  void take_numbers(std::shared_ptr<const std::vector<ReadNumber>> numbers) {
    numbers_ = std::move(numbers);
    numbers_from_ = cursor_.taken;
  }
  // The place in the layout of the item read last, its text as written,
  // and the decimal it wrote, in double (NaN for a text): what a number
  // read rounds to its single or its whole number.
  const std::optional<ItemPlace>& last_place() const { return last_place_; }
  std::string_view last_text() const { return last_.text; }
  double last_decimal() const { return last_decimal_; }
  // The number of the data set being read, for a layout whose record
  // repeats to the data end (wsprofile's sets); 0 otherwise.
  int data_set() const {
    return last_place_ && last_place_->record->repeat == DataRecord::UntilEnd ? last_place_->number : 0;
  }
  // The records of the items not yet read, one at a time as `layout` groups
  // them, each as the place of its first item and its items, each with its
  // place and its text as written (for the data warnings that come before
  // the run), to the layout's end or the first line that cannot be split.
  struct WrittenItem {
    ItemPlace place;
    std::string text;
    bool quoted = false;
  };
  void each_record(DataLayout layout,
                   const std::function<void(const ItemPlace& first, std::span<const WrittenItem> items)>& record) const;
  // Why the items not yet read cannot be run, or "": an item above the
  // largest value its layout says the program can work with.
  std::string refused(DataLayout layout) const;
  // The items not yet read that look like one number written with a
  // decimal comma ("9,81" read as 9 and 81), one warning text each (at most
  // three, and one counting the rest): a whole number where `layout` reads
  // a real, then, after a comma alone, two or three digits; only where the
  // items overrun the layout by no more than such pairs can explain.
  std::vector<std::string> decimal_commas(DataLayout layout) const;
  const std::string& source() const { return source_; }

  // Numbers written with their unit (number_with_unit: "900 L/s", "300mm"),
  // a unit right after its number only where it is one (else "8x" is not a
  // number, as it always was),
  // each converted by `convert` into its item's unit in the system the data
  // settle for it (settled_systems; the item that settles them converted
  // first, its unit saying which system) and put in its place as the
  // shortest decimal that reads back to the single it is stored as: from
  // then on the list holds the data as if converted by hand to those digits,
  // and a number without a unit reads as it always did. Made before the
  // first read; a quoted item, a text item (UNIT) and the items past the
  // layout's last are left as written. Where no item can hold a unit (one
  // look at the text), nothing is done and the converter is not called.
  // Returns "" or why the data cannot be run, naming the first item that
  // could not be converted: "in data.dat line 3, item 2: Q of pipe 1:
  // \"kg\" is a mass; a discharge is wanted, such as ...", also for a unit
  // on a whole number (a count, a number of steps); the list is then left
  // as it was.
  std::string convert_units(DataLayout layout, const UnitConverter& convert);
  // The items that convert_units converted, in order, each with its place
  // and its text as written ("900 L/s"): --print-data's comments.
  struct ConvertedItem {
    DataPlace place;
    std::string written;
  };
  const std::vector<ConvertedItem>& converted() const { return converted_; }

 private:
  friend DataList data_file(std::string text, std::string source);
  struct FileText {};
  DataList(FileText, std::string text, std::string source);  // a data file's text

  struct Line {
    std::size_t begin = 0;  // in text_
    std::size_t size = 0;
    int number = 0;
  };
  // Where the reader stands: the line after the current one, and the
  // items of the current one not yet taken.
  struct Cursor {
    std::size_t next = 0;  // a file: where its next line starts in text_; given lines: the next index in lines_
    int number = 0;        // a file: the number of the current line
    Line line;             // the current line
    std::size_t at = 0;    // where its next item starts, within it
    bool in_line = false;  // the current line has an item left
    int item = 0;          // items taken from the current line
    long taken = 0;        // items taken from the list
  };
  struct Item {
    std::string_view text;
    bool quoted = false;
    DataPlace place;
  };
  enum class Fill { Ready, End, Bad };
  // Moves `c` on to a line with an item left; at a line that cannot be
  // split, Bad with that line and what is wrong with it, `c` before it.
  Fill fill(Cursor& c, Line& bad, std::string& why) const;
  std::string_view text_of(const Line& line) const { return std::string_view(text_).substr(line.begin, line.size); }
  bool next_line(Cursor& c) const;  // to the following line; false past the last
  Item take(Cursor& c) const;       // the next item of the current line
  // Each item not yet read, in order, to the first line that cannot be split.
  template <class Each>
  void each_remaining(const Each& each) const;
  const Item& next();
  const Item& next_number(std::string& form);  // the next item, which must be numeric
  std::string where(const Item& item) const;
  // " (reading YD of set 1)": the item wanted next, or the one at `place`;
  // "" without a layout or past its end.
  std::string reading() const;
  static std::string reading(const std::optional<ItemPlace>& place);
  // What a read that met the data's end says of the record it read in:
  // "; set 2 is one item short", and ": a trailing comma on line 2?" where
  // `trailing`, the data's last item being the empty one that a comma at
  // the end of its line leaves. `place` is the item the read wanted,
  // `after` the layout past it; "" for a record that later records follow
  // and that is not named (the read names the item already).
  std::string shortfall(const ItemPlace& place, LayoutCursor after, bool trailing) const;

  std::string text_;         // every line's text
  std::vector<Line> lines_;  // the given lines; none for a file, whose lines are found as the reader goes
  bool file_ = false;
  std::string source_;
  Cursor cursor_;
  Item last_;
  DataPlace wanted_;
  std::optional<LayoutCursor> layout_;
  int records_before_ = 0;
  std::shared_ptr<const std::vector<ReadNumber>> numbers_;  // take_numbers
  long numbers_from_ = 0;
  // The number take_numbers gave the item read last, nullptr where none.
  const ReadNumber* known_number() const;
  std::optional<ItemPlace> last_place_;  // the place of the item read last
  double last_decimal_ = 0;              // its decimal
  std::vector<ConvertedItem> converted_;
  // The layout whose units convert_units converted the text into: the text
  // holds no number with a unit it would take, so a second look finds none.
  const DataRecord* units_converted_for_ = nullptr;
};

// The data list of a data file's text. Its lines end with LF, CR LF or CR;
// a byte-order mark at its start is skipped; blank lines and comments hold
// no items; lines are numbered as in the file.
DataList data_file(std::string text, std::string source);

// A numeric item's text as the data list reads it ("20!", "1D3", ".5"),
// in the form the C library reads ("E" exponent, no type mark); "" where
// the data list does not read it as a number ("0x10", "inf", " 8").
std::string numeric_form(std::string_view text);

// Splits one data line into items (quoted or not); a fault on a bad line.
std::vector<SplitItem> split_data_line(std::string_view line, const std::string& where);

// The unit system in which each of `items` (the data's items in order) is
// read, as the data settle it: its data set's own (a record that repeats to
// the data end), else the run's (settled by the first item that settles
// units outside such a record), else Unsettled. One for each item the
// layout takes, in order.
std::vector<UnitSystem> settled_systems(DataLayout layout, std::span<const SplitItem> items);

// A number written with its unit: the number (as numeric_form reads it, a
// type mark too) and then the unit, after blanks or right after it, itself
// without a blank or a control character: "900 L/s", "300mm", "1e-6 m^2/s",
// "15 degC", "20! m". None for anything else: a number alone, "2 m 3", "m".
struct NumberWithUnit {
  double value = 0;
  std::string_view unit;
  bool spaced = false;  // a blank between them
};
std::optional<NumberWithUnit> number_with_unit(std::string_view text);

// An item's text as a message shows it: in double quotes, every byte that
// is not printable ASCII escaped (\x00, \t, \e for an escape, \\ for a
// backslash; a character beyond ASCII by its code point, \u00a0; a byte
// that is not valid UTF-8, \xff), and past 40 characters cut, with
// "... (N bytes)" after it.
std::string shown_item(std::string_view text);

// A text for a document that holds UTF-8 alone (a JSON export): the text
// itself where it is valid UTF-8, else escaped as shown_item escapes it,
// whole and without the quotes ("\xff\xfe").
std::string utf8_text(std::string_view text);

// ---- Output -------------------------------------------------------------------

// The separators of a print statement: nothing between two items
// (Semicolon), a move to the start of the next print zone (Comma), the end
// of the line (Newline).
enum Sep { Semicolon, Comma, Newline };

inline constexpr int kZoneWidth = 14;

// The output goes out in chunks of about this size as it is printed, so a
// run of any length holds little of it.
inline constexpr std::size_t kOutputChunk = 64 * 1024;

// Thrown when the output could not be written in the middle of a run: the
// run ends at once as a failure, "the output could not be written".
struct OutputLost {};

// Far beyond any real case: the steps a march may take before it is stopped.
inline constexpr long kMarchStepLimit = 10'000'000;

// `n` blanks.
std::string spaces(int n);

// A move to column `col` within a print statement (pads with blanks until
// col - 1 characters stand on the line; never moves back).
struct Tab {
  int col;
};
inline Tab tab(int col) { return {col}; }

// One item of a print statement: a text, a number in free format (a Real,
// or a double, which is stored as a Real first; an Int), a separator or a tab.
class PrintItem {
 public:
  PrintItem(std::string_view text) : kind_(Kind::Text), text_(text) {}  // NOLINT
  PrintItem(const char* text) : PrintItem(std::string_view(text)) {}   // NOLINT
  PrintItem(const std::string& text) : PrintItem(std::string_view(text)) {}  // NOLINT
  PrintItem(Real value) : kind_(Kind::Number), number_(value.single()) {}  // NOLINT
  PrintItem(double value) : PrintItem(Real(value)) {}                       // NOLINT
  PrintItem(Int value) : kind_(Kind::Number), number_(static_cast<float>(static_cast<int>(value))) {}  // NOLINT
  PrintItem(int value) : PrintItem(Int(value)) {}                                                      // NOLINT
  PrintItem(Sep sep) : kind_(Kind::Separator), sep_(sep) {}  // NOLINT
  PrintItem(Tab tab) : kind_(Kind::Tab), col_(tab.col) {}    // NOLINT

 private:
  friend class Console;
  friend PrintItem result(const ResultItem& item, Real value);
  enum class Kind { Text, Number, Separator, Tab };
  Kind kind_;
  std::string_view text_;
  float number_ = 0;
  Sep sep_ = Semicolon;
  int col_ = 0;
  const ResultItem* result_ = nullptr;  // the key result this number is, if any
};

// A key result, printed as any number is and recorded, with the text it is
// printed as and its declaration's name, meaning and unit, for the check of
// the run against the accurate answer and for the exports:
//   c.print("YCR=", result(kYCR, YCR));
inline PrintItem result(const ResultItem& item, Real value) {
  PrintItem printed(value);
  printed.result_ = &item;
  return printed;
}

// A number printed in free format, where a result's decimals are asked.
inline constexpr int kFreeFormat = -1;

// What a console reports as it runs, to the recorder it is given: every
// data item read (its place in the layout, its text as written, the single
// stored and the decimal written, in double) and every key result printed (the data set it belongs to, the
// single, the text printed without the blanks around it, and the decimals
// of its template, or kFreeFormat).
class Recorder {
 public:
  virtual void item_read(const std::optional<ItemPlace>& place, std::string_view text, float single, double decimal,
                         bool is_text) = 0;
  virtual void result_printed(const ResultItem& item, int set, float value, std::string_view printed,
                              int decimals) = 0;

 protected:
  ~Recorder() = default;
};

// The console a program runs against: its output (with a column counter),
// its data list, the clock and the keyboard.
class Console {
 public:
  using Clock = std::function<std::tm()>;   // local time now
  using KeyWait = std::function<void()>;    // returns once a key is pressed

  Console(DataList data, std::ostream& out, Clock clock, KeyWait key);

  // One print statement: its items in order, adjacent unless a Comma stands
  // between them (a Semicolon may stand there too, and changes nothing); the
  // line ends after the last item unless the statement ends with a
  // separator (Semicolon or Comma: the line goes on; Newline: it has just
  // ended). print() alone is a blank line.
  //   c.print("Q,B,M,G=", Q, B, M, G);     ->  Q,B,M,G= 8  2  1.2  9.8
  //   c.print("Q(I)=", Semicolon);          ->  Q(I)=   (the line goes on)
  // All items are evaluated before the first is printed: keep an item whose
  // evaluation prints, or changes another item, in a statement of its own.
  template <class... Items>
  void print(const Items&... items) {
    print_items({PrintItem(items)...});
  }
  // One print-using statement: the template, used again for each value in
  // turn, and the line end unless the values end with Semicolon.
  //   c.print_using("     ###.###", Y, E, Semicolon);
  template <class... Values>
  void print_using(std::string_view tmpl, const Values&... values) {
    static_assert((!std::is_convertible_v<const Values&, std::string_view> && ...),
                  "a print-using statement formats numbers: print a text with print()");
    print_using_items(tmpl, {PrintItem(values)...});
  }

  std::string date_text();  // "MM-DD-YYYY"
  std::string time_text();  // "HH:MM:SS"
  void wait_key();          // writes out the output (OutputLost if it cannot), then waits

  // One read statement: the next items of the data list into the variables
  // in order, each by its type (Real, Int, or std::string for a text).
  //   c.read(Q, B, M, G);
  template <class... Vars>
  void read(Vars&... vars) {
    past_end();
    (read_into(vars), ...);
  }
  bool data_exhausted() { return data_.exhausted(); }
  DataList& data() { return data_; }

  // Counts one step of a march that has no step limit of its own; past the
  // march limit the run stops with "Step limit reached" instead of running on.
  void march_step();
  void set_march_limit(long limit) { march_limit_ = limit; }

  // The end of the run, with exit status 0. At the last statement it
  // returns, and the run returns with it; in the middle of the run, where a
  // program stops early, `return c.end_program();`. Nothing unwinds the
  // stack of a normal end (a study ends thousands of runs). A statement
  // that prints, reads, records or waits after the end stops the run there
  // (ProgramEnd), so nothing after the end reaches the report.
  void end_program() { ended_ = true; }
  bool ended() const { return ended_; }

  // The report goes nowhere (a study's runs, which keep their key results
  // alone): from here on a print statement formats only what it must, each
  // key result as it prints it (recorded as ever) and a number that is not
  // finite (a free-format one stops the run), and writes nothing. Every
  // fault a print can give comes as it would.
  void drop_report() { report_dropped_ = true; }

  // Writes the buffered output; false if it could not be written. The
  // buffer is also written whenever it passes kOutputChunk, and a failure
  // then is OutputLost.
  bool flush();

  // One row of a series, recorded when an export is asked for (else nothing
  // is kept): c.record(kProfile, X, Y, E, FM). The values are stored as the
  // singles they are; a double with no single (a quotient by zero, a value
  // past the single range) is kept as NaN or infinity, which the exports
  // write as no value: recording never stops a run that exporting asked for.
  // Every row is kept, unless a caller that keeps no more than some number
  // says so (set_row_limit); past that `rows_overflowed` says so.
  template <class... Values>
  void record(const Series& series, const Values&... values) {
    past_end();
    if (rows_ == nullptr) return;
    if (rows_->size() >= row_limit_) {
      rows_overflowed_ = true;
      return;
    }
    rows_->push_back({&series, data_.data_set(), {recorded_single(values)...}});
    if (row_hook_) {
      const double given[] = {given_value(values)...};
      row_hook_(rows_->back(), given);
    }
  }
  static float recorded_single(Real value) { return value.single(); }
  static float recorded_single(Int value) { return static_cast<float>(static_cast<int>(value)); }
  static float recorded_single(double value);
  static double given_value(Real value) { return value.single(); }
  static double given_value(Int value) { return static_cast<int>(value); }
  static double given_value(double value) { return value; }
  void set_row_limit(std::size_t limit) { row_limit_ = limit; }
  bool rows_overflowed() const { return rows_overflowed_; }
  void record_rows_to(std::vector<RecordedRow>* rows) { rows_ = rows; }
  // Called with each row as it is recorded and the values it was given, in
  // double before they were stored as singles: where the application adds
  // columns of its own worked out from a method's figures.
  using RowHook = std::function<void(RecordedRow& row, std::span<const double> given)>;
  void on_row(RowHook hook) { row_hook_ = std::move(hook); }
  // The fault that stopped the run, as its error line says it ("" if none).
  const std::string& fault() const { return fault_; }
  const std::string& fault_name() const { return fault_name_; }

  // Reports the run to `recorder` from here on: every data item read (named
  // by the data layout) and every key result printed. At most
  // kRecordedItems items are reported; past that `record_overflowed` says so.
  void record_to(Recorder* recorder) { record_ = recorder; }
  static constexpr std::size_t kRecordedItems = 1'000'000;
  bool record_overflowed() const { return record_overflowed_; }

 private:
  // A statement after end_program ends the run where it stands.
  void past_end() const {
    if (ended_) throw ProgramEnd{};
  }
  // Whether a print formats this number: always, unless the report is
  // dropped (drop_report).
  bool formats(const PrintItem& number) const;
  void print_items(std::initializer_list<PrintItem> items);
  void print_using_items(std::string_view tmpl, std::initializer_list<PrintItem> values);
  void read_into(Real& var) {
    var = data_.read_real();
    if (record_) record_item(var);
  }
  void read_into(Int& var) {
    var = data_.read_int();
    if (record_) record_item(Real(var));
  }
  void read_into(std::string& var) {
    var = data_.read_text();
    if (record_) record_item(0, &var);
  }
  void record_item(Real value, const std::string* text = nullptr);
  // A key result as printed: in free format (decimals kFreeFormat) or
  // through a template with `decimals` decimals.
  void record_result(const ResultItem& item, float value, std::string_view printed, int decimals);
  void put(std::string_view text);
  void put_blanks(int n);
  void wrote(std::size_t from);  // the buffer's text from `from` on was just appended: the column, a chunk out
  void write_out();  // flush(), or OutputLost
  // A template as parsed, from the few a program uses, each parsed once
  // (parsed_template below).
  void separate(Sep sep);

  DataList data_;
  std::ostream& out_;
  Clock clock_;
  KeyWait key_;
  std::string buffer_;
  int column_ = 0;  // characters on the current line
  struct ParsedTemplate {
    std::string text;
    NumericTemplate parsed;
    bool newline = false;  // its literal text holds one
  };
  const ParsedTemplate& parsed_template(std::string_view text);
  static constexpr std::size_t kTemplatesKept = 8;
  std::vector<ParsedTemplate> templates_;  // at most kTemplatesKept, the oldest replaced
  std::size_t next_template_ = 0;          // the one replaced next
  long march_steps_ = 0;
  long march_limit_ = kMarchStepLimit;
  Recorder* record_ = nullptr;
  RowHook row_hook_;
  std::size_t items_recorded_ = 0;
  bool record_overflowed_ = false;
  std::vector<RecordedRow>* rows_ = nullptr;
  std::size_t row_limit_ = static_cast<std::size_t>(-1);
  bool rows_overflowed_ = false;
  bool ended_ = false;
  bool report_dropped_ = false;
  std::string fault_;
  std::string fault_name_;  // the fault's message alone
  friend int run_method(const char* name, DataLayout layout, void (*run)(Console&), Console& console,
                        std::ostream& err);
};

// A program's method, as its worked example has it: the layout of the data
// items it reads, its built-in data lines, its procedure, and what it
// records as it runs: its key results and its series, the first series the
// main one, which --csv writes and a user would plot.
//   extern const Method critbisect_method{.layout = kLayout, .data = kData, .run = run,
//                                         .results = kResults, .series = kSeries};
// A method that reads no data gives no layout and no data; every method
// gives its procedure.
struct Method {
  DataLayout layout = {};
  std::span<const std::string_view> data = {};
  void (*run)(Console& console);
  std::span<const ResultItem> results = {};
  std::span<const Series> series = {};
};

// Runs a method on a console and ends the run: a value the layout refuses
// stops it before it starts; the output is flushed; a fault, output that
// could not be written or memory running out writes one line "NAME:
// message" on `err` and gives status 1. Returns the exit status.
int run_method(const char* name, DataLayout layout, void (*run)(Console&), Console& console, std::ostream& err);

}  // namespace console
