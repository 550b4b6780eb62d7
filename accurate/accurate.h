// Accurate answers for the suite's programs: for each key result that a
// program prints, the accurate value of the same physical problem in double
// precision, the bound the program's classic method is allowed on that run's
// data (its last bracket, its step's own bias, single-precision rounding,
// the printed digits), and a one-line reason made from the data's figures.
// Standard library only: the programs link it, the console prints its rows.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace accurate {

// ---- One run, as the program read and printed it --------------------------

// A data item as the program read it: named as its layout names it.
struct Item {
  const char* name = "";  // "Q", "Z", "H1"
  int index = 0;          // within a table item, from 1; 0 for a single item
  int number = 0;         // the record's number for a repeated record (pipe 2, set 3); 0 otherwise
  double decimal = 0;     // a number item: the decimal written (9.806)
  double single = 0;      // a number item: the single the program stored
  std::string text;       // a text item's text
};

// A key result as the report printed it.
struct Result {
  const char* name = "";  // "YCR"
  int group = 0;          // the data set it belongs to, for a program that reads several; 0 otherwise
  double value = 0;       // as stored, a single
  std::string printed;    // as printed, without the blanks around it (".9613037", "%1000.000")
  // How it was printed: in free format (seven significant digits with the
  // trailing zeros dropped, so "8", "692" and "402.32" are seven-digit
  // figures), or through a template with this many decimals.
  static constexpr int kFreeFormat = -1;
  int decimals = kFreeFormat;
  // What it is and its unit, as the program declares the result ("critical
  // depth", "m"; "" for a pure number).
  const char* meaning = "";
  std::string unit = "";  // in the unit system of the run's data: "m", not "m or ft"

  double printed_value() const;  // the printed number ("%" dropped)
  // Half a unit of its last digit as printed: of the seventh significant
  // digit in free format, of the last decimal of a template.
  double half_unit() const;
};

// A run as the checks and the pictures view it: the data items it read
// and the key results it printed. The look-ups by name go
// through an index of the items (by name, record and table entry) and of
// the results (by name and group), built at the first look-up after either
// list last changed its size or storage, so that a check of a long run
// costs no more per look-up than a short one. An item or result renamed in
// place, keeping both lists' sizes, is not a thing a recording does: a
// look-up after it may not see the change. Look-ups on one RunView are
// not for several threads at once.
struct RunView {
  std::vector<Item> items;
  std::vector<Result> results;
  // A declared unit in the unit system its data settled, for the units of
  // the reasons: unit("m or ft") is "m", "ft", "consistent units", or the
  // declared form where nothing is known (no `units`).
  std::function<std::string(std::string_view declared)> units;
  std::string unit(std::string_view declared) const { return units ? units(declared) : std::string(declared); }

  // The item named so in record `number` (0: the lone records), table entry
  // `index` (the first such, if several); nullptr if the run has none.
  const Item* item(std::string_view name, int number = 0, int index = 0) const;
  // Its decimal or stored single; an item the run lacks is a std::out_of_range.
  double decimal(std::string_view name, int number = 0, int index = 0) const;
  double single(std::string_view name, int number = 0, int index = 0) const;
  std::string text(std::string_view name, int number = 0) const;
  // The first result named so in `group`; nullptr if it was not printed.
  const Result* result(std::string_view name, int group = 0) const;
  // Every item or result named so, in the order read or printed, in every
  // record and group (a scan of the list).
  std::vector<const Item*> items_named(std::string_view name) const;
  std::vector<const Result*> results_named(std::string_view name) const;
  // The last result named so, in any group (a program's last pass, or its
  // answer after its passes); nullptr if none was printed.
  const Result* last_result(std::string_view name) const;
  // The groups of the results, in order (one 0 for a program with one data set).
  std::vector<int> groups() const;

 private:
  struct Index;
  const Index& index() const;
  mutable std::shared_ptr<const Index> index_;
};

// Within its scope, every name looked up in a RunView on this thread (an
// item's by item, decimal, single or text; a result's by result) is noted
// here, so that a test can hold a program's checks and pictures to the
// names its layout and its results declare: an item renamed in one place
// and not the other fails that test, not a user's run.
class NameLog {
 public:
  NameLog();
  ~NameLog();
  NameLog(const NameLog&) = delete;
  NameLog& operator=(const NameLog&) = delete;
  std::set<std::string> items, results;

 private:
  NameLog* saved_;
};

// ---- What a check finds --------------------------------------------------------

// What a row says of its printed result, at a tolerance (a fraction: 0.01
// for 1 %) of the accurate answer:
//   Ok       within the method's bound and within the tolerance;
//   Coarse   within the method's bound but farther off than the tolerance:
//            the classic method is too coarse for these data;
//   Outside  outside its bound, or no accurate answer, or a reason that shows
//            a figure that is not finite ("-inf", "nan"): the method broke
//            down or does not apply, or the check cannot vouch for it.
// A comparison of two models is Ok or Outside by its bound alone, and so is
// a row whose accurate answer is 0, which has no relative size, or whose
// difference is within its rounding noise.
enum class Status { Ok, Coarse, Outside };

struct Row {
  std::string quantity;  // "critical depth YCR"
  std::string result;    // the key result it checks, by name: "YCR"
  std::string unit;      // "m"; "" for a pure number
  int group = 0;         // the data set, for a program that reads several
  std::string printed;   // as the report printed it
  double printed_value = 0;
  std::optional<double> accurate;  // none: the physical problem has no answer here (see reason)
  double allowed = 0;    // the bound on |printed - accurate| the method is allowed
  std::string reason;    // one line, from the data's own figures
  // A comparison with another model of the same physics (Colebrook-White
  // beside an explicit friction relation, a cubic beside a parabola), not
  // an error bound: only its bound, not its size, makes a warning.
  bool comparison = false;
  // A difference this small is the single-precision rounding of a value
  // near 0, whatever its relative size: absolute, where no relative
  // tolerance means anything (a moment of 2e-15 N m).
  double noise = 0;

  double difference() const { return accurate ? printed_value - *accurate : 0; }
  // A finite accurate answer and bound, and the printed value within
  // `allowed` of it: within the method's bound, whatever its size (see status).
  bool ok() const;
  // Its status at the run's tolerance, set once where the check is run
  // (run_check); every table, warning and export shows this one.
  Status status = Status::Outside;
};

// A row's status at `tolerance`, as above: what run_check stores in each row.
Status status(const Row& row, double tolerance);
const char* status_name(Status status);  // "ok", "COARSE", "OUTSIDE"
// Whether a text shows a figure that is not finite, as printf writes one
// ("inf", "-inf", "nan", "INF", "-nan(0x8000)"), not a word that holds those
// letters ("infinite", "finance").
bool shows_non_finite(std::string_view text);

// A program's check: its rows for one run.
using Check = std::vector<Row> (*)(const RunView& run);
// A check run so that it ends, with rows, on any data: within a limit of
// work (kCheckWork for each data set of the run), and a check that throws
// (a tool without an accurate answer, an item the run lacks) turned into a
// row without an accurate answer for the last printed result of each name
// in each data set, its reason saying why; each row's status set at
// `tolerance` (a fraction: 0.01 for 1 %). Every caller of a check uses it.
inline constexpr long kCheckWork = 500'000;
std::vector<Row> run_check(Check check, const RunView& run, double tolerance);
// A program's data warnings: what the data of one record make the method
// mean that a user cannot have meant (a negative width, a start below the
// end), each one line naming the item and its value; run before the run.
using DataWarnings = std::vector<std::string> (*)(const RunView& record);

// A row for a result: its unit and printed value from `result`, its quantity
// ("critical depth YCR", as the check's table words it), `accurate` and
// `allowed` as given.
Row row(const Result& result, std::string quantity, std::optional<double> accurate, double allowed,
        std::string reason);
// The same for a result declared in either of two units ("m or ft"), with
// the one its data choose ("m"); any other unit is a std::logic_error.
Row row(const Result& result, std::string quantity, std::string unit, std::optional<double> accurate, double allowed,
        std::string reason);

// Where a march of equal steps ended. A program that sums its step into its
// clock in single precision (T = T + H) drifts from the time its steps
// reach: the accurate answer, and the method's bias, are taken at `steps`
// times the step as the program holds it, and the label says both where
// they differ in the clock's single.
struct Reached {
  long steps = 0;     // round(clock / step); 0 for a clock or step that is not positive
  double at = 0;      // steps * step
  bool drifted = false;
  std::string label;  // "909 s", or "909 s (the program's sum of its 3030 steps: 908.9753 s)"
};
Reached reached(double clock, double step, const std::string& unit);

// ---- Numerical tools, all in double ---------------------------------------------
// Each tool ends by a bound it states: a root finder when its bracket holds
// no double inside, a quadrature after a number of evaluations, a march
// after a number of steps. What they do is counted, so that a caller can
// bound a whole check's work, and their tolerances can be tightened at
// once, so that a test can compare a check with a finer one.

// Thrown where a tool cannot give an accurate answer within its bounds (a
// quadrature unresolved when its evaluations are spent, a march of too many
// steps, a check past its limit of work): what() says why, in words a
// check's reason can quote.
struct NoAnswer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The work the tools have done on this thread: one unit for each value of a
// function they are given (a root finder's, a bracket's, a quadrature's,
// Simpson's) and for each rate a march's step evaluates.
long work_done();

// Within its scope, a tool on this thread throws NoAnswer once the work
// done since the scope began passes `limit` (of nested limits the one that
// ends first holds).
class WorkLimit {
 public:
  explicit WorkLimit(long limit);
  ~WorkLimit();
  WorkLimit(const WorkLimit&) = delete;
  WorkLimit& operator=(const WorkLimit&) = delete;

 private:
  long saved_;
};

// Within its scope, every tolerance of the tools on this thread is `factor`
// (0 < factor <= 1) times its own: a root's width and a quadrature's error;
// a check that halves a march's step until two marches agree scales its
// agreement by fineness() too.
class Finer {
 public:
  explicit Finer(double factor);
  ~Finer();
  Finer(const Finer&) = delete;
  Finer& operator=(const Finer&) = delete;

 private:
  double saved_;
};
double fineness();  // the factor now: 1 outside every Finer

// Within its scope, with `wanted` false, a check on this thread may leave
// out of its rows' reasons what it works out for a reason alone (for a
// caller that shows none): its rows' answers, their statuses and the work
// it counts against a WorkLimit stay what they are with the reasons.
class Reasons {
 public:
  explicit Reasons(bool wanted);
  ~Reasons();
  Reasons(const Reasons&) = delete;
  Reasons& operator=(const Reasons&) = delete;

 private:
  bool saved_;
};
bool reasons_wanted();  // true outside every Reasons(false)

// The root of f in [lo, hi] (either order) by bisection, to a width of
// `width` (default: 1e-12 of the root's size), or until no double lies
// inside the bracket: at most 2100 halvings, as the width of a bracket that
// holds a double inside lies between 2^1025 and 2^-1074. The result is the
// last bracket's midpoint. Precondition: f changes sign over the bracket (an
// end where f is 0 is the root); a bracket without a sign change, or an f
// that is NaN at an end, is a std::invalid_argument.
double find_root(const std::function<double(double)>& f, double lo, double hi, double width = 0);

// A bracket [lo, hi] of a sign change of f, grown from [a, b] (0 < a < b) by
// doubling b and halving a until f(a) and f(b) differ in sign; none when no
// sign change shows between 1e-30 and 1e30 (the root does not exist). At
// most 200 steps of each end, 400 values of f.
std::optional<std::pair<double, double>> bracket_out(const std::function<double(double)>& f, double a, double b);

// The root of f near a finite positive `guess`, none if no sign change shows
// (or the guess is not one): bracket_out from [guess / 2, 2 guess], then
// find_root over the bracket grown, to width(lo) of its lower end lo (no
// width: find_root's own, 1e-12 of the root's size). At most 400 values of f
// for the bracket and 2102 for the root.
std::optional<double> root_near(const std::function<double(double)>& f, double guess,
                                double (*width)(double lo) = nullptr);

// The integral of f over [a, b] (either order) by globally adaptive
// Gauss-Kronrod (7-15) quadrature: the interval of the largest error
// estimate is halved until the estimates sum to at most `tol` (or to the
// rounding floor, 1e-14 of the integral of |f|), no interval is left to
// halve, or `max_evaluations` values of f are spent (15 an interval). The
// ends themselves are never evaluated, so an integrable singularity there
// is resolved. A value of f that is not finite makes the value NaN.
struct Quadrature {
  double value = 0;       // the estimate
  double error = 0;       // its error estimate: |Kronrod - Gauss|, summed over the intervals
  long evaluations = 0;   // values of f taken
  bool resolved = false;  // the error estimate met the tolerance
};
inline constexpr long kQuadratureEvaluations = 60'000;
Quadrature quadrature(const std::function<double(double)>& f, double a, double b, double tol = 1e-12,
                      long max_evaluations = kQuadratureEvaluations);

// The value of quadrature(f, a, b, tol): one the evaluations could not
// resolve is a NoAnswer naming the error reached; a value of f that is not
// finite gives NaN, for the caller to test.
double integrate(const std::function<double(double)>& f, double a, double b, double tol = 1e-12);

// The composite Simpson rule on n (even) intervals of [a, b], in double with
// exact nodes: the method itself, to measure its own bias. n + 1 values of f.
double simpson(const std::function<double(double)>& f, double a, double b, int n);

// The state of a small system of equations (a level; a head and a
// velocity), held in place: a march of many steps allocates nothing. At
// most kMost values; more is a std::length_error.
class State {
 public:
  static constexpr std::size_t kMost = 4;
  State() = default;
  State(std::initializer_list<double> values) {
    // Each value once; one past kMost throws.
    for (double v : values) push_back(v);
  }
  explicit State(std::size_t n, double value = 0) {
    // n values; one past kMost throws.
    for (std::size_t i = 0; i < n; ++i) push_back(value);
  }
  void push_back(double value) {
    if (size_ == kMost) throw std::length_error("a State holds at most 4 values");
    values_[size_++] = value;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double& operator[](std::size_t i) { return values_[i]; }
  double operator[](std::size_t i) const { return values_[i]; }
  double* begin() { return values_; }
  double* end() { return values_ + size_; }
  const double* begin() const { return values_; }
  const double* end() const { return values_ + size_; }

 private:
  double values_[kMost] = {};
  std::size_t size_ = 0;
};
using Rates = std::function<State(double t, const State& y)>;
using Step = State (*)(const Rates& f, double t, const State& y, double h);

// One step of size h of the classical fourth-order Runge-Kutta scheme.
State rk4_step(const Rates& f, double t, const State& y, double h);

// One step of size h of Heun's second-order scheme, as the marching programs
// take it: the mean of the rate at the start and the rate at the end that
// the first rate predicts.
State heun_step(const Rates& f, double t, const State& y, double h);

// The state at time `to` from y at time `from`, by steps of `step` of size
// h > 0 (backwards when to < from), the last one ending on `to` exactly:
// ceil(|to - from| / h) steps (a last step within 1e-9 h of a whole one is
// taken as whole). A march of more than kMarchSteps steps, or a time or
// step that is not a finite positive figure, is a NoAnswer.
inline constexpr long kMarchSteps = 1'000'000;
State march(Step step, const Rates& f, double from, State y, double to, double h);

// ---- Bounds of the printed digits and of single precision ----------------------

// Half a unit in the last place of a number printed with `significant`
// significant digits (free format prints seven), and of `decimals` decimals.
double half_unit_free(double printed, int significant = 7);
double half_unit_decimals(int decimals);

// One unit of single-precision roundoff at x: x * 2^-24.
double single_ulp(double x);

// How far a datum moves when it is stored in single precision: |float(x) - x|.
double single_rounding(double x);

// A bound on how far a Simpson sum moves when the width h, every abscissa a +
// j h and every node value are kept in single precision, the weighted sum
// itself formed exactly.
double simpson_store_bound(const std::function<double(double)>& f, double a, double b, int n);

// x through a printf format ("%.1e"), for figures quoted in a reason.
std::string shown(double x, const char* format);

}  // namespace accurate
