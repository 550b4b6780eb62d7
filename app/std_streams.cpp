// The standard streams: one closed at the start is opened on /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "app/program_main.h"

namespace app {

namespace {

// Set when standard output was closed at the start: it is then /dev/null,
// and nothing written to it may count as written.
bool stdout_was_closed = false;

}  // namespace

bool stdout_closed() { return stdout_was_closed; }

void repair_standard_streams() {
  // Bound: the three standard streams.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
    if (fd == STDOUT_FILENO) {
      stdout_was_closed = true;
      std::cout.setstate(std::ios::badbit);
    }
  }
}

}  // namespace app
