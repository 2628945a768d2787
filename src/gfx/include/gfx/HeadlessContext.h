// An OpenGL core context without a window or display server (EGL surfaceless), current on the creating thread.
#pragma once

#include <expected>
#include <memory>
#include <string>

namespace gfx {

class HeadlessContext {
 public:
  // Asks for 4.5 core and falls back to 4.1 core.
  [[nodiscard]] static std::expected<HeadlessContext, std::string> Create();

  HeadlessContext(HeadlessContext&&) noexcept;
  HeadlessContext& operator=(HeadlessContext&&) noexcept;
  ~HeadlessContext();

 private:
  struct Data;
  explicit HeadlessContext(std::unique_ptr<Data> data);
  std::unique_ptr<Data> data_;
};

}  // namespace gfx
