// The byte sink that stb_image_write's in-memory writers append to.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

namespace image::detail {

struct WriterSink {
  std::vector<uint8_t> bytes;
  bool out_of_memory = false;
};

// Called from C code: nothing may escape it, so a failed allocation is recorded instead.
inline void AppendToWriterSink(void* context, void* data, int size) {
  auto* sink = static_cast<WriterSink*>(context);
  if (sink->out_of_memory || size < 0) return;
  try {
    const auto* begin = static_cast<const uint8_t*>(data);
    sink->bytes.insert(sink->bytes.end(), begin, begin + size);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
}

}  // namespace image::detail
