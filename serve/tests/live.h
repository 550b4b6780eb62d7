// A server of the page listening on 127.0.0.1 (a free port) in this
// process, for the tests that talk HTTP to it.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>
#include <string>
#include <thread>

#include "serve/serve.h"
#include "tests/support/run.h"

namespace serve_test {

class LiveServer {
 public:
  // On a free port of `options.host` (127.0.0.1 unless given).
  explicit LiveServer(serve::Limits limits = {}, serve::ServerOptions options = {.host = "127.0.0.1", .port = 0})
      : host_(options.host), service_(limits, support::fixed_clock), server_(service_, with_free_port(std::move(options))) {
    std::string error;
    bound_ = server_.bind(error);
    if (!bound_) return;
    thread_ = std::thread([this] { server_.serve(); });
    // Every 10 ms, for ten seconds at most, until the server answers.
    for (int tries = 0; tries < 1000 && !ready(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~LiveServer() {
    if (!bound_) return;
    server_.stop();
    thread_.join();
  }
  bool bound() const { return bound_; }
  void stop() { server_.stop(); }
  int port() const { return server_.port(); }
  httplib::Client client() const {
    httplib::Client c(host_, port());
    c.set_read_timeout(120, 0);
    c.set_write_timeout(60, 0);
    c.set_connection_timeout(30, 0);
    return c;
  }

 private:
  bool ready() const {
    httplib::Client c = client();
    c.set_connection_timeout(0, 200'000);
    auto res = c.Get("/api/programs");
    return res && res->status == 200;
  }
  static serve::ServerOptions with_free_port(serve::ServerOptions options) {
    options.port = 0;
    return options;
  }
  std::string host_;
  serve::Service service_;
  serve::Server server_;
  bool bound_ = false;
  std::thread thread_;
};

// A connection of its own to a server on 127.0.0.1, for what the library's
// client will not send: bytes as given, and what comes back.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  RawClient(const RawClient&) = delete;
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  // All of `bytes`; false if the server closed first.
  bool send(std::string_view bytes) {
    std::size_t done = 0;
    // One send at a time until all are sent or one fails.
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // What the server sends until it closes the connection or `wait` has
  // passed; `closed` says which.
  std::string receive(std::chrono::milliseconds wait, bool* closed = nullptr) {
    std::string out;
    auto until = std::chrono::steady_clock::now() + wait;
    bool ended = false;
    // One receive at each wake, until the end or the time.
    while (!ended) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) break;
      char buf[65536];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) ended = true;
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    }
    if (closed) *closed = ended;
    return out;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The answers in what a server sent, in order: each status and body (the
// body by its Content-Length).
struct RawAnswer {
  int status = 0;
  std::string body;
};
inline std::vector<RawAnswer> answers_in(std::string_view bytes) {
  std::vector<RawAnswer> out;
  // One answer at a time, each moving on by its head and body.
  while (bytes.starts_with("HTTP/1.1 ")) {
    std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) break;
    std::string head(bytes.substr(0, end));
    RawAnswer answer;
    answer.status = std::atoi(head.c_str() + 9);
    std::size_t length = 0, at = head.find("Content-Length: ");
    if (at != std::string::npos) length = std::strtoul(head.c_str() + at + 16, nullptr, 10);
    bytes.remove_prefix(end + 4);
    if (answer.status == 100) continue;
    answer.body = std::string(bytes.substr(0, length));
    bytes.remove_prefix(std::min(length, bytes.size()));
    out.push_back(std::move(answer));
  }
  return out;
}

// A run and a study that ask for a picture, and the field of each answer
// that says why there is none.
struct PictureAsked {
  const char* path;
  std::string body;
  const char* note;
};
inline std::vector<PictureAsked> picture_requests() {
  return {{"/api/run", R"({"program": "critbisect"})", "exports_note"},
          {"/api/study", R"({"program": "critbisect", "vary": "Q=1:3:1"})", "picture_note"}};
}

}  // namespace serve_test
