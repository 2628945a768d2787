// The community link client: one fetch of the community endpoint per run, polled once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/http/Fetcher.h"

namespace community {

class CommunityLinkClient {
 public:
  // Submits the one request at once.
  CommunityLinkClient(std::unique_ptr<http::Fetcher> fetcher, std::string url);

  // Looks for the answer until it has come; then does nothing. Failures leave the link empty, silently.
  void Poll();
  // Empty until a link has been found.
  const std::string& Link() const { return link_; }

 private:
  std::unique_ptr<http::Fetcher> fetcher_;
  uint64_t id_ = 0;
  bool pending_ = true;
  std::string link_;
};

// A client over a worker-pool fetcher of its own.
[[nodiscard]] std::unique_ptr<CommunityLinkClient> MakeCommunityLinkClient(std::string url);

}  // namespace community
