// Splitting an http or https URL into the parts a request is made from; user name and password are dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace http {

struct CrackedUrl {
  std::string host;
  // The URL's port, or the scheme's default.
  uint16_t port = 0;
  // The path followed by the query and fragment, as the URL spells them.
  std::string pathAndQuery;
  bool secure = false;
};

// Fails with "the address is not a valid URL" or "only http and https addresses can be fetched".
[[nodiscard]] std::expected<CrackedUrl, std::string> CrackUrl(std::string_view url);

// The URL a request goes to: scheme, host, port and path, never any credentials.
[[nodiscard]] std::string RequestUrl(const CrackedUrl& url);

}  // namespace http
