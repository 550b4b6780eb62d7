// The clock and the keyboard.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "console/console.h"

namespace console {

std::string Console::date_text() {
  std::tm t = clock_();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string Console::time_text() {
  std::tm t = clock_();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

void Console::wait_key() {
  write_out();  // the prompt must be seen before the wait
  key_();
}

std::tm system_clock_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

namespace {

// One byte from standard input; returns at the end of input or on an error.
void read_one_byte() {
  char c;
  while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
}

// The terminal's settings while a key is awaited, restored by a signal that
// ends the program during the wait (Ctrl-C included) before it takes effect.
termios saved_terminal;
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restore_and_reraise(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void wait_key_on_stdin() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    read_one_byte();
    return;
  }
  struct sigaction restore {}, previous[std::size(kEndSignals)];
  restore.sa_handler = restore_and_reraise;
  sigemptyset(&restore.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &restore, &previous[i]);

  termios raw = saved_terminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  read_one_byte();
  // A key that sends several bytes (an arrow, a function key) is one key:
  // what it left in the input must not answer the next wait.
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);

  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &previous[i], nullptr);
}

}  // namespace console
