#pragma once

#include <cstdint>

namespace scripting::detail {

// Bytes the process's allocator has handed out and not taken back, counted as they go: cheap enough to read
// around every native call.
uint64_t AllocatedBytes();

}  // namespace scripting::detail
