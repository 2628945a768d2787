// The export's one binary buffer: every view starts at a multiple of 4 bytes; accessors of floats each get a view.
#include <bit>
#include <cstring>

#include "detail/GltfExportContext.h"

namespace interchange::detail {

static_assert(std::endian::native == std::endian::little, "glTF buffers are little-endian");

uint64_t AddGltfBufferView(GltfExportContext& context, std::span<const uint8_t> bytes, std::optional<uint32_t> target) {
  const size_t offset = (context.buffer.size() + 3) / 4 * 4;
  context.buffer.resize(offset, 0);
  context.buffer.insert(context.buffer.end(), bytes.begin(), bytes.end());
  Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes.size()}};
  if (target) view["target"] = *target;
  context.buffer_views.push_back(std::move(view));
  return context.buffer_views.size() - 1;
}

uint64_t AddGltfAccessor(GltfExportContext& context, std::span<const float> values, std::string_view type,
                         uint32_t components) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes());
  const uint64_t view = AddGltfBufferView(context, bytes, kTargetVertices);
  context.accessors.push_back(
      {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / components}, {"type", type}});
  return context.accessors.size() - 1;
}

}  // namespace interchange::detail
