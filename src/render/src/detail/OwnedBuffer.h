// A buffer id that destroys its buffer when replaced or destroyed, while the device lives.
#pragma once

#include <utility>

#include "gfx/Handles.h"

namespace render::detail {

class OwnedBuffer {
 public:
  OwnedBuffer() = default;
  explicit OwnedBuffer(gfx::Buffer buffer) : buffer_(buffer) {}
  OwnedBuffer(OwnedBuffer&& other) noexcept : buffer_(std::exchange(other.buffer_, {})) {}
  OwnedBuffer& operator=(OwnedBuffer&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.buffer_, {}));
    return *this;
  }
  ~OwnedBuffer() { Reset(); }

  [[nodiscard]] gfx::Buffer Get() const { return buffer_; }
  [[nodiscard]] bool IsNone() const { return buffer_.id == 0; }
  void Reset(gfx::Buffer buffer = {});

 private:
  gfx::Buffer buffer_;
};

}  // namespace render::detail
