// A Dear ImGui context of its own without a backend or window: the font atlas built and the keys mapped as the
// window maps them, so a test can run frames and set the input by hand.
#pragma once

#include <imgui.h>

#include "detail/EventInput.h"

namespace gui_test {

inline ImGuiContext* CreateHeadlessContext(ImVec2 display_size) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = display_size;
  io.DeltaTime = 1.0f / 60.0f;
  io.IniFilename = nullptr;
  gui::detail::EventInput::MapKeys(io);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  return context;
}

}  // namespace gui_test
