// The automation protocol server: JSON-RPC messages in, answers and queued tool calls out.
#include "mcp/Server.h"

#include <algorithm>
#include <map>
#include <ranges>

#include "detail/JsonText.h"
#include "detail/NestingDepth.h"
#include "mcp/ToolCatalogue.h"
#include "mcp/ToolResults.h"
#include "mcp/ToolSchemaCheck.h"

namespace mcp {
namespace {

using nlohmann::json;

// Splits incoming bytes into lines, parses them as JSON-RPC messages, and either answers at once
// or queues a call for the host. Bytes enter through Receive, which passes complete lines to
// HandleLine; Dispatch picks the method and CallTool checks a tool call's arguments. A call that
// needs the host is kept in two places under one sequence number: the outbox, until TakeRequests
// hands it over, and the pending map, until one of the Complete methods writes its answer with the
// client's id. The host must therefore give back the sequence it was handed.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
// CallTool sends this when kMaxWaitingCalls calls are already pending. It lies in the range
// JSON-RPC leaves to servers, so it doesn't clash with the predefined codes above.
constexpr int kServerBusy = -32000;

// "server/discover" also announces the newest version, which "initialize" does not accept.
constexpr std::array<std::string_view, 5> kDiscoveredVersions = {"2026-07-28", "2025-11-25", "2025-06-18", "2025-03-26",
                                                                 "2024-11-05"};
constexpr int kListLifetimeMs = 3600000;

json ServerInfo() {
  return {{"name", "quarvel"}, {"version", "0.1.0"}};
}
json Capabilities() {
  return {{"tools", {{"listChanged", false}}}};
}

// An unknown, missing or non-string version isn't an error: the client gets the default version
// and can decide for itself whether to go on.
std::string_view NegotiatedVersion(const json& params) {
  if (params.is_object() && params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
    const auto& asked = params["protocolVersion"].get_ref<const std::string&>();
    for (std::string_view version : kSupportedProtocolVersions) {
      if (version == asked) return version;
    }
  }
  return kDefaultProtocolVersion;
}

// The test is on the JSON type, so 7 passes while 7.0 and 1.5 fail, since the parser stores both
// as floating point. Null passes too, and is then answered like any other id.
bool IsValidId(const json& id) {
  return id.is_null() || id.is_string() || id.is_number_integer();
}

}  // namespace

struct Server::Impl {
  Output output;
  Mode mode;
  // The start of a line whose LF hasn't arrived yet; empty between lines.
  std::string buffer;
  // Set after a line outgrew its bound: the rest of it is dropped up to its LF.
  bool skipping_line = false;
  std::vector<ToolRequest> outbox;
  // Maps a sequence to the id the client gave. The keys are the server's own numbers because two
  // calls may carry the same id, or null.
  std::map<uint64_t, json> pending;
  uint64_t next_sequence = 1;

  void WriteLine(const json& message) {
    std::string line = detail::JsonText(message);
    line += '\n';
    output(line);
  }
  void WriteError(int code, std::string_view message, json id) {
    WriteLine(MakeErrorResponse(code, message, std::move(id)));
  }

  void HandleLine(std::string_view line);
  void Dispatch(const std::string& method, const json& params, const json& id);
  void CallTool(const json& params, const json& id);
  void Complete(uint64_t sequence, const std::function<json()>& make_result);
};

void Server::Impl::HandleLine(std::string_view line) {
  json message;
  // Depth is measured on the raw text first, so a line nested too deeply is refused before a JSON
  // value is built from it. Both failures end as a discarded value: the last argument of parse
  // turns off its exceptions.
  if (detail::NestingDepthWithin(line, kMaxNestingDepth)) {
    message = json::parse(line.begin(), line.end(), nullptr, false);
  } else {
    message = json::value_t::discarded;
  }
  if (message.is_discarded()) return WriteError(kParseError, "Parse error", nullptr);

  // The order of the tests matters: `[]` on a non-const json adds a missing key to an object and
  // throws on an array or a string, so is_object and contains must come first. A batch, being an
  // array, fails here and gets a single refusal.
  const bool valid_envelope = message.is_object() && message.contains("jsonrpc") && message["jsonrpc"] == "2.0" &&
                              message.contains("method") && message["method"].is_string();
  if (!valid_envelope) {
    const json id = message.is_object() && message.contains("id") ? message["id"] : json(nullptr);
    return WriteError(kInvalidRequest, "Invalid Request", id);
  }
  // The presence of the key decides, not its value: `"id": null` still makes a request.
  const bool is_request = message.contains("id");
  if (is_request && !IsValidId(message["id"])) return WriteError(kInvalidRequest, "Invalid Request", nullptr);

  const auto& method = message["method"].get_ref<const std::string&>();
  const json params = message.contains("params") ? message["params"] : json::object();
  // Messages without an id change nothing and get no answer. The two notifications clients send get none even with
  // an id, so that no client reads an answer it never asked for; every other message with an id gets exactly one.
  if (!is_request || method == "notifications/initialized" || method == "notifications/cancelled") return;
  Dispatch(method, params, message["id"]);
}

void Server::Impl::Dispatch(const std::string& method, const json& params, const json& id) {
  if (method == "ping") return WriteLine(MakeResponse(id, json::object()));
  if (method == "initialize") {
    return WriteLine(MakeResponse(id, {{"protocolVersion", NegotiatedVersion(params)},
                                       {"capabilities", Capabilities()},
                                       {"serverInfo", ServerInfo()},
                                       {"instructions", ServerInstructions(mode)}}));
  }
  if (method == "server/discover") {
    return WriteLine(MakeResponse(id, {{"resultType", "complete"},
                                       {"supportedVersions", kDiscoveredVersions},
                                       {"capabilities", Capabilities()},
                                       {"_meta", {{"io.modelcontextprotocol/serverInfo", ServerInfo()}}},
                                       {"instructions", ServerInstructions(mode)},
                                       {"ttlMs", kListLifetimeMs},
                                       {"cacheScope", "public"}}));
  }
  if (method == "tools/list") {
    return WriteLine(MakeResponse(id, {{"resultType", "complete"},
                                       {"tools", ListTools(mode)},
                                       {"ttlMs", kListLifetimeMs},
                                       {"cacheScope", "public"}}));
  }
  if (method == "tools/call") return CallTool(params, id);
  WriteError(kMethodNotFound, "Method not found", id);
}

void Server::Impl::CallTool(const json& params, const json& id) {
  if (!params.is_object() || !params.contains("name") || !params["name"].is_string()) {
    return WriteError(kInvalidParams, "Invalid params", id);
  }
  const auto& name = params["name"].get_ref<const std::string&>();
  const ToolDescriptor* tool = FindTool(name);
  // A tool that exists but isn't offered in this mode is refused in the same way as an unknown
  // name.
  if (tool == nullptr || !IsOffered(*tool, mode)) return WriteError(kInvalidParams, UnknownToolMessage(name, mode), id);

  const std::string refusal = "Invalid arguments for tool " + name + ": ";
  // A schema or parser that disagrees with the arguments makes the JSON library throw; the call is refused the same
  // way as a problem the check words itself.
  try {
    const auto arguments =
        CheckToolArguments(*tool, params.contains("arguments") ? params["arguments"] : json::object());
    if (!arguments) return WriteError(kInvalidParams, refusal + arguments.error(), id);
    // Tools with an answer function are served on the spot. They take no sequence and never enter
    // `pending`, so they still work when the limit on waiting calls is reached.
    if (tool->answer != nullptr) {
      const std::string text = tool->answer(ToolArguments(tool->input_schema, *arguments));
      return WriteLine(MakeResponse(
          id, {{"resultType", "complete"}, {"content", json::array({json{{"type", "text"}, {"text", text}}})}}));
    }
    auto request = PrepareToolRequest(*tool, *arguments);
    if (!request) return WriteError(kInvalidParams, refusal + request.error(), id);
    // Checked after the arguments, so a faulty call hears about its own mistake even when the
    // server is full, and before the sequence is taken, so a call refused here leaves no trace.
    if (pending.size() >= kMaxWaitingCalls) return WriteError(kServerBusy, "Too many calls are waiting", id);
    request->sequence = next_sequence++;
    pending.emplace(request->sequence, id);
    outbox.push_back(std::move(*request));
  } catch (const json::exception& error) {
    WriteError(kInvalidParams, refusal + error.what(), id);
  }
}

// make_result runs only for a sequence that is still pending, so a second completion builds
// nothing and writes nothing. The callers' lambdas capture by reference, which holds because they
// run before Complete returns.
void Server::Impl::Complete(uint64_t sequence, const std::function<json()>& make_result) {
  const auto call = pending.find(sequence);
  if (call == pending.end()) return;
  // The id is moved out first because erasing the entry destroys it.
  const json id = std::move(call->second);
  pending.erase(call);
  WriteLine(MakeResponse(id, make_result()));
}

Server::Server(Output output, Mode mode) : impl_(std::make_unique<Impl>()) {
  impl_->output = std::move(output);
  impl_->mode = mode;
}

Server::~Server() = default;

// Takes chunks cut at any byte. If "ab" arrives and then "c", an LF and "d", the first chunk is
// buffered, the second completes "abc" for HandleLine, and "d" waits in the buffer.
void Server::Receive(std::string_view bytes) {
  Impl& impl = *impl_;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    if (impl.skipping_line) {
      if (lf == std::string_view::npos) return;
      impl.skipping_line = false;
      bytes.remove_prefix(lf + 1);
      continue;
    }
    if (lf == std::string_view::npos) {
      impl.buffer.append(bytes);
      if (impl.buffer.size() > kMaxLineBytes) {
        // Swapping frees the storage, which clear would keep. The error is sent now, once, and the
        // remainder is dropped as it arrives.
        std::string().swap(impl.buffer);
        impl.skipping_line = true;
        impl.WriteError(kParseError, "Parse error", nullptr);
      }
      return;
    }
    std::string_view line = bytes.substr(0, lf);
    if (!impl.buffer.empty()) {
      impl.buffer.append(line);
      // `line` now views the buffer, so the buffer must not be cleared until HandleLine is done.
      line = impl.buffer;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) {
      impl.WriteError(kParseError, "Parse error", nullptr);
    } else if (!line.empty()) {
      impl.HandleLine(line);
    }
    impl.buffer.clear();
    bytes.remove_prefix(lf + 1);
  }
}

// The calls handed out stay in `pending`, and WaitingCalls goes on counting them until they are
// completed.
std::vector<ToolRequest> Server::TakeRequests() {
  return std::exchange(impl_->outbox, {});
}

void Server::CompleteText(uint64_t sequence, const ToolOutcome& outcome) {
  impl_->Complete(sequence, [&] { return MakeTextResult(outcome); });
}

void Server::CompleteImage(uint64_t sequence, const std::vector<uint8_t>& png, const ToolOutcome& outcome) {
  impl_->Complete(sequence, [&] { return MakeImageResult(png, outcome); });
}

void Server::CompleteError(uint64_t sequence, std::string_view message) {
  impl_->Complete(sequence, [&] { return MakeErrorResult(message); });
}

size_t Server::WaitingCalls() const {
  return impl_->pending.size();
}

json MakeResponse(json id, json result) {
  return {{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

json MakeErrorResponse(int code, std::string_view message, json id) {
  return {{"error", {{"code", code}, {"message", message}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

}  // namespace mcp
