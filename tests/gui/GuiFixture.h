// A Gui over a headless EGL context drawing into an offscreen framebuffer, driven by synthetic window events.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/Action.h"
#include "application/presentation/PresentationState.h"
#include "gfx/HeadlessContext.h"
#include "gui/Gui.h"
#include "platform/WindowEvent.h"

namespace gui_test {

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of the given size: new frame, draw, render into the framebuffer. Returns the frame's actions.
  std::vector<application::Action> Frame(const application::PresentationState& presentation);
  // The same frame with more drawn after the interface, before it renders.
  std::vector<application::Action> Frame(const application::PresentationState& presentation,
                                         const std::function<void()>& after_draw);
  // Frames until the interface has settled (at most ten), keeping every action.
  std::vector<application::Action> Settle(const application::PresentationState& presentation);

  // Between frames: the popup of that title is open and has been shown.
  bool PopupOpen(std::string_view name) const;
  // The centre of the button that stands `from_right` places from the right end of the dialog's button row at its
  // bottom; the buttons are 110 pixels wide with 8 between them.
  ImVec2 ButtonCenter(const char* dialog, int from_right) const;

  void Send(platform::WindowEvent event);
  void Key(int32_t key_code, uint32_t modifiers = 0, bool repeat = false);
  void KeyUp(int32_t key_code, uint32_t modifiers = 0);
  void Char(uint32_t code, uint32_t modifiers = 0);
  void MoveTo(float x, float y);
  void Click(float x, float y);

  // The framebuffer's pixels, RGBA rows from the top.
  std::vector<uint8_t> ReadPixels() const;
  void WritePng(const std::filesystem::path& path) const;

  double frame_seconds_ = 1.0 / 60.0;
  // The display's content scale the frames report.
  float content_scale_ = 1.0f;
  int32_t width_ = 1000;
  int32_t height_ = 600;
  // The plain colour each frame clears to, standing in for the 3D view.
  std::array<float, 3> view_stand_in_ = {0.79f, 0.8f, 0.81f};
  std::optional<gui::Gui> gui_;

  // Sizes the framebuffer to the frame size and binds it.
  void ResizeTarget();

 private:
  std::optional<gfx::HeadlessContext> context_;
  uint32_t framebuffer_ = 0;
  uint32_t color_ = 0;
  int32_t target_width_ = 0;
  int32_t target_height_ = 0;
};

// A presentation with an open, editable document and a few tools.
application::PresentationState EditablePresentation();

template <typename T>
std::vector<T> ActionsOf(const std::vector<application::Action>& actions) {
  std::vector<T> found;
  for (const application::Action& action : actions) {
    if (const T* typed = std::get_if<T>(&action)) found.push_back(*typed);
  }
  return found;
}

}  // namespace gui_test
