// What the models of the process hold outside the C library's allocator: the regions their records, derived data
// and indexes are carved from, which a memory budget counts beside the allocator's bytes.
#pragma once

#include <cstdint>

namespace model {

// Bytes of regions and large blocks the process's models hold now, blocks kept for reuse left out.
[[nodiscard]] uint64_t RegionBytesInUse();

}  // namespace model
