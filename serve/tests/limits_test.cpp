// The bounds of the HTTP server on what clients send, on raw connections
// to 127.0.0.1: bodies plain and within their length whatever encoding a
// client names, heads bounded in size, lines and time, requests sent at
// once answered in order, slow and idle clients that do not keep a normal
// request waiting, and the names a request's Host may give.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <zlib.h>

#include "serve/tests/live.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// `extra` is zero or more whole header lines, each with its own "\r\n". The Content-Length is
// always the true size of `body`, so a case that needs a wrong or a missing one builds its head by
// hand.
std::string run_request(int port, std::string_view body, const std::string& extra = "") {
  return "POST /api/run HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\n" + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// `text` compressed as gzip writes it.
std::string gzipped(const std::string& text) {
  z_stream z{};
  // 15 is zlib's largest window, 32 KiB, and the 16 added to it asks for a gzip header and trailer
  // in place of zlib's own.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound is the most that the compressed text can take, so a single deflate call with
  // Z_FINISH completes it. The buffer is cut to the bytes written afterwards.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A body of `size` bytes sent chunked, in chunks of 64 KiB.
std::string chunked(std::size_t size) {
  std::string out;
  std::string chunk(65536, '1');
  // A chunk's size is written in hexadecimal: 10000 is 65536. Chunks are sent whole, so a size is
  // rounded up to the next 64 KiB; 20 MiB is exactly 320 of them.
  for (std::size_t sent = 0; sent < size; sent += chunk.size()) out += "10000\r\n" + chunk + "\r\n";
  return out + "0\r\n\r\n";
}

struct Sent {
  const char* what;
  std::string bytes;
  int status;
  std::string error;  // "" for an answer that is not an error
};

// Each request alone on a connection: the one answer it gets.
void expect_answers(int port, const std::vector<Sent>& cases) {
  for (const Sent& c : cases) {
    SCOPED_TRACE(c.what);
    serve_test::RawClient client(port);
    ASSERT_TRUE(client.connected());
    // A false from send does not fail the case: a request can be refused while its bytes are still
    // going out. The answer alone decides.
    client.send(c.bytes);
    std::vector<serve_test::RawAnswer> got = serve_test::answers_in(client.receive(milliseconds(20'000)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, c.status);
    // A body that is not JSON gives a discarded value instead of an exception, and then "?", which
    // no case expects. An object without an "error" gives "", the mark of a good answer.
    Json body = Json::parse(got[0].body, nullptr, false);
    EXPECT_EQ(body.is_object() ? body.value("error", "") : "?", c.error) << got[0].body.substr(0, 200);
  }
}

TEST(ServeLimits, ABodyIsTakenPlainAndWithinItsLengthWhateverItsEncoding) {
  serve::Limits limits;
  // 65,536 bytes, so the case one byte over it sends 65,537.
  limits.body = 64u << 10;
  serve_test::LiveServer server(limits);
  ASSERT_TRUE(server.bound());
  int port = server.port();
  std::string run = R"({"program": "critbisect"})";
  // 50 MiB of JSON in 50 KiB of gzip, under the limit as sent.
  std::string bomb = gzipped("{\"program\": \"critbisect\", \"data\": \"" + std::string(50u << 20, '1') + "\"}");
  // If the compressed body were over the limit, its length would be reason enough to refuse it,
  // and the case would no longer show that the encoding is.
  ASSERT_LT(bomb.size(), limits.body);
  // Ends after a header line and not with the blank one, so that each case can add the length or
  // encoding headers it is about.
  std::string head = "POST /api/run HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nContent-Type: application/json\r\n";
  std::string plain = "hydraulics serve: a request's body is plain JSON, not compressed (no Content-Encoding)";
  // Apart from the header or length in question each request is well formed, so its status has one
  // cause. The brotli case also has the header's name in small letters and its value in capitals,
  // and "identity, gzip" shows that one plain entry does not excuse the other.
  std::vector<Sent> cases = {
      {"a plain body", run_request(port, run, "Connection: close\r\n"), 200, ""},
      {"a body said to be plain", run_request(port, run, "Content-Encoding: identity\r\nConnection: close\r\n"), 200, ""},
      {"a gzip bomb", run_request(port, bomb, "Content-Encoding: gzip\r\n"), 415, plain},
      {"deflate", run_request(port, run, "Content-Encoding: deflate\r\n"), 415, plain},
      {"brotli", run_request(port, run, "content-encoding: BR\r\n"), 415, plain},
      {"two encodings", run_request(port, run, "Content-Encoding: identity, gzip\r\n"), 415, plain},
      {"20 MiB chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(20u << 20), 411,
       "hydraulics serve: a request's body needs a Content-Length (it is not taken chunked)"},
      {"chunked beside a length", head + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 411,
       "hydraulics serve: a request's body needs a Content-Length (it is not taken chunked)"},
      {"a length over the limit", run_request(port, std::string(limits.body + 1, ' ')), 413,
       "hydraulics serve: the request is larger than this server takes"},
      {"a length over the limit, its body not sent", head + "Content-Length: 99999999999\r\n\r\n", 413,
       "hydraulics serve: the request is larger than this server takes"},
      {"two lengths", head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400,
       "hydraulics serve: the request's Content-Length is not one length"},
      {"a length that is not a number", head + "Content-Length: -1\r\n\r\n", 400,
       "hydraulics serve: the request's Content-Length is not one length"},
  };
  expect_answers(port, cases);
}

TEST(ServeLimits, AHeadIsBoundedInLinesAndBytes) {
  serve_test::LiveServer server;
  ASSERT_TRUE(server.bound());
  int port = server.port();
  std::string get = "GET /api/programs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // Numbered names keep the headers distinct, so a case meets the bound on count or size and not a
  // rule on repeated names. `size` is the length of the value alone; the name, colon, blank and
  // line end come on top.
  auto headers = [](int count, std::size_t size) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "X-" + std::to_string(i) + ": " + std::string(size, 'v') + "\r\n";
    return out;
  };
  // The default bounds, as the server above is given no others. The first two cases follow
  // bounds.headers if it changes, while the sizes in bytes are written out and need checking by
  // hand.
  serve::ConnectionLimits bounds;
  // Host and Connection count as headers too: with bounds.headers - 2 others the first case has
  // exactly as many as allowed, and the second, with Host beside bounds.headers others, has one
  // too many. The 100,000 headers pass both the count and the size, about 2 MB, and the size is
  // what the answer names. The NUL is added as a string of length 1, since inside a literal it
  // would end the text there.
  std::vector<Sent> cases = {
      {"as many headers as it takes", get + headers(bounds.headers - 2, 10) + "Connection: close\r\n\r\n", 200, ""},
      {"one more", get + headers(bounds.headers, 10) + "\r\n", 431,
       "hydraulics serve: the request has more headers than this server takes"},
      {"100,000 headers", get + headers(100'000, 10) + "\r\n", 431,
       "hydraulics serve: the request's head is longer than this server takes"},
      {"a header of 9 KiB", get + headers(1, 9 << 10) + "\r\n", 431,
       "hydraulics serve: a header of the request is longer than this server takes"},
      {"a head of 90 KiB in headers of 1 KiB", get + headers(90, 1 << 10) + "\r\n", 431,
       "hydraulics serve: the request's head is longer than this server takes"},
      {"a first line of 9 KiB", "GET /" + std::string(9 << 10, 'a') + " HTTP/1.1\r\n\r\n", 414,
       "hydraulics serve: the request's first line is longer than this server takes"},
      {"a first line without its end", std::string(20 << 10, 'a'), 414,
       "hydraulics serve: the request's first line is longer than this server takes"},
      {"a header folded onto a second line", get + "X-A: 1\r\n 2\r\n\r\n", 400, "hydraulics serve: the request could not be read"},
      {"a blank before a header's colon", get + "Content-Length : 5\r\n\r\n", 400, "hydraulics serve: the request could not be read"},
      {"a header without a colon", get + "X-A\r\n\r\n", 400, "hydraulics serve: the request could not be read"},
      {"a second host", get + "Host: rebound.example\r\n\r\n", 400, "hydraulics serve: the request names its host twice"},
      {"a NUL in the host", "GET /api/programs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + std::string(1, '\0') +
           ".rebound.example\r\n\r\n", 400, "hydraulics serve: the request could not be read"},
      {"a bare CR in a header", get + "X-A: 1\r2\r\n\r\n", 400, "hydraulics serve: the request could not be read"},
      {"a tab in a header", get + "X-A: 1\t2\r\nConnection: close\r\n\r\n", 200, ""},
  };
  expect_answers(port, cases);
}

TEST(ServeLimits, RequestsSentAtOnceAreAnsweredInOrder) {
  serve_test::LiveServer server;
  ASSERT_TRUE(server.bound());
  int port = server.port();
  serve_test::RawClient client(port);
  ASSERT_TRUE(client.connected());
  std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // Three runs and a page, the last asking to close, in one write.
  client.send(run_request(port, R"({"program": "critbisect"})") + run_request(port, R"({"program": "gatemoment"})") +
              run_request(port, R"({"program": "critbisect", "data": "x"})") + "GET /nosuch HTTP/1.1\r\n" + host +
              "Connection: close\r\n\r\n");
  bool closed = false;
  std::vector<serve_test::RawAnswer> got = serve_test::answers_in(client.receive(milliseconds(20'000), &closed));
  EXPECT_TRUE(closed);
  // The loop below indexes an array of four by the answer's number, so another count has to stop
  // the test here.
  ASSERT_EQ(got.size(), 4u);
  // The 422 in the middle must not end the connection: the GET behind it still gets its own
  // answer, and only its Connection: close ends the exchange.
  int statuses[] = {200, 200, 422, 404};
  const char* programs[] = {"critbisect", "gatemoment", "critbisect"};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].status, statuses[i]);
    // Only the first three are runs. The refused one names its program as well, which shows that
    // each answer belongs to the request in its place.
    if (i < 3) {
      EXPECT_EQ(Json::parse(got[i].body)["program"], programs[i]);
    }
  }
}

TEST(ServeLimits, AClientThatWaitsToSendItsBodyIsToldToGoOn) {
  serve_test::LiveServer server;
  ASSERT_TRUE(server.bound());
  serve_test::RawClient client(server.port());
  ASSERT_TRUE(client.connected());
  std::string body = R"({"program": "critbisect"})";
  std::string request = run_request(server.port(), body, "Expect: 100-continue\r\nConnection: close\r\n");
  // The head alone, up to and including its blank line: the whole request less the length of the
  // body.
  client.send(request.substr(0, request.size() - body.size()));
  // The interim answer has to be all that comes before the body is sent; a final answer this early
  // would make the text differ.
  EXPECT_EQ(client.receive(milliseconds(1'000)), "HTTP/1.1 100 Continue\r\n\r\n");
  client.send(body);
  std::vector<serve_test::RawAnswer> got = serve_test::answers_in(client.receive(milliseconds(20'000)));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, 200);
}

TEST(ServeLimits, ARequestComesWholeWithinItsTimeAndAConnectionIdlesAMomentOnly) {
  serve::ServerOptions options;
  options.host = "127.0.0.1";
  // Shortened so that the test takes seconds. The message expected below gives this time as "0.6
  // s", so the two must be changed together.
  options.connections.request = milliseconds(600);
  options.connections.idle = milliseconds(400);
  serve_test::LiveServer server({}, options);
  ASSERT_TRUE(server.bound());
  int port = server.port();
  std::string late = "hydraulics serve: the request did not come whole within 0.6 s";
  struct Case {
    const char* what;
    std::string first;      // sent at once
    int trickle;            // then a byte every 100 ms, this many times
    // The body case announces 2 bytes for "{}" and sends only the "{". Blank lines do not begin a
    // request, so a connection that sends nothing else is closed as an idle one, with no 408.
    int status;             // 0: closed without an answer
  } cases[] = {
      {"a head a byte at a time", "GET /api/programs HTTP/1.1\r\n", 40, 408},
      {"a body short of its length", run_request(port, "{}").substr(0, run_request(port, "{}").size() - 1), 0, 408},
      {"a connection that sends nothing", "", 0, 0},
      {"blank lines alone", "\r\n\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve_test::RawClient client(port);
    ASSERT_TRUE(client.connected());
    auto start = Clock::now();
    client.send(c.first);
    std::string got;
    bool closed = false;
    // A byte, then a look for the answer, every 100 ms.
    for (int i = 0; i < c.trickle && !closed; ++i) {
      // Forty bytes would take 4 s. Each comes within the 0.4 s a connection may idle, so only a
      // limit on the request as a whole can end this case. A send that fails means that the server
      // has closed, and the receive after the loop collects what it had answered.
      if (!client.send("X")) break;
      got += client.receive(milliseconds(100), &closed);
    }
    if (!closed) got += client.receive(milliseconds(10'000), &closed);
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(closed);
    // Well over both limits and under the 10 s that the last receive may wait, so a server that
    // never closes fails here too.
    EXPECT_LT(s, 5.0);
    std::vector<serve_test::RawAnswer> answers = serve_test::answers_in(got);
    if (c.status == 0) {
      EXPECT_EQ(got, "");
    } else {
      ASSERT_EQ(answers.size(), 1u) << got;
      EXPECT_EQ(answers[0].status, c.status);
      EXPECT_EQ(Json::parse(answers[0].body)["error"], late);
    }
  }
}

// The environment of this process as a test sets it, put back after.
class SetEnv {
 public:
  // Keeps the pointer and not a copy of the name, so the name has to outlive the object, as a
  // literal does.
  SetEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate what getenv returned. A variable that
    // was not set leaves was_ empty, which is not the same as set to "": the destructor then
    // removes it again.
    if (const char* was = std::getenv(name)) was_ = was;
    setenv(name, value.c_str(), 1);
  }
  ~SetEnv() {
    if (was_) setenv(name_, was_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST(ServeLimits, AnAnswerWaitingOnGnuplotsWholeTimeLimitStillComesWithItsNote) {
  namespace fs = std::filesystem;
  fs::path fake = fs::path(SUITE_BINARY_DIR) / "exec" / "ServeLimits.GnuplotTimeLimit" / "fake";
  fs::create_directories(fake);
  std::ofstream(fake / "gnuplot") << "#!/bin/sh\nexec sleep 1000\n";
  fs::permissions(fake / "gnuplot", fs::perms::owner_all);
  // Declared before the server, so they are destroyed after it: the variables hold for its whole
  // life. The script's folder comes first on the path, and the two others are there for sh and
  // sleep.
  SetEnv path("PATH", fake.string() + ":/usr/bin:/bin"), limit("HYDRAULICS_GNUPLOT_SECONDS", "2");
  // gnuplot's limit longer than the time an answer is given to be written.
  serve::ServerOptions options;
  options.host = "127.0.0.1";
  // Half of gnuplot's 2 s. If the wait for gnuplot counted against this time, the answer would be
  // cut off before its note could be written.
  options.connections.answer = milliseconds(1'000);
  serve_test::LiveServer server({}, options);
  ASSERT_TRUE(server.bound());
  // The run's picture and its sheet: gnuplot is asked once for both.
  for (const serve_test::PictureAsked& asked : serve_test::picture_requests()) {
    SCOPED_TRACE(asked.path);
    auto start = Clock::now();
    httplib::Result res = server.client().Post(asked.path, asked.body, "application/json");
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    Json answer = Json::parse(res->body);
    EXPECT_TRUE(answer["picture"].is_null());
    EXPECT_EQ(answer[asked.note], "gnuplot could not draw the picture: it had not ended after 2 s, and was stopped");
    // One wait of 2 s fits with room to spare, but a second gnuplot for the sheet would bring it
    // to 4 s and fail.
    EXPECT_LT(s, 3.5);
  }
}

TEST(ServeLimits, SlowAndIdleClientsDoNotKeepANormalRequestWaiting) {
  serve_test::LiveServer server;
  ASSERT_TRUE(server.bound());
  int port = server.port();
  serve::ConnectionLimits bounds;
  // 60 clients sending a byte every second, and 300 idle connections: more
  // than the connections open at once.
  ASSERT_LT(bounds.connections, 360);
  std::vector<std::unique_ptr<serve_test::RawClient>> idle, slow;
  // The slow clients connect first and so are the oldest connections. That none of them is closed
  // in the end shows that age alone does not decide which one goes.
  for (int i = 0; i < 60; ++i) {
    slow.push_back(std::make_unique<serve_test::RawClient>(port));
    slow.back()->send("GET /api/programs HTTP/1.1\r\n");
  }
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<serve_test::RawClient>(port));
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    // A byte from each slow client every second, until the test is done.
    for (int second = 0; second < 60 && !done; ++second) {
      for (auto& client : slow) client->send("X");
      // Ten waits of 100 ms make the second, with `done` looked at before each, so the join below
      // does not wait a whole second.
      for (int tick = 0; tick < 10 && !done; ++tick) std::this_thread::sleep_for(milliseconds(100));
    }
  });
  // Once they are older than the grace, normal requests, each tried again
  // after its Retry-After while the connections are all young.
  std::this_thread::sleep_for(bounds.grace + milliseconds(200));
  double slowest = 0;
  int busy = 0;
  for (int r = 0; r < 5; ++r) {
    auto start = Clock::now();
    // Only a start value: it holds no response and converts to false until the first try replaces
    // it.
    httplib::Result res{nullptr, httplib::Error::Unknown};
    // At most 10 tries, a second apart.
    for (int tries = 0; tries < 10; ++tries) {
      // A new client at each try means a new connection, and it is the connection that is given a
      // place or refused one.
      httplib::Client client = server.client();
      res = client.Post("/api/run", R"({"program": "critbisect"})", "application/json");
      // A missing answer ends the tries as well, and the assertion below then reports its error.
      if (!res || res->status != 503) break;
      ++busy;
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // Counts the seconds spent waiting between tries too, so more than a few 503 answers break the
    // bound of 5 s.
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
  }
  done = true;
  // The thread sends on the slow clients, so it must have ended before they are read below.
  trickle.join();
  // The idle connections closed: those past the open connections' count
  // (with a 503), and those closed for the normal ones; the slow are not.
  auto ended = [](auto& clients) {
    int count = 0;
    for (auto& client : clients) {
      bool closed = false;
      client->receive(milliseconds(1), &closed);
      // `closed` adds 1 for a connection the server has ended and 0 for one still open. The 1 ms
      // look does not wait for a connection to close, it only notes those that have.
      count += closed;
    }
    return count;
  };
  int closed = ended(idle);
  EXPECT_EQ(ended(slow), 0);
  std::printf("slow and idle: 5 normal requests beside 300 idle connections and 60 clients sending a byte a second: "
              "the slowest answered in %.3f s (%d answered 503 first); %d idle connections closed for others\n",
              slowest, busy, closed);
  EXPECT_LT(slowest, 5.0);
  EXPECT_GT(closed, 0);
}

TEST(ServeLimits, WithAllConnectionsYoungANewOneGets503) {
  serve::ServerOptions options;
  options.host = "127.0.0.1";
  options.connections.connections = 2;
  // Far longer than the test takes, so no connection grows old enough to be closed in favour of a
  // new one, and a refusal is the only way out.
  options.connections.grace = milliseconds(60'000);
  serve_test::LiveServer server({}, options);
  ASSERT_TRUE(server.bound());
  // Each of two clients holds a place once it has been answered: the
  // server's own probe of readiness may hold one a moment longer, until its
  // thread sees it closed, so a client refused for it tries again (for 5 s
  // at most).
  std::string asked = "GET /api/programs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n";
  // Declared outside the loop, so that both connections are still open when the third request is
  // made below. `asked` has no Connection: close for the same reason.
  std::optional<serve_test::RawClient> a, b;
  for (std::optional<serve_test::RawClient>* client : {&a, &b}) {
    bool held = false;
    // One connection at each try, until one is answered 200 or 5 s pass.
    for (auto until = Clock::now() + milliseconds(5'000); !held && Clock::now() < until;) {
      // emplace destroys the client of the try before it makes the new one, so a refused try does
      // not go on holding a connection beside its successor.
      client->emplace(server.port());
      std::string got;
      if ((*client)->send(asked)) {
        // Until the answer's head has come, or 2 s.
        for (auto head_by = Clock::now() + milliseconds(2'000); got.find("\r\n\r\n") == std::string::npos && Clock::now() < head_by;)
          got += (*client)->receive(milliseconds(20));
      }
      // Only text that begins with a 200 counts as a held place; a 503, or no answer within the 2
      // s, leads to another try.
      held = got.rfind("HTTP/1.1 200", 0) == 0;
    }
    ASSERT_TRUE(held);
  }
  httplib::Result res = server.client().Get("/api/programs");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->get_header_value("Retry-After"), "1");
  EXPECT_EQ(Json::parse(res->body)["error"], "hydraulics serve: busy: 2 connections open; try again in a moment");
}

TEST(ServeLimits, AnyAddressAnswersItsOwnNameAndTheNamesGivenAlone) {
  serve::ServerOptions options;
  options.host = "127.0.0.2";
  // Given with capitals and asked for in small letters below: host names are compared without
  // regard to case.
  options.allow_hosts = {"Studio.Example"};
  serve_test::LiveServer server({}, options);
  if (!server.bound()) GTEST_SKIP() << "127.0.0.2 cannot be listened on here";
  std::string port = ":" + std::to_string(server.port());
  // An empty origin means that no Origin header is sent. The port belongs to the match, so the
  // right address with port 1 is refused, and a good Host does not make up for an Origin that
  // names another site.
  struct Case {
    std::string host, origin;
    int status;
  } cases[] = {
      {"127.0.0.2" + port, "", 200},
      {"studio.example" + port, "http://studio.example" + port, 200},
      {"127.0.0.2" + port, "http://127.0.0.2" + port, 200},
      {"rebound.example" + port, "", 403},
      {"localhost" + port, "", 200},  // on a loopback address, a name no one else can rebind
      {"127.0.0.2" + port, "http://rebound.example" + port, 403},
      {"127.0.0.2:1", "", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.origin);
    httplib::Client client = server.client();
    // Set by hand, as the client would otherwise name the address it connects to, and the cases
    // could not differ.
    httplib::Headers headers = {{"Host", c.host}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    httplib::Result res = client.Post("/api/run", headers, R"({"program": "critbisect"})", "application/json");
    // A 403 is an answer like any other; this fails only when none came.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
  }
  EXPECT_TRUE(serve::is_loopback("127.0.0.2"));
  EXPECT_TRUE(serve::is_loopback("127.255.0.1"));
  EXPECT_TRUE(serve::is_loopback("::1"));
  EXPECT_FALSE(serve::is_loopback("128.0.0.1"));
  EXPECT_FALSE(serve::is_loopback("0.0.0.0"));
  EXPECT_FALSE(serve::is_loopback("::"));
}

}  // namespace
