// Immutable vertex and index buffers.
#include "detail/DeviceState.h"

namespace gfx {

Buffer MakeBuffer(const BufferDesc& desc) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return {};
  detail::BufferRecord record{.state = ResourceState::kFailed, .usage = desc.usage};
  if (desc.data.empty()) {
    detail::Log(*device, "buffer '" + desc.label + "' has no data");
  } else {
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &record.name);
    // The copy target leaves the vertex array's index binding alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, record.name);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.data.size()), desc.data.data(), GL_STATIC_DRAW);
    if (glGetError() == GL_NO_ERROR) {
      record.state = ResourceState::kValid;
      record.size = static_cast<int>(desc.data.size());
    } else {
      detail::Log(*device, "buffer '" + desc.label + "' could not be allocated");
    }
  }
  uint32_t id = device->buffers.Add(record);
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
