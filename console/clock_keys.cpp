// The clock, the keyboard, and the end of a run.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
  flush();  // the prompt must be seen before the wait
  key_();
}

void Console::march_step() {
  if (++march_steps_ > march_limit_)
    fail(Fault::StepLimit, "(the march did not end within " + std::to_string(march_limit_) + " steps)");
}

void Console::end_program() { throw ProgramEnd{}; }

void Console::stop_program() { throw ProgramEnd{}; }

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

}  // namespace

void wait_key_on_stdin() {
  termios saved{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) {
    read_one_byte();
    return;
  }
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  read_one_byte();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace console
