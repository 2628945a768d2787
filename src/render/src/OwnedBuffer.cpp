// Replacing a buffer id and destroying the buffer it held.
#include "detail/OwnedBuffer.h"

#include "gfx/Device.h"

namespace render::detail {

void OwnedBuffer::Reset(gfx::Buffer buffer) {
  gfx::Destroy(buffer_);  // safe for 0 and after the device is gone
  buffer_ = buffer;
}

}  // namespace render::detail
