// Immutable vertex and index buffers.
#include <cstddef>
#include <span>
#include <utility>

#include "detail/DeviceState.h"
#include "gfx/BufferRefusals.h"

namespace gfx {

namespace {

// Turns a buffer description into a GL buffer, recorded in the device's table under the id callers
// hold. MakeBuffer measures the content, lets the refusal hook veto it, then uploads through Fill;
// QueryState and Destroy look the record up by id and treat a missing device like an unknown id.
// Pieces, when given, take precedence over `data` both in measuring and in filling, so the two
// must agree on the size.
size_t ContentSize(const BufferDesc& desc) {
  if (desc.pieces.empty()) return desc.data.size();
  size_t size = 0;
  for (const std::span<const std::byte> piece : desc.pieces) size += piece.size();
  return size;
}

// Gives the bound copy target the content of `desc`, `size` bytes.
void Fill(const BufferDesc& desc, size_t size) {
  if (desc.pieces.size() < 2) {
    const std::span<const std::byte> data = desc.pieces.empty() ? desc.data : desc.pieces.front();
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), data.data(), GL_STATIC_DRAW);
    return;
  }
  // Storage is reserved at full size first because glBufferSubData can only write inside it.
  // Pieces of 12, 0 and 8 bytes reserve 20 and land at offsets 0 and 12, the empty one being
  // skipped.
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STATIC_DRAW);
  GLintptr offset = 0;
  for (const std::span<const std::byte> piece : desc.pieces) {
    if (piece.empty()) continue;
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, static_cast<GLsizeiptr>(piece.size()), piece.data());
    offset += static_cast<GLintptr>(piece.size());
  }
}

BufferRefusalHook& RefusalHook() {
  static BufferRefusalHook hook;
  return hook;
}

}  // namespace

void SetBufferRefusalHook(BufferRefusalHook hook) {
  RefusalHook() = std::move(hook);
}

Buffer MakeBuffer(const BufferDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  detail::BufferRecord record{.state = ResourceState::kFailed, .usage = desc.usage};
  const size_t size = ContentSize(desc);
  if (size == 0) {
    detail::Log(*device, "buffer '" + desc.label + "' has no data");
  } else if (RefusalHook() && RefusalHook()(desc)) {
    detail::Log(*device, "buffer '" + desc.label + "' could not be allocated");
  } else {
    // Clears errors left by earlier GL calls, which the check after Fill would otherwise blame on
    // this buffer.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &record.name);
    // The copy target leaves the vertex array's index binding alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, record.name);
    Fill(desc, size);
    if (glGetError() == GL_NO_ERROR) {
      record.state = ResourceState::kValid;
      record.size = static_cast<int>(size);
    } else {
      detail::Log(*device, "buffer '" + desc.label + "' could not be allocated");
    }
  }
  // Refused buffers are recorded too, so the caller's id reports kFailed and Destroy can release
  // it.
  uint32_t id = device->buffers.Add(record);
  // Without an id nobody could destroy the GL buffer later, so it is released here.
  if (id == 0) glDeleteBuffers(1, &record.name);
  return {id};
}

ResourceState QueryState(Buffer buffer) {
  detail::DeviceState* device = detail::Device();
  const detail::BufferRecord* record = device != nullptr ? device->buffers.Find(buffer.id) : nullptr;
  return record != nullptr ? record->state : ResourceState::kInvalid;
}

void Destroy(Buffer buffer) {
  detail::DeviceState* device = detail::Device();
  detail::BufferRecord* record = device != nullptr ? device->buffers.Find(buffer.id) : nullptr;
  if (record == nullptr) return;
  glDeleteBuffers(1, &record->name);
  device->buffers.Remove(buffer.id);
}

}  // namespace gfx
