// Whether the program serves automation clients, and how much it offers them.
#pragma once

#include <cstdint>

namespace mcp {

enum class Mode : uint8_t {
  kOff,
  // Screenshots, synthetic input, capture framing, recording and the camera.
  kInput,
  // Everything of input mode, and scripts, files, scenes and commands.
  kAgent,
};

}  // namespace mcp
