// The catalog's one fetch at a time, its answer, and the verdicts it gives packages.
#include "plugins/extensions/PluginCatalog.h"

#include <fmt/format.h>

#include "foundation/http/Fetcher.h"
#include "plugins/host/PluginPermissions.h"

namespace extensions {
namespace {

// Plain http is for a catalog served on the same computer.
bool IsLocalHost(std::string_view host) {
  const std::string_view name = host.substr(0, host.find(':'));
  return name == "localhost" || name == "127.0.0.1";
}

}  // namespace

void PluginCatalog::Fetch(std::string url, http::Fetcher* fetcher) {
  url_ = std::move(url);
  // A late answer to the earlier request is not taken.
  pending_ = false;
  error_.reset();
  if (url_.empty()) {
    entries_.clear();
    return;
  }
  std::expected<plugins::FetchTarget, std::string> target = plugins::CheckFetchUrl(url_);
  if (!target) {
    error_ = "The catalog URL is invalid: " + target.error();
    return;
  }
  if (!target->url.starts_with("https://") && !IsLocalHost(target->host)) {
    error_ = "The catalog URL must use https";
    return;
  }
  if (fetcher == nullptr) {
    error_ = "This build of Quarvel can't fetch the plugin catalog";
    return;
  }
  request_id_ = fetcher->Submit(
      {.method = "GET", .url = std::move(target->url), .timeout = kTimeout, .maxResponseBytes = kMaxBytes});
  pending_ = true;
}

bool PluginCatalog::TakeResponse(uint64_t id, const http::FetchResult& result) {
  if (!pending_ || id != request_id_) return false;
  pending_ = false;
  if (!result) {
    error_ = "Could not fetch the plugin catalog: " + result.error();
    return true;
  }
  if (result->status != 200) {
    error_ = fmt::format("Could not fetch the plugin catalog: the server answered {}", result->status);
    return true;
  }
  const std::string_view body(reinterpret_cast<const char*>(result->body.data()), result->body.size());
  std::expected<std::vector<CatalogEntry>, std::string> entries = ParseCatalog(body);
  if (!entries) {
    error_ = "The plugin catalog is invalid: " + entries.error();
    return true;
  }
  entries_ = std::move(*entries);
  const std::expected<plugins::FetchTarget, std::string> target = plugins::CheckFetchUrl(url_);
  catalog_host_ = target ? target->host : std::string();
  return true;
}

void PluginCatalog::Clear() {
  entries_.clear();
  catalog_host_.clear();
}

CatalogMatch PluginCatalog::Verdict(std::string_view id, std::string_view version, std::string_view digest) const {
  bool listed = false;
  // The first full match decides, wherever a differing digest of the same version stands.
  for (const CatalogEntry& entry : entries_) {
    if (entry.id != id || entry.version != version) continue;
    if (entry.sha256 == digest) return entry.reviewed ? CatalogMatch::kReviewed : CatalogMatch::kCommunity;
    listed = true;
  }
  return listed ? CatalogMatch::kDigestDiffers : CatalogMatch::kNotListed;
}

}  // namespace extensions
