// Fetches against the loopback server: statuses, redirects, headers, time-outs, the body cap and cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/http/CurlFetch.h"
#include "loopback/LoopbackHttpServer.h"
#include "support/ByteText.h"

namespace http {
namespace {

using testsupport::ToText;
using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;

// Sets the proxy variables users set for the length of a test, and puts back what was there.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& proxy) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      setenv(name, proxy.c_str(), 1);
    }
  }
  ~ProxyEnvironment() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"};
  std::vector<std::optional<std::string>> saved_;
};

class CurlFetchTest : public ::testing::Test {
 protected:
  FetchResult Fetch(FetchRequest request) { return CurlFetch(request, cancel_); }
  FetchRequest Get(std::string_view target, std::chrono::milliseconds timeout = 2000ms) {
    FetchRequest request;
    request.url = server_.Url(target);
    request.timeout = timeout;
    return request;
  }

  LoopbackHttpServer server_;
  std::atomic<bool> cancel_{false};
};

TEST_F(CurlFetchTest, AnyStatusIsAResponseWithItsBody) {
  const struct {
    int status;
    std::string body;
  } rows[] = {{200, "hello"}, {404, "missing"}, {500, "broken"}, {204, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    const std::string target = "/status/" + std::to_string(row.status);
    server_.Serve(target, LoopbackHttpServer::Answer(row.status, row.body));
    const FetchResult result = Fetch(Get(target));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->status, row.status);
    EXPECT_EQ(ToText(result->body), row.body);
  }
}

TEST_F(CurlFetchTest, LoopbackNeverGoesThroughTheProxy) {
  const ProxyEnvironment unreachable_proxy("http://192.0.2.1:9");
  server_.Serve("/direct", LoopbackHttpServer::Answer(200, "direct"));
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    FetchRequest request = Get("/direct");
    request.url = "http://" + host + ":" + std::to_string(server_.Port()) + "/direct";
    const FetchResult result = Fetch(request);
    ASSERT_TRUE(result.has_value()) << host << ": " << result.error();
    EXPECT_EQ(ToText(result->body), "direct");
  }
}

TEST_F(CurlFetchTest, OtherHostsGoThroughTheUsersProxy) {
  // The loopback server plays the proxy: it is asked for the absolute address of a host that does not exist.
  const ProxyEnvironment proxy("http://127.0.0.1:" + std::to_string(server_.Port()));
  server_.Serve("http://quarvel.invalid/via-proxy", LoopbackHttpServer::Answer(200, "proxied"));
  FetchRequest request = Get("/");
  request.url = "http://quarvel.invalid/via-proxy";
  const FetchResult result = Fetch(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(ToText(result->body), "proxied");
}

TEST_F(CurlFetchTest, RedirectIsReturnedNotFollowed) {
  server_.Serve("/moved", LoopbackHttpServer::Answer(302, "", {"Location: " + server_.Url("/target")}));
  server_.Serve("/target", LoopbackHttpServer::Answer(200, "followed"));
  const FetchResult result = Fetch(Get("/moved"));
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->status, 302);
  bool has_location = false;
  for (const auto& [name, value] : result->headers) {
    if (name == "location") has_location = value == server_.Url("/target");
  }
  EXPECT_TRUE(has_location);
  ASSERT_EQ(server_.Requests().size(), 1u);
}

TEST_F(CurlFetchTest, ResponseHeadersAreParsedInOrderWithLowerCaseNames) {
  server_.Serve("/headers", {{0ms,
                              "HTTP/1.1 200 OK\r\n"
                              "Content-Type:  text/html  \r\n"
                              "X-Empty:\r\n"
                              "X-Tabbed:\tvalue\t\r\n"
                              "Set-Thing: one\r\n"
                              "Set-Thing: two\r\n"
                              "Content-Length: 0\r\n"
                              "\r\n"}});
  const FetchResult result = Fetch(Get("/headers"));
  ASSERT_TRUE(result.has_value()) << result.error();
  const HeaderList expected = {{"content-type", "text/html"}, {"x-empty", ""},      {"x-tabbed", "value"},
                               {"set-thing", "one"},          {"set-thing", "two"}, {"content-length", "0"}};
  EXPECT_EQ(result->headers, expected);
}

TEST_F(CurlFetchTest, InterimAnswersLeaveOnlyTheFinalHeaders) {
  server_.Serve("/continue", {{0ms, "HTTP/1.1 100 Continue\r\nX-Interim: yes\r\n\r\n"},
                              {0ms, "HTTP/1.1 201 Created\r\nX-Final: yes\r\nContent-Length: 2\r\n\r\nok"}});
  const FetchResult result = Fetch(Get("/continue"));
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->status, 201);
  EXPECT_EQ(result->headers, (HeaderList{{"x-final", "yes"}, {"content-length", "2"}}));
  EXPECT_EQ(ToText(result->body), "ok");
}

TEST_F(CurlFetchTest, RequestCarriesMethodHeadersAndUserAgent) {
  server_.Serve("/echo?x=1", LoopbackHttpServer::Answer(200, "done"));
  FetchRequest request = Get("/echo?x=1");
  request.headers = {{"X-First", "1"}, {"X-Second", "two words"}, {"X-Blank", ""}};
  const FetchResult result = Fetch(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/echo?x=1");
  EXPECT_EQ(requests[0].Header("x-first"), "1");
  EXPECT_EQ(requests[0].Header("x-second"), "two words");
  EXPECT_TRUE(requests[0].HasHeader("x-blank"));
  EXPECT_EQ(requests[0].Header("user-agent"), "Quarvel");
}

TEST_F(CurlFetchTest, MethodAndBodyAreSentAsGivenWithoutMadeUpHeaders) {
  const struct {
    std::string method;
    std::string body;
    std::string received_body;
  } rows[] = {
      {"PUT", "payload", "payload"}, {"POST", "", ""},        {"POST", "a=1", "a=1"}, {"DELETE", "", ""},
      {"GET", "odd", "odd"},         {"HEAD", "dropped", ""},
  };
  server_.Serve("/", LoopbackHttpServer::Answer(200, ""));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method + " " + row.body);
    FetchRequest request = Get("/");
    request.method = row.method;
    request.body.assign(row.body.begin(), row.body.end());
    const FetchResult result = Fetch(request);
    ASSERT_TRUE(result.has_value()) << result.error();
    const auto received = server_.Requests().back();
    EXPECT_EQ(received.method, row.method);
    EXPECT_EQ(received.body, row.received_body);
    EXPECT_FALSE(received.HasHeader("content-type"));
    EXPECT_FALSE(received.HasHeader("expect"));
  }
  // A content type of the caller's own is sent.
  FetchRequest typed = Get("/");
  typed.method = "POST";
  typed.headers = {{"Content-Type", "application/json"}};
  typed.body = {'{', '}'};
  ASSERT_TRUE(Fetch(typed).has_value());
  EXPECT_EQ(server_.Requests().back().Header("content-type"), "application/json");
}

TEST_F(CurlFetchTest, CredentialsInTheUrlAreNeverSent) {
  server_.Serve("/private", LoopbackHttpServer::Answer(401, "", {"WWW-Authenticate: Basic realm=\"x\""}));
  FetchRequest request = Get("/private");
  request.url = "http://user:secret@127.0.0.1:" + std::to_string(server_.Port()) + "/private";
  const FetchResult result = Fetch(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->status, 401);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].HasHeader("authorization"));
}

TEST_F(CurlFetchTest, CookiesAreNotKept) {
  server_.Serve("/set", LoopbackHttpServer::Answer(200, "", {"Set-Cookie: session=abc; Path=/"}));
  server_.Serve("/check", LoopbackHttpServer::Answer(200, ""));
  ASSERT_TRUE(Fetch(Get("/set")).has_value());
  ASSERT_TRUE(Fetch(Get("/check")).has_value());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].HasHeader("cookie"));
}

TEST_F(CurlFetchTest, SlowBodyArrivesWhole) {
  server_.Serve("/slow", {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"}, {60ms, "def"}, {60ms, "ghi"}});
  const FetchResult result = Fetch(Get("/slow", 1000ms));
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(ToText(result->body), "abcdefghi");
}

TEST_F(CurlFetchTest, SilentServerTimesOut) {
  server_.Serve("/silent", {{5000ms, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
  const FetchResult result = Fetch(Get("/silent", 200ms));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "the request timed out");
}

// Every pause stays under the time-out, but the whole answer takes longer: only a deadline catches it.
TEST_F(CurlFetchTest, DeadlineCountsFromTheStartExceptForHead) {
  const LoopbackHttpServer::Script trickle = {{0ms, "HTTP/1.1 200 OK\r\n"},
                                              {150ms, "X-One: 1\r\n"},
                                              {150ms, "X-Two: 2\r\n"},
                                              {150ms, "Content-Length: 0\r\n\r\n"}};
  server_.Serve("/trickle", trickle);
  FetchRequest get = Get("/trickle", 300ms);
  const FetchResult late = Fetch(get);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error(), "the request timed out");

  FetchRequest head = get;
  head.method = "HEAD";
  const FetchResult result = Fetch(head);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->status, 200);
  EXPECT_TRUE(result->body.empty());
  EXPECT_EQ(server_.Requests().back().method, "HEAD");
}

TEST_F(CurlFetchTest, BodyCapAcceptsExactlyTheCap) {
  const std::string exact(65536, 'x');
  server_.Serve("/exact", LoopbackHttpServer::Answer(200, exact));
  server_.Serve("/over", LoopbackHttpServer::Answer(200, exact + "y"));
  FetchRequest request = Get("/exact");
  request.maxResponseBytes = 65536;
  const FetchResult fits = Fetch(request);
  ASSERT_TRUE(fits.has_value()) << fits.error();
  EXPECT_EQ(fits->body.size(), 65536u);

  request.url = server_.Url("/over");
  const FetchResult over = Fetch(request);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "the response is larger than 65536 bytes");
}

TEST_F(CurlFetchTest, CancelStopsAFetchInProgress) {
  server_.Serve("/drip", {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nab"}, {5000ms, "cd"}});
  std::thread canceller([this] {
    server_.WaitForRequests(1, 2000ms);
    std::this_thread::sleep_for(50ms);
    cancel_ = true;
  });
  const FetchResult result = Fetch(Get("/drip", 10000ms));
  canceller.join();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "the request was cancelled");
}

TEST_F(CurlFetchTest, RefusedAddressesAndConnectionsAreErrors) {
  const struct {
    std::string url;
    std::string error;
  } rows[] = {
      {"", "the address is not a valid URL"},
      {"example", "the address is not a valid URL"},
      {"ftp://127.0.0.1/file", "only http and https addresses can be fetched"},
      {"file:///etc/passwd", "only http and https addresses can be fetched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    FetchRequest request;
    request.url = row.url;
    const FetchResult result = Fetch(request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.error);
  }
  // Port 1 on loopback is closed: libcurl's own text, trimmed, not a response.
  FetchRequest closed;
  closed.url = "http://127.0.0.1:1/";
  closed.timeout = 500ms;
  const FetchResult result = Fetch(closed);
  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(result.error().empty());
  EXPECT_NE(result.error().back(), '.');
}

TEST_F(CurlFetchTest, LineBreaksInMethodOrHeadersAreRefusedUnsent) {
  const struct {
    const char* name;
    std::string method;
    HeaderList headers;
    std::string error;
  } rows[] = {
      {"method with CR LF",
       "GET / HTTP/1.1\r\nX-Injected: 1\r\n",
       {},
       "the request method contains a line break or NUL byte"},
      {"method with NUL", std::string("GET\0X", 5), {}, "the request method contains a line break or NUL byte"},
      {"header name with LF",
       "GET",
       {{"X-A\nX-Injected", "1"}},
       "a request header name contains a line break or NUL byte"},
      {"header name with NUL",
       "GET",
       {{std::string("X-A\0B", 5), "1"}},
       "a request header name contains a line break or NUL byte"},
      {"header value with CR LF",
       "GET",
       {{"X-Fine", "ok"}, {"X-Bad", "1\r\nX-Injected: 1"}},
       "the value of request header \"X-Bad\" contains a line break or NUL byte"},
      {"header value with NUL",
       "GET",
       {{"X-Bad", std::string("a\0b", 3)}},
       "the value of request header \"X-Bad\" contains a line break or NUL byte"},
  };
  server_.Serve("/", LoopbackHttpServer::Answer(200, ""));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FetchRequest request = Get("/");
    request.method = row.method;
    request.headers = row.headers;
    const FetchResult result = Fetch(request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.error);
  }
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace http
