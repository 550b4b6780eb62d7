// The recording of one run: the data items it read, the key results it
// printed and the rows of its series, as the console reports them, with
// how the run ended. Includes the console run-time alone; the application
// shows it, exports it, and makes of it the run the accurate checks read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace record {

// A data item as the program read it, named as its layout names it.
struct Item {
  const char* name = "";  // "Q", "Z", "H1"; "" for an item past the layout's last
  int index = 0;          // within a table item, from 1; 0 for a single item
  int number = 0;         // the record's number for a repeated record (pipe 2, set 3); 0 otherwise
  std::string written;    // as written in the data ("20!", "1D3"); a text item's text
  float single = 0;       // a number item: the single the program stored
  double decimal = 0;     // a number item: the decimal written (1000 for "1D3"); NaN for a text
  bool text = false;      // read as a text
};

// A key result as the report printed it.
struct Result {
  const console::ResultItem* declared = nullptr;  // its name, meaning and unit
  int set = 0;                                    // its data set, for a program that reads several; 0 otherwise
  float value = 0;                                // as stored
  std::string printed;  // as printed, without the blanks around it (".9613037", "%1000.000")
  int decimals = console::kFreeFormat;  // of its template, or kFreeFormat
};

// The unit systems a run's data settled (console::Settles): each data set's
// of a layout whose record repeats to the data end, else the run's (set 0).
struct UnitSystems {
  std::vector<std::optional<console::UnitSystem>> by_set;  // by set number; none where nothing settled it

  void settle(int set, console::UnitSystem system);
  // The set's own system, else the run's, else Unsettled.
  console::UnitSystem of(int set) const;
  // A declared unit in the system of `set`.
  std::string unit(std::string_view declared, int set) const { return console::unit_in(declared, of(set)); }
  // A declared unit for the whole run, as a table heading shows it: each
  // system's form once, in the order of the sets, joined by " or " ("m",
  // "m or ft" where the sets differ).
  std::string unit(std::string_view declared) const;
};

// Bytes put aside out of memory, read back in order once the run has
// ended: gathered in chunks written to a temporary file (gone once closed),
// made at the first chunk; in memory from the first write that file fails,
// with what it held before.
class Spill {
 public:
  Spill() = default;
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;
  ~Spill();
  void put(const void* bytes, std::size_t size);
  // Reads what was put from its start, in order: rewind, then read the
  // bytes as they were put; false, with the reason in `error`, where they
  // cannot be read (the end passed, or the file's fault).
  bool rewind(std::string& error);
  bool read(void* to, std::size_t size, std::string& error);

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  void write_chunk();
  std::FILE* file_ = nullptr;
  std::size_t in_file_ = 0;  // the bytes the file holds
  std::string chunk_;        // the bytes put since the last chunk written
  bool in_memory_ = false;
  std::string memory_;       // all of them, once the file has failed
  std::size_t at_ = 0;       // where memory_ (or read_) is read
  std::string read_;         // the file's bytes last read, a chunk at a time
  bool reading_ = false;     // the file was read: the next chunk is written at its end
  std::string lost_;         // why what the file held could not be read back ("": it was)
};

// What a run put aside as it went (RunSetup::rows_aside): every row as it
// was recorded, and each data set's items and results once the set was
// checked. A row costs its values and a few bytes more, an item or a
// result its text and a few bytes more.
class Aside {
 public:
  void add(const console::RecordedRow& row);
  void add(const Item& item);
  void add(const Result& result);
  // Calls `each` with every row (item, result) added, in order; false,
  // with the reason in `error`, where they could not be read back whole.
  bool each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error);
  bool each_item(const std::function<void(const Item&)>& each, std::string& error);
  bool each_result(const std::function<void(const Result&)>& each, std::string& error);
  int last_set() const { return last_set_; }  // the largest set of a row added
  // How many of the recording's items (results) in memory are also here:
  // those it keeps for the sets to come, put aside with their set.
  std::size_t items_kept = 0, results_kept = 0;

 private:
  Spill rows_, items_, results_;
  std::size_t row_count_ = 0, item_count_ = 0, result_count_ = 0;
  int last_set_ = 0;
};

// What a run recorded: its data items and key results (when a recorder is
// given to the console) and its series' rows (when the console is given
// `rows`); whether it ran to its end, and the fault that stopped it if not.
struct Recording {
  std::vector<Item> items;
  std::vector<Result> results;
  std::vector<console::RecordedRow> rows;
  // What was put aside as the run went, before what `items` and
  // `results` hold past what it has of them, and after `rows` (nullptr:
  // everything is in memory).
  std::shared_ptr<Aside> aside;
  // Where the run kept a picture's rows apart (the data sets its picture
  // draws, RunSetup::picture_apart): those rows alone, in the order
  // recorded, the run's last row after them if it is not among them, and
  // the count of rows of the series that names a drawn set left out; none:
  // a picture reads `rows`.
  struct Pictured {
    std::vector<console::RecordedRow> rows;
    std::size_t left_out = 0;
  };
  std::optional<Pictured> pictured;
  bool complete = true;
  std::string fault;
  UnitSystems units;      // as the items read settled them

  // Every row (item, result) recorded, in order, from memory and from
  // what was put aside; false, with the reason in `error`, where that
  // could not be read back whole.
  bool each_row(const std::function<void(const console::RecordedRow&)>& each, std::string& error) const;
  bool each_item(const std::function<void(const Item&)>& each, std::string& error) const;
  bool each_result(const std::function<void(const Result&)>& each, std::string& error) const;
  // The largest data set a row was recorded in.
  int last_row_set() const;
};

// The recorder that keeps what a console reports in a Recording: each item
// read named by its layout, each key result as printed. It must outlive the
// console's run.
class Recorder final : public console::Recorder {
 public:
  explicit Recorder(Recording& recording) : recording_(recording) {}
  // Called with a data set's number when the first item of the next set
  // (of a record that repeats to the data end) is read, before that item
  // is kept: the set's items and results are all recorded by then.
  std::function<void(int set)> on_set_end;
  void item_read(const std::optional<console::ItemPlace>& place, std::string_view text, float single, double decimal,
                 bool is_text) override;
  void result_printed(const console::ResultItem& item, int set, float value, std::string_view printed,
                      int decimals) override;

 private:
  Recording& recording_;
  int set_ = 0;  // the set of the last item read of a record that repeats to the data end
};

}  // namespace record
