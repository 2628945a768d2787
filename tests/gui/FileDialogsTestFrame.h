// Drives Dear ImGui frames headlessly for the file dialog tests: an EGL surfaceless GL context, an interface
// context with the theme and fonts, synthetic keys, characters and clicks, and a read-back of the drawn frame.
#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <string_view>

#include "foundation/image/ImageBitmap.h"

namespace gui::testing {

class TestFrame {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

  TestFrame();
  ~TestFrame();
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;

  // Sets the draw function every later frame runs.
  void SetDraw(std::function<void()> draw) { draw_ = std::move(draw); }
  void Frames(int count = 1);
  // One frame with the key held (with Ctrl or Alt when asked), one after its release.
  void PressKey(int key_code, bool ctrl = false, bool alt = false);
  void Type(std::string_view utf8);
  // Hover, press and release at the point, a frame each.
  void Click(ImVec2 point);
  // The last frame as drawn, rows top to bottom.
  [[nodiscard]] image::ImageBitmap ReadBack();

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  ImGuiContext* context_ = nullptr;
  std::function<void()> draw_;
};

}  // namespace gui::testing
