// Writing to the disk past the page cache: from which size contents go that way, the blocks such writes are made of,
// and the aligned buffers their bytes are copied into first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace files {

// Contents this large go to the disk past the page cache: they are flushed at once anyway, and on virtual machines
// filling a hundred megabytes of fresh page-cache memory costs several times the disk write itself.
inline constexpr size_t kDirectWriteThreshold = size_t{8} << 20;
// Direct writes need addresses, offsets and lengths in whole blocks; this is a multiple of every common block size.
inline constexpr size_t kDirectBlock = 4096;
// The bytes one direct write takes from its bounce buffer.
inline constexpr size_t kDirectChunkBytes = size_t{4} << 20;

struct FreeAligned {
  void operator()(uint8_t* block) const { std::free(block); }
};
using DirectBuffer = std::unique_ptr<uint8_t, FreeAligned>;

// A buffer of `bytes` (a whole number of blocks) aligned for direct writes; null when memory is short.
inline DirectBuffer AllocateDirectBuffer(size_t bytes) {
  return DirectBuffer(static_cast<uint8_t*>(std::aligned_alloc(kDirectBlock, bytes)));
}

}  // namespace files
