// The exports of a run or a study: opened before anything is run, written
// together or not at all.
#include <cstring>
#include <iostream>
#include <utility>

#include "app/program_main.h"

namespace app {

using namespace console;

bool open_exports(const Program& program, const Options& options, bool own_picture, Exports& out) {
  auto refuse = [&](const std::string& why) {
    std::cerr << program.name << ": " << why << '\n';
    return false;
  };
  if (options.plot) {
    if (own_picture && program.plot == nullptr)
      return refuse(argument_message("--plot", *options.plot, std::string(program.name) + " draws no picture"));
    if (*options.plot != "-" && picture_terminal(*options.plot).empty())
      return refuse(argument_message("--plot", *options.plot, "a .svg, .png or .pdf file is wanted"));
    if (find_gnuplot().empty()) return refuse("--plot needs gnuplot, which was not found on PATH");
  }
  int to_stdout = 0;
  const char* on_stdout = nullptr;  // the option that writes standard output
  // Bound: the three exports.
  for (auto [option, path] : {std::pair{"--csv", &options.csv}, {"--json", &options.json}, {"--plot", &options.plot}})
    if (*path && **path == "-") {
      ++to_stdout;
      on_stdout = option;
    }
  if (to_stdout > 1) return refuse("only one of --csv, --json and --plot can write to standard output");
  if (to_stdout > 0 && stdout_closed())
    return refuse(argument_message(on_stdout, "-", "cannot write standard output: " + std::string(std::strerror(EBADF))));
  out.to_stdout = to_stdout > 0;
  struct Named {
    const char* option;
    const std::optional<std::string>& path;
    std::unique_ptr<ExportFile>& file;
  } exports[] = {{"--csv", options.csv, out.csv}, {"--json", options.json, out.json}, {"--plot", options.plot, out.plot}};
  for (Named& e : exports) {
    if (!e.path) continue;
    std::string error;
    e.file = ExportFile::open(*e.path, error);
    if (!e.file) return refuse(argument_message(e.option, *e.path, "cannot write: " + error));
  }
  // Bound: the three pairs of the three exports.
  for (std::size_t i = 0; i < std::size(exports); ++i)
    for (std::size_t j = i + 1; j < std::size(exports); ++j)
      if (exports[i].file && exports[j].file && exports[i].file->same_file(*exports[j].file))
        return refuse(std::string(exports[i].option) + " and " + exports[j].option + " name the same file " +
                      shown_item(*exports[j].path) + ": give each export a file of its own");
  return true;
}

namespace {

// Writes one export; false, with the message, if it could not be written.
bool write_export(const Program& program, const char* option, ExportFile& file, const ExportWriter& write) {
  if (file.to_stdout()) std::cout.flush();
  std::string error;
  if (file.start(error)) {
    write(file.stream());
    if (file.finish(error)) return true;
  }
  std::cerr << program.name << ": "
            << argument_message(option, file.path(),
                                std::string("cannot write") + (file.to_stdout() ? " standard output" : "") + ": " + error)
            << '\n';
  return false;
}

}  // namespace

bool write_exports(const Program& program, Exports& exports, const ExportWriter& csv, const ExportWriter& json,
                   const PictureDrawer& draw) {
  std::cout.flush();  // the report or table is out before any export is written
  bool written = true;
  const ExportFile* failed = nullptr;
  if (exports.csv && !write_export(program, "--csv", *exports.csv, csv)) failed = exports.csv.get();
  if (!failed && exports.json && !write_export(program, "--json", *exports.json, json)) failed = exports.json.get();
  if (!failed && exports.plot) {
    std::string error;
    std::optional<std::string> picture = draw(error);
    if (!picture) std::cerr << program.name << ": " << error << '\n';
    if (!picture || !write_export(program, "--plot", *exports.plot, [&](std::ostream& out) { out << *picture; }))
      failed = exports.plot.get();
  }
  if (failed) {
    written = false;
    // Bound: the three exports.
    for (const std::unique_ptr<ExportFile>* file : {&exports.csv, &exports.json, &exports.plot})
      if (*file && file->get() != failed && !(*file)->to_stdout()) {
        std::cerr << program.name << ": note: no file was written: the exports are written together or not at all\n";
        break;
      }
  }
  // Bound: the three exports.
  for (auto [option, file] : {std::pair{"--csv", &exports.csv}, {"--json", &exports.json}, {"--plot", &exports.plot}}) {
    std::string error;
    if (written && *file && !(*file)->commit(error)) {
      std::cerr << program.name << ": " << argument_message(option, (*file)->path(), "cannot write: " + error) << '\n';
      written = false;
    }
  }
  return written;
}

bool export_run(const Program& program, const Options& options, const record::Recording& recording,
                const accurate::RunRecord& run, Exports& exports) {
  bool written = write_exports(
      program, exports, [&](std::ostream& out) { write_csv(program, recording, out, options.series.value_or("")); },
      [&](std::ostream& out) { write_json(program, recording, out); },
      [&](std::string& error) {
        // A picture on standard output is an SVG.
        return draw_picture(program, recording, run, *options.plot == "-" ? "picture.svg" : *options.plot, error);
      });
  // An export of rows cut at the limit says so.
  if (written && recording.rows_cut)
    // Bound: the three exports.
    for (const std::unique_ptr<ExportFile>* file : {&exports.csv, &exports.json, &exports.plot})
      if (*file)
        std::cerr << program.name << ": note: "
                  << ((*file)->to_stdout() ? "standard output" : shown_item((*file)->path())) << " holds the first "
                  << Console::kRecordedRows << " recorded rows alone: the run recorded more\n";
  return written;
}

}  // namespace app
