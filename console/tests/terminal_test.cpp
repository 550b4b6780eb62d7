// The key wait on a terminal: a pseudo-terminal of the test's own, with the
// program in the foreground process group of its session and a small job
// control beside it, as an interactive shell runs a program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/tests/spawn.h"

namespace {

constexpr int kWaitMs = 10000;

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The tests need a pseudo-terminal; a machine without one skips them.
class KeyWait : public ::testing::Test {
 protected:
  void SetUp() override {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
    close(master);
  }
};

const char* const kPrompt = "Press any key to continue";

// A signal as a user sends it: a key that the terminal turns into it, or kill.
struct Signal {
  const char* what;
  const char* key;  // "" for kill
  int number;
};
// Signals whose default action ends the program; those the sanitizers
// handle themselves (SIGSEGV, SIGBUS, SIGFPE) are left out.
const Signal kEndingSignals[] = {
    {"Ctrl-C", "\x03", SIGINT},          {"Ctrl-\\", "\x1c", SIGQUIT},       {"kill -TERM", "", SIGTERM},
    {"kill -HUP", "", SIGHUP},           {"kill -USR1", "", SIGUSR1},         {"kill -USR2", "", SIGUSR2},
    {"kill -ALRM", "", SIGALRM},         {"kill -PIPE", "", SIGPIPE},         {"kill -XCPU", "", SIGXCPU},
    {"kill -XFSZ", "", SIGXFSZ},         {"kill -VTALRM", "", SIGVTALRM},     {"kill -PROF", "", SIGPROF},
    {"kill -IO", "", SIGIO},             {"kill -SYS", "", SIGSYS},           {"kill -TRAP", "", SIGTRAP},
    {"kill -RTMIN+1", "", SIGRTMIN + 1}, {"kill -RTMAX", "", SIGRTMAX},
};

// The demo program on a terminal. A job-control process (the session
// leader, as a shell is) starts it in a process group of its own in the
// foreground, reports on a pipe when it stops, exits or is killed, and
// continues it in the foreground on request.
class OnTerminal {
 public:
  struct Options {
    std::vector<int> ignored;  // signals set to be ignored before the start, as `trap '' SIG` does
    std::string output_file;   // standard output to this file instead of the terminal
    int handled = 0;           // a signal the program handles itself (0: none)
  };

  explicit OnTerminal(const Options& options) {
    int events[2], commands[2];
    if (pipe(events) != 0 || pipe(commands) != 0) ADD_FAILURE() << "pipe";
    shell_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (shell_ == 0) job_control(options, events[1], commands[0]);
    close(events[1]);
    close(commands[0]);
    events_ = events[0];
    commands_ = commands[1];
    std::string started = event();
    if (started.rfind("pid ", 0) == 0) program_ = std::stoi(started.substr(4));
  }

  ~OnTerminal() {
    // The program's id is signalled only while it is known to run.
    if (program_ > 0 && !ended_) kill(program_, SIGKILL);
    if (shell_ > 0) {
      kill(shell_, SIGKILL);
      waitpid(shell_, nullptr, 0);
    }
    close(master_);
    close(events_);
    close(commands_);
  }

  // Reads the terminal until `text` has appeared in what the program wrote.
  bool shows(std::string_view text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (screen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      read_some(100);
    }
    return true;
  }

  // Waits a few seconds at most for the terminal to be in the wait's mode:
  // no line editing, no echo.
  bool reaches_key_mode() {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!key_mode()) {
      if (std::chrono::steady_clock::now() > until) return false;
      read_some(10);
    }
    return true;
  }
  bool key_mode() {
    termios t{};
    tcgetattr(master_, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
  }
  bool line_mode() {
    termios t{};
    tcgetattr(master_, &t);
    return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
  }
  // Puts the terminal back in line mode, as a shell does for its prompt.
  void set_line_mode() {
    termios t{};
    tcgetattr(master_, &t);
    t.c_lflag |= ICANON | ECHO;
    tcsetattr(master_, TCSANOW, &t);
  }

  // The prompt is on the screen and the terminal in the wait's mode.
  bool waits_for_a_key() { return shows(kPrompt) && reaches_key_mode(); }

  void type(std::string_view keys) { write_all(master_, keys); }
  void send(int signal_number) { kill(program_, signal_number); }
  void send(const Signal& signal) {
    if (*signal.key != '\0') {
      type(signal.key);
    } else {
      send(signal.number);
    }
  }
  void resume() { write_all(commands_, "c"); }  // as `fg` does

  // The next report of the job control: "stopped", "exited N", "killed N".
  std::string event() {
    std::string line;
    char c;
    pollfd p{events_, POLLIN, 0};
    while (poll(&p, 1, kWaitMs) > 0 && read(events_, &c, 1) == 1 && c != '\n') line += c;
    ended_ = ended_ || line.rfind("exited", 0) == 0 || line.rfind("killed", 0) == 0;
    while (read_some(10)) {
    }
    return line;
  }

  const std::string& screen() const { return screen_; }

 private:
  bool read_some(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    screen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  [[noreturn]] static void job_control(const Options& options, int events, int commands) {
    std::signal(SIGTTOU, SIG_IGN);  // to hand the terminal over from the background
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      std::signal(SIGTTOU, SIG_DFL);
      rlimit no_core{0, 0};  // Ctrl-\ leaves no core file behind
      setrlimit(RLIMIT_CORE, &no_core);
      for (int number : options.ignored) std::signal(number, SIG_IGN);
      if (options.handled != 0) setenv("DEMO_KEYS_HANDLE", std::to_string(options.handled).c_str(), 1);
      if (!options.output_file.empty()) {
        int out = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        close(out);
      }
      close(events);
      close(commands);
      execl(DEMO_KEYS, DEMO_KEYS, static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    char line[64];
    int n = std::snprintf(line, sizeof line, "pid %d\n", program);
    write_all(events, std::string_view(line, static_cast<std::size_t>(n)));
    for (;;) {
      int status = 0;
      if (waitpid(program, &status, WUNTRACED) < 0) _exit(1);
      if (WIFSTOPPED(status)) {
        write_all(events, "stopped\n");
        char c;
        if (read(commands, &c, 1) != 1) _exit(1);
        tcsetpgrp(STDIN_FILENO, program);
        kill(-program, SIGCONT);
        continue;
      }
      n = WIFEXITED(status) ? std::snprintf(line, sizeof line, "exited %d\n", WEXITSTATUS(status))
                            : std::snprintf(line, sizeof line, "killed %d\n", WTERMSIG(status));
      write_all(events, std::string_view(line, static_cast<std::size_t>(n)));
      _exit(0);
    }
  }

  int master_ = -1;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  bool ended_ = false;
  int events_ = -1;
  int commands_ = -1;
  std::string screen_;
};


// What the terminal showed after the prompt.
std::string after_prompt(const OnTerminal& t) {
  std::size_t at = t.screen().find(kPrompt);
  return at == std::string::npos ? "" : t.screen().substr(at + std::strlen(kPrompt));
}

TEST_F(KeyWait, OneKeyWithoutEchoThenTheTerminalAsItWas) {
  OnTerminal t({});
  ASSERT_TRUE(t.waits_for_a_key());
  t.type("x");  // no Enter
  EXPECT_EQ(t.event(), "exited 0");
  EXPECT_EQ(after_prompt(t), "\r\nafter the key\r\n");  // the key is not shown
  EXPECT_TRUE(t.line_mode());
}

TEST_F(KeyWait, ASignalThatEndsTheProgramRestoresTheTerminal) {
  for (const Signal& signal : kEndingSignals) {
    SCOPED_TRACE(signal.what);
    OnTerminal t({});
    ASSERT_TRUE(t.waits_for_a_key());
    t.send(signal);
    EXPECT_EQ(t.event(), "killed " + std::to_string(signal.number));
    EXPECT_TRUE(t.line_mode());
  }
}

TEST_F(KeyWait, SignalsTheCallerIgnoresStayIgnored) {
  std::vector<Signal> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
  signals.push_back({"Ctrl-Z", "\x1a", SIGTSTP});
  for (const Signal& signal : signals) {
    SCOPED_TRACE(signal.what);
    OnTerminal t({{signal.number}, ""});
    ASSERT_TRUE(t.waits_for_a_key());
    t.send(signal);
    t.type("x");
    EXPECT_EQ(t.event(), "exited 0");
    EXPECT_TRUE(t.line_mode());
  }
}

TEST_F(KeyWait, ASignalTheCallerHandlesReachesItsHandlerWithTheTerminalRestored) {
  for (int signal : {SIGUSR1, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    OnTerminal t({{}, "", signal});
    ASSERT_TRUE(t.waits_for_a_key());
    t.send(signal);
    EXPECT_TRUE(t.shows("[handled, echo on]"));
    ASSERT_TRUE(t.reaches_key_mode());  // the wait goes on after the handler
    t.type("x");
    EXPECT_EQ(t.event(), "exited 0");
    EXPECT_TRUE(t.line_mode());
  }
}

TEST_F(KeyWait, CtrlZRestoresTheTerminalAndContinuingWaitsForOneKeyAgain) {
  OnTerminal t({});
  ASSERT_TRUE(t.waits_for_a_key());
  t.type("\x1a");
  ASSERT_EQ(t.event(), "stopped");
  EXPECT_TRUE(t.line_mode());  // the shell's prompt works as it should
  t.resume();
  ASSERT_TRUE(t.reaches_key_mode());
  t.type("y");
  EXPECT_EQ(t.event(), "exited 0");
  EXPECT_EQ(after_prompt(t), "\r\nafter the key\r\n");  // neither Ctrl-Z nor the key is shown
  EXPECT_TRUE(t.line_mode());
}

TEST_F(KeyWait, AStopNoHandlerSeesIsFollowedByTheWaitsModeAgain) {
  // Stopped by SIGSTOP, which no program can catch, while the shell puts
  // the terminal back in line mode for its prompt.
  OnTerminal t({});
  ASSERT_TRUE(t.waits_for_a_key());
  t.send(SIGSTOP);
  ASSERT_EQ(t.event(), "stopped");
  t.set_line_mode();
  t.resume();
  ASSERT_TRUE(t.reaches_key_mode());
  t.type("y");
  EXPECT_EQ(t.event(), "exited 0");
}

TEST_F(KeyWait, CtrlCAfterAStopStillRestoresTheTerminal) {
  OnTerminal t({});
  ASSERT_TRUE(t.waits_for_a_key());
  t.type("\x1a");
  ASSERT_EQ(t.event(), "stopped");
  t.resume();
  ASSERT_TRUE(t.reaches_key_mode());
  t.type("\x03");
  EXPECT_EQ(t.event(), "killed " + std::to_string(SIGINT));
  EXPECT_TRUE(t.line_mode());
}

TEST_F(KeyWait, WithTheOutputInAFileThePromptGoesThereAndTheRunGoesOn) {
  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "key_wait_out.txt";
  OnTerminal t({{}, file.string()});
  EXPECT_EQ(t.event(), "exited 0");  // no key was typed
  EXPECT_EQ(t.screen(), "");
  EXPECT_TRUE(t.line_mode());
  EXPECT_EQ(spawn::read_file(file), "X,Y= 1  2 \nPress any key to continue\nafter the key\n");
  std::filesystem::remove(file);
}

}  // namespace
