// A program's main: the order of things (the standard streams, the options,
// the data, then a run or a study); each job's parts are in the files that
// app/program_main.h names.
#include <algorithm>
#include <iostream>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "app/program_main.h"
#include "app/run_once.h"
#include "app/units_shown.h"

namespace app {

using namespace console;

namespace {

// The report passed on to a stream buffer (none: dropped) and kept, for
// an export that holds the report as printed (the calculation sheet).
class ReportCopy final : public std::streambuf {
 public:
  explicit ReportCopy(std::streambuf* to) : to_(to) {}
  std::string text;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    return to_ != nullptr ? to_->sputn(s, n) : n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override { return to_ != nullptr ? to_->pubsync() : 0; }

 private:
  std::streambuf* to_;
};

// Text put aside to be written later, out of memory (as a run's rows are
// put aside).
class Spool {
 public:
  void append(std::string_view text) {
    spill_.put(text.data(), text.size());
    size_ += text.size();
  }
  // Everything appended, in order, to where it could no longer be read back.
  void write_to(std::ostream& out) {
    std::string error;
    if (size_ == 0 || !spill_.rewind(error)) return;
    char chunk[64 * 1024];
    // Bound: the text's size in chunks.
    for (std::size_t left = size_; left > 0;) {
      const std::size_t n = std::min(left, sizeof chunk);
      if (!spill_.read(chunk, n, error)) return;
      out.write(chunk, static_cast<std::streamsize>(n));
      left -= n;
    }
  }

 private:
  record::Spill spill_;
  std::size_t size_ = 0;
};

int run_on(const Program& program, DataList data, bool note_unread, const Options& options) {
  if (options.units) {
    if (std::string refused = units_refusal(program, data, *options.units); !refused.empty()) {
      std::cerr << program.name << ": " << refused << '\n';
      return 2;
    }
  }
  Exports exports;
  if (!open_exports(program, options, false, exports)) return 2;
  bool to_stdout = exports.to_stdout;

  // With an export on standard output the report is not printed, and no
  // key is waited for. An export of the report keeps a copy as it goes.
  std::string source = note_unread ? data.source() : "";
  ReportCopy copy(to_stdout ? nullptr : std::cout.rdbuf());
  std::ostream copied(&copy);
  copied.setstate(std::cout.rdstate());
  std::ostream* report = exports.hold_report() ? &copied : to_stdout ? nullptr : &std::cout;
  // The check table's rows of a program that checks each set as it ends.
  const bool table = options.check && !to_stdout;
  // Little kept past a set: the exports read back what was put aside, and
  // a picture of some sets alone has their share apart.
  const bool apart = exports.apart_for(program);
  Spool checked;
  RunOutcome outcome = run_once(program, std::move(data),
                                {.from_file = note_unread,
                                 .report = report,
                                 .key_wait = to_stdout ? Console::KeyWait([] {}) : Console::KeyWait(wait_key_on_stdin),
                                 .record_rows = exports.any(),
                                 .rows_aside = apart && exports.targets.size() > (exports.has("picture") ? 1u : 0u),
                                 .picture_apart = apart && exports.has("picture"),
                                 .warnings_only = !options.check && !exports.any(),
                                 .tolerance = options.tolerance_fraction,
                                 .said = &std::cerr,
                                 .set_checked = !apart ? RunSetup::SetChecked() : RunSetup::SetChecked([&](const std::vector<accurate::Row>& rows) {
                                   if (table) checked.append(check_table_rows(rows));
                                 }),
                                 .units = options.units});
  int status = outcome.status;
  std::cerr << notes_text(program, outcome);
  bool exported = !exports.any() || export_run(program, options, outcome, {copy.text, source}, exports);

  if (program.check == nullptr || status != 0) return final_status(status, 0, exported);
  // After a normal end: the warnings, and with --check the table after the report.
  std::cerr << check_messages_text(program, outcome);
  if (outcome.record_overflowed || !options.check || to_stdout) return final_status(status, 0, exported);
  std::cout << check_table_head() << check_table_rows(outcome.rows);
  checked.write_to(std::cout);
  return final_status(status, output_status(program), exported);
}

int main_of(const Program& program, std::string_view command, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  UsageError usage;
  std::optional<ParsedOptions> parsed = parse_options(kProgramOptions, args, 0, usage);
  if (!parsed) return usage_error(program, command, usage);
  if (parsed->ask == Option::Help) {
    print_help(program, command);
    return output_status(program);
  }
  if (parsed->ask == Option::Version) {
    std::cout << version_line(program.name);
    return output_status(program);
  }
  int status = 0;
  std::optional<Options> options = read_options(program, command, *parsed, status);
  if (!options) return status;
  if (!options->data) {
    if (options->print_data) {
      std::cout << print_data_text(program);
      return output_status(program);
    }
    DataList data(program.method.data);
    return options->study ? study_on(program, data, std::move(*options->study), false, *options)
                          : run_on(program, std::move(data), false, *options);
  }
  std::string source = *options->data == "-" ? "standard input" : *options->data;
  std::string error;
  std::optional<std::string> text = read_data_file(*options->data, error);
  if (!text) {
    std::cerr << program.name << ": "
              << argument_message("--data", *options->data,
                                  "cannot read" + std::string(*options->data == "-" ? " standard input" : "") + ": " +
                                      error)
              << '\n';
    return 2;
  }
  DataList data = data_file(std::move(*text), source);
  // Numbers given with their units are converted before anything is run:
  // a unit that cannot be taken is a data error, with nothing run or written.
  if (std::string refused = convert_data_units(program, data); !refused.empty()) {
    std::cerr << program.name << ": " << refused << '\n';
    return 1;
  }
  if (options->print_data) return print_data_on(program, data);
  return options->study ? study_on(program, data, std::move(*options->study), true, *options)
                        : run_on(program, std::move(data), true, *options);
}

}  // namespace

int program_main(const Program& program, int argc, char** argv, std::string_view command) {
  repair_standard_streams();
  try {
    return main_of(program, command.empty() ? std::string_view(program.name) : command, argc, argv);
  } catch (const std::bad_alloc&) {
    // What was written before stays; the message itself needs no memory.
    std::cout.flush();
    std::cerr << program.name << ": out of memory\n";
    return 1;
  }
}

}  // namespace app
