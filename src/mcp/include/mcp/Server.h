// The automation protocol server: JSON-RPC 2.0, one message per line. It takes raw bytes, answers the handshake,
// discovery, ping and tool listing at once, checks each tool call against the catalogue and queues the accepted ones
// as numbered requests, which the runtime answers later through the completions. It owns no thread, file or handle:
// bytes come in through Receive and every line leaves through the output callback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/Mode.h"
#include "mcp/ToolOutcome.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// What "initialize" accepts, oldest first.
inline constexpr std::array<std::string_view, 4> kSupportedProtocolVersions = {"2024-11-05", "2025-03-26", "2025-06-18",
                                                                               "2025-11-25"};
inline constexpr std::string_view kDefaultProtocolVersion = "2025-11-25";
// A longer line is skipped to its end and answered once as a parse error.
inline constexpr size_t kMaxLineBytes = size_t{64} << 20;
// Past this many accepted calls still waiting for their answer, further calls are refused.
inline constexpr size_t kMaxWaitingCalls = 10000;
// Messages nested deeper are refused as parse errors, so no reader or writer recurses without bound.
inline constexpr size_t kMaxNestingDepth = 64;

class Server {
 public:
  // Receives every output line, the message and its LF, in one call.
  using Output = std::function<void(std::string_view line)>;

  Server(Output output, Mode mode);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Appends the bytes, which may end inside a line or a character, and handles every complete line.
  void Receive(std::string_view bytes);
  // The calls accepted since the last take, in arrival order.
  [[nodiscard]] std::vector<ToolRequest> TakeRequests();

  // Each answers a waiting call once; an unknown or already answered number writes nothing.
  void CompleteText(uint64_t sequence, const ToolOutcome& outcome);
  void CompleteImage(uint64_t sequence, const std::vector<uint8_t>& png, const ToolOutcome& outcome);
  void CompleteError(uint64_t sequence, std::string_view message);

  // Accepted calls not answered yet.
  [[nodiscard]] size_t WaitingCalls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

[[nodiscard]] nlohmann::json MakeResponse(nlohmann::json id, nlohmann::json result);
[[nodiscard]] nlohmann::json MakeErrorResponse(int code, std::string_view message, nlohmann::json id);
// The "instructions" of the handshake and discovery for the mode.
[[nodiscard]] std::string ServerInstructions(Mode mode);
// The scripting rules that the agent instructions include.
[[nodiscard]] std::string_view ScriptingHelpText();

}  // namespace mcp
