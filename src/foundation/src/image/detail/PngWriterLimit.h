// The largest image the PNG writer takes.
#pragma once

#include <cstdint>

namespace image::detail {

// Whether the PNG writer, which sizes its buffers in signed 32-bit arithmetic, can take an image of this size
// without overflowing them: the filtered rows, (width * 4 + 1) * height bytes, stay within 512 MiB, so even
// incompressible output stays well below 2^30 bytes. Larger images fail as an encoding failure.
[[nodiscard]] bool PngWriterAccepts(int32_t width, int32_t height);

}  // namespace image::detail
