// URL splitting, raw response headers and error texts of the HTTP layer.
#include <gtest/gtest.h>

#include "foundation/http/BrowsableAddress.h"
#include "foundation/http/CrackUrl.h"
#include "foundation/http/RawHeaders.h"
#include "http/detail/CurlTransfer.h"

namespace http {
namespace {

TEST(BrowsableAddress, OnlyHttpsAddressesThatTheOpenerTakesAsOneArgument) {
  struct Case {
    std::string_view address;
    bool browsable;
  };
  for (const Case c : {Case{"https://quarvel.example/docs/user-guide/first-model/", true}, Case{"https://x", true},
                       Case{"https://", false}, Case{"http://quarvel.example/", false},
                       Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                       Case{"HTTPS://quarvel.example/", false}, Case{"https://a.example/ --new-window", false},
                       Case{"https://a.example/\nrm", false}, Case{"https://a.example/\x7f", false},
                       Case{"https://a.example/\t", false}, Case{std::string_view("https://a\0b", 11), false},
                       Case{"https://a.example/caf\xc3\xa9", true}, Case{"", false}}) {
    EXPECT_EQ(IsBrowsableAddress(c.address), c.browsable) << c.address;
  }
}

TEST(CrackUrl, SplitsHttpAndHttpsUrls) {
  const struct {
    const char* url;
    std::string host;
    uint16_t port;
    std::string path_and_query;
    bool secure;
  } rows[] = {
      {"http://example.com", "example.com", 80, "/", false},
      {"https://example.com/a/b?x=1&y=2#top", "example.com", 443, "/a/b?x=1&y=2#top", true},
      {"HTTP://Example.com:8080/p", "Example.com", 8080, "/p", false},
      {"http://[::1]:9000/v6", "[::1]", 9000, "/v6", false},
      {"https://user:secret@example.com/private", "example.com", 443, "/private", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const auto cracked = CrackUrl(row.url);
    ASSERT_TRUE(cracked.has_value()) << cracked.error();
    EXPECT_EQ(cracked->host, row.host);
    EXPECT_EQ(cracked->port, row.port);
    EXPECT_EQ(cracked->pathAndQuery, row.path_and_query);
    EXPECT_EQ(cracked->secure, row.secure);
    // The URL a request goes to never carries the user name or password.
    EXPECT_EQ(RequestUrl(*cracked).find("secret"), std::string::npos);
  }
}

TEST(CrackUrl, RefusesWhatIsNotAnHttpAddress) {
  const struct {
    std::string url;
    std::string error;
  } rows[] = {
      {"", "the address is not a valid URL"},
      {"just words", "the address is not a valid URL"},
      {std::string("http://a\0b/", 11), "the address is not a valid URL"},
      {"http://exa mple.com/", "the address is not a valid URL"},
      {"ftp://example.com/f", "only http and https addresses can be fetched"},
      {"file:///tmp/x", "only http and https addresses can be fetched"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const auto cracked = CrackUrl(row.url);
    ASSERT_FALSE(cracked.has_value());
    EXPECT_EQ(cracked.error(), row.error);
  }
}

TEST(ParseRawHeaders, KeepsOrderAndRepeatsAndTrimsValues) {
  const std::string raw =
      "HTTP/1.1 200 OK\r\n"
      "Content-Type:  text/html  \r\n"
      "X-Empty:\r\n"
      "X-Tab:\tinside value\t\r\n"
      "no colon here\r\n"
      "\r\n"
      ": nameless\r\n"
      "Set-Cookie: a=1\r\n"
      "SET-COOKIE: b=2\r\n"
      "X-Colons: a:b:c";
  const HeaderList expected = {
      {"content-type", "text/html"}, {"x-empty", ""},       {"x-tab", "inside value"}, {"", "nameless"},
      {"set-cookie", "a=1"},         {"set-cookie", "b=2"}, {"x-colons", "a:b:c"}};
  EXPECT_EQ(ParseRawHeaders(raw), expected);
  EXPECT_TRUE(ParseRawHeaders("").empty());
  EXPECT_TRUE(ParseRawHeaders("HTTP/2 204\r\n\r\n").empty());
}

TEST(CurlErrorText, TrimsLineEndsAndPeriodsAndNamesUnknownCodes) {
  EXPECT_EQ(CurlErrorText(7, "Could not connect to server.\r\n"), "Could not connect to server");
  EXPECT_EQ(CurlErrorText(7, "keeps trailing space "), "keeps trailing space ");
  EXPECT_EQ(CurlErrorText(28, ""), "Timeout was reached");
  EXPECT_EQ(CurlErrorText(9999, ""), "HTTP error 9999");
}

TEST(IsLoopbackHost, NamesOnlyThisMachine) {
  const struct {
    std::string_view host;
    bool loopback;
  } rows[] = {
      {"localhost", true},         {"LocalHost", true},   {"api.localhost", true},
      {"127.0.0.1", true},         {"127.255.0.9", true}, {"[::1]", true},
      {"[0:0:0:0:0:0:0:1]", true}, {"128.0.0.1", false},  {"localhost.example", false},
      {"example.com", false},      {"[::2]", false},      {"::1", false},
      {"10.0.0.1", false},         {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsLoopbackHost(row.host), row.loopback) << row.host;
}

}  // namespace
}  // namespace http
