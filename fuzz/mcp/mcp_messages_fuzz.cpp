// The automation protocol reads whatever its client writes: lines of any length, cut anywhere, in either mode.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/Server.h"

namespace {

// Every line the server writes is one JSON message and one LF.
void CheckLine(std::string_view line) {
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
  if (!nlohmann::json::accept(line.substr(0, line.size() - 1))) __builtin_trap();
}

void Run(mcp::Mode mode, uint8_t cut_seed, std::string_view bytes) {
  mcp::Server server(CheckLine, mode);
  uint64_t expected_sequence = 1;
  uint32_t state = cut_seed;
  for (size_t answered = 0; !bytes.empty(); ++answered) {
    // The chunk sizes follow a small generator seeded by the first byte, from 1 to 64 bytes.
    state = state * 1103515245u + 12345u;
    const size_t size = std::min<size_t>(bytes.size(), ((state >> 16) & 63) + 1);
    server.Receive(bytes.substr(0, size));
    for (const mcp::ToolRequest& request : server.TakeRequests()) {
      if (request.sequence != expected_sequence++) __builtin_trap();
      // Answers carry the client's own bytes, valid UTF-8 or not.
      mcp::ToolOutcome outcome;
      outcome.output = std::string(bytes.substr(0, size));
      switch (answered % 3) {
        case 0:
          server.CompleteText(request.sequence, outcome);
          break;
        case 1:
          server.CompleteImage(request.sequence, {1, 2, 3}, outcome);
          break;
        default:
          server.CompleteError(request.sequence, outcome.output);
          break;
      }
    }
    bytes.remove_prefix(size);
  }
  if (server.WaitingCalls() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Run(mcp::Mode::kInput, data[0], bytes);
  Run(mcp::Mode::kAgent, data[0], bytes);
  return 0;
}
