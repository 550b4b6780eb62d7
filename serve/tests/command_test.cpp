// The command hydraulics serve: its usage errors, a port that is taken,
// the address it prints, and its stop on SIGINT or SIGTERM (hydraulics runs
// the server's executable in its own place, so the signals reach it).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "serve/tests/live.h"

// POSIX leaves this declaration to the program. start_server reads it to build the environment of
// the server it starts.
extern char** environ;

namespace {

// Each refusal is checked whole: status 2, nothing on standard output, and one line on standard
// error that is the command's name, the case's text and a line end. A change of wording in the
// command has to be made here too.
TEST(ServeCommand, RefusesArgumentsItCannotUseNamingThem) {
  struct Case {
    const char* args;
    std::string error;
  } cases[] = {
      {"--bogus", "unknown option \"--bogus\" (try hydraulics serve --help)"},
      {"extra", "unexpected argument \"extra\" (try hydraulics serve --help)"},
      {"--port", "--port needs a port number from 0 to 65535"},
      {"--port 65536", "--port: \"65536\": a port number from 0 to 65535 is wanted"},
      {"--port=65536", "--port: \"65536\": a port number from 0 to 65535 is wanted"},
      {"--port -1", "--port needs a port number from 0 to 65535, not \"-1\""},
      {"--port 1 --port 2", "--port given twice, \"1\" and \"2\": give it once"},
      {"--runs 0", "--runs: \"0\": a number from 1 to 64 is wanted"},
      {"--clock 13-01-2026", "--clock: \"13-01-2026\": a date and time \"MM-DD-YYYY HH:MM:SS\" is wanted"},
      {"--clock '13-01-2026 03:04:05'",
       "--clock: \"13-01-2026 03:04:05\": a date and time \"MM-DD-YYYY HH:MM:SS\" is wanted"},
      {"--host 'a b'", "--host: \"a b\": an address (a name or a number, no blank or slash) is wanted"},
      {"--allow-host 'a b'", "--allow-host: \"a b\": host names separated by commas (letters, digits, '.', '-') is wanted"},
      {"--allow-host a,,b", "--allow-host: \"a,,b\": host names separated by commas (letters, digits, '.', '-') is wanted"},
      {"--allow-host a/b", "--allow-host: \"a/b\": host names separated by commas (letters, digits, '.', '-') is wanted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::Outcome run = support::execute("hydraulics", std::string("serve ") + c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "hydraulics serve: " + c.error + "\n");
  }
  // The help, anywhere and by hydraulics help serve, and the version.
  for (const char* args : {"serve --help", "serve --port 1 -h", "serve --bogus --help", "help serve"}) {
    SCOPED_TRACE(args);
    support::Outcome help = support::execute("hydraulics", args);
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this checks what the
    // help begins with.
    EXPECT_EQ(help.out.rfind("hydraulics serve: the suite's programs on a page in the browser", 0), 0u);
    EXPECT_NE(help.out.find("usage: hydraulics serve [OPTION...]\n"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
  support::Outcome version = support::execute("hydraulics", "serve --version");
  EXPECT_EQ(version.status, 0);
  // The subcommand has no version text of its own: it must print just what the suite's command
  // prints.
  EXPECT_EQ(version.out, support::execute("hydraulics", "--version").out);
}

// The other server holds its port for as long as the object lives, so it has to stay in scope
// until the command has run.
TEST(ServeCommand, APortTakenByAnotherServerIsALineAndStatus1) {
  serve_test::LiveServer other;
  ASSERT_TRUE(other.bound());
  support::Outcome run = support::execute("hydraulics", "serve --port " + std::to_string(other.port()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hydraulics serve: cannot listen on 127.0.0.1 port " + std::to_string(other.port()) +
                         " (taken by another server, or not an address of this machine)\n");
}

// The server, started on a free port: its pid, its standard output, the
// first line it printed ("" for none) and the port that line names.
struct Started {
  // Stays -1 when the pipe or the spawn failed. A test must check it, or the port, before it
  // signals: kill with -1 goes to every process the user may signal.
  pid_t pid = -1;
  // The reading end of the server's pipe, null if no pipe was made. The test that started the
  // server closes it and waits for the pid; nothing here does so by itself.
  FILE* out = nullptr;
  std::string line;
  int port = 0;
};

// Starts hydraulics serve --port 0 with `args` after it, its environment
// this one's with `environment` ("NAME=VALUE") in place.
Started start_server(std::vector<std::string> args = {}, const std::vector<std::string>& environment = {}) {
  Started s;
  int fds[2];
  if (pipe(fds) != 0) return s;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the writing end of the pipe, and its copy of the reading
  // end is closed. Standard error is left as this process has it.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  args.insert(args.begin(), {std::string(SUITE_BINARY_DIR) + "/bin/hydraulics", "serve", "--port", "0"});
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change between here and the
  // spawn. The same holds for env and envp below.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry = *e;
    bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
      // The names are compared with their "=" included: "PATH=/bin" gives "PATH=", which neither
      // "PATHEXT=x" nor "MYPATH=x" gives. Each inherited entry that matches a given one is left
      // out, so no name is passed twice with two values.
      return entry.substr(0, entry.find('=') + 1) == given.substr(0, given.find('=') + 1);
    });
    if (!replaced) env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  if (posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) s.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the writing end left open, the end of the output would never be seen: the
  // read below would hang on a server that failed to start, and so would a test that reads the
  // rest to its end.
  close(fds[1]);
  s.out = fdopen(fds[0], "r");
  char line[256] = {};
  // A server that ends without printing gives a null here, and the line stays empty and the port
  // 0.
  if (s.pid > 0 && std::fgets(line, sizeof line, s.out) != nullptr) s.line = line;
  // "...http://127.0.0.1:PORT/ (...)": the number before the first "/ (".
  std::size_t end = s.line.find("/ (");
  std::size_t colon = s.line.rfind(':', end);
  if (end != std::string::npos && colon != std::string::npos) s.port = std::atoi(s.line.c_str() + colon + 1);
  return s;
}

TEST(ServeCommand, PrintsTheAddressToOpenAndStopsCleanlyOnSigintAndSigterm) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    auto [pid, out, line, port] = start_server();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(line, "hydraulics serve: serving on http://127.0.0.1:" + std::to_string(port) + "/ (this machine only)\n");
    // It answers, then stops once signalled.
    httplib::Client client("127.0.0.1", port);
    httplib::Result res = client.Get("/api/programs");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Both parts matter: a server killed by the signal's default action would not count as exited,
    // and one that failed while stopping would give another status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read through the same FILE as the first line, since that may already have buffered more than
    // one line. The server has been waited for, so its end of the pipe is closed and the loop
    // ends.
    std::string rest;
    // The rest of its output, to its end.
    for (int c; (c = std::fgetc(out)) != EOF;) rest += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(rest, "hydraulics serve: open that address in a browser; Ctrl-C stops the server\nhydraulics serve: stopped\n");
  }
}

TEST(ServeCommand, AnyLoopbackAddressIsThisMachineOnly) {
  struct Case {
    const char* host;
    std::string shown, after;
  } cases[] = {
      {"127.0.0.2", "127.0.0.2", " (this machine only)"},
      {"::1", "[::1]", " (this machine only)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Started server = start_server({"--host", c.host});
    ASSERT_GT(server.pid, 0);
    // A server that could not listen may have ended already. Its pid stays reserved until waitpid,
    // so the signal cannot reach another process.
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
    std::fclose(server.out);
    if (server.line.empty()) continue;  // an address this machine does not have (no IPv6 here)
    const std::string& text = server.line;
    std::string start = "hydraulics serve: serving on http://" + c.shown + ":";
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.find('/', start.size())), "/" + c.after + "\n");
  }
}

TEST(ServeCommand, AGnuplotThatNeverEndsIsStoppedAtItsTimeLimitAndFreesTheRunsPlace) {
  namespace fs = std::filesystem;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path fake = fs::path(SUITE_BINARY_DIR) / "exec" / (std::string(test->test_suite_name()) + "." + test->name()) / "fake";
  fs::create_directories(fake);
  // exec turns the shell into the sleep itself, so the process to be stopped is the one that
  // sleeps and no child is left behind. The stream is a temporary, closed at the end of the
  // statement, before anything runs the script.
  std::ofstream(fake / "gnuplot") << "#!/bin/sh\nexec sleep 1000\n";
  fs::permissions(fake / "gnuplot", fs::perms::owner_all);
  // One run at a time: the second request waits for the first's place.
  auto [pid, out, line, port] =
      start_server({"--runs", "1"}, {"PATH=" + fake.string() + ":/usr/bin:/bin", "HYDRAULICS_GNUPLOT_SECONDS=1"});
  // The line is read only when the spawn worked, so a port above 0 also means a pid that can be
  // signalled.
  ASSERT_GT(port, 0) << line;
  auto start = std::chrono::steady_clock::now();
  const std::vector<serve_test::PictureAsked> requests = serve_test::picture_requests();
  std::vector<std::thread> clients;
  // One slot for each thread, sized before they start, so they write without a lock. The slots are
  // read only after the joins.
  std::vector<std::optional<httplib::Result>> answers(std::size(requests));
  for (std::size_t i = 0; i < std::size(requests); ++i)
    clients.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      answers[i] = client.Post(requests[i].path, requests[i].body, "application/json");
    });
  for (std::thread& client : clients) client.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The server is stopped and waited for before the answers are looked at, because a failed ASSERT
  // leaves the test at once and would leave it running.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::fclose(out);
  for (std::size_t i = 0; i < std::size(requests); ++i) {
    SCOPED_TRACE(requests[i].path);
    httplib::Result& res = *answers[i];
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    nlohmann::json answer = nlohmann::json::parse(res->body);
    EXPECT_TRUE(answer["picture"].is_null());
    EXPECT_EQ(answer[requests[i].note], "gnuplot could not draw the picture: it had not ended after 1 s, and was stopped");
  }
  std::printf("a gnuplot that never ends, 1 s its limit, one run at a time: a run and a study answered in %.2f s\n", seconds);
  // With one place the waits follow one another, so the total grows with the number of requests.
  // It still has to stay far under the 1000 s that the script sleeps.
  EXPECT_LT(seconds, 20.0);
}

TEST(ServeCommand, StopsWithinSecondsOnSigtermWhateverItsClientsDo) {
  auto [pid, out, line, port] = start_server();
  ASSERT_GT(port, 0) << line;
  // A client sending its request a byte every 100 ms, one idle, one that
  // sent half a body.
  serve_test::RawClient slow(port), idle(port), half(port);
  slow.send("GET /api/programs HTTP/1.1\r\n");
  // The body sent is 10 bytes of the 100 announced, so the server is left waiting for 90 more.
  half.send("POST /api/run HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"program\"");
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    // A byte every 100 ms, for a minute at most.
    for (int i = 0; i < 600 && !done && slow.send("X"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  // Time for the server to take the three connections and start reading, so that the signal finds
  // it busy with them.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto start = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  // Every 10 ms, for 30 s at most.
  for (int tries = 0; tries < 3000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // waitpid with WNOHANG gives 0 while the server still runs. SIGKILL cannot be ignored, so the
  // second wait ends; `ended` stays 0, and the assertion below reports the failure.
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // The thread uses `slow` and `done` by reference, so it is stopped and joined before any ASSERT
  // can leave the test: destroying a thread that is still joinable ends the whole process.
  done = true;
  trickle.join();
  std::fclose(out);
  std::printf("SIGTERM with a slow, an idle and a half-sent client: stopped in %.3f s\n", seconds);
  ASSERT_EQ(ended, pid) << "still running 30 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
