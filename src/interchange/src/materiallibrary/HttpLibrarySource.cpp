// The online library: each item is a GET below the base URL, run on the worker fetcher's threads.
#include <fmt/format.h>

#include <map>
#include <system_error>
#include <utility>

#include "foundation/http/Fetcher.h"
#include "interchange/materiallibrary/LibrarySource.h"

namespace materiallibrary {
namespace {

// Two id sequences meet here: the fetcher numbers its transfers, this class numbers its requests,
// and callers see only the latter. A request waits either in fetching_ or in failed_ until
// TakeCompleted reports it.
class HttpLibrarySource final : public LibrarySource {
 public:
  HttpLibrarySource(std::unique_ptr<http::Fetcher> fetcher, std::string base_url)
      : fetcher_(std::move(fetcher)), base_url_(std::move(base_url)) {
    while (base_url_.ends_with('/')) base_url_.pop_back();
  }

  uint64_t Request(std::string item) override {
    // The first id is 1. Taking it before Submit gives a request that never started an id to be
    // reported under.
    const uint64_t id = ++last_id_;
    http::FetchRequest request{.method = "GET",
                               .url = fmt::format("{}/{}", base_url_, item),
                               .timeout = std::chrono::milliseconds(30000),
                               .maxResponseBytes = kMaxItemBytes};
    try {
      fetching_.emplace(fetcher_->Submit(std::move(request)), id);
    } catch (const std::system_error& error) {
      // No thread could be started for it; the request fails like a transfer would.
      failed_.push_back({id, std::unexpected(fmt::format("the download could not start ({})", error.what()))});
    }
    return id;
  }

  std::vector<LibraryResult> TakeCompleted() override {
    // Emptying failed_ here reports each failed start once, ahead of the finished transfers.
    std::vector<LibraryResult> results = std::exchange(failed_, {});
    for (http::CompletedFetch& fetch : fetcher_->TakeCompleted()) {
      const auto found = fetching_.find(fetch.id);
      if (found == fetching_.end()) continue;
      LibraryResult result{.id = found->second, .outcome = {}};
      fetching_.erase(found);
      if (!fetch.result) {
        result.outcome = std::unexpected(std::move(fetch.result.error()));
      } else if (fetch.result->status != 200) {
        result.outcome = std::unexpected(fmt::format("The library answered with status {}", fetch.result->status));
      } else {
        result.outcome = std::move(fetch.result->body);
      }
      results.push_back(std::move(result));
    }
    return results;
  }

 private:
  std::unique_ptr<http::Fetcher> fetcher_;
  std::string base_url_;
  uint64_t last_id_ = 0;
  std::map<uint64_t, uint64_t> fetching_;  // the fetcher's id to the request's
  std::vector<LibraryResult> failed_;
};

}  // namespace

std::unique_ptr<LibrarySource> MakeHttpLibrarySource(std::unique_ptr<http::Fetcher> fetcher, std::string base_url) {
  return std::make_unique<HttpLibrarySource>(std::move(fetcher), std::move(base_url));
}

}  // namespace materiallibrary
