// URL splitting through libcurl's URL parser.
#include "foundation/http/CrackUrl.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <optional>

namespace http {
namespace {

// Splits an address into security, host, port and path for the HTTP code, and puts such parts
// together again. `CrackUrl` lets libcurl parse the text, then copies out each part through
// `GetPart`; failures come back as one of these two messages.
constexpr std::string_view kNotAUrl = "the address is not a valid URL";
constexpr std::string_view kNotHttp = "only http and https addresses can be fetched";

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Copies the part and frees libcurl's string, so callers own the result. A part that is absent or
// can't be read gives nullopt.
std::optional<std::string> GetPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::expected<CrackedUrl, std::string> CrackUrl(std::string_view url) {
  const std::string text(url);
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  // A NUL byte is refused first because `c_str()` would end there and libcurl would check only the
  // text before it. Allowing unsupported schemes lets such an address parse, so that it gets the
  // clearer `kNotHttp` message below.
  if (!parsed || text.find('\0') != std::string::npos ||
      curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::unexpected(std::string(kNotAUrl));
  }
  // The parser lower-cases the scheme.
  const std::optional<std::string> scheme = GetPart(parsed.get(), CURLUPART_SCHEME);
  if (!scheme) return std::unexpected(std::string(kNotAUrl));
  if (*scheme != "http" && *scheme != "https") return std::unexpected(std::string(kNotHttp));

  CrackedUrl cracked;
  cracked.secure = *scheme == "https";
  std::optional<std::string> host = GetPart(parsed.get(), CURLUPART_HOST);
  // With the default port flag an https address that names no port gives 443, and an http one 80.
  std::optional<std::string> port = GetPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::optional<std::string> path = GetPart(parsed.get(), CURLUPART_PATH);
  if (!host || host->empty() || !port || !path) return std::unexpected(std::string(kNotAUrl));
  const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), cracked.port);
  // The whole text must be a number that fits the port's type.
  if (error != std::errc{} || end != port->data() + port->size()) return std::unexpected(std::string(kNotAUrl));

  cracked.host = std::move(*host);
  cracked.pathAndQuery = std::move(*path);
  // A path "/a" with the query "b=1" becomes "/a?b=1"; libcurl returns the query without its
  // question mark.
  if (std::optional<std::string> query = GetPart(parsed.get(), CURLUPART_QUERY)) cracked.pathAndQuery += "?" + *query;
  if (std::optional<std::string> fragment = GetPart(parsed.get(), CURLUPART_FRAGMENT)) {
    cracked.pathAndQuery += "#" + *fragment;
  }
  return cracked;
}

std::string RequestUrl(const CrackedUrl& url) {
  // The port is written out even when it is the scheme's default.
  return (url.secure ? "https://" : "http://") + url.host + ":" + std::to_string(url.port) + url.pathAndQuery;
}

}  // namespace http
