// Pictures of a run, drawn by gnuplot: started without a shell, its script
// on its standard input and the picture on its standard output, so that no
// file name and no text from data reaches its command language unescaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <tuple>

#include "app/app.h"
#include "app/export_file.h"
#include "app/options.h"
#include "app/picture.h"
#include "app/units_shown.h"

extern char** environ;

namespace app {

std::string PlottedRun::unit(std::string_view declared, int set) const {
  if (units == nullptr) return console::unit_in(declared, console::UnitSystem::Either);
  return set < 0 ? units->unit(declared) : units->unit(declared, set);
}

std::string PlottedRun::item(std::string_view name) const { return shortest(static_cast<float>(view.single(name))); }

using namespace console;

std::string gnuplot_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view(" .,:;()[]/+-*_=%^#").find(c) != std::string_view::npos;
    out += plain ? c : '?';
  }
  return out;
}

std::string gnuplot_real(float value) {
  std::string text = shortest(value);
  return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

std::string marker_line(std::string_view x, std::string_view style) {
  return std::string("set arrow from ").append(x).append(", graph 0 to ").append(x).append(", graph 1 nohead ").append(style) +
         "\n";
}

std::string level_line(std::string_view y, std::string_view style) {
  return std::string("set arrow from graph 0, first ").append(y).append(" to graph 1, first ").append(y).append(" nohead ")
             .append(style) + "\n";
}

std::string marker_key(std::string_view title, std::string_view style) {
  return std::string("NaN ").append(style).append(" title ").append(title);
}

std::string gnuplot_block(std::span<const RecordedRow> rows, const Series& series, const char* name, int set) {
  std::string text = std::string("$") + name + " << EOD\n";
  for (const RecordedRow& row : rows) {
    if (row.series != &series || (set >= 0 && row.set != set)) continue;
    // A value the run could not give (NaN, infinity) is gnuplot's undefined NaN.
    for (std::size_t i = 0; i < row.values.size(); ++i)
      text.append(i > 0 ? " " : "").append(std::isfinite(row.values[i]) ? shortest(row.values[i]) : "NaN");
    text += "\n";
  }
  return text + "EOD\n";
}

std::string gnuplot_number(double x) {
  if (!std::isfinite(x)) return "NaN";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

std::string curve_block(const char* name, const Sampling& at, const std::function<double(double)>& f) {
  std::string text = std::string("$") + name + " << EOD\n";
  const int n = std::max(at.samples, 2);
  const double lo = at.log_x ? std::log(at.from) : at.from, hi = at.log_x ? std::log(at.to) : at.to;
  bool broken = true;  // the block's start, or a blank line last
  // Each sample once.
  for (int i = 0; i < n; ++i) {
    const double u = i == n - 1 ? hi : lo + (hi - lo) * i / (n - 1);
    const double x = at.log_x ? std::exp(u) : u, y = f(x);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      if (!broken) text += "\n";
      broken = true;
      continue;
    }
    text += gnuplot_number(x) + " " + gnuplot_number(y) + "\n";
    broken = false;
  }
  return text + "EOD\n";
}

std::string picture_terminal(std::string_view path) {
  auto ends = [&](std::string_view ending) { return path.size() >= ending.size() && path.substr(path.size() - ending.size()) == ending; };
  if (ends(".svg")) return "set terminal svg size 900,560 noenhanced font 'Sans,12' background '#ffffff'\n";
  if (ends(".png")) return "set terminal pngcairo size 900,560 noenhanced font 'Sans,11'\n";
  if (ends(".pdf")) return "set terminal pdfcairo size 9in,5.6in noenhanced font 'Sans,10'\n";
  return "";
}

std::string find_gnuplot() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/gnuplot";
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

bool gnuplot_seconds(int& seconds, std::string& error) {
  seconds = kGnuplotSeconds;
  const char* given = std::getenv(kGnuplotSecondsVariable);
  if (given == nullptr || *given == '\0') return true;
  std::string_view text = given;
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (code != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kGnuplotSecondsMost) {
    error = std::string(kGnuplotSecondsVariable) + "=" + shown_argument(text) + ": gnuplot's time limit is wanted, " +
            "a whole number of seconds from 1 to " + std::to_string(kGnuplotSecondsMost);
    return false;
  }
  return true;
}

namespace {

// How a filter run went: its outputs, whether it read all its input, and
// how it ended.
struct FilterRun {
  std::string out, err;
  bool started = false;
  bool input_taken = true;  // false: it closed its input before reading all of it
  bool timed_out = false;   // it was still running at its time limit, and was killed
  bool too_long = false;    // its output passed the bound it was given, and it was killed
  int status = -1;          // its exit status, -1 if a signal ended it
  int signal = 0;           // the signal that ended it, 0 if none
};

// Of a filter's messages, the first bytes kept (gnuplot's reason is in
// its first lines).
constexpr std::size_t kFilterMessagesKept = 64u << 10;

// Closes the descriptors of `fds` that are open (not -1).
void close_all(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

// Runs `program` with `input` on its standard input and its two outputs
// read back, without a shell. SIGPIPE is ignored while the input is
// written, so a filter that ends early is a short write (EPIPE), not the
// end of this process; the filter itself starts with the signal as the
// system sets it by default. It runs in a process group of its own, which
// is killed (with whatever it started) if it has not ended within
// `seconds`; a signal that ends the command line meanwhile ends the group
// too (export_file.h). Its output past `most` bytes kills it too; of its
// messages the first kFilterMessagesKept bytes are kept, the rest read and
// dropped.
FilterRun run_filter(const std::string& program, const std::string& input, int seconds, std::size_t most) {
  FilterRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The milliseconds left to the deadline, 0 once it has passed.
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
  };
  // Close-on-exec, so that no other child started meanwhile (by another
  // run of the same process) holds an end of these pipes open: gnuplot
  // would then wait for an end of input that never comes. A pipe that
  // cannot be made (no descriptors left) leaves none open.
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    run.err = std::strerror(errno);
    close_all({in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]});
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // Nor any other descriptor of the caller's (a server's sockets, which
  // it opens without close-on-exec): gnuplot gets its three pipes alone.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  // It starts with no signal blocked, whatever this process holds.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  ChildGroup group;
  int started = 0;
  {
    HeldSignals held;  // no ending signal between its start and its note
    started = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    if (started == 0) group.note(pid);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close_all({in_pipe[0], out_pipe[1], err_pipe[1]});
  if (started != 0) {
    close_all({in_pipe[1], out_pipe[0], err_pipe[0]});
    run.err = std::strerror(started);
    return run;
  }
  run.started = true;
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  // Write the script and read both outputs at once, so neither side waits
  // on a full pipe.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  bool writing = true, reading_out = true, reading_err = true;
  if (input.empty()) {
    close(in_pipe[1]);
    writing = false;
  }
  char buf[65536];
  // Bound: every pass writes or reads at least one byte, or closes a pipe;
  // the filter's outputs end when it does, and the deadline ends the passes.
  while ((writing || reading_out || reading_err) && !run.timed_out && !run.too_long) {
    pollfd fds[3];
    int n = 0;
    int in_at = -1, out_at = -1, err_at = -1;
    if (writing) in_at = n, fds[n++] = {in_pipe[1], POLLOUT, 0};
    if (reading_out) out_at = n, fds[n++] = {out_pipe[0], POLLIN, 0};
    if (reading_err) err_at = n, fds[n++] = {err_pipe[0], POLLIN, 0};
    int ready = poll(fds, static_cast<nfds_t>(n), left());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      run.timed_out = true;
      break;
    }
    if (in_at >= 0 && fds[in_at].revents != 0) {
      ssize_t k = write(in_pipe[1], input.data() + written, input.size() - written);
      if (k > 0) written += static_cast<std::size_t>(k);
      if (k < 0 && errno != EAGAIN && errno != EINTR) run.input_taken = false;
      if (written == input.size() || !run.input_taken) {
        close(in_pipe[1]);
        writing = false;
      }
    }
    for (auto [at, fd, text, open] : {std::tuple{out_at, out_pipe[0], &run.out, &reading_out},
                                      std::tuple{err_at, err_pipe[0], &run.err, &reading_err}}) {
      if (at < 0 || fds[at].revents == 0) continue;
      ssize_t k = read(fd, buf, sizeof buf);
      if (k > 0) {
        std::size_t room = text == &run.out ? most : kFilterMessagesKept;
        if (text == &run.out && run.out.size() + static_cast<std::size_t>(k) > most) run.too_long = true;
        text->append(buf, std::min(static_cast<std::size_t>(k), room - std::min(room, text->size())));
      } else if (k == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        *open = false;
      }
    }
  }
  if (writing) close(in_pipe[1]);
  if (reading_out) close(out_pipe[0]);
  if (reading_err) close(err_pipe[0]);
  sigaction(SIGPIPE, &before, nullptr);
  // Its outputs closed, it may still run (it closed them itself): waited
  // for to the deadline, in steps of 10 ms, and left unreaped (WNOWAIT), so
  // that its group's number is still its own when the group is killed.
  // Bound: the deadline; each pass waits 10 ms at most.
  while (!run.timed_out && !run.too_long) {
    siginfo_t info{};
    int got = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || info.si_pid != 0) break;
    if (left() == 0) {
      run.timed_out = true;
    } else {
      poll(nullptr, 0, std::min(left(), 10));
    }
  }
  // Whatever it started goes with it, whether it ended or was stopped: a
  // child it left behind would run on, or hold the pipes of the next.
  kill(-pid, SIGKILL);
  if (run.timed_out || run.too_long) kill(pid, SIGKILL);
  int status = 0;
  // Bound: one wait for a filter that has ended or was killed, tried again
  // only when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (run.timed_out || run.too_long) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// The line of gnuplot's messages that says what went wrong: the first that
// is not blank, an echoed command or a warning, without its leading blanks
// and script line number; a warning if nothing else was said; "" if
// nothing was.
std::string gnuplot_error(const std::string& err) {
  std::string warning;
  std::size_t at = 0;
  // Bound: each pass moves past one line.
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    at = end + 1;
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    // gnuplot echoes the command that failed and a caret under it: the
    // message follows.
    if (line.rfind("gnuplot>", 0) == 0 || line == "^") continue;
    // "line 12: ..." counts lines of a script the user never sees.
    if (line.rfind("line ", 0) == 0) {
      std::size_t colon = line.find_first_not_of("0123456789", 5);
      if (colon > 5 && colon != std::string::npos && line.compare(colon, 2, ": ") == 0) line.erase(0, colon + 2);
    }
    if (line.find("warning:") != std::string::npos) {
      if (warning.empty()) warning = line;
      continue;
    }
    return line;
  }
  return warning;
}

// The picture gnuplot drew from `script`, or nothing with the reason in `error`.
std::optional<std::string> run_gnuplot(const std::string& gnuplot, const std::string& script, std::string& error) {
  int seconds = 0;
  if (!gnuplot_seconds(seconds, error)) return std::nullopt;
  FilterRun run = run_filter(gnuplot, script, seconds, kPictureBytesMost);
  if (run.status == 0 && run.input_taken && !run.out.empty()) return std::move(run.out);
  std::string said = gnuplot_error(run.err);
  if (!run.started) {
    error = "gnuplot could not be started: " + run.err;
    return std::nullopt;
  }
  error = "gnuplot could not draw the picture: ";
  if (run.timed_out) {
    error += "it had not ended after " + std::to_string(seconds) + " s, and was stopped";
  } else if (run.too_long) {
    error += "it wrote more than " + std::to_string(kPictureBytesMost >> 20) + " MiB, and was stopped";
  } else if (run.signal != 0) {
    error += "it was ended by signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) + ")";
  } else if (!run.input_taken) {
    error += "it ended before it read the whole script" + (said.empty() ? "" : " (" + said + ")");
  } else if (!said.empty()) {
    error += said;
  } else if (run.status != 0) {
    error += "it ended with status " + std::to_string(run.status) + " and said nothing";
  } else {
    error += "it wrote no picture";
  }
  return std::nullopt;
}

// The one path of every picture: gnuplot found, the terminal of `path`'s
// ending set, and the script's body as `body` makes it (or nothing, with
// the reason in `error`).
std::optional<std::string> draw(std::string_view path, const std::function<std::optional<std::string>(std::string&)>& body,
                                std::string& error) {
  std::string terminal = picture_terminal(path);
  std::string gnuplot = find_gnuplot();
  if (terminal.empty() || gnuplot.empty()) {
    error = terminal.empty() ? "a picture is drawn as .svg, .png or .pdf" : "gnuplot was not found on PATH";
    return std::nullopt;
  }
  std::optional<std::string> script = body(error);
  if (!script) return std::nullopt;
  // The picture goes to standard output.
  return run_gnuplot(gnuplot, terminal + "set output\n" + *script, error);
}

}  // namespace

std::optional<std::string> draw_script(const std::string& body, std::string_view path, std::string& error) {
  return draw(path, [&](std::string&) { return std::optional<std::string>(body); }, error);
}

std::optional<std::string> picture_script(const Program& program, const record::Recording& recording,
                                          const accurate::RunView& view, std::string& why,
                                          std::optional<UnitSystem> units) {
  if (program.plot == nullptr) {
    why = "this program has no picture";
    return std::nullopt;
  }
  // A run stopped by a fault says so.
  std::string script;
  if (!recording.complete)
    script += "set label 99 '" + gnuplot_text("run stopped: " + recording.fault) + "' at graph 0.02, graph 0.97 front\n";
  // The rows a picture reads: those kept apart for it, where they were.
  const std::vector<RecordedRow>& rows = recording.pictured ? recording.pictured->rows : recording.rows;
  const std::size_t left_out = recording.pictured ? recording.pictured->left_out : 0;
  if (!recording.complete && rows.empty()) {
    // Stopped before anything was computed: empty axes and the fault.
    return script + "set xrange [0:1]\nset yrange [0:1]\nunset key\nplot NaN notitle\n";
  }
  // A run stopped early may lack what a script needs: said, not a crash.
  try {
    if (!units)
      return script + program.plot(PlottedRun{view, rows, recording.complete, recording.fault, &recording.units,
                                              nullptr, left_out});
    // In the asked system: the view and the rows converted, every set's units the asked ones.
    const ShownUnits shown(recording.units, units);
    const accurate::RunView shown_view = converted_view(program, view, shown);
    const std::vector<RecordedRow> shown_rows = converted_rows(rows, shown);
    return script + program.plot(PlottedRun{shown_view, shown_rows, recording.complete, recording.fault,
                                            &shown.systems(),
                                            [&shown](std::string_view declared, double value) {
                                              return shown.value(declared, 0, value);
                                            },
                                            left_out});
  } catch (const std::bad_alloc&) {
    throw;  // out of memory, as anywhere else
  } catch (const std::exception& e) {
    why = std::string("the picture could not be drawn from what the run recorded (") + e.what() + ")";
    return std::nullopt;
  }
}

std::optional<std::string> draw_picture(const Program& program, const record::Recording& recording,
                                        const accurate::RunView& view, std::string_view path, std::string& error,
                                        std::optional<UnitSystem> units) {
  return draw(
      path, [&](std::string& why) { return picture_script(program, recording, view, why, units); }, error);
}

}  // namespace app
