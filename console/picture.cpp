// Pictures of a run, drawn by gnuplot: started without a shell, its script
// on its standard input and the picture on its standard output, so that no
// file name and no text from data reaches its command language unescaped.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/console.h"

extern char** environ;

namespace console {

std::string gnuplot_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view(" .,:;()/+-_=%^").find(c) != std::string_view::npos;
    out += plain ? c : '?';
  }
  return out;
}

std::string gnuplot_real(float value) {
  std::string text = shortest(value);
  return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

std::string gnuplot_block(const Recording& recording, const Series& series, const char* name, int set) {
  std::string text = std::string("$") + name + " << EOD\n";
  for (const RecordedRow& row : recording.rows) {
    if (row.series != &series || (set >= 0 && row.set != set)) continue;
    for (std::size_t i = 0; i < row.values.size(); ++i) text.append(i > 0 ? " " : "").append(shortest(row.values[i]));
    text += "\n";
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

namespace {

// Runs `program` with `input` on its standard input; its standard output
// in `out`, its standard error in `err`. False if it could not be started
// or did not end with status 0.
bool run_filter(const std::string& program, const std::string& input, std::string& out, std::string& err) {
  // Close-on-exec, so that no other child started meanwhile (by another
  // run of the same process) holds an end of these pipes open: gnuplot
  // would then wait for an end of input that never comes.
  // A pipe that cannot be made (no descriptors left) leaves none open.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    for (int fd : in_pipe) close(fd);
    return false;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // Nor any other descriptor of the caller's (a server's sockets, which
  // it opens without close-on-exec): gnuplot gets its three pipes alone.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (started != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    err = std::strerror(started);
    return false;
  }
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
  while (writing || reading_out || reading_err) {
    pollfd fds[3];
    int n = 0;
    int in_at = -1, out_at = -1, err_at = -1;
    if (writing) in_at = n, fds[n++] = {in_pipe[1], POLLOUT, 0};
    if (reading_out) out_at = n, fds[n++] = {out_pipe[0], POLLIN, 0};
    if (reading_err) err_at = n, fds[n++] = {err_pipe[0], POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (in_at >= 0 && fds[in_at].revents != 0) {
      ssize_t k = write(in_pipe[1], input.data() + written, input.size() - written);
      if (k > 0) written += static_cast<std::size_t>(k);
      if (k < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written == input.size()) {
        close(in_pipe[1]);
        writing = false;
      }
    }
    for (auto [at, fd, text, open] : {std::tuple{out_at, out_pipe[0], &out, &reading_out},
                                      std::tuple{err_at, err_pipe[0], &err, &reading_err}}) {
      if (at < 0 || fds[at].revents == 0) continue;
      ssize_t k = read(fd, buf, sizeof buf);
      if (k > 0) {
        text->append(buf, static_cast<std::size_t>(k));
      } else if (k == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        *open = false;
      }
    }
  }
  if (writing) close(in_pipe[1]);
  if (reading_out) close(out_pipe[0]);
  if (reading_err) close(err_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> draw_script(const std::string& body, std::string_view path, std::string& error) {
  std::string terminal = picture_terminal(path);
  std::string gnuplot = find_gnuplot();
  if (terminal.empty() || gnuplot.empty()) {
    error = terminal.empty() ? "a picture is drawn as .svg, .png or .pdf" : "gnuplot was not found on PATH";
    return std::nullopt;
  }
  std::string out, err;
  if (!run_filter(gnuplot, terminal + "set output\n" + body, out, err) || out.empty()) {
    error = "gnuplot could not draw the picture" + (err.empty() ? "" : ": " + err.substr(0, err.find('\n')));
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> draw_picture(const Program& program, const Recording& recording, std::string_view path,
                                        std::string& error) {
  std::string terminal = picture_terminal(path);
  std::string gnuplot = find_gnuplot();
  if (terminal.empty() || gnuplot.empty() || program.plot == nullptr) {
    error = terminal.empty() ? "a picture is drawn as .svg, .png or .pdf"
                             : gnuplot.empty() ? "gnuplot was not found on PATH" : "this program has no picture";
    return std::nullopt;
  }
  // The picture goes to standard output; a run stopped by a fault says so.
  std::string script = terminal + "set output\n";
  if (!recording.complete)
    script += "set label 99 '" + gnuplot_text("run stopped: " + recording.fault) + "' at graph 0.02, graph 0.97 front\n";
  if (!recording.complete && recording.rows.empty()) {
    // Stopped before anything was computed: empty axes and the fault.
    script += "set xrange [0:1]\nset yrange [0:1]\nunset key\nplot NaN notitle\n";
  } else {
    // A run stopped early may lack what a script needs: said, not a crash.
    try {
      script += program.plot(recording);
    } catch (const std::exception& e) {
      error = std::string("the picture could not be drawn from what the run recorded (") + e.what() + ")";
      return std::nullopt;
    }
  }
  std::string out, err;
  if (!run_filter(gnuplot, script, out, err) || out.empty()) {
    std::size_t line_end = err.find('\n');
    error = "gnuplot could not draw the picture" + (err.empty() ? "" : ": " + err.substr(0, line_end));
    return std::nullopt;
  }
  return out;
}

}  // namespace console
