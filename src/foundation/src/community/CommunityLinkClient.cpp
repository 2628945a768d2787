// The community link client.
#include "foundation/community/CommunityLinkClient.h"

#include <utility>

#include "foundation/community/ParseCommunityLink.h"

namespace community {

// Submits a single request on construction and keeps its id; Poll later looks for that id among
// the completed fetches and parses the body into a link. The first matching answer ends the wait
// whatever its outcome, so nothing is retried.
CommunityLinkClient::CommunityLinkClient(std::unique_ptr<http::Fetcher> fetcher, std::string url)
    : fetcher_(std::move(fetcher)) {
  http::FetchRequest request;
  request.url = std::move(url);
  request.headers = {{"Accept", "application/json"}};
  request.timeout = std::chrono::milliseconds(15000);
  request.maxResponseBytes = 65536;
  id_ = fetcher_->Submit(std::move(request));
}

void CommunityLinkClient::Poll() {
  if (!pending_) return;
  // The fetcher carries no other request, so entries with other ids are simply dropped.
  for (const http::CompletedFetch& entry : fetcher_->TakeCompleted()) {
    if (entry.id != id_) continue;
    // Cleared before the result is looked at: a failed fetch or a status other than 200 also ends
    // the wait, and link_ then stays as it was.
    pending_ = false;
    if (entry.result && entry.result->status == 200) link_ = ParseCommunityLink(entry.result->body);
  }
}

std::unique_ptr<CommunityLinkClient> MakeCommunityLinkClient(std::string url) {
  return std::make_unique<CommunityLinkClient>(http::MakeWorkerFetcher(), std::move(url));
}

}  // namespace community
