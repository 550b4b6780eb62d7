// Exports written whole or not at all: a temporary file beside the target,
// renamed onto it when the export is complete.
#include "app/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// Creates a new file ".NAME.XXXXXXXX" in `dir` exclusively, with the
// permissions a new file gets under the umask; its descriptor and name, or
// -1 with errno set.
int create_beside(const std::string& dir, const std::string& base, std::string& name) {
  int fd = -1;
  // Bound: 100 names; another process holding each of them in turn is
  // beyond any real use.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = dir + "/." + base + "." + unique_suffix();
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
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
}

std::unique_ptr<ExportFile> ExportFile::open(const std::string& path, std::string& error) {
  auto failed = [&](int code) {
    error = std::strerror(code);
    return nullptr;
  };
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
  std::string probe;
  int fd = create_beside(dir, base, probe);
  if (fd < 0) {
    int code = errno;
    if (keep_mode && (code == EACCES || code == EROFS || code == EPERM)) {
      // A file that may be written in a directory that may not: written in
      // place, from its start, once the run has ended (not whole or not at
      // all, as nothing else can be there).
      int direct = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (direct < 0) return failed(errno);
      std::unique_ptr<ExportFile> out(new ExportFile(path, direct, true));
      out->exists_ = true;
      out->device_ = st.st_dev;
      out->inode_ = st.st_ino;
      out->truncate_ = true;
      return pinned(std::move(out));
    }
    return failed(code);
  }
  ::close(fd);
  ::unlink(probe.c_str());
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
    fd_ = create_beside(directory_, base_, temp_);
    if (fd_ < 0) {
      error = std::strerror(errno);
      temp_.clear();
      return false;
    }
    if (mode_ >= 0) fchmod(fd_, static_cast<mode_t>(mode_));
  }
  if (truncate_) {
    truncate_ = false;
    if (ftruncate(fd_, 0) != 0) {
      error = std::strerror(errno);
      return false;
    }
  }
  buffer_.attach(fd_);
  return true;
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
  return true;
}

}  // namespace app
