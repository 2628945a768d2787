// The export's one binary buffer: every view starts at a multiple of 4 bytes; accessors of floats each get a view.
// Views are laid out as they are added and filled only when the file's bytes are made.
#include <bit>
#include <cstring>
#include <memory>

#include "detail/GltfExportContext.h"
#include "foundation/parallel/MapPages.h"

namespace interchange::detail {

// Hands out byte ranges of one growing buffer and records, for each range that has bytes, a
// closure that copies them in later. Reserving only advances context.buffer_size and appends JSON,
// so offsets are final before the buffer exists, and the closures run once its full size is known.
// Floats go in exactly as they lie in memory, hence the demand for a little-endian host.
static_assert(std::endian::native == std::endian::little, "glTF buffers are little-endian");

// With buffer_size 10 and size 5, the offset is 12 and buffer_size becomes 15; the next call does
// the next rounding. Reserving writes nothing: whoever reserves must also push a writer for the
// range, or it stays zero.
GltfReservedView ReserveGltfBufferView(GltfExportContext& context, uint64_t size, std::optional<uint32_t> target) {
  const uint64_t offset = (context.buffer_size + 3) / 4 * 4;
  context.buffer_size = offset + size;
  Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
  if (target) view["target"] = *target;
  context.buffer_views.push_back(std::move(view));
  return {context.buffer_views.size() - 1, offset};
}

uint64_t AddGltfBufferView(GltfExportContext& context, std::span<const uint8_t> bytes, std::optional<uint32_t> target) {
  const GltfReservedView view = ReserveGltfBufferView(context, bytes.size(), target);
  if (!bytes.empty()) {
    // The writer runs after the caller's span may be gone, so it owns the bytes; copies of the
    // closure share them.
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    context.buffer_writers.push_back([copy, offset = view.offset](std::span<uint8_t> buffer) {
      std::memcpy(buffer.data() + offset, copy->data(), copy->size());
    });
  }
  return view.index;
}

uint64_t AddGltfViewAccessor(GltfExportContext& context, uint64_t view, uint32_t component_type, uint64_t count,
                             std::string_view type) {
  context.accessors.push_back(
      {{"bufferView", view}, {"componentType", component_type}, {"count", count}, {"type", type}});
  return context.accessors.size() - 1;
}

uint64_t AddGltfAccessor(GltfExportContext& context, std::span<const float> values, std::string_view type,
                         uint32_t components) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes());
  const uint64_t view = AddGltfBufferView(context, bytes, kTargetVertices);
  // An accessor counts elements, not floats: 12 values of 3 components give 4.
  return AddGltfViewAccessor(context, view, 5126, values.size() / components, type);
}

void WriteGltfBuffer(const GltfExportContext& context, std::span<uint8_t> buffer) {
  for (const GltfBufferWriter& write : context.buffer_writers) write(buffer);
}

std::vector<uint8_t> GltfBufferBytes(const GltfExportContext& context) {
  std::vector<uint8_t> bytes;
  parallel::ReserveMapped(bytes, context.buffer_size);
  // The gaps between views are never written, so they keep these zeros.
  bytes.resize(context.buffer_size, 0);
  WriteGltfBuffer(context, bytes);
  return bytes;
}

}  // namespace interchange::detail
