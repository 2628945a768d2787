// A Dear ImGui context without a window for the interface benchmarks: its display size, a 60 Hz step, no state
// file, and the font atlas built so that frames can be laid out.
#pragma once

#include <imgui.h>

namespace gui::bench {

class HeadlessImGuiContext {
 public:
  explicit HeadlessImGuiContext(ImVec2 display_size) : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ~HeadlessImGuiContext() { ImGui::DestroyContext(context_); }
  HeadlessImGuiContext(const HeadlessImGuiContext&) = delete;
  HeadlessImGuiContext& operator=(const HeadlessImGuiContext&) = delete;

 private:
  ImGuiContext* context_;
};

}  // namespace gui::bench
