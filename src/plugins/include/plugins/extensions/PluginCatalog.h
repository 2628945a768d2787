// The plugin catalog: a JSON document at a URL the user gives that lists, for each published plugin version, the
// digest of its package and whether it was reviewed. It labels plugins and never downloads one. One fetch at a time
// goes through the host's fetcher; its answer comes back while the host polls finished requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/http/FetchRequest.h"

namespace http {
class Fetcher;
}

namespace extensions {

// What the catalog says of one package.
enum class CatalogMatch : int32_t { kNotListed = 0, kReviewed = 1, kCommunity = 2, kDigestDiffers = 3 };

// One listed version of a plugin.
struct CatalogEntry {
  std::string id;
  // Compared as text.
  std::string version;
  // 64 lower-case hexadecimal digits.
  std::string sha256;
  // False: listed as a community plugin.
  bool reviewed = false;
  friend bool operator==(const CatalogEntry&, const CatalogEntry&) = default;
};

// The entries in document order, or the first thing wrong with the document.
[[nodiscard]] std::expected<std::vector<CatalogEntry>, std::string> ParseCatalog(std::string_view text);

class PluginCatalog {
 public:
  static constexpr std::chrono::milliseconds kTimeout{30'000};
  static constexpr uint64_t kMaxBytes = 16 * 1024 * 1024;

  // Forgets any fetch in flight and clears the error; an empty URL empties the entries. A URL that passes the rules
  // is fetched at its normalised form with `fetcher` (null: this build can't fetch); the entries stay until the
  // answer replaces them.
  void Fetch(std::string url, http::Fetcher* fetcher);
  // Consumes the result when `id` is the fetch in flight, and answers whether it did; other results are the
  // caller's.
  bool TakeResponse(uint64_t id, const http::FetchResult& result);
  // Empties the entries and the host they came from.
  void Clear();
  [[nodiscard]] CatalogMatch Verdict(std::string_view id, std::string_view version, std::string_view digest) const;

  [[nodiscard]] const std::string& Url() const { return url_; }
  [[nodiscard]] bool Pending() const { return pending_; }
  [[nodiscard]] const std::optional<std::string>& Error() const { return error_; }
  // Host and port of the URL whose answer gave the entries; empty when there are none.
  [[nodiscard]] const std::string& CatalogHost() const { return catalog_host_; }
  [[nodiscard]] const std::vector<CatalogEntry>& Entries() const { return entries_; }

 private:
  std::string url_;
  uint64_t request_id_ = 0;
  bool pending_ = false;
  std::vector<CatalogEntry> entries_;
  std::optional<std::string> error_;
  std::string catalog_host_;
};

}  // namespace extensions
