// Exports written whole or not at all: a temporary file beside the target,
// renamed onto it when the export is complete.
#include "app/export_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/options.h"

namespace app {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Writes all of [data, data + size) to `fd`; the errno of a failure, or 0.
int write_all(int fd, const char* data, std::size_t size) {
  // Bound: each pass writes at least one byte or ends; an interrupted call
  // is tried again and writes nothing.
  while (size > 0) {
    ssize_t k = ::write(fd, data, size);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return k < 0 ? errno : EIO;
    data += k;
    size -= static_cast<std::size_t>(k);
  }
  return 0;
}

// The directory part of a path ("." for a bare name) and its last part.
std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
std::string name_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no other file has, made from the process, a counter and the clock;
// not a secret, only distinct, since the file is created exclusively.
std::string unique_suffix() {
  static unsigned long count = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long x = (static_cast<unsigned long long>(getpid()) << 32) ^
                         static_cast<unsigned long long>(now.tv_nsec) ^ (++count * 0x9E3779B97F4A7C15ull);
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  // Bound: eight letters.
  for (int i = 0; i < 8; ++i) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    out += kLetters[x % (sizeof kLetters - 1)];
  }
  return out;
}

// ---- The ending signals' lists -----------------------------------------------
// Fixed tables of atomic entries, which a handler may read at any moment:
// an entry is filled whole before it is published and emptied before what
// it names is freed. A full table notes nothing more (a command line has
// three exports and one gnuplot at a time; the server uses no handler).

constexpr int kNoted = 16;
std::atomic<char*> noted_files[kNoted];
std::atomic<pid_t> noted_groups[kNoted];
static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// The ending signals as a set, to block them while a temporary file is made
// and noted (so that none can be made and not yet noted when one comes).
sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// Removes the noted files, kills the noted groups, and ends the program by
// the signal's default action. Only async-signal-safe calls.
void end_by_signal(int signal) {
  for (std::atomic<char*>& entry : noted_files)
    if (char* path = entry.load()) ::unlink(path);
  for (std::atomic<pid_t>& entry : noted_groups)
    if (pid_t group = entry.load(); group > 0) {
      ::kill(-group, SIGKILL);
      // Reaped here (the group's leader is our child, and ends at once):
      // left to a parent that does not reap, a zombie still looks alive.
      // Bound: one wait, tried again only when a signal interrupts it.
      while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // At once, even where this handler was called by another (the key wait's,
  // which blocks the signal while it runs).
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
}

// Sets end_by_signal on each ending signal that has its default action; once.
void set_ending_signals() {
  static bool set = false;
  if (set) return;
  set = true;
  struct sigaction ours {};
  ours.sa_handler = end_by_signal;
  ours.sa_mask = ending_set();
  for (int signal : kEndingSignals) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
        before.sa_handler == SIG_DFL)
      sigaction(signal, &ours, nullptr);
  }
}

// Notes a copy of `path` for the handler: its entry, or -1 if none was free.
int note_file(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (int i = 0; i < kNoted; ++i) {
    char* none = nullptr;
    if (noted_files[i].compare_exchange_strong(none, copy)) return i;
  }
  delete[] copy;
  return -1;
}

void forget_file(int& entry) {
  if (entry < 0) return;
  delete[] noted_files[entry].exchange(nullptr);
  entry = -1;
}

// Creates a new file ".NAME.XXXXXXXX" in `dir` exclusively, with the
// permissions a new file gets under the umask, noted for the ending
// signals in `entry`; its descriptor and name, or -1 with errno set.
int create_beside(const std::string& dir, const std::string& base, std::string& name, int& entry) {
  HeldSignals held;  // none between the file's making and its note
  int fd = -1;
  // Bound: 100 names; another process holding each of them in turn is
  // beyond any real use.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = dir + "/." + base + "." + unique_suffix();
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) {
    int code = errno;
    entry = note_file(name);
    errno = code;
  }
  return fd;
}

// The same file as one of the standard streams: the descriptor, or -1.
int standard_stream_of(const struct stat& st) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return fd;
  }
  return -1;
}

}  // namespace

FdBuffer::FdBuffer(int fd) : fd_(fd), buffer_(new char[kChunk]) { setp(buffer_.get(), buffer_.get() + kChunk); }

void FdBuffer::attach(int fd) { fd_ = fd; }

bool FdBuffer::drain() {
  if (error_ == 0 && pptr() > pbase()) error_ = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.get(), buffer_.get() + kChunk);
  return error_ == 0;
}

int FdBuffer::overflow(int c) {
  if (!drain()) return traits_type::eof();
  if (c != traits_type::eof()) {
    *pptr() = static_cast<char>(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int FdBuffer::sync() { return drain() ? 0 : -1; }

std::streamsize FdBuffer::xsputn(const char* s, std::streamsize n) {
  std::size_t size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  // A piece larger than the room left goes out at once, after what is buffered.
  if (!drain()) return 0;
  if (size < kChunk) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  error_ = write_all(fd_, s, size);
  return error_ == 0 ? n : 0;
}

ExportFile::ExportFile(std::string path, int fd, bool owned)
    : path_(std::move(path)), fd_(fd), owned_(owned), buffer_(fd), stream_(&buffer_) {}

ExportFile::~ExportFile() {
  discard();
  if (pin_ >= 0) ::close(pin_);
}

void ExportFile::discard() noexcept {
  if (owned_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  forget_file(noted_);
}

void ChildGroup::note(pid_t group) {
  for (int i = 0; i < kNoted && noted_ < 0; ++i) {
    pid_t none = 0;
    if (noted_groups[i].compare_exchange_strong(none, group)) noted_ = i;
  }
}

ChildGroup::~ChildGroup() {
  if (noted_ >= 0) noted_groups[noted_].store(0);
}

HeldSignals::HeldSignals() {
  sigset_t ending = ending_set();
  sigprocmask(SIG_BLOCK, &ending, &before_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

std::unique_ptr<ExportFile> ExportFile::open(const std::string& path, std::string& error) {
  auto failed = [&](int code) {
    error = std::strerror(code);
    return nullptr;
  };
  // Also for standard output: a gnuplot drawing for it is ended too.
  set_ending_signals();
  struct stat st {};
  if (path == "-") {
    std::unique_ptr<ExportFile> out(new ExportFile(path, STDOUT_FILENO, false));
    out->exists_ = fstat(STDOUT_FILENO, &st) == 0;
    out->device_ = st.st_dev;
    out->inode_ = st.st_ino;
    return out;
  }
  if (path.empty()) return failed(ENOENT);  // as the system says of an empty name
  std::string target = path;
  mode_t mode = 0;
  bool keep_mode = false;
  // The file as it is now, held open (pinned) for the comparisons.
  int pin = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (pin >= 0 && fstat(pin, &st) != 0) {
    int code = errno;
    ::close(pin);
    return failed(code);
  }
  struct Pin {
    int fd;
    ~Pin() {
      if (fd >= 0) ::close(fd);
    }
  } held{pin};
  auto pinned = [&](std::unique_ptr<ExportFile> out) {
    out->pin_ = held.fd;
    held.fd = -1;
    return out;
  };
  if (pin >= 0) {
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    if (access(path.c_str(), W_OK) != 0) return failed(errno);
    int standard = S_ISREG(st.st_mode) ? standard_stream_of(st) : -1;
    if (!S_ISREG(st.st_mode) || standard >= 0) {
      // A terminal, a pipe, a device, or the file standard output or error
      // is: written as it is, after what the run wrote there.
      int fd = standard >= 0 ? fcntl(standard, F_DUPFD_CLOEXEC, 3) : ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return failed(errno);
      std::unique_ptr<ExportFile> out(new ExportFile(path, fd, true));
      out->exists_ = true;
      out->device_ = st.st_dev;
      out->inode_ = st.st_ino;
      return pinned(std::move(out));
    }
    // Replaced where it is: through a symbolic link, the file it leads to.
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    mode = st.st_mode & 0777;
    keep_mode = true;
  } else if (errno != ENOENT) {
    return failed(errno);
  }

  // The temporary file: ".NAME.XXXXXXXX" beside the target, its name cut to
  // stay within a file name's limit. One is made and removed at once to see
  // that it can be; the one written is made when the run has ended, so that
  // a run stopped on the way leaves nothing behind.
  std::string dir = directory_of(target);
  std::string base = name_of(target).substr(0, 200);
  // Another user's file in a sticky folder (/tmp) may be written but not
  // replaced: the rename would fail after the run, once the exports before
  // it may be in place. (Root may replace it.)
  struct stat folder {};
  if (keep_mode && geteuid() != 0 && st.st_uid != geteuid() && stat(dir.c_str(), &folder) == 0 &&
      (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != geteuid()) {
    error = "another user's file in the sticky folder " + shown_argument(dir) +
            " cannot be replaced, and an export never rewrites a file in place";
    return nullptr;
  }
  std::string probe;
  int probe_entry = -1;
  int fd = create_beside(dir, base, probe, probe_entry);
  if (fd < 0) {
    int code = errno;
    // A file that may be written in a folder that takes no new file: never
    // rewritten in place, which a run stopped or a full disk would leave
    // empty or cut.
    if (keep_mode) {
      error = "no new file can be made beside it in " + shown_argument(dir) + " (" + std::strerror(code) +
              "), and an export never rewrites a file in place";
      return nullptr;
    }
    return failed(code);
  }
  ::close(fd);
  ::unlink(probe.c_str());
  forget_file(probe_entry);
  std::unique_ptr<ExportFile> out(new ExportFile(path, -1, true));
  out->target_ = target;
  out->directory_ = dir;
  out->base_ = base;
  if (keep_mode) {
    out->mode_ = mode;
    out->exists_ = true;
    out->device_ = st.st_dev;
    out->inode_ = st.st_ino;
    return pinned(std::move(out));
  }
  if (char* real = realpath(dir.c_str(), nullptr)) {
    out->place_ = std::string(real) + "/" + name_of(target);
    std::free(real);
  } else {
    out->place_ = target;
  }
  return out;
}

bool ExportFile::start(std::string& error) {
  if (!target_.empty() && fd_ < 0) {
    fd_ = create_beside(directory_, base_, temp_, noted_);
    if (fd_ < 0) {
      error = std::strerror(errno);
      temp_.clear();
      return false;
    }
    if (mode_ >= 0) fchmod(fd_, static_cast<mode_t>(mode_));
  }
  buffer_.attach(fd_);
  return true;
}

bool ExportFile::writes_over(const std::string& data) const {
  if (to_stdout()) return false;  // standard output is where the shell sends it
  if (data == path_ && data != "-") return true;
  if (!exists_) return false;  // a new file is none the run reads
  // A regular file alone: a terminal is often both standard input and an
  // export's, and is not written over.
  struct stat st {};
  if (data == "-" ? fstat(STDIN_FILENO, &st) != 0 : stat(data.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

bool ExportFile::same_file(const ExportFile& other) const {
  if (path_ == other.path_) return true;
  if (exists_ && other.exists_) return device_ == other.device_ && inode_ == other.inode_;
  return !exists_ && !other.exists_ && place_ == other.place_;
}

bool ExportFile::finish(std::string& error) {
  stream_.flush();
  int code = buffer_.error();
  if (code == 0 && !stream_) code = EIO;
  if (code == 0 && owned_) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) code = errno;
  }
  if (code != 0) error = std::strerror(code);
  return code == 0;
}

bool ExportFile::commit(std::string& error) {
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  temp_.clear();
  forget_file(noted_);
  return true;
}

}  // namespace app
