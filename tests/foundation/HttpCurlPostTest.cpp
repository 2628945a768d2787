// Posts against the loopback server: statuses, the headers sent, no redirects, no credentials, time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/http/CurlFetch.h"
#include "loopback/LoopbackHttpServer.h"

namespace http {
namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackHttpServer;

class CurlPostTest : public ::testing::Test {
 protected:
  Request Post(std::string_view target, std::string body = "{}") {
    Request request;
    request.url = server_.Url(target);
    request.contentType = "application/json";
    request.body.assign(body.begin(), body.end());
    request.timeout = 2000ms;
    return request;
  }

  LoopbackHttpServer server_;
};

TEST_F(CurlPostTest, SendsBodyWithContentTypeAndAcceptAndReturnsAnyStatus) {
  for (const int status : {200, 429, 500}) {
    SCOPED_TRACE(status);
    const std::string target = "/report/" + std::to_string(status);
    server_.Serve(target, LoopbackHttpServer::Answer(status, "{\"ignored\":true}"));
    const PostResult result = CurlPost(Post(target, "{\"n\":1}"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, status);
    const auto received = server_.Requests().back();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, "{\"n\":1}");
    EXPECT_EQ(received.Header("content-type"), "application/json");
    EXPECT_EQ(received.Header("accept"), "application/json");
    EXPECT_EQ(received.Header("user-agent"), "Quarvel");
  }
}

TEST_F(CurlPostTest, RedirectIsNotFollowed) {
  server_.Serve("/old", LoopbackHttpServer::Answer(307, "", {"Location: " + server_.Url("/new")}));
  server_.Serve("/new", LoopbackHttpServer::Answer(200, ""));
  const PostResult result = CurlPost(Post("/old"));
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, 307);
  ASSERT_EQ(server_.Requests().size(), 1u);
}

TEST_F(CurlPostTest, CredentialsAreNeverSent) {
  server_.Serve("/guarded", LoopbackHttpServer::Answer(401, "", {"WWW-Authenticate: Basic realm=\"x\""}));
  Request request = Post("/guarded");
  request.url = "http://user:secret@127.0.0.1:" + std::to_string(server_.Port()) + "/guarded";
  const PostResult result = CurlPost(request);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, 401);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].HasHeader("authorization"));
}

// The status is known once the headers are in: neither a slow body nor one that has not begun holds the post up.
TEST_F(CurlPostTest, StatusArrivesWithoutWaitingForTheAnswersBody) {
  const struct {
    std::string target;
    LoopbackHttpServer::Script script;
  } rows[] = {
      {"/body-begun", {{0ms, "HTTP/1.1 202 Accepted\r\nContent-Length: 1000\r\n\r\npartial"}, {5000ms, "rest"}}},
      {"/body-not-begun", {{0ms, "HTTP/1.1 202 Accepted\r\nContent-Length: 1000\r\n\r\n"}, {5000ms, "late"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.target);
    server_.Serve(row.target, row.script);
    const PostResult result = CurlPost(Post(row.target));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, 202);
  }
}

TEST_F(CurlPostTest, FailuresAreErrorTexts) {
  server_.Serve("/silent", {{5000ms, "HTTP/1.1 200 OK\r\n\r\n"}});
  Request silent = Post("/silent");
  silent.timeout = 200ms;
  const PostResult timed_out = CurlPost(silent);
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error(), "the request timed out");

  Request bad_url = Post("/");
  bad_url.url = "not a url";
  const PostResult refused = CurlPost(bad_url);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "the address is not a valid URL");

  Request injected = Post("/");
  injected.contentType = "text/plain\r\nX-Injected: 1";
  const PostResult unsent = CurlPost(injected);
  ASSERT_FALSE(unsent.has_value());
  EXPECT_EQ(unsent.error(), "the content type contains a line break or NUL byte");
  EXPECT_EQ(server_.Requests().size(), 1u);
}

}  // namespace
}  // namespace http
