// The file an export writes, whole or not at all: a temporary file beside
// its target, renamed onto the target once everything is written, so that
// a run that fails leaves the target as it was. Part of the command line
// (app/run_exports.cpp), not of the console run-time.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace app {

// An output stream buffer over a file descriptor: written out in chunks of
// 64 KiB, a write that fails keeps its errno and fails every write after it.
class FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd);
  ~FdBuffer() override = default;
  int error() const { return error_; }  // the errno of the first failed write, 0 if none
  void attach(int fd);                  // writes to `fd` from here on

 protected:
  int overflow(int c) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool drain();  // writes the buffered bytes; false once a write has failed
  int fd_;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};

class ExportFile {
 public:
  // Opens an export's file before the run, touching nothing already there:
  // "-" writes to standard output; an existing regular file (or one a
  // symbolic link leads to) is replaced by a temporary file beside it,
  // created exclusively with the old file's permissions; a new file is
  // created the same way with the permissions a new file gets under the
  // umask; anything else (a terminal, a pipe, a device, standard output
  // named as a file) is written directly. Nothing, with the reason in
  // `error`, where it cannot be written: strerror's text, or, for a file
  // whose folder takes no new file, that it is never rewritten in place.
  // The first call sets the command line's ending signals (below).
  static std::unique_ptr<ExportFile> open(const std::string& path, std::string& error);
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile();  // a temporary file never committed is removed

  const std::string& path() const { return path_; }  // as the user named it
  bool to_stdout() const { return path_ == "-"; }
  // Whether two exports would write one file: the same existing file
  // (device and inode), or the same place for a new one.
  bool same_file(const ExportFile& other) const;
  // Whether the export would write over the data file `data` (- for
  // standard input) that the run reads: the same name, or the same file
  // (device and inode) by a link or another path.
  bool writes_over(const std::string& data) const;

  // Makes the file the export is written to, once the run has ended (the
  // temporary file beside the target); false with the reason in `error`.
  bool start(std::string& error);
  // The stream the export is written to, after start().
  std::ostream& stream() { return stream_; }
  // Ends the writing: true if every byte was written, else false with the
  // reason in `error`. The temporary file stays until commit or destruction.
  bool finish(std::string& error);
  // Puts a finished export in place (renames the temporary file onto its
  // target); false with the reason in `error` if it could not.
  bool commit(std::string& error);

 private:
  ExportFile(std::string path, int fd, bool owned);
  void discard() noexcept;

  std::string path_;    // as named
  std::string target_;  // what the temporary file is renamed onto ("" when written directly)
  std::string temp_;    // the temporary file, "" before it is made and once renamed or removed
  std::string directory_, base_;  // where it is made, and the target's name
  int mode_ = -1;       // the permissions of the file it replaces, -1 for a new file
  int fd_ = -1;
  bool owned_ = false;  // fd_ is ours to close
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool exists_ = false;  // device_ and inode_ name the file written
  // The existing file held open while the export lives, so that its inode
  // number cannot pass to another file (one that a run beside this one
  // renames into place) while the exports are compared.
  int pin_ = -1;
  std::string place_;    // the absolute place of a file not yet there
  int noted_ = -1;       // the temporary file's entry for the ending signals, -1 if none
  FdBuffer buffer_;
  std::ostream stream_;
};

// ---- What a signal that ends the command line leaves ------------------------
//
// A signal that ends a run by its default action (SIGTERM, SIGINT, SIGHUP,
// SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM,
// SIGPROF) first removes the temporary files of the exports not yet in
// place and kills the process groups of the children still running
// (gnuplot), then ends the program as it would have: the old files stay as
// they were and nothing of the run is left beside them. Set by the first
// ExportFile::open, for each of those signals that still has its default
// action (one ignored, as under nohup, stays ignored); the web server opens
// no export file and keeps its own. SIGKILL cannot be caught: a run killed
// by it while writing its exports may leave a temporary file (".NAME." and
// eight letters) beside a target, never a target changed.

// The process group of a child started with one of its own, which an ending
// signal kills, from note() for as long as this lives. The child is started
// and noted while the ending signals are held (HeldSignals), so that none
// can come between the two.
class ChildGroup {
 public:
  ChildGroup() = default;
  ~ChildGroup();
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;
  void note(pid_t group);

 private:
  int noted_ = -1;  // its entry, -1 if none (or none was free)
};

// The ending signals blocked for as long as this lives, and let through as
// they were before once it ends (one that came meanwhile then takes effect).
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace app
