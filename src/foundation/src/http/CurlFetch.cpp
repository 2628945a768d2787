// Fetch and post over the shared libcurl exchange.
#include "foundation/http/CurlFetch.h"

#include <chrono>
#include <span>

#include "foundation/http/CrackUrl.h"
#include "foundation/http/RawHeaders.h"
#include "http/detail/CurlTransfer.h"
#include "http/detail/RequestText.h"

namespace http {

// Checks a request's parts and then runs it as one blocking transfer, for a general fetch and for
// a post that reports just a status. A bad address, method, header or content type returns its
// error before `RunTransfer` is called. The body is passed as a span over the caller's request,
// which must stay unchanged until the call returns.
FetchResult CurlFetch(const FetchRequest& request, const std::atomic<bool>& cancel) {
  // The deadline counts from here: URL checks, connecting and sending spend from it too.
  const auto start = std::chrono::steady_clock::now();
  std::expected<CrackedUrl, std::string> url = CrackUrl(request.url);
  if (!url) return std::unexpected(url.error());
  if (auto checked = CheckRequestMethod(request.method); !checked) return std::unexpected(checked.error());
  if (auto checked = CheckRequestHeaders(request.headers); !checked) return std::unexpected(checked.error());

  // A HEAD request reads no body and has no overall deadline, so its timeout limits only
  // connecting and stretches without activity.
  const bool head = request.method == "HEAD";
  std::expected<TransferReply, std::string> reply = RunTransfer({
      .method = request.method,
      .url = std::move(*url),
      .headers = request.headers,
      .body = std::span(request.body),
      .timeout = request.timeout,
      .deadline = !head,
      .start = start,
      .read_body = !head,
      .max_body_bytes = request.maxResponseBytes,
      .cancel = &cancel,
  });
  if (!reply) return std::unexpected(reply.error());
  // An HTTP error status such as 404 is still a successful fetch here; the error side is for
  // requests that got no usable answer.
  return FetchResponse{reply->status, ParseRawHeaders(reply->raw_headers), std::move(reply->body)};
}

PostResult CurlPost(const Request& request) {
  std::expected<CrackedUrl, std::string> url = CrackUrl(request.url);
  if (!url) return std::unexpected(url.error());
  if (auto checked = CheckContentType(request.contentType); !checked) return std::unexpected(checked.error());

  // Without `read_body` the transfer ends once the final headers are in, so a long answer doesn't
  // hold up the caller.
  std::expected<TransferReply, std::string> reply = RunTransfer({
      .method = "POST",
      .url = std::move(*url),
      .headers = {{"Content-Type", request.contentType}, {"Accept", "application/json"}},
      .body = std::span(request.body),
      .timeout = request.timeout,
      .read_body = false,
  });
  if (!reply) return std::unexpected(reply.error());
  return reply->status;
}

}  // namespace http
