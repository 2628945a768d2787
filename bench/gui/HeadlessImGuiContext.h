// A Dear ImGui context without a window for the interface benchmarks: its display size, a 60 Hz step, no state
// file, and the font atlas built so that frames can be laid out.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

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

// A click on the title of the first table's first column, `frame` drawing the interface before and after each step;
// true when the table then sorts on one column.
template <typename DrawFrame>
bool ClickFirstColumnTitle(const DrawFrame& frame) {
  const ImGuiTable* table = ImGui::GetCurrentContext()->Tables.GetByIndex(0);
  const ImGuiTableColumn& column = table->Columns[0];
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = {(column.MinX + column.MaxX) * 0.5f, table->OuterRect.Min.y + ImGui::GetFrameHeight() * 0.5f};
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  frame();
  return ImGui::GetCurrentContext()->Tables.GetByIndex(0)->SortSpecs.SpecsCount == 1;
}

}  // namespace gui::bench
