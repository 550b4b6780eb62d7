// The check after a run: the printed key results beside the accurate
// answers, as a table and as warnings.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"

namespace app {

using namespace console;

namespace {


// "set 2: critical depth YC (m)".
std::string quantity_of(const accurate::Row& row) {
  // A group of 0 or less gives no set prefix, so the text starts at the quantity.
  std::string text = row.group > 0 ? "set " + std::to_string(row.group) + ": " : "";
  text += row.quantity;
  if (!row.unit.empty()) text += " (" + row.unit + ")";
  return text;
}

std::string padded(std::string text, std::size_t width, bool right) {
  // A text that fills or exceeds its column is kept whole with one blank after it, so a long
  // quantity pushes the rest of its line right instead of being cut.
  if (text.size() >= width) return text + " ";
  std::string blanks(width - text.size(), ' ');
  return right ? blanks + text + " " : text + blanks + " ";
}

// Needs an accurate answer that is present and not zero. Dividing by its magnitude leaves the sign
// to the difference: -0.02 against -4 gives -0.5.
double per_cent(const accurate::Row& row) { return 100 * row.difference() / std::fabs(*row.accurate); }

}  // namespace

std::optional<double> tolerance_fraction(std::string_view percent) {
  // Read as the data list reads a number, and within a number's range: not
  // one that overflows or that reads as 0 though it is not.
  std::string form = numeric_form(percent);
  if (form.empty()) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  double pct = std::strtod(form.c_str(), nullptr);
  if (errno == ERANGE || pct < 0) return std::nullopt;
  return pct / 100;
}

std::string check_table(const std::vector<accurate::Row>& rows) { return check_table_head() + check_table_rows(rows); }

std::string check_table_head() {
  // The widths here must match those in check_table_rows, or the headings no longer stand over
  // their columns.
  return "\nCHECK: the printed results beside the accurate answers\n" + padded("quantity (unit)", 34, false) +
         padded("printed", 12, true) + padded("accurate", 14, true) + padded("difference", 10, true) +
         padded("%", 8, true) + padded("allowed", 9, true) + "\n";
}

std::string check_table_rows(const std::vector<accurate::Row>& rows) {
  std::string text;
  for (const accurate::Row& row : rows) {
    text += padded(quantity_of(row), 34, false) + padded(row.printed, 12, true);
    if (row.accurate) {
      // With an accurate answer of 0 a percentage would divide by zero, so its column shows "-".
      bool relative = *row.accurate != 0;
      text += padded(accurate::shown(*row.accurate, "%.9g"), 14, true) + padded(accurate::shown(row.difference(), "%.2e"), 10, true) +
              padded(relative ? accurate::shown(per_cent(row), "%.4f") : "-", 8, true) + padded(accurate::shown(row.allowed, "%.2e"), 9, true) +
              accurate::status_name(row.status);
    } else {
      // The empty cells are padded too, which keeps the status in its own column.
      text += padded("none", 14, true) + padded("", 10, true) + padded("", 8, true) + padded("", 9, true) + "OUTSIDE";
    }
    text += "\n    " + row.reason + "\n";
  }
  return text;
}

std::optional<std::string> check_warning(const accurate::Row& row) {
  const accurate::Status status = row.status;
  if (status == accurate::Status::Ok) return std::nullopt;
  std::string head = quantity_of(row) + " printed " + row.printed;
  // This return comes before anything that dereferences the accurate answer, per_cent included.
  if (!row.accurate) return head + ", no accurate answer: " + row.reason;
  head += ", accurate " + accurate::shown(*row.accurate, "%.7g");
  // The bound is quoted only when both figures are finite; an Outside row with one that is not
  // gets the next message.
  if (!row.ok() && std::isfinite(*row.accurate) && std::isfinite(row.allowed))
    return head + ", outside the method's bound " + accurate::shown(row.allowed, "%.2g") + ": " + row.reason;
  if (status == accurate::Status::Outside) return head + ", a check whose figures are not finite: " + row.reason;
  return head + ", " + accurate::shown(std::fabs(per_cent(row)), "%.2g") + " % off: " + row.reason;
}

}  // namespace app
