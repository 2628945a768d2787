#pragma once

#include <cstdint>

namespace scripting::detail {

// Bytes the process's allocator has handed out and not taken back; cheap enough to read every few milliseconds.
uint64_t AllocatedBytes();

}  // namespace scripting::detail
