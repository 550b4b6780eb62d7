// The command hydraulics serve: its options (app::kServeOptions), the
// address it prints, and its stop on Ctrl-C or SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "serve/serve.h"

namespace serve {

namespace {

constexpr const char* kName = "hydraulics serve";

void print_help() {
  std::cout << kName << ": the suite's programs on a page in the browser: edit the data, run, check, study.\n"
            << "usage: " << kName << " [OPTION...]\n"
            << app::options_help(app::kServeOptions)
            << "It prints the address to open, and stops on Ctrl-C or SIGTERM.\n";
}

// The write end of the pipe that a stopping signal writes to; the watcher
// thread reads it and stops the server, outside the signal handler.
int stop_pipe[2] = {-1, -1};

void on_stop_signal(int) {
  int saved = errno;
  char byte = 1;
  (void)!write(stop_pipe[1], &byte, 1);
  errno = saved;
}

int usage(const std::string& message, bool try_help = false) {
  std::cerr << kName << ": " << message << (try_help ? std::string(" (try ") + kName + " --help)" : "") << '\n';
  return 2;
}

}  // namespace

int serve_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::UsageError wrong_usage;
  std::optional<app::ParsedOptions> parsed = app::parse_options(app::kServeOptions, args, 0, wrong_usage);
  if (!parsed) return usage(wrong_usage.message, wrong_usage.try_help);
  if (parsed->ask != app::Option::Set) {
    if (parsed->ask == app::Option::Help) {
      print_help();
    } else {
      std::cout << app::version_line("hydraulics");
    }
    if (std::cout.flush()) return 0;
    std::cerr << kName << ": the output could not be written\n";
    return 1;
  }
  ServerOptions options;
  Limits limits;
  unsigned processors = std::thread::hardware_concurrency();
  limits.runs = static_cast<int>(std::clamp(processors, 1u, 8u));
  // Each option's argument as its kind in the table has checked and reads it.
  if (std::optional<double> port = parsed->number("--port")) options.port = static_cast<int>(*port);
  if (std::optional<std::string> host = parsed->value("--host")) options.host = *host;
  if (std::optional<std::string> names = parsed->value("--allow-host")) options.allow_hosts = app::host_names(*names);
  if (std::optional<double> runs = parsed->number("--runs")) limits.runs = static_cast<int>(*runs);
  std::optional<std::tm> clock;
  if (std::optional<std::string> text = parsed->value("--clock")) clock = app::clock_time(*text);
  // Standard streams that are closed are opened on /dev/null, so that no
  // socket or pipe of the server takes their numbers.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);

  console::Console::Clock now = app::system_clock_now;
  if (clock) now = [t = *clock] { return t; };
  Service service(limits, now);
  Server server(service, options);
  std::string error;
  if (!server.bind(error)) {
    std::cerr << kName << ": " << error << '\n';
    return 1;
  }
  bool loopback = is_loopback(options.host);
  std::string shown = url_host(options.host);
  std::cout << kName << ": serving on http://" << shown << ":" << server.port() << "/"
            << (loopback ? " (this machine only)" : " (NOT this machine only: anyone who can reach " + options.host +
                                                       " can run programs here)")
            << '\n'
            << kName << ": open that address in a browser; Ctrl-C stops the server" << std::endl;
  if (!std::cout) {
    std::cerr << kName << ": the address to open could not be written on standard output\n";
    return 1;
  }

  // Stopping: SIGINT or SIGTERM writes to a pipe; the watcher stops the
  // server, which ends serve() once the requests under way are answered.
  // A client that goes away while its answer is written is no signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (pipe2(stop_pipe, O_CLOEXEC) != 0) {
    std::cerr << kName << ": cannot set up the stop signals\n";
    return 1;
  }
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  std::atomic<bool> served{false};
  std::thread watcher([&server, &served] {
    char byte = 0;
    // Waits for the one byte of a stop (or of the end of serve() below).
    while (read(stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    // A stop before the server listens does nothing: tried again every
    // 10 ms until serve() has returned, which it does at the first stop
    // once it listens.
    while (!served) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  server.serve();
  served = true;
  on_stop_signal(0);  // the watcher ends too, if serve() ended by itself
  watcher.join();
  std::cout << kName << ": stopped" << std::endl;
  return 0;
}

}  // namespace serve
