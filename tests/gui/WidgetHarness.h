// A headless Dear ImGui context whose mouse, keys and typed text the test sets frame by frame, drawing the body in a
// fixed window at the top-left corner.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

#include "HeadlessContext.h"

namespace gui_test {

class WidgetHarness : public ::testing::Test {
 protected:
  void SetUp() override { context_ = CreateHeadlessContext({800, 600}); }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame with the mouse where it was last put; a key given is held for this frame only.
  void Frame(const std::function<void()>& body, int key = -1, std::string_view text = {}) {
    ImGuiIO& io = ImGui::GetIO();
    if (key >= 0) io.KeysDown[key] = true;
    if (!text.empty()) io.AddInputCharactersUTF8(std::string(text).c_str());
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("Widgets", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
    ImGui::Render();
    if (key >= 0) io.KeysDown[key] = false;
  }

  void MoveMouse(ImVec2 to) { ImGui::GetIO().MousePos = to; }
  void SetButton(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }
  void SetModifiers(bool ctrl, bool shift) {
    ImGui::GetIO().KeyCtrl = ctrl;
    ImGui::GetIO().KeyShift = shift;
  }

  // Press in one frame and release in the next, each drawing the body.
  void Click(ImVec2 at, const std::function<void()>& body, int button = 0) {
    MoveMouse(at);
    SetButton(button, true);
    Frame(body);
    SetButton(button, false);
    Frame(body);
  }

 private:
  ImGuiContext* context_ = nullptr;
};

inline ImVec2 Center(ImVec2 min, ImVec2 max) {
  return {(min.x + max.x) / 2, (min.y + max.y) / 2};
}

}  // namespace gui_test
