/*
 * Runs a program in a child process and collects its status and output. Input and captured output
 * pass through files in a temporary directory, so the parent can wait first and read afterwards
 * without a full pipe blocking the child.
 */
#include "console/tests/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace spawn {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result run(const std::string& executable, const Options& options) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/spawn-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  // The unnamed stream closes at the end of this statement, so the input is written out before the
  // fork.
  std::ofstream(dir / "in", std::ios::binary) << options.input;

  std::vector<std::string> words = {executable};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must stay unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string in = dir / "in", out = dir / "out", err = dir / "err";

  pid_t pid = fork();
  if (pid == 0) {
    int in_fd = open(in.c_str(), O_RDONLY);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, STDIN_FILENO);
    dup2(err_fd, STDERR_FILENO);
    close(in_fd);
    close(err_fd);
    if (options.out == Output::Closed) {
      close(STDOUT_FILENO);
    } else {
      const char* target = options.out == Output::Full ? "/dev/full" : out.c_str();
      dup2(open(target, O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    }
    if (options.address_space > 0) {
      rlimit limit{options.address_space, options.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips flushing stdio buffers copied from the parent.
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  Result result;
  // Death by SIGKILL (9) gives 137.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  // Full and Closed create no such file, so this yields "".
  result.out = read_file(dir / "out");
  result.err = read_file(dir / "err");
  fs::remove_all(dir);
  return result;
}

}  // namespace spawn
