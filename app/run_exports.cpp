// The exports of a run or a study, by the rows of kExportFormats: opened
// before anything is run, written together or not at all.
#include <cstring>
#include <iostream>
#include <utility>

#include "app/program_main.h"

namespace app {

using namespace console;

bool Exports::has(std::string_view name) const {
  // Bound: the targets.
  for (const Target& target : targets)
    if (name == target.format->name) return true;
  return false;
}

bool Exports::hold_report() const {
  // Bound: the targets.
  for (const Target& target : targets)
    if (target.format->holds_report) return true;
  return false;
}

bool Exports::read_back() const {
  // Bound: the targets.
  for (const Target& target : targets)
    if (!target.format->read_back) return false;
  return true;
}

bool Exports::apart_for(const Program& program) const {
  // Bound: the targets.
  for (const Target& target : targets)
    if (!target.format->read_back && !(target.format->run == picture_of_run && program.pictured.series != nullptr))
      return false;
  return true;
}

bool open_exports(const Program& program, const Options& options, bool study, Exports& out) {
  auto refuse = [&](const std::string& why) {
    std::cerr << program.name << ": " << why << '\n';
    return false;
  };
  int to_stdout = 0;
  const char* on_stdout = nullptr;  // the option that writes standard output
  const char* also_on_stdout = nullptr;  // a second one
  // Bound: the table's rows.
  for (std::size_t k = 0; k < kExportCount; ++k) {
    const ExportFormat& format = kExportFormats[k];
    const std::optional<std::string>& path = options.exports[k];
    if (!path) continue;
    if (study && format.study == nullptr)
      return refuse(argument_message(format.option, *path,
                                     std::string(format.study_refusal) + "; a study writes " + study_options_text()));
    if (format.refusal != nullptr)
      if (std::string why = format.refusal(program, *path, study); !why.empty()) return refuse(why);
    if (*path == "-") {
      ++to_stdout;
      (on_stdout == nullptr ? on_stdout : also_on_stdout) = format.option;
    }
  }
  if (to_stdout > 1)
    return refuse(std::string(on_stdout) + " and " + also_on_stdout +
                  " both write to standard output (-): only one export can");
  if (to_stdout > 0 && stdout_closed())
    return refuse(argument_message(on_stdout, "-", "cannot write standard output: " + std::string(std::strerror(EBADF))));
  out.to_stdout = to_stdout > 0;
  // Bound: the table's rows.
  for (std::size_t k = 0; k < kExportCount; ++k) {
    const std::optional<std::string>& path = options.exports[k];
    if (!path) continue;
    std::string error;
    std::unique_ptr<ExportFile> file = ExportFile::open(*path, error);
    if (!file) return refuse(argument_message(kExportFormats[k].option, *path, "cannot write: " + error));
    out.targets.push_back({&kExportFormats[k], std::move(file)});
  }
  // Bound: the pairs of the exports.
  for (std::size_t i = 0; i < out.targets.size(); ++i)
    for (std::size_t j = i + 1; j < out.targets.size(); ++j)
      if (out.targets[i].file->same_file(*out.targets[j].file))
        return refuse(std::string(out.targets[i].format->option) + " and " + out.targets[j].format->option +
                      " name the same file " + shown_item(out.targets[j].file->path()) +
                      ": give each export a file of its own");
  // Nor the data the run reads, under any name.
  for (const Exports::Target& target : out.targets)
    if (options.data && target.file->writes_over(*options.data))
      return refuse(std::string("--data") + (*options.data == "-" ? " (standard input)" : "") + " and " +
                    target.format->option + " name the same file " + shown_item(target.file->path()) +
                    ": an export never writes over the data it reads; give it a file of its own");
  return true;
}

namespace {

// An export's file as its writer sees it: started at the writer's first
// write, so that a writer that fails first has started nothing.
class FileOut final : public ExportOut {
 public:
  explicit FileOut(ExportFile& file) : file_(file) {}
  std::ostream& stream() override {
    start();
    return ok_ ? file_.stream() : nowhere_;
  }
  // Starts the file if the writer did not; false with the reason in `error`.
  bool start() {
    if (!started_) {
      started_ = true;
      if (file_.to_stdout()) std::cout.flush();
      ok_ = file_.start(error_);
    }
    return ok_;
  }
  std::string error_;

 private:
  ExportFile& file_;
  bool started_ = false, ok_ = false;
  std::ostream nowhere_{nullptr};
};

// Writes one export; false, with the message, if it could not be written.
bool write_export(const Program& program, Exports::Target& target, const FormatWriter& write) {
  ExportFile& file = *target.file;
  FileOut out(file);
  std::string error;
  if (!write(*target.format, out, error)) {
    std::cerr << program.name << ": " << error << '\n';
    return false;
  }
  if (out.start() && file.finish(out.error_)) return true;
  std::cerr << program.name << ": "
            << argument_message(target.format->option, file.path(),
                                std::string("cannot write") + (file.to_stdout() ? " standard output" : "") + ": " +
                                    out.error_)
            << '\n';
  return false;
}

}  // namespace

bool write_exports(const Program& program, Exports& exports, const FormatWriter& write) {
  std::cout.flush();  // the report or table is out before any export is written
  bool written = true;
  const ExportFile* failed = nullptr;
  // Bound: the exports asked for.
  for (Exports::Target& target : exports.targets)
    if (!write_export(program, target, write)) {
      failed = target.file.get();
      break;
    }
  if (failed) {
    written = false;
    // Bound: the exports asked for.
    for (const Exports::Target& target : exports.targets)
      if (target.file.get() != failed && !target.file->to_stdout()) {
        std::cerr << program.name << ": note: no file was written: the exports are written together or not at all\n";
        break;
      }
  }
  // Put in place together: a signal that comes meanwhile takes effect once
  // all are (it would otherwise leave some new and some old).
  HeldSignals held;
  // Bound: the exports asked for.
  for (Exports::Target& target : exports.targets) {
    std::string error;
    if (written && !target.file->commit(error)) {
      std::cerr << program.name << ": "
                << argument_message(target.format->option, target.file->path(), "cannot write: " + error) << '\n';
      written = false;
    }
  }
  return written;
}

bool export_run(const Program& program, const Options& options, const RunOutcome& outcome, RunTexts texts,
                Exports& exports) {
  SharedSvg svg;  // the picture, drawn once for the exports that hold it
  return write_exports(program, exports, [&](const ExportFormat& format, ExportOut& out, std::string& error) {
    const std::optional<std::string>& path = options.exports[static_cast<std::size_t>(&format - kExportFormats)];
    // A picture on standard output is an SVG.
    RunExport run{.program = program,
                  .outcome = outcome,
                  .report = texts.report,
                  .series = options.series ? std::string_view(*options.series) : std::string_view(),
                  .source = texts.source,
                  .path = *path == "-" ? std::string_view("picture.svg") : std::string_view(*path),
                  .svg = &svg};
    return format.run(run, out, error);
  });
}

}  // namespace app
