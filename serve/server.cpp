// The HTTP server of the page and the API, on cpp-httplib: the page's
// files from the executable, the API's answers from the Service, the same
// safety headers on every answer.
//
// The connections are this file's own, not the library's: the library
// bounds a read call, not a request, takes chunked and compressed bodies
// past its length limit, reads any number of headers, and drops the
// requests a client sends before the answer to the first. Here each
// connection has a thread of its own that reads a whole request (its head
// and a body of the length its Content-Length gives) within the bounds of
// ConnectionLimits, answers what it refuses itself, and hands the library
// the request alone to route and answer; the bytes after it stay for the
// next request, so requests sent at once are answered in order.
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "serve/serve.h"

namespace serve {

bool is_loopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string url_host(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

namespace {

using Clock = std::chrono::steady_clock;

// The library's server with the listening socket in reach, and its
// routing and answering of one request, which this file calls with a
// stream of its own.
class HttpServer : public httplib::Server {
 public:
  bool widen_backlog(int connections) { return ::listen(svr_sock_, connections) == 0; }
  int listening() const { return svr_sock_; }
  void close_listening() {
    int sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) ::close(sock);
  }
  bool answer(httplib::Stream& stream, bool last, bool& closed) { return process_request(stream, last, closed, nullptr); }
};

// A queue of connections not yet accepted longer than the library's 5, so
// that a burst of clients is not refused by the kernel before the server
// could take them.
constexpr int kBacklog = 512;

const httplib::Headers& safety_headers() {
  static const httplib::Headers headers = {
      {"Content-Security-Policy", kContentSecurityPolicy},
      {"X-Frame-Options", "DENY"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  };
  return headers;
}

void put_reply(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.type);
  if (reply.retry_after > 0) res.set_header("Retry-After", std::to_string(reply.retry_after));
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "127.0.0.1", "::1" of a socket's address; an IPv4 address mapped into
// IPv6 as IPv4.
std::string address_text(const sockaddr_storage& addr, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  port = -1;
  if (addr.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(addr);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    port = ntohs(v6.sin6_port);
  }
  return text;
}

// ---- Connections ------------------------------------------------------------------------

// One connection, as the table of connections sees it.
struct Connection {
  int fd;
  enum State { Idle, Reading, Answering } state = Idle;
  Clock::time_point since;  // when it came into its state
  bool counted = true;      // among the connections open (false: refused, or closed for another)
  bool dropped = false;     // shut by the server: closed for another, or the server stops
};

// What the thread of a connection reads: the bytes received and not yet
// answered, and the time limit of what it waits for.
struct Reader {
  int fd;
  std::string in;  // from the start of the next request
  bool closed = false;  // the client has closed its side, or the connection was shut

  // Waits until `in` holds more than `have` bytes, or the deadline; false
  // if it does not.
  bool more(std::size_t have, Clock::time_point deadline) {
    // One receive at each wake, until the deadline (poll's time out) or
    // the end of the stream.
    while (in.size() <= have && !closed) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
      if (ready < 0 && errno != EINTR) closed = true;
      if (ready <= 0) continue;
      char buf[16384];
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        in.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closed = true;
      }
    }
    return in.size() > have;
  }
};

// Writes all of `bytes` by the deadline (`deadline()` is asked again at
// each wait, as a stop may bring it nearer); false if it cannot.
template <class Deadline>
bool write_all(int fd, const char* bytes, std::size_t size, Deadline deadline) {
  std::size_t done = 0;
  // One send at each wake, until the deadline.
  while (done < size) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline() - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    ssize_t n = ::send(fd, bytes + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return true;
}

// A request whole in memory, to the library: its head (as read here) and
// its body, then the end; an answer goes to the socket, by its deadline.
class RequestStream : public httplib::Stream {
 public:
  template <class Deadline>
  RequestStream(int fd, std::string_view head, std::string_view body, Deadline deadline)
      : fd_(fd), parts_{head, body}, deadline_(std::move(deadline)) {}

  bool is_readable() const override { return !parts_[0].empty() || !parts_[1].empty(); }
  bool is_writable() const override { return !failed_; }
  ssize_t read(char* ptr, size_t size) override {
    std::string_view& part = parts_[0].empty() ? parts_[1] : parts_[0];
    std::size_t n = std::min(size, part.size());
    std::copy_n(part.data(), n, ptr);
    part.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (failed_ || !write_all(fd_, ptr, size, deadline_)) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    ip = address_text(addr, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    ip = address_text(addr, port);
  }
  socket_t socket() const override { return fd_; }
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string_view parts_[2];  // what is left of the head, and of the body
  std::function<Clock::time_point()> deadline_;
  bool failed_ = false;
};

// What this file makes of a request's head before the library sees it.
struct Head {
  std::size_t size = 0;    // bytes of the head as received, its blank line included
  std::string text;        // as handed on: the lines ending CR LF, without Expect
  std::size_t length = 0;  // of the body
  bool go_on = false;      // the client waits for "100 Continue" before it sends the body
};

// A request refused before it is routed: its status and message.
struct Refusal {
  int status = 0;
  std::string message;
};

const char* reason_phrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// The whole answer to a refused request, with the headers of every answer.
std::string refusal_text(const Refusal& refusal) {
  std::string body = "{\"error\": \"hydraulics serve: " + refusal.message + "\"}\n";
  std::string text = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reason_phrase(refusal.status) + "\r\n";
  for (const auto& [name, value] : safety_headers()) text += name + ": " + value + "\r\n";
  if (refusal.status == 503) text += "Retry-After: 1\r\n";
  text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body;
  return text;
}

// How long a connection closed with an answer reads on, so that its
// client sees the answer rather than a reset.
constexpr auto kLinger = std::chrono::milliseconds(500);

std::string busy(const ConnectionLimits& limits) {
  return refusal_text({503, "busy: " + std::to_string(limits.connections) + " connections open; try again in a moment"});
}

Refusal late(const ConnectionLimits& limits) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(limits.request.count()) / 1000);
  return {408, std::string("the request did not come whole within ") + seconds + " s"};
}

// The end of the head in `in` (the byte after its blank line), or npos,
// looking from `from` on; lines end LF or CR LF.
std::size_t head_end(const std::string& in, std::size_t from = 0) {
  for (std::size_t at = in.find('\n', from); at != std::string::npos; at = in.find('\n', at + 1)) {
    std::size_t next = at + 1;
    if (next < in.size() && in[next] == '\n') return next + 1;
    if (next + 1 < in.size() && in[next] == '\r' && in[next + 1] == '\n') return next + 2;
  }
  return std::string::npos;
}

std::string trimmed(std::string_view text) {
  std::size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t\r");
  return from == std::string_view::npos ? "" : std::string(text.substr(from, to - from + 1));
}

// The head of the request at the start of `in` (`end`: its end), split
// into lines and checked against the limits; a refusal for one that
// cannot be served.
std::variant<Head, Refusal> read_head(const std::string& in, std::size_t end, const ConnectionLimits& limits,
                                      std::size_t body_limit) {
  Head head;
  head.size = end;
  std::optional<std::size_t> length;
  bool chunked = false, encoded = false;
  int lines = 0, hosts = 0;
  // One line at a time, to the blank line that ends the head.
  for (std::size_t at = 0; at < end;) {
    std::size_t eol = in.find('\n', at);
    std::string_view line(in.data() + at, eol - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = eol + 1;
    if (line.size() > limits.line)
      return Refusal{lines == 0 ? 414 : 431, lines == 0 ? "the request's first line is longer than this server takes"
                                                       : "a header of the request is longer than this server takes"};
    if (line.empty()) break;
    // No control character but a tab in a line, NUL and a bare CR among
    // them (RFC 9110, 5.5; 9112, 2.2): what follows one could read as
    // another name or header to a later reader.
    if (std::any_of(line.begin(), line.end(), [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f; }))
      return Refusal{400, "the request could not be read"};
    if (++lines > limits.headers + 1) return Refusal{431, "the request has more headers than this server takes"};
    if (lines == 1) {
      head.text.append(line).append("\r\n");
      continue;
    }
    // A name of token characters, then its colon (RFC 9110, 5.1; 9112, 5.1).
    std::size_t colon = line.find(':');
    bool token = colon != std::string_view::npos && colon > 0 &&
                 std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), [](char ch) {
                   return std::isalnum(static_cast<unsigned char>(ch)) || std::string_view("!#$%&'*+-.^_`|~").find(ch) != std::string_view::npos;
                 });
    if (!token) return Refusal{400, "the request could not be read"};
    std::string name = lower(std::string(line.substr(0, colon)));
    std::string value = trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      bool digits = !value.empty() && value.size() <= 18 && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits) return Refusal{400, "the request's Content-Length is not one length"};
      std::size_t given = std::stoull(value);
      if (length && *length != given) return Refusal{400, "the request's Content-Length is not one length"};
      length = given;
    } else if (name == "host") {
      if (++hosts > 1) return Refusal{400, "the request names its host twice"};  // RFC 9112, 3.2
    } else if (name == "transfer-encoding") {
      chunked = true;
    } else if (name == "content-encoding") {
      encoded = encoded || lower(value) != "identity";
    } else if (name == "expect") {
      head.go_on = lower(value) == "100-continue";
      continue;  // answered here
    }
    head.text.append(line).append("\r\n");
  }
  head.text += "\r\n";
  // The body is taken as the page sends it: its length given, neither
  // chunked nor compressed, so that the limit holds for what is read.
  if (chunked) return Refusal{411, "a request's body needs a Content-Length (it is not taken chunked)"};
  if (encoded) return Refusal{415, "a request's body is plain JSON, not compressed (no Content-Encoding)"};
  head.length = length.value_or(0);
  if (head.length > body_limit) return Refusal{413, "the request is larger than this server takes"};
  return head;
}

}  // namespace

struct Server::Impl {
  Service& service;
  ServerOptions options;
  HttpServer http;
  std::vector<std::string> hosts;  // the Host headers answered, beside the address a request came in on

  std::mutex mutex;
  std::condition_variable ended;  // a connection's thread has ended
  std::list<Connection> connections;
  int counted = 0;
  bool stopping = false;
  std::atomic<bool> stop_asked{false};
  std::atomic<Clock::rep> stop_at{0};  // when stop() was first called
  int wake[2] = {-1, -1};  // a byte on it wakes the accepting loop

  Impl(Service& s, ServerOptions o) : service(s), options(std::move(o)) {
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  }
  ~Impl() {
    for (int fd : wake)
      if (fd >= 0) ::close(fd);
  }

  // "127.0.0.1:8765", "localhost:8765": a host (and port) this server answers
  // as; the address the request came in on is one too, which no name
  // rebound to this machine can be.
  bool answers(const std::string& host, const httplib::Request& req) const {
    std::string name = lower(host);
    if (std::find(hosts.begin(), hosts.end(), name) != hosts.end()) return true;
    // On a loopback address, localhost too, a name no one else can rebind.
    std::string port = ":" + std::to_string(req.local_port);
    std::string local = url_host(req.local_addr);
    for (const std::string& own : {local, is_loopback(req.local_addr) ? std::string("localhost") : std::string()})
      if (!own.empty() && (name == own + port || (req.local_port == 80 && name == own))) return true;
    return false;
  }

  void routes() {
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(service.limits().body);
    http.set_keep_alive_max_count(static_cast<std::size_t>(std::max(options.connections.requests, 1)));
    http.set_keep_alive_timeout(std::max<time_t>(1, options.connections.idle.count() / 1000));
    http.set_default_headers(safety_headers());
    // A page elsewhere that makes the browser send requests here is turned
    // away: by the Host a name rebound to this machine carries, and by the
    // Origin of a request sent from another page.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::string origin = req.get_header_value("Origin");
      std::size_t scheme = origin.find("://");
      bool ours = answers(req.get_header_value("Host"), req) &&
                  (origin.empty() || answers(scheme == std::string::npos ? origin : origin.substr(scheme + 3), req));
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

    // Every error the library answers by itself (no such path, a request
    // it cannot read) gets a line that says so.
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

  // Once stop() is called, the time by which the answers under way are
  // written; none before.
  Clock::time_point until_stop() const {
    if (!stop_asked) return Clock::time_point::max();
    return Clock::time_point(Clock::duration(stop_at.load())) + options.connections.stop;
  }

  // Moves a connection into `state`; false if the server has shut it.
  bool enter(Connection& c, Connection::State state) {
    std::lock_guard<std::mutex> lock(mutex);
    c.state = state;
    c.since = Clock::now();
    return !c.dropped && !stopping;
  }

  // A connection to close for a new one: the one idle longest, else the one
  // reading a request longest, of those in that state `grace` or more.
  Connection* victim() {
    auto now = Clock::now();
    Connection* best = nullptr;
    for (Connection& c : connections) {
      if (!c.counted || c.dropped || c.state == Connection::Answering || now - c.since < options.connections.grace) continue;
      if (best == nullptr || c.state < best->state || (c.state == best->state && c.since < best->since)) best = &c;
    }
    return best;
  }

  void shut(Connection& c) {
    c.dropped = true;
    ::shutdown(c.fd, SHUT_RDWR);
  }

  // The answer's bytes sent, the client's further bytes read and dropped
  // for a moment (so that the answer is not lost to a reset), and the
  // connection closed.
  void close_after(Reader& reader, const std::string& answer) {
    auto deadline = std::min(Clock::now() + kLinger, until_stop());
    write_all(reader.fd, answer.data(), answer.size(), [&] { return deadline; });
    ::shutdown(reader.fd, SHUT_WR);
    // Reads until the client closes, or the moment has passed.
    auto until = std::min(Clock::now() + kLinger, until_stop());
    while (!reader.closed) {
      reader.in.clear();
      if (!reader.more(0, until)) break;
    }
  }

  // The requests of one connection, one after another, until it closes,
  // a bound is reached or the server stops.
  void serve_connection(Connection& c) {
    const ConnectionLimits& limits = options.connections;
    Reader reader{c.fd, {}, false};
    bool room = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      room = c.counted;
    }
    if (!room) return close_after(reader, busy(limits));
    // One request at a time, `requests` at most.
    for (int count = 0; count < limits.requests; ++count) {
      if (!enter(c, Connection::Idle) || !reader.more(0, Clock::now() + limits.idle)) return;
      // Blank lines before a request are passed over (RFC 9112, 2.2).
      std::size_t blank = reader.in.find_first_not_of("\r\n");
      reader.in.erase(0, blank == std::string::npos ? reader.in.size() : blank);
      if (reader.in.empty()) continue;
      if (!enter(c, Connection::Reading)) return;
      auto deadline = Clock::now() + limits.request;
      std::size_t end = head_end(reader.in);
      // Until the head has come whole, within its bounds and the deadline.
      while (end == std::string::npos) {
        std::size_t first = reader.in.find('\n');
        if (reader.in.size() > limits.head || (first == std::string::npos && reader.in.size() > limits.line)) {
          bool first_line = first == std::string::npos;
          return close_after(reader, refusal_text({first_line ? 414 : 431, first_line
                                                                               ? "the request's first line is longer than this server takes"
                                                                               : "the request's head is longer than this server takes"}));
        }
        std::size_t had = reader.in.size();
        if (!reader.more(had, deadline)) {
          if (reader.closed) return;
          return close_after(reader, refusal_text(late(limits)));
        }
        end = head_end(reader.in, had < 2 ? 0 : had - 2);  // a blank line may end at the bytes just come
      }
      if (end > limits.head) return close_after(reader, refusal_text({431, "the request's head is longer than this server takes"}));
      std::variant<Head, Refusal> read = read_head(reader.in, end, limits, service.limits().body);
      if (const Refusal* refusal = std::get_if<Refusal>(&read)) return close_after(reader, refusal_text(*refusal));
      Head& head = std::get<Head>(read);
      std::size_t whole = head.size + head.length;
      if (head.go_on && reader.in.size() < whole) {
        static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
        if (!write_all(c.fd, go_on.data(), go_on.size(), [&] { return deadline; })) return;
      }
      // Then the body, within the same deadline.
      if (reader.in.size() < whole && !reader.more(whole - 1, deadline)) {
        if (reader.closed) return;
        return close_after(reader, refusal_text(late(limits)));
      }
      if (!enter(c, Connection::Answering)) return;
      // The time to write the answer runs from its first byte: the run's
      // work before it is bounded by its own budgets (gnuplot's time limit
      // among them), and a run whose picture takes gnuplot's whole limit
      // is still answered, with the picture's note.
      std::optional<Clock::time_point> answer_by;
      RequestStream stream(c.fd, head.text, std::string_view(reader.in).substr(head.size, head.length), [&] {
        if (!answer_by) answer_by = Clock::now() + limits.answer;
        return std::min(*answer_by, until_stop());
      });
      bool closed = false;
      bool last = count + 1 == limits.requests || stop_asked;
      bool answered = http.answer(stream, last, closed);
      reader.in.erase(0, whole);  // the bytes after it: the next request's
      if (!answered || closed || last || stream.failed()) break;
    }
    // A connection the server ends with bytes still unread: they are read
    // and dropped, so that no reset loses the answer sent.
    if (!reader.in.empty()) close_after(reader, "");
  }

  // The thread of a connection: its requests, then it leaves the table.
  void run_connection(std::list<Connection>::iterator it) {
    serve_connection(*it);
    std::lock_guard<std::mutex> lock(mutex);
    ::close(it->fd);
    if (it->counted) --counted;
    connections.erase(it);
    ended.notify_all();
  }

  // Takes a connection just accepted: among those open, in place of one
  // idle or slow, or to be refused.
  void admit(int fd) {
    std::lock_guard<std::mutex> lock(mutex);
    int most = std::max(options.connections.connections, 1);
    // Connections refused or closed for another, still ending: as many
    // again as are open, at most.
    if (stopping || static_cast<int>(connections.size()) >= 2 * most) {
      // The answer as far as the socket takes it at once, and no more.
      std::string answer = stopping ? refusal_text({503, "the server is stopping"}) : busy(options.connections);
      (void)!::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      ::close(fd);
      return;
    }
    Connection& c = connections.emplace_back(Connection{fd, Connection::Idle, Clock::now(), true, false});
    if (counted >= most) {
      if (Connection* old = victim()) {
        shut(*old);
        old->counted = false;
        --counted;
      } else {
        c.counted = false;
      }
    }
    if (c.counted) ++counted;
    auto it = std::prev(connections.end());
    try {
      std::thread([this, it] { run_connection(it); }).detach();
    } catch (const std::system_error&) {
      ::close(fd);
      if (it->counted) --counted;
      connections.erase(it);
    }
  }

  void serve() {
    // One accept at each wake, until stop().
    for (;;) {
      pollfd p[2] = {{http.listening(), POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (stop_asked || p[0].fd < 0) break;
      if (::poll(p, 2, 1000) <= 0) continue;
      if (stop_asked) break;
      if ((p[0].revents & POLLIN) == 0) continue;
      int fd = ::accept4(p[0].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        // Out of descriptors (or an aborted connection): a moment, then on.
        if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      admit(fd);
    }
    stop_connections();
  }

  // The server stops: no connection is taken, those idle or reading are
  // closed, and those answering close once their answer is written (by
  // `stop` from now at the latest); returns when all have ended.
  void stop_connections() {
    http.close_listening();
    service.stop();
    std::unique_lock<std::mutex> lock(mutex);
    stopping = true;
    for (Connection& c : connections)
      if (c.state != Connection::Answering && !c.dropped) shut(c);
    ended.wait(lock, [&] { return connections.empty(); });
  }

  void stop() {
    if (!stop_asked) stop_at = Clock::now().time_since_epoch().count();
    stop_asked = true;
    char byte = 1;
    if (wake[1] >= 0) (void)!::write(wake[1], &byte, 1);
  }
};

Server::Server(Service& service, ServerOptions options) : impl_(std::make_unique<Impl>(service, std::move(options))) {
  impl_->routes();
}

Server::~Server() { impl_->http.close_listening(); }

bool Server::bind(std::string& error) {
  const ServerOptions& o = impl_->options;
  // SO_REUSEADDR alone: a restart may take the port back from its closing
  // connections, but no second server may share it, as the library's own
  // SO_REUSEPORT would let one do.
  impl_->http.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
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
  // The names a request's Host may give: the address listened on, and on
  // this machine's own addresses the names of this machine; the names
  // given (--allow-host). A browser leaves port 80 out of the Host it sends.
  std::vector<std::string> names = o.allow_hosts;
  names.push_back(o.host);
  if (o.host == "127.0.0.1" || o.host == "localhost" || o.host == "::1")
    names.insert(names.end(), {"127.0.0.1", "localhost", "::1"});
  for (const std::string& name : names) {
    std::string shown = lower(url_host(name));
    impl_->hosts.push_back(shown + ":" + std::to_string(port_));
    if (port_ == 80) impl_->hosts.push_back(shown);
  }
  return true;
}

void Server::serve() { impl_->serve(); }

void Server::stop() { impl_->stop(); }

}  // namespace serve
