// A CSV table (RFC 4180) written row by row to a stream: the one writer of
// a run's CSV and a study's. Fields are separated by commas; a field that
// holds a comma, a quote or a line end is quoted, its quotes doubled; a row
// ends with CR LF.
#pragma once

#include <ostream>
#include <string_view>

namespace app {

class CsvOut {
 public:
  explicit CsvOut(std::ostream& out) : out_(out) {}

  // The row's next field.
  void field(std::string_view text) {
    if (!first_) out_ << ',';
    first_ = false;
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
      out_ << text;
      return;
    }
    out_ << '"';
    // Bound: the field's characters.
    for (char c : text) {
      if (c == '"') out_ << '"';
      out_ << c;
    }
    out_ << '"';
  }
  // Ends the row.
  void end_row() {
    out_ << "\r\n";
    first_ = true;
  }
  // A line of its own between rows, as written ("# cut after row 10: ..."):
  // a comment that readers of comments skip and a person sees.
  void comment(std::string_view text) { out_ << text << "\r\n"; }

 private:
  std::ostream& out_;
  bool first_ = true;
};

}  // namespace app
