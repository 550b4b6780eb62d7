// The system's clock and the keyboard wait of standard input.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app/app.h"

namespace app {

using namespace console;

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

// The terminal's settings before the wait and during it. A signal that ends
// the program during the wait (by its default action: Ctrl-C, SIGTERM,
// SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, ...) restores them before it takes
// effect; Ctrl-Z restores them while the program is stopped, and the wait's
// own are set again when it continues. A signal the caller handles is
// handed to its handler with the terminal restored, and the wait goes on
// after it returns.
termios saved_terminal;
termios raw_terminal;
struct sigaction callers[NSIG];  // each signal's action before the wait

// The signals whose default action does not end the program, besides
// SIGTSTP and SIGCONT, which the wait handles, and SIGKILL and SIGSTOP,
// which no program can: the wait leaves them alone.
bool left_alone(int signal) {
  return signal == SIGKILL || signal == SIGSTOP || signal == SIGCHLD || signal == SIGTTIN || signal == SIGTTOU ||
         signal == SIGURG || signal == SIGWINCH;
}

void set_terminal(const termios& settings) { tcsetattr(STDIN_FILENO, TCSANOW, &settings); }

void restore_and_reraise(int signal) {
  set_terminal(saved_terminal);
  struct sigaction original {};
  original.sa_handler = SIG_DFL;
  sigemptyset(&original.sa_mask);
  sigaction(signal, &original, nullptr);
  raise(signal);  // takes effect once the handler returns
}

// The caller's own handler, with the terminal as the caller left it; the
// wait's settings again when it returns.
void hand_to_caller(int signal, siginfo_t* info, void* context) {
  int saved_errno = errno;
  set_terminal(saved_terminal);
  const struct sigaction& theirs = callers[signal];
  if ((theirs.sa_flags & SA_SIGINFO) != 0) {
    theirs.sa_sigaction(signal, info, context);
  } else {
    theirs.sa_handler(signal);
  }
  set_terminal(raw_terminal);
  errno = saved_errno;
}

void stop_with_terminal_restored(int) {
  int saved_errno = errno;
  set_terminal(saved_terminal);
  struct sigaction stop {}, ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the program stops here, and goes on when continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  set_terminal(raw_terminal);
  errno = saved_errno;
}

// Continued after a stop that no handler saw (SIGSTOP): the wait's settings again.
void continue_waiting(int) {
  int saved_errno = errno;
  set_terminal(raw_terminal);
  errno = saved_errno;
}

void handle_during_wait(int signal, siginfo_t* info, void* context) {
  if ((callers[signal].sa_flags & SA_SIGINFO) != 0 || callers[signal].sa_handler != SIG_DFL) {
    hand_to_caller(signal, info, context);
  } else if (signal == SIGTSTP) {
    stop_with_terminal_restored(signal);
  } else if (signal == SIGCONT) {
    continue_waiting(signal);
  } else {
    restore_and_reraise(signal);
  }
}

}  // namespace

void wait_key_on_stdin() {
  // With the output going to a file or a pipe, nobody sees the prompt, so
  // nobody waits to answer it: the run goes on at once.
  if (!isatty(STDOUT_FILENO)) return;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
    read_one_byte();
    return;
  }
  raw_terminal = saved_terminal;
  raw_terminal.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw_terminal.c_cc[VMIN] = 1;
  raw_terminal.c_cc[VTIME] = 0;

  // The handlers of the wait, over every signal it handles that the caller
  // has not set to be ignored: an ignored signal stays ignored. Every
  // signal number, 1 to NSIG - 1, once; those the system keeps for itself
  // refuse a handler and are left as they are.
  sigset_t handled;
  sigemptyset(&handled);
  bool installed[NSIG] = {};
  for (int signal = 1; signal < NSIG; ++signal)
    if (!left_alone(signal)) sigaddset(&handled, signal);
  struct sigaction during {};
  during.sa_sigaction = handle_during_wait;
  during.sa_flags = SA_SIGINFO;
  during.sa_mask = handled;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (left_alone(signal) || sigaction(signal, nullptr, &callers[signal]) != 0) continue;
    bool ignored = (callers[signal].sa_flags & SA_SIGINFO) == 0 && callers[signal].sa_handler == SIG_IGN;
    installed[signal] = !ignored && sigaction(signal, &during, nullptr) == 0;
  }

  set_terminal(raw_terminal);
  read_one_byte();
  // A key that sends several bytes (an arrow, a function key) is one key:
  // what it left in the input must not answer the next wait.
  tcflush(STDIN_FILENO, TCIFLUSH);

  // No handler may set the wait's settings again once they are restored.
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  set_terminal(saved_terminal);
  for (int signal = 1; signal < NSIG; ++signal)
    if (installed[signal]) sigaction(signal, &callers[signal], nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace app
