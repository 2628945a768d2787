// GIF's variable-length LZW compression of 8-bit palette indices.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace image::detail {

// The packed codes (9 to 12 bits, least significant bit first, minimum code size 8) for `indices`: a clear code
// first, the end code last, the last byte padded with zero bits. Not yet cut into sub-blocks.
[[nodiscard]] std::vector<uint8_t> CompressGifIndices(std::span<const uint8_t> indices);

}  // namespace image::detail
