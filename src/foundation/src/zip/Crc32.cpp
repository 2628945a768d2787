// The CRC-32 of zip entries, computed by zlib's table-driven implementation.
#include "foundation/zip/Crc32.h"

#include <zlib.h>

namespace zip {

uint32_t Crc32(std::span<const uint8_t> data) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data.data(), data.size()));
}

}  // namespace zip
