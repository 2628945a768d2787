// The two calls that talk to the network: a fetch with a body, and a post that learns only the status.
#pragma once

#include <atomic>

#include "foundation/http/FetchRequest.h"
#include "foundation/http/Request.h"

namespace http {

// Runs one fetch synchronously on the calling thread. Honours `cancel`, a deadline of `timeout` from the
// start (except for "HEAD"), a stall limit of `timeout` per phase and the body cap. Never follows a redirect,
// keeps no cookies and sends no credentials, not even those written into the URL.
[[nodiscard]] FetchResult CurlFetch(const FetchRequest& request, const std::atomic<bool>& cancel);

// Posts one request synchronously with its Content-Type and "Accept: application/json"; returns the status
// without reading the answer's body. Like a fetch it follows no redirect and sends no credentials.
[[nodiscard]] PostResult CurlPost(const Request& request);

}  // namespace http
