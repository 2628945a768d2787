// Network requests of a plugin: the checks before a request is sent, the body of a delivered response, and the
// UTF-8 reading of a body.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <expected>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/text/Utf8.h"
#include "host/NetworkRequests.h"
#include "host/natives/PluginFileIo.h"
#include "host/natives/PluginNatives.h"
#include "host/natives/RequestHeaders.h"
#include "model/Model.h"
#include "plugins/host/PluginPermissions.h"
#include "scripting/ScriptException.h"

namespace plugins::detail {

using scripting::Call;
using scripting::ScriptException;
using scripting::Value;

namespace {

constexpr uint64_t kMaxRequestBodyBytes = 268'435'456;
constexpr std::chrono::milliseconds kRequestTimeout{30'000};
constexpr uint64_t kMaxResponseBytes = 67'108'864;
// Compared exactly as the script wrote the method, so "GET" passes and "get" is refused.
constexpr std::array<std::string_view, 7> kMethods = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};

// The host must be granted; a host plugin.json does not ask for is named, one it asks for points to the grant.
void RequireHost(const NativeContext& context, const std::string& host) {
  const PluginRecord& record = *context.record;
  if (record.granted.AllowsHost(host)) return;
  if (!record.manifest.permissions.AllowsHost(host)) {
    throw ScriptException(
        ScriptException::kPermissionError,
        fmt::format("This plugin may not connect to {}; add it to \"network\" in the permissions of its plugin.json",
                    host));
  }
  context.RequirePermission(false, "network");
}

// Null and undefined both mean an empty body. A string is sent as its UTF-8 bytes, anything else
// must be readable as bytes, as ContentOf decides.
std::vector<uint8_t> ReadBody(Call& call, size_t index) {
  if (call.IsNull(index) || call.IsUndefined(index)) return {};
  const std::string body = ContentOf(call, index);
  if (body.size() > kMaxRequestBodyBytes) {
    throw ScriptException(ScriptException::kRangeError,
                          fmt::format("A request body may hold at most {} bytes", kMaxRequestBodyBytes));
  }
  return {body.begin(), body.end()};
}

}  // namespace

// Starts the request and returns its number at once, without waiting for the response. Every check
// that can refuse it comes before Submit, so a refused call sends nothing and uses up no number.
// The script later hands the same number to TakeResponseBody.
Value Fetch(Call& call) {
  NativeContext& context = ContextOf(call, "make network requests");
  const std::expected<FetchTarget, std::string> target = CheckFetchUrl(call.GetString(1));
  if (!target) throw ScriptException(ScriptException::kTypeError, target.error());
  // Asked before the test for a fetcher, so a host that isn't granted gives the permission error
  // in every build.
  RequireHost(context, target->host);
  if (context.network == nullptr || !context.network->fetcher) {
    throw ScriptException(ScriptException::kError, "This build of Quarvel can't make network requests");
  }
  NetworkRequests& network = *context.network;
  const std::string& plugin_id = context.record->manifest.id;
  // Counted for this plugin and the current generation, the same two values the PendingFetch below
  // records.
  if (network.CountInFlight(plugin_id, context.generation) >= NetworkRequests::kMaxInFlight) {
    throw ScriptException(ScriptException::kRangeError, fmt::format("A plugin may have at most {} requests in flight",
                                                                    NetworkRequests::kMaxInFlight));
  }
  http::FetchRequest request;
  request.method = call.GetString(0);
  if (std::ranges::find(kMethods, request.method) == kMethods.end()) {
    throw ScriptException(ScriptException::kTypeError, fmt::format("Plugins can't send {} requests", request.method));
  }
  // Takes the URL that CheckFetchUrl returned together with the host, not the raw argument, so the
  // request goes out with the result of that check.
  request.url = target->url;
  std::expected<http::HeaderList, std::string> headers = ReadRequestHeaders(call.GetString(2));
  if (!headers) throw ScriptException(ScriptException::kTypeError, headers.error());
  request.headers = std::move(*headers);
  request.body = ReadBody(call, 3);
  request.timeout = kRequestTimeout;
  request.maxResponseBytes = kMaxResponseBytes;

  // Two numbers are in play: `request_id` is the one the script knows, `fetcher_id` the one Submit
  // returns. The entry in `fetches` links them.
  const uint64_t request_id = ++context.fetch_serial;
  // Recorded with the request, so that the pending entry tells which model was open when it was
  // started.
  const uint64_t model_serial = call.CheckLease().task.model.GetSerial();
  uint64_t fetcher_id = 0;
  // A system error here is turned into a script error the plugin can catch. The entry in `fetches`
  // isn't made yet, so a request that never started doesn't stay listed as pending.
  try {
    fetcher_id = network.fetcher->Submit(std::move(request));
  } catch (const std::system_error& error) {
    throw ScriptException(ScriptException::kError, fmt::format("The request could not be started: {}", error.what()));
  }
  network.fetches.insert_or_assign(fetcher_id, PendingFetch{plugin_id, context.generation, request_id, model_serial});
  return call.MakeNumber(static_cast<double>(request_id));
}

// A body can be taken once: the call removes it, and a second call with the same id returns null,
// as does an id with no body waiting.
Value TakeResponseBody(Call& call) {
  NativeContext& context = ContextOf(call, "read responses");
  const double id = call.GetNumber(0);
  // Ids are whole numbers from 1; anything else names no response.
  constexpr double kLargestWholeNumber = 9'007'199'254'740'992.0;
  // Written as a negated range so that NaN, for which both comparisons are false, is turned away
  // too. This must come before the cast to uint64_t below, which is undefined for negative or too
  // large values.
  if (context.network == nullptr || !(id >= 1 && id <= kLargestWholeNumber) || std::trunc(id) != id) {
    return call.MakeNull();
  }
  auto& bodies = context.network->bodies;
  // The plugin's id is part of the key, so a plugin that guesses a number can't reach another
  // plugin's response.
  const auto found = bodies.find(std::pair(context.record->manifest.id, static_cast<uint64_t>(id)));
  if (found == bodies.end()) return call.MakeNull();
  // Moved out before the erase, which destroys the map's element.
  const std::vector<uint8_t> body = std::move(found->second);
  bodies.erase(found);
  return call.MakeBytes(body);
}

// Doesn't ask for a plugin context, unlike the other natives here, and needs no network: it works
// on any bytes given as argument 0.
Value DecodeUtf8(Call& call) {
  const std::vector<uint8_t> bytes = call.GetBytes(0);
  // Decoding goes through RepairUtf8, so the string is built from its result and not from the raw
  // bytes.
  return call.MakeString(RepairUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

}  // namespace plugins::detail
