// Reading a colour image back into memory.
#include <cstring>

#include "detail/DeviceState.h"

namespace gfx {

// Copies mip level 0 of a single-sample RGBA8 image into a tightly packed vector, flipping the row
// order on the way. An unsuitable state or image comes back as an error text before GL is touched.
// The image is attached to the device's read framebuffer for the read only and detached
// afterwards.
std::expected<std::vector<uint8_t>, std::string> ReadPixels(Image image) {
  detail::DeviceState* device = detail::Device();
  if (device == nullptr) return std::unexpected("the graphics device is not set up");
  if (device->pass.active) return std::unexpected("pixels cannot be read inside a pass");
  const detail::ImageRecord* record = device->images.Find(image.id);
  if (record == nullptr || record->state != ResourceState::kValid) return std::unexpected("the image is not valid");
  if (record->sample_count != 1 || record->format != PixelFormat::kRgba8) {
    return std::unexpected("only single-sample RGBA8 images can be read back");
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, device->read_framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  auto row_bytes = static_cast<size_t>(record->width) * 4;
  auto height = static_cast<size_t>(record->height);
  std::vector<uint8_t> bottom_up(row_bytes * height);
  // Rows must follow each other without padding; an alignment of 8 would stretch a 5-pixel row
  // from 20 to 24 bytes and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, record->width, record->height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL counts rows from the bottom.
  std::vector<uint8_t> pixels(bottom_up.size());
  for (size_t row = 0; row < height; ++row) {
    // With 3 rows, row 0 is copied from row 2, row 1 from row 1 and row 2 from row 0.
    std::memcpy(pixels.data() + row * row_bytes, bottom_up.data() + (height - 1 - row) * row_bytes, row_bytes);
  }
  return pixels;
}

}  // namespace gfx
