// A Dear ImGui context of its own without a backend or window, whose key state the test sets by hand.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "HeadlessContext.h"
#include "application/actions/Action.h"

namespace gui_test {

class HeadlessImGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { context_ = CreateHeadlessContext({1000, 700}); }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame; a key given is held for this frame only, text is typed into it.
  std::vector<application::Action> Frame(const std::function<void(std::vector<application::Action>&)>& draw,
                                         int key = -1, std::string_view text = {}) {
    ImGuiIO& io = ImGui::GetIO();
    if (key >= 0) io.KeysDown[key] = true;
    if (!text.empty()) io.AddInputCharactersUTF8(std::string(text).c_str());
    std::vector<application::Action> actions;
    ImGui::NewFrame();
    draw(actions);
    ImGui::Render();
    if (key >= 0) io.KeysDown[key] = false;
    return actions;
  }

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace gui_test
