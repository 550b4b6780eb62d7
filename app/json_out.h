// A JSON document written as it goes, member by member, to a stream: no
// tree is built, so a document of any length costs the memory of its
// largest value. Laid out as a two-blank indented dump is (one value a
// line, "key": value, empty containers as [] and {}), but for containers
// asked for inline. Part of the command line's exports, not of the console
// run-time.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace app {

class JsonOut {
 public:
  explicit JsonOut(std::ostream& out) : out_(out) { buffer_.reserve(kChunk + 256); }

  // A container as the next value; end() closes the innermost one. An
  // inline one, and everything in it, stays on one line: {"set": 1,
  // "values": [1.5, 2.0]}.
  enum Layout { Lines, Inline };
  void object(Layout layout = Lines);
  void array(Layout layout = Lines);
  void end();
  // The name of the next value, inside an object.
  void key(std::string_view name);

  // A text (escaped; one that is not UTF-8 as utf8_text shows it).
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  // A number: a single as the double of its shortest decimal (as shortest()
  // writes it), a double as its own shortest decimal; one that is not
  // finite as null.
  void value(float number);
  void value(double number);
  void value(long long number);
  void value(int number) { value(static_cast<long long>(number)); }
  void value(std::size_t number);
  void value(bool truth);
  void null();

  // Ends the document with a line end and writes out what is buffered; the
  // stream's state says whether it was all written. Until then the stream
  // has the document up to the last 64 KiB.
  void finish();

 private:
  void next_value();  // the separator and indentation before a value
  void open(bool object, Layout layout);
  void line_break(int depth);
  void string(std::string_view text);  // a text in quotes, escaped
  void write(const char* text, std::size_t size);  // to the stream, in chunks of kChunk

  static constexpr std::size_t kChunk = 64 * 1024;
  std::string buffer_;
  std::ostream& out_;
  struct Level {
    bool object = false;
    bool empty = true;
    bool inline_ = false;
  };
  static constexpr int kDepth = 8;  // deeper than any export's document
  std::array<Level, kDepth> levels_{};
  int depth_ = 0;
  bool after_key_ = false;
};

}  // namespace app
