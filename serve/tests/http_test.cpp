// The HTTP server around the API: the page's files, the safety headers on
// every answer, the answers it gives by itself, and requests from other
// pages turned away.
#include <nlohmann/json.hpp>

#include "serve/tests/live.h"

namespace {

// One row of the table below: what to send and what must come back. The field what only labels a
// failure, and body is sent for POST alone.
struct Request {
  const char* what;
  const char* method;
  std::string path, body;
  httplib::Headers headers;
  int status;
  std::string type;  // the answer's content type
};

TEST(ServeHttp, EveryAnswerCarriesTheSafetyHeaders) {
  serve::Limits limits;
  // Small enough that the 5000 blanks below exceed it and get 413, while the other bodies stay
  // well under it.
  limits.body = 4096;
  serve_test::LiveServer server(limits);
  ASSERT_TRUE(server.bound());
  std::string json = "application/json";
  std::string ours = "127.0.0.1:" + std::to_string(server.port());
  // The last two rows send the same run and differ only in Origin: the foreign one gets 403 and
  // the server's own 200, so it is the header's value that decides, not its presence.
  Request cases[] = {
      {"the page", "GET", "/", "", {}, 200, "text/html; charset=utf-8"},
      {"its script", "GET", "/page.js", "", {}, 200, "text/javascript; charset=utf-8"},
      {"its style", "GET", "/page.css", "", {}, 200, "text/css; charset=utf-8"},
      {"the programs", "GET", "/api/programs", "", {}, 200, json},
      {"a run", "POST", "/api/run", R"({"program": "critbisect"})", {}, 200, json},
      {"a run stopped by its data", "POST", "/api/run", R"({"program": "critbisect", "data": "x"})", {}, 422, json},
      {"no such page", "GET", "/nosuch", "", {}, 404, json},
      {"a path out of the page", "GET", "/../../etc/passwd", "", {}, 404, json},
      {"a body too large", "POST", "/api/run", std::string(5000, ' '), {}, 413, json},
      {"not JSON", "POST", "/api/run", "{", {}, 400, json},
      {"another host", "GET", "/api/programs", "", {{"Host", "rebound.example:80"}}, 403, json},
      {"another page's request", "POST", "/api/run", R"({"program": "critbisect"})",
       {{"Origin", "http://elsewhere.example"}}, 403, json},
      {"this page's request", "POST", "/api/run", R"({"program": "critbisect"})", {{"Origin", "http://" + ours}}, 200, json},
  };
  for (const Request& c : cases) {
    SCOPED_TRACE(c.what);
    // A new client for each case, so a connection closed after a refusal can't affect the next
    // request.
    httplib::Client client = server.client();
    httplib::Result res = std::string(c.method) == "GET" ? client.Get(c.path.c_str(), c.headers)
                                                         : client.Post(c.path.c_str(), c.headers, c.body, "application/json");
    // A result is false only when no answer came at all; a 403 or 404 still counts as one, and its
    // status is checked next.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), serve::kContentSecurityPolicy);
    EXPECT_EQ(res->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    if (c.type == json) {
      // With exceptions turned off, parse returns a discarded value for bad JSON, so the failure
      // is reported with the body and the remaining cases still run.
      EXPECT_FALSE(nlohmann::json::parse(res->body, nullptr, false).is_discarded()) << res->body;
    }
  }
}

TEST(ServeHttp, ServesThePageBuiltIntoItAndTheApiOnlyAsJson) {
  serve_test::LiveServer server;
  ASSERT_TRUE(server.bound());
  httplib::Client client = server.client();
  for (const serve::PageFile& file : serve::page_files()) {
    SCOPED_TRACE(file.path);
    httplib::Result res = client.Get(file.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, file.bytes);
  }
  httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<script src=\"/page.js\" defer></script>"), std::string::npos);
  EXPECT_EQ(page->body.find("<script>"), std::string::npos);  // no inline script, which the policy forbids
  // The same body gets 200 above when sent as JSON, so the content type alone causes the 415.
  // Browsers let any page post text/plain to another origin without asking first, which they don't
  // for application/json.
  httplib::Result plain = client.Post("/api/run", R"({"program": "critbisect"})", "text/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 415);
  EXPECT_EQ(plain->body, "{\"error\": \"hydraulics serve: a request's body is JSON (Content-Type: application/json)\"}\n");
}

}  // namespace
