// The local web server: a page on which to edit a program's data item by
// item, run it, check it, study one or two items and look at its picture,
// and the JSON API behind the page. Every run happens in process on a
// console of its own (its own output, data list, clock and a key wait that
// returns at once), so runs at the same time share no mutable state. No part
// of a request ever becomes a path, a file name or a gnuplot command.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/export_formats.h"
#include "app/study.h"

namespace serve {

// ---- One run -------------------------------------------------------------------

// What one run is asked for: the command line's `NAME [--data FILE]
// [--check] [--csv F] [--json F] [--plot F.svg]`, with the data's text in
// place of FILE.
struct RunRequest {
  const app::Program* program = nullptr;
  std::optional<std::string> data;  // a data file's text; none: the built-in data
  std::string source = "data";      // the data's name in messages (a label, never opened)
  bool check = false;               // the table that --check prints after the report
  double tolerance = app::kTolerance;  // the check's statuses' and warnings', as --tolerance sets it
  // The exports wanted, by their rows of app::kExportFormats: every one.
  std::array<bool, app::kExportCount> exports = all_exports();
  static constexpr std::array<bool, app::kExportCount> all_exports() {
    std::array<bool, app::kExportCount> all{};
    all.fill(true);
    return all;
  }
  console::Console::Clock clock = app::system_clock_now;
  // The unit system the check and the exports show (--units); none: the
  // data's own. Data that settle none are refused (RunAnswer::refused).
  std::optional<console::UnitSystem> units;
};

// Far beyond any case a user types, so that no request can make a run
// cost more than this: the report's bytes (a run that prints more is
// stopped there with a message), and the recorded rows beyond which no
// export is made (a march of a million steps records a million rows).
struct RunBudget {
  std::size_t report = 16u << 20;
  std::size_t rows = 100'000;
};

// What one run did, as the command line shows it.
struct RunAnswer {
  int status = 0;           // the exit status: 0, or 1 for a run stopped by a fault
  std::string report;       // standard output of `NAME [--data FILE]`
  std::string check_table;  // what --check prints after the report ("" unless asked)
  std::string err;          // standard error, as the command line writes it with --check
  std::vector<std::string> warnings;  // the text of each "NAME: warning: " line
  std::vector<std::string> notes;     // the text of each "NAME: note: " line
  std::string fault;        // the error line "NAME: message"; "" after a normal end
  std::vector<accurate::Row> rows;    // the check of a run that ended normally
  record::Recording recording;
  // The exports made, by their rows of app::kExportFormats (the picture an SVG).
  std::array<std::optional<std::string>, app::kExportCount> exports;
  const std::optional<std::string>& export_text(std::string_view name) const;
  std::string exports_note;  // why an export that was wanted is not there ("" if none)
  std::string data_file;     // the data as --print-data lays it out
  // Why the run was not made at all ("" where it was): results asked for
  // in units that the data settle none of, in the page's words.
  std::string refused;
};

// Runs a program once, in process, as its executable would run on the same
// data with the same options: the same report, messages and exports.
RunAnswer run_once(const RunRequest& request, const RunBudget& budget = {});

// The data a request gives, or the built-in data: the data list the run reads.
console::DataList data_of(const app::Program& program, const std::optional<std::string>& text,
                          const std::string& source);

// The data as --print-data lays out the built-in data: a data line per
// record under a '#' line naming its items. Data with a line that cannot be
// split stay as they were given.
std::string data_file_text(const app::Program& program, const std::optional<std::string>& text,
                           const std::string& source);

// ---- Studies ----------------------------------------------------------------------

// A study of one item (`--vary`), or of a first item for each value of a
// second.
struct StudyRequest {
  const app::Program* program = nullptr;
  std::optional<std::string> data;
  std::string source = "data";
  std::vector<std::string> vary;  // one or two "ITEM=FROM:TO:STEP" or "ITEM=V1,V2,..."
  std::vector<int> results;       // the quantities kept, numbered from 1 as the table numbers them; none: all
  bool picture = true;
  // The exports wanted beside the table, by their rows of
  // app::kExportFormats: none (the picture by `picture`, or here).
  std::array<bool, app::kExportCount> exports{};
  double tolerance = app::kTolerance;
  std::optional<console::UnitSystem> units;  // as a run's
};

// A study's message in the page's words: the command line's options named
// as the page's controls that do the same (its values, its result boxes,
// its picture); the data's own text kept.
std::string page_words(std::string text);

struct StudyAnswer {
  std::string error;  // "NAME: message" where the study cannot be run (nothing else then)
  bool data_error = false;  // the error is the data's (a unit that cannot be converted)
  std::string table;  // as --vary prints it (one table for each value of a second item)
  // The exports made, by their rows of app::kExportFormats (the picture an
  // SVG; none of a format a study has not, or of a picture not wanted).
  std::array<std::optional<std::string>, app::kExportCount> exports;
  const std::optional<std::string>& export_text(std::string_view name) const;
  std::string picture_note;            // why there is none, where one was wanted
  std::string summary;  // the command line's line on standard error: runs, outside, faults
  std::vector<std::string> notes;  // the command line's notes before the table (after "NAME: note: ")
  std::size_t runs = 0, planned = 0;
  std::string stopped;  // where a budget ended the study early ("" if it did not)
  std::vector<app::StudyRun> first;  // the runs of the first (or only) table, for the quantities
};

// What one study may take: once its time has passed, or its runs hold
// `results` of the quantities kept (a run stopped by a fault counts as
// one), no further run is started (the first always is), and the answer's
// `stopped` says which bound ended it. Its table, CSV, JSON and picture
// are made from those runs alone, so the answer's size and the time it
// takes to make grow with `results` and no faster. `stop`, where it is
// set, ends the study as the time does (a server that is stopping).
struct StudyBudget {
  std::chrono::milliseconds time{20'000};
  std::size_t results = 20'000;
  const std::atomic<bool>* stop = nullptr;
};

// Runs a study in process, one run at a time, within its budget.
StudyAnswer study_once(const StudyRequest& request, const StudyBudget& budget);

// ---- The API ---------------------------------------------------------------------------

// What the server allows. Each bound is far beyond what the page asks.
struct Limits {
  // Bytes of a request's body: data files of thousands of records, yet a
  // run whose check costs seconds at most.
  std::size_t body = 256u << 10;
  RunBudget run;
  int runs = 4;     // runs and studies at once
  int queue = 32;   // requests waiting for one of them; beyond that, 503
  std::chrono::milliseconds wait{30'000};    // the longest wait in the queue, then 503
  std::chrono::milliseconds study{20'000};   // the time budget of one study
  std::size_t study_results = StudyBudget{}.results;  // the results one study's runs may hold
};

// The runs at once: a request takes a place, waiting in a queue of bounded
// length for a bounded time where all are taken.
class RunGate {
 public:
  RunGate(int places, int queue);
  enum class Entry { Granted, Full, TimedOut, Closed };
  // A place, held until the returned ticket is released (destroyed).
  struct Ticket {
    RunGate* gate = nullptr;
    Ticket() = default;
    explicit Ticket(RunGate* g) : gate(g) {}
    Ticket(Ticket&& other) noexcept : gate(other.gate) { other.gate = nullptr; }
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() { release(); }
    void release();  // gives the place back (once)
  };
  Entry enter(std::chrono::milliseconds wait, Ticket& ticket);
  int waiting();  // requests in the queue now
  // No place is given from now on: those waiting, and those who come, are
  // turned away at once (a server that is stopping).
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  int places_, queue_;
  int running_ = 0, waiting_ = 0;
  bool closed_ = false;
};

// An answer of the API: an HTTP status, its content type and its body.
struct Reply {
  int status = 200;
  std::string type = "application/json";
  std::string body;
  int retry_after = 0;  // seconds, with a 503
};

// The API over JSON texts, without the HTTP around it (server.cpp):
//   GET  /api/programs   programs()
//   POST /api/data       data(body)
//   POST /api/run        run(body)
//   POST /api/study      study(body)
// serve/README.md documents every field. Errors are 4xx with
// {"error": "NAME: message"}, the command line's message.
class Service {
 public:
  Service(Limits limits, console::Console::Clock clock);
  Reply programs() const;
  Reply data(std::string_view body) const;
  Reply run(std::string_view body);
  Reply study(std::string_view body);
  const Limits& limits() const { return limits_; }
  // The server is stopping: requests waiting for a place get 503 at once,
  // and a study under way starts no further run.
  void stop();

 private:
  Limits limits_;
  std::atomic<bool> stopping_{false};
  console::Console::Clock clock_;
  std::string programs_;  // the list's JSON, made once
  RunGate gate_;
};

// ---- The page and the HTTP server -------------------------------------------------------

// A file of the page, built into the executable.
struct PageFile {
  const char* path;  // "/index.html"
  const char* type;  // "text/html; charset=utf-8"
  std::string_view bytes;
};
std::span<const PageFile> page_files();

// The headers of every answer: scripts and styles from the server's own
// files alone (no inline script), no framing, no guessing of types.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// What a connection may take. Every request's head and body must arrive
// within `request` of its first byte, and a connection waits at most
// `idle` for the first byte of a request; past either it is closed (408
// for a request begun). At most `connections` are open at once: past that
// a new one closes the one idle longest, else the one reading a request
// longest, of those in that state `grace` or more (never one whose
// request is being answered), and is answered 503 where there is none.
struct ConnectionLimits {
  int connections = 256;
  std::chrono::milliseconds idle{5'000};
  std::chrono::milliseconds request{10'000};
  std::chrono::milliseconds answer{30'000};  // to write an answer, from its first byte; then the connection is dropped
  std::chrono::milliseconds grace{1'000};
  std::chrono::milliseconds stop{2'000};  // once stopping, for the answers under way to be written
  std::size_t head = 64u << 10;  // bytes of a request's head (431)
  int headers = 100;             // lines of a request's head (431)
  std::size_t line = 8u << 10;   // bytes of one line of it (the first: 414; another: 431)
  int requests = 100;            // requests on one connection, then it is closed
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8765;  // 0: any free port
  ConnectionLimits connections = {};
  // Further names that a request's Host may give (--allow-host), beside
  // the address it listens on and the address a request came in on.
  std::vector<std::string> allow_hosts = {};
};

// Whether an address is this machine's alone: localhost, 127.0.0.0/8, ::1.
bool is_loopback(const std::string& host);

// An address as a URL or a Host header writes it: an IPv6 one in brackets.
std::string url_host(const std::string& host);

// The HTTP server of the page and the API.
class Server {
 public:
  Server(Service& service, ServerOptions options);
  ~Server();
  // Binds the address; false, with the reason in `error`, if it cannot.
  bool bind(std::string& error);
  int port() const { return port_; }
  // Serves until stop() (which any thread, or a signal's watcher, may call).
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// The command hydraulics serve: the options of app::kServeOptions
// (--port N, --host ADDR, --runs N, --clock "MM-DD-YYYY HH:MM:SS", --help,
// --version).
int serve_main(int argc, char** argv);

}  // namespace serve
