// One HTTP exchange over libcurl's multi interface, so that our own loop can apply stalls, the deadline and
// cancellation between short waits.
#include "http/detail/CurlTransfer.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "foundation/text/AsciiCase.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kCancelled = "the request was cancelled";
constexpr std::string_view kTimedOut = "the request timed out";
// The longest our loop sleeps before it looks at the cancel flag, the deadline and stalls again.
constexpr int kTickMs = 10;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool HasHeader(const HeaderList& headers, std::string_view name) {
  return std::ranges::any_of(headers, [name](const auto& header) { return EqualsIgnoringCase(header.first, name); });
}

// The state the callbacks share with the loop, all on the calling thread.
struct Exchange {
  const TransferSpec& spec;
  CURL* easy = nullptr;
  Clock::time_point last_activity;
  uint64_t bytes_moved = 0;
  std::string raw_headers{};
  bool headers_complete = false;
  // Set when an exchange that reads no body ended on its own once the headers were in: libcurl's result is moot.
  bool stopped_after_headers = false;
  std::vector<uint8_t> body{};
  std::optional<std::string> failure{};

  // Cancellation wins over the deadline.
  std::optional<std::string_view> Interruption(Clock::time_point now) const {
    if (spec.cancel && spec.cancel->load()) return kCancelled;
    if (spec.deadline && now - spec.start > spec.timeout) return kTimedOut;
    return std::nullopt;
  }

  std::optional<std::string_view> StopReason(Clock::time_point now) const {
    if (std::optional<std::string_view> reason = Interruption(now)) return reason;
    if (now - last_activity > spec.timeout) return kTimedOut;
    return std::nullopt;
  }

  void NoteActivity(uint64_t bytes, Clock::time_point now) {
    if (bytes != bytes_moved) {
      bytes_moved = bytes;
      last_activity = now;
    }
  }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  const size_t n = size * count;
  exchange.last_activity = Clock::now();
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new answer begins; an interim 1xx answer's headers are dropped with it.
    exchange.raw_headers.clear();
    exchange.headers_complete = false;
  }
  if (line.empty()) {
    long status = 0;
    curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &status);
    exchange.headers_complete = status >= 200;
    return n;
  }
  exchange.raw_headers.append(line).append("\r\n");
  return n;
}

// Returning less than given stops the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Exchange& exchange = *static_cast<Exchange*>(user);
  const size_t n = size * count;
  const Clock::time_point now = Clock::now();
  exchange.last_activity = now;
  if (!exchange.spec.read_body) {
    exchange.stopped_after_headers = true;
    return 0;
  }
  if (std::optional<std::string_view> reason = exchange.Interruption(now)) {
    exchange.failure = std::string(*reason);
    return 0;
  }
  // A body of exactly the cap is accepted.
  if (n > exchange.spec.max_body_bytes - exchange.body.size()) {
    exchange.failure = "the response is larger than " + std::to_string(exchange.spec.max_body_bytes) + " bytes";
    return 0;
  }
  exchange.body.insert(exchange.body.end(), data, data + n);
  return n;
}

bool EnsureCurlInitialised() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

// Header lines as libcurl takes them, plus the lines that switch off headers it would add on its own.
std::expected<std::unique_ptr<curl_slist, ListDeleter>, std::string> BuildHeaderList(const TransferSpec& spec) {
  std::unique_ptr<curl_slist, ListDeleter> list;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  bool ok = true;
  for (const auto& [name, value] : spec.headers) {
    // libcurl drops a header written "Name:" with nothing after it; "Name;" sends it with an empty value.
    ok = ok && append(value.empty() ? name + ";" : name + ": " + value);
  }
  // No body gets a made-up form content type, and no request waits for a "100 Continue".
  if (!HasHeader(spec.headers, "Content-Type")) ok = ok && append("Content-Type:");
  if (!HasHeader(spec.headers, "Expect")) ok = ok && append("Expect:");
  if (!ok) return std::unexpected(CurlErrorText(CURLE_OUT_OF_MEMORY, {}));
  return list;
}

void SetMethod(CURL* easy, const TransferSpec& spec) {
  if (spec.method == "HEAD") {
    // An answer to HEAD has no body, so none is sent either: libcurl would otherwise wait for one.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (!spec.body.empty() || spec.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                     spec.body.empty() ? "" : reinterpret_cast<const char*>(spec.body.data()));
    if (spec.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(spec.method).c_str());
  } else if (spec.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(spec.method).c_str());
  }
}

}  // namespace

std::string CurlErrorText(int code, std::string_view detail) {
  std::string text(detail);
  if (text.empty()) {
    const char* known = curl_easy_strerror(static_cast<CURLcode>(code));
    if (known != nullptr && std::strcmp(known, "Unknown error") != 0) text = known;
  }
  if (text.empty()) text = "HTTP error " + std::to_string(static_cast<unsigned>(code));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.')) text.pop_back();
  return text;
}

bool IsLoopbackHost(std::string_view host) {
  const std::string name = AsciiLower(host);
  if (name == "localhost" || name.ends_with(".localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    const std::string address = name.substr(1, name.size() - 2);
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  return false;
}

std::expected<TransferReply, std::string> RunTransfer(const TransferSpec& spec) {
  if (!EnsureCurlInitialised()) return std::unexpected(CurlErrorText(CURLE_FAILED_INIT, {}));
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return std::unexpected(CurlErrorText(CURLE_FAILED_INIT, {}));
  auto headers = BuildHeaderList(spec);
  if (!headers) return std::unexpected(headers.error());

  Exchange exchange{.spec = spec, .easy = easy.get(), .last_activity = Clock::now()};
  char error_buffer[CURL_ERROR_SIZE] = {};
  // CUSTOMREQUEST and URL are copied by libcurl; the body is not and outlives the transfer.
  const std::string url = RequestUrl(spec.url);
  CURL* handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quarvel");
  // The user's proxy settings (the *_proxy variables) hold for real hosts; an empty proxy bypasses them.
  if (IsLoopbackHost(spec.url.host)) curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::max<long>(1, static_cast<long>(spec.timeout.count())));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  SetMethod(handle, spec);

  if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
    return std::unexpected(CurlErrorText(CURLE_FAILED_INIT, {}));
  int running = 1;
  while (true) {
    const CURLMcode step = curl_multi_perform(multi.get(), &running);
    if (step != CURLM_OK) {
      exchange.failure = curl_multi_strerror(step);
      break;
    }
    if (running == 0 || exchange.failure) break;
    // A post learns only the status: once the final answer's headers are in, its body is not waited for.
    if (!spec.read_body && exchange.headers_complete) {
      exchange.stopped_after_headers = true;
      break;
    }
    const Clock::time_point now = Clock::now();
    curl_off_t uploaded = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    exchange.NoteActivity(static_cast<uint64_t>(uploaded) + exchange.raw_headers.size() + exchange.body.size(), now);
    if (std::optional<std::string_view> reason = exchange.StopReason(now)) {
      exchange.failure = std::string(*reason);
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, kTickMs, nullptr);
  }
  CURLcode result = CURLE_OK;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  curl_multi_remove_handle(multi.get(), handle);

  if (exchange.failure) return std::unexpected(std::move(*exchange.failure));
  if (!exchange.stopped_after_headers) {
    if (result == CURLE_OPERATION_TIMEDOUT) return std::unexpected(std::string(kTimedOut));
    if (result != CURLE_OK) return std::unexpected(CurlErrorText(result, error_buffer));
  }
  // The end of the body counts too: an answer that ends past the deadline has timed out.
  if (spec.deadline) {
    if (std::optional<std::string_view> reason = exchange.Interruption(Clock::now())) {
      return std::unexpected(std::string(*reason));
    }
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return TransferReply{static_cast<int32_t>(status), std::move(exchange.raw_headers), std::move(exchange.body)};
}

}  // namespace http
