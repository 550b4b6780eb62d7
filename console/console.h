// The console run-time layer: the one library that every program links.
// Line output with free-format numbers, print zones and numeric templates,
// the built-in data list, the numeric model, and the end of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <iosfwd>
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

// Thrown by end_program and stop_program: the run ends with exit status 0.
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
  Real(double value);  // NOLINT: implicit on purpose, a store rounds to single
  Real(Int value);     // NOLINT
  operator double() const { return value_; }  // NOLINT
  float single() const { return value_; }

 private:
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
double pow(double x, double y);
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

// ---- Built-in data ----------------------------------------------------------

// One data line and where it came from, for error messages.
struct DataLine {
  std::string text;
  int number = 0;  // line number within its source, from 1
};

// A program's data items, read strictly in order across its lines. Lines are
// split into items when the cursor reaches them; a line that cannot be split
// is a "Syntax error" at that read.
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

 private:
  struct Item {
    std::string text;
    bool quoted = false;
    int line = 0;
    int index = 0;  // position within its line, from 1
  };
  const Item& next();
  const Item& next_number(std::string& form);  // the next item, which must be numeric
  enum class Fill { Ready, End, Bad };
  Fill fill();  // splits lines until one item is ready; Bad sets error_
  std::string where(const Item& item) const;

  std::vector<DataLine> lines_;
  std::string source_;
  std::size_t next_line_ = 0;
  std::vector<Item> pending_;
  std::size_t cursor_ = 0;
  std::string error_;  // why the line at next_line_ cannot be split
};

// The data lines of a data file's text: every line but blank ones and
// comments (first non-blank character '#'), numbered as in the file.
DataList data_file(std::string_view text, std::string source);

// Splits one data line into items (quoted or not); a fault on a bad line.
struct SplitItem {
  std::string text;
  bool quoted = false;
};
std::vector<SplitItem> split_data_line(std::string_view line, const std::string& where);

// ---- Output -------------------------------------------------------------------

// The separators of a print statement: nothing between two items
// (Semicolon), a move to the start of the next print zone (Comma), the end
// of the line (Newline).
enum Sep { Semicolon, Comma, Newline };

inline constexpr int kZoneWidth = 14;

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
  enum class Kind { Text, Number, Separator, Tab };
  Kind kind_;
  std::string_view text_;
  float number_ = 0;
  Sep sep_ = Semicolon;
  int col_ = 0;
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
  void wait_key();          // flushes the output, then waits

  // One read statement: the next items of the data list into the variables
  // in order, each by its type (Real, Int, or std::string for a text).
  //   c.read(Q, B, M, G);
  template <class... Vars>
  void read(Vars&... vars) {
    (read_into(vars), ...);
  }
  bool data_exhausted() { return data_.exhausted(); }
  DataList& data() { return data_; }

  // Counts one step of a march that has no step limit of its own; past the
  // march limit the run stops with "Step limit reached" instead of running on.
  void march_step();
  void set_march_limit(long limit) { march_limit_ = limit; }

  // The end of the run, with exit status 0: at the last statement, or in the
  // middle of the run where a program stops early.
  [[noreturn]] void end_program();

  // Writes the buffered output; false if it could not be written.
  bool flush();

  // Transitional per-item calls, until every program prints by statement.
  void print_text(std::string_view text, Sep sep) { print(text, sep); }
  void print_int(Int value, Sep sep) { print(value, sep); }
  void print_real(Real value, Sep sep) { print(value, sep); }
  void print_using(std::string_view tmpl, Real value, Sep sep) { print_using_items(tmpl, {value, sep}); }
  void print_using(std::string_view tmpl, std::initializer_list<Real> values, Sep sep) {
    for (Real v : values) print_using_items(tmpl, {v, Semicolon});
    print(sep);
  }
  void tab_to(int col) { print(tab(col), Semicolon); }
  Real read_real() { return data_.read_real(); }
  Int read_int() { return data_.read_int(); }
  std::string read_text() { return data_.read_text(); }
  [[noreturn]] void stop_program() { end_program(); }

 private:
  void print_items(std::initializer_list<PrintItem> items);
  void print_using_items(std::string_view tmpl, std::initializer_list<PrintItem> values);
  void read_into(Real& var) { var = data_.read_real(); }
  void read_into(Int& var) { var = data_.read_int(); }
  void read_into(std::string& var) { var = data_.read_text(); }
  void put(std::string_view text);
  void separate(Sep sep);

  DataList data_;
  std::ostream& out_;
  Clock clock_;
  KeyWait key_;
  std::string buffer_;
  int column_ = 0;  // characters on the current line
  long march_steps_ = 0;
  long march_limit_ = kMarchStepLimit;
};

// The system's local time, and the keyboard wait of standard input: one key
// without echo on a terminal; otherwise one byte, returning at once at the
// end of input or on an error.
std::tm system_clock_now();
void wait_key_on_stdin();

// ---- Programs -----------------------------------------------------------------

// A program of the suite: its name, what it computes (one line, for --help),
// the data items it reads in order and what each means, its built-in data
// lines and its procedure.
struct Program {
  const char* name;
  const char* summary;
  const char* items;  // e.g. "Q discharge, B bottom width, M side slope, G gravitational acceleration"
  std::span<const std::string_view> data;
  void (*run)(Console& console);
};

// Runs a program on a console and ends the run: the output is flushed, a
// fault writes "NAME: message" on `err`. Returns the exit status.
int run_program(const Program& program, Console& console, std::ostream& err);

// The built-in data as a data file: a '#' line naming the items, then the
// data lines, in the form that data_file reads back unchanged.
std::string print_data_text(const Program& program);

// The executable's main: no arguments (the built-in data), --data FILE
// (FILE's data lines; "-" is standard input), --print-data, or --help.
int program_main(const Program& program, int argc, char** argv);

}  // namespace console
