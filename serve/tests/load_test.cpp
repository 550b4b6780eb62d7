// The server under load, on 127.0.0.1 alone: 200 clients at once, each
// making runs of random programs on random sound data, every answer
// complete and the command line's own; beside them hostile requests, each
// refused or stopped with its message while the others are answered. A
// client whose run finds every place taken (503) tries again after the
// Retry-After it is given. Bounded in count (the requests below) and in
// time (each client stops at the deadline, and that is a failure).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <latch>
#include <mutex>
#include <random>

#include "serve/tests/cli.h"
#include "serve/tests/live.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200;
constexpr int kRunsEach = 5;
constexpr int kHostileClients = 6;
constexpr auto kDeadline = std::chrono::minutes(5);

// A case of the load: a program on data, and what its command line gives.
struct Case {
  const app::Program* program;
  std::string data;
  serve_test::Command cli;
};

// The program's printed data with each number written with a point (not a
// count or a loop bound) moved by up to 8 % either way.
std::string varied(const app::Program& program, std::mt19937& random) {
  std::uniform_real_distribution<double> factor(0.92, 1.08);
  std::string out;
  std::istringstream lines(app::print_data_text(program));
  // One pass over the data file's lines.
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) {
      out += line + "\n";
      continue;
    }
    std::string result;
    std::size_t at = 0;
    // One pass over the line's items.
    while (at <= line.size()) {
      std::size_t comma = std::min(line.find(',', at), line.size());
      std::string item = line.substr(at, comma - at);
      char* end = nullptr;
      double value = std::strtod(item.c_str(), &end);
      bool number = !item.empty() && item.find('"') == std::string::npos && *end == '\0' && value != 0;
      if (number && item.find('.') != std::string::npos) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", value * factor(random));
        item = buf;
        if (item.find_first_of(".e") == std::string::npos) item += ".";
      }
      result += (at > 0 ? "," : "") + item;
      at = comma + 1;
    }
    out += result + "\n";
  }
  return out;
}

// The cases: every program on its printed data and on two sound variants
// (runs that end normally), each run once by its command line.
std::vector<Case> cases() {
  std::mt19937 random(20260102);
  std::vector<Case> list;
  for (const app::Program* program : programs::all_programs) {
    std::string data = app::print_data_text(*program);
    list.push_back({program, data, serve_test::command(program->name, data, true)});
    int sound = 0;
    // At most four tries for two sound variants.
    for (int tries = 0; tries < 4 && sound < 2; ++tries) {
      std::string other = varied(*program, random);
      serve_test::Command cli = serve_test::command(program->name, other, true);
      if (cli.status != 0) continue;
      list.push_back({program, other, cli});
      ++sound;
    }
  }
  return list;
}

// A hostile request, and what it must get.
struct Hostile {
  const char* what;
  std::string body;
  httplib::Headers headers;
  int status;
  std::string message;  // the error, or the fault of a stopped run
};

std::vector<Hostile> hostile(const serve::Limits& limits) {
  return {
      {"malformed JSON", "{\"program\": \"critbisect\", \"data\": \"8.,2.,1.2,9.8", {}, 400,
       "hydraulics serve: the request is not JSON: parse error at line 1, column 49: syntax error while parsing value - "
       "invalid string: missing closing quote; last read: '\"8.,2.,1.2,9.8'"},
      {"a body over the limit", "{\"program\": \"critbisect\", \"data\": \"" + std::string(limits.body, '1') + "\"}", {},
       413, "hydraulics serve: the request is larger than this server takes"},
      {"an unknown program", R"({"program": "rm -rf"})", {}, 404, ""},
      {"hostile data", R"({"program": "wsprofile", "data": "\"\u001b[2J$(reboot)\",1E38,-0,1E-38,9E99"})", {}, 422,
       "wsprofile: Overflow in data line 1, item 5: \"9E99\" (reading RN of set 1)"},
      {"a run that would not end", R"({"program": "reservoirempty", "data": "-1,35.52,20,32.2,1E30"})", {}, 422,
       "reservoirempty: Step limit reached (the march did not end within 10000000 steps)"},
      {"another host", R"({"program": "critbisect"})", {{"Host", "rebound.example"}}, 403,
       "hydraulics serve: this server answers its own page only"},
  };
}

struct Figures {
  std::mutex mutex;
  long requests = 0, answered = 0, failures = 0, differ = 0, busy = 0;
  double slowest_ms = 0;
  std::vector<std::string> faults;  // the first few, for the failure's message

  void fail(const std::string& what, bool differs) {
    std::lock_guard<std::mutex> lock(mutex);
    ++failures;
    differ += differs;
    if (faults.size() < 5) faults.push_back(what);
  }
};

// One request, tried again after a 503 (at most 200 times, as Retry-After
// says) while the deadline lasts; the answer, or nothing after a failure to connect.
httplib::Result post(const serve_test::LiveServer& server, const std::string& body, const httplib::Headers& headers,
                     Figures& figures, Clock::time_point deadline) {
  httplib::Result res{nullptr, httplib::Error::Unknown};
  for (int tries = 0; tries < 200 && Clock::now() < deadline; ++tries) {
    httplib::Client client = server.client();
    auto start = Clock::now();
    res = client.Post("/api/run", headers, body, "application/json");
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::lock_guard<std::mutex> lock(figures.mutex);
    ++figures.requests;
    if (!res || res->status != 503) {
      figures.slowest_ms = std::max(figures.slowest_ms, ms);
      break;
    }
    ++figures.busy;
    figures.mutex.unlock();
    // As the answer says: Retry-After seconds later (one at least).
    std::this_thread::sleep_for(std::chrono::seconds(std::max(1, std::atoi(res->get_header_value("Retry-After").c_str()))));
    figures.mutex.lock();
  }
  return res;
}

TEST(ServeLoad, TwoHundredClientsAtOnceGetTheCommandLinesAnswersAndHostileRequestsTheirMessages) {
  std::vector<Case> all = cases();
  serve::Limits limits;
  limits.runs = 4;
  limits.queue = 32;
  serve_test::LiveServer server(limits);
  ASSERT_TRUE(server.bound());
  std::vector<Hostile> refused = hostile(limits);

  Figures figures;
  std::latch start(kClients + kHostileClients);
  auto begun = Clock::now();
  auto deadline = begun + kDeadline;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      std::mt19937 random(static_cast<unsigned>(c));
      std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
      start.arrive_and_wait();
      for (int r = 0; r < kRunsEach; ++r) {
        const Case& k = all[pick(random)];
        Json body = {{"program", k.program->name}, {"data", k.data}, {"source", "in"}, {"check", true}};
        httplib::Result res = post(server, body.dump(), {}, figures, deadline);
        std::string what = std::string(k.program->name) + " (client " + std::to_string(c) + ")";
        if (!res || res->status != 200) {
          figures.fail(what + ": " + (res ? std::to_string(res->status) + " " + res->body.substr(0, 200) : httplib::to_string(res.error())), false);
          continue;
        }
        Json answer = Json::parse(res->body, nullptr, false);
        bool same = !answer.is_discarded() &&
                    serve_test::same_report(answer["report"].get<std::string>() + answer["check_table"].get<std::string>(), k.cli) &&
                    answer["stderr"] == k.cli.err && answer["csv"] == k.cli.csv && answer["json"] == k.cli.json &&
                    answer["picture"] == k.cli.picture && answer["status"] == 0;
        if (!same) {
          figures.fail(what + ": the answer is not the command line's", true);
          continue;
        }
        std::lock_guard<std::mutex> lock(figures.mutex);
        ++figures.answered;
      }
    });
  }
  for (int h = 0; h < kHostileClients; ++h) {
    clients.emplace_back([&, h] {
      start.arrive_and_wait();
      // Each hostile request once from each of these clients, in a turn of its own.
      for (std::size_t i = 0; i < refused.size(); ++i) {
        const Hostile& bad = refused[(i + static_cast<std::size_t>(h)) % refused.size()];
        httplib::Result res = post(server, bad.body, bad.headers, figures, deadline);
        Json answer = res ? Json::parse(res->body, nullptr, false) : Json();
        std::string message = answer.is_object() ? answer.value("error", answer.value("fault", "")) : "";
        bool as_said = res && res->status == bad.status && (bad.message.empty() || message == bad.message);
        if (!as_said) {
          figures.fail(std::string(bad.what) + ": " + (res ? std::to_string(res->status) + " " + message : httplib::to_string(res.error())), false);
          continue;
        }
        std::lock_guard<std::mutex> lock(figures.mutex);
        ++figures.answered;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - begun).count();

  std::printf("load: %d clients x %d runs of %zu cases and %d x %zu hostile requests in %.1f s: %ld requests "
              "(%ld answered 503 and tried again), %ld answers as expected, %ld failures, %ld answers that differ "
              "from the command line's, slowest answer %.0f ms\n",
              kClients, kRunsEach, all.size(), kHostileClients, refused.size(), seconds, figures.requests,
              figures.busy, figures.answered, figures.failures, figures.differ, figures.slowest_ms);
  RecordProperty("requests", static_cast<int>(figures.requests));
  RecordProperty("slowest_ms", static_cast<int>(figures.slowest_ms));
  EXPECT_EQ(figures.failures, 0);
  EXPECT_EQ(figures.differ, 0);
  EXPECT_EQ(figures.answered, kClients * kRunsEach + kHostileClients * static_cast<long>(refused.size()));
  for (const std::string& fault : figures.faults) ADD_FAILURE() << fault;
  // The server still answers once the load is over.
  httplib::Result after = server.client().Get("/api/programs");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

}  // namespace
