// A server of the page listening on 127.0.0.1 (a free port) in this
// process, for the tests that talk HTTP to it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "serve/serve.h"
#include "tests/support/run.h"

namespace serve_test {

class LiveServer {
 public:
  explicit LiveServer(serve::Limits limits = {}, int threads = 48)
      : service_(limits, support::fixed_clock), server_(service_, {"127.0.0.1", 0, threads}) {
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
  int port() const { return server_.port(); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port());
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
  serve::Service service_;
  serve::Server server_;
  bool bound_ = false;
  std::thread thread_;
};

}  // namespace serve_test
