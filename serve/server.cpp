// The HTTP server of the page and the API, on cpp-httplib: the page's
// files from the executable, the API's answers from the Service, the same
// safety headers on every answer.
#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>

#include "serve/serve.h"

namespace serve {

namespace {

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "::1"; }

// The library's server with a longer queue of connections not yet
// accepted: the library's own is 5, so that a burst of clients beyond it
// would be refused by the kernel before the server could queue them.
class HttpServer : public httplib::Server {
 public:
  bool widen_backlog(int connections) { return ::listen(svr_sock_, connections) == 0; }
};

constexpr int kBacklog = 512;

void put_reply(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.type);
  if (reply.retry_after > 0) res.set_header("Retry-After", std::to_string(reply.retry_after));
}

}  // namespace

struct Server::Impl {
  Service& service;
  ServerOptions options;
  HttpServer http;
  std::vector<std::string> hosts;  // the Host headers answered; none: any

  Impl(Service& s, ServerOptions o) : service(s), options(std::move(o)) {}

  // "127.0.0.1:8765": a host (and port) this server answers as.
  bool answers(const std::string& host) const {
    return hosts.empty() || std::find(hosts.begin(), hosts.end(), host) != hosts.end();
  }

  void routes() {
    int threads = std::max(options.threads, 2);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // SO_REUSEADDR alone: a restart may take the port back from its
    // closing connections, but no second server may share it, as the
    // library's own SO_REUSEPORT would let one do.
    http.set_socket_options([](int sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // An answer's head and body go out at once, not the body after the
    // client's delayed acknowledgement of the head.
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(service.limits().body);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    http.set_keep_alive_timeout(5);
    http.set_default_headers({
        {"Content-Security-Policy", kContentSecurityPolicy},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
    });
    // A page elsewhere that makes the browser send requests here is turned
    // away: by the Host a name rebound to this machine carries, and by the
    // Origin of a request sent from another page.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::string origin = req.get_header_value("Origin");
      std::size_t scheme = origin.find("://");
      bool ours = answers(req.get_header_value("Host")) &&
                  (origin.empty() || answers(scheme == std::string::npos ? origin : origin.substr(scheme + 3)));
      if (!ours) {
        put_reply(res, {403, "application/json", "{\"error\": \"hydraulics serve: this server answers its own page only\"}\n", 0});
        return httplib::Server::HandlerResponse::Handled;
      }
      if (req.method == "POST" && req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        put_reply(res, {415, "application/json", "{\"error\": \"hydraulics serve: a request's body is JSON (Content-Type: application/json)\"}\n", 0});
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });

    for (const PageFile& file : page_files()) {
      auto handler = [&file](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(file.bytes), file.type);
      };
      http.Get(file.path, handler);
      if (std::string_view(file.path) == "/index.html") http.Get("/", handler);
    }
    http.Get("/api/programs", [this](const httplib::Request&, httplib::Response& res) { put_reply(res, service.programs()); });
    http.Post("/api/data", [this](const httplib::Request& req, httplib::Response& res) { put_reply(res, service.data(req.body)); });
    http.Post("/api/run", [this](const httplib::Request& req, httplib::Response& res) { put_reply(res, service.run(req.body)); });
    http.Post("/api/study", [this](const httplib::Request& req, httplib::Response& res) { put_reply(res, service.study(req.body)); });

    // Every error the library answers by itself (no such path, a body too
    // large, a request it cannot read) gets a line that says so.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;  // the API's own answer
      std::string message = res.status == 404   ? "no such page or API"
                            : res.status == 413 ? "the request is larger than this server takes"
                            : res.status == 405 ? "the API takes GET and POST only"
                                                : "the request could not be read";
      res.set_content("{\"error\": \"hydraulics serve: " + message + "\"}\n", "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content("{\"error\": \"hydraulics serve: the request failed inside the server\"}\n", "application/json");
    });
  }
};

Server::Server(Service& service, ServerOptions options) : impl_(std::make_unique<Impl>(service, std::move(options))) {
  impl_->routes();
}

Server::~Server() = default;

bool Server::bind(std::string& error) {
  const ServerOptions& o = impl_->options;
  if (o.port == 0) {
    port_ = impl_->http.bind_to_any_port(o.host);
  } else {
    port_ = impl_->http.bind_to_port(o.host, o.port) ? o.port : -1;
  }
  if (port_ > 0 && !impl_->http.widen_backlog(kBacklog)) port_ = -1;
  if (port_ <= 0) {
    error = "cannot listen on " + o.host + " port " + std::to_string(o.port) +
            " (taken by another server, or not an address of this machine)";
    return false;
  }
  if (is_loopback(o.host)) {
    // A browser leaves port 80 out of the Host it sends.
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
      impl_->hosts.push_back(std::string(name) + ":" + std::to_string(port_));
      if (port_ == 80) impl_->hosts.push_back(name);
    }
  }
  return true;
}

void Server::serve() { impl_->http.listen_after_bind(); }

void Server::stop() { impl_->http.stop(); }

}  // namespace serve
