/*
 * Runs the real interface against an offscreen OpenGL target for the tests built on GuiTest. Frame
 * fits the target to the window size, draws the presentation, renders it and returns the actions
 * the interface reported; Settle repeats Frame and gathers those actions. The input helpers only
 * hand events to the interface, so a test runs a frame afterwards to see their effect. ReadPixels
 * and WritePng use whatever the last rendering left in the framebuffer.
 */
#include "GuiFixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image_write.h>

namespace gui_test {

void GuiTest::SetUp() {
  auto context = gfx::HeadlessContext::Create();
  // A failure here skips the test body but not TearDown, which therefore has to cope with an
  // interface and a context that were never created.
  ASSERT_TRUE(context.has_value()) << context.error();
  context_.emplace(std::move(*context));
  gui_.emplace();
  gui_->Initialize(1, {}, {}, false);
}

void GuiTest::TearDown() {
  // The interface goes first and the context last, because releasing GL objects needs a live
  // context.
  gui_.reset();
  if (framebuffer_ != 0) {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &color_);
  }
  context_.reset();
}

void GuiTest::ResizeTarget() {
  // Runs before each frame, so it returns early unless a test has changed width_ or height_. A new
  // size gives the same renderbuffer new storage, and the object names stay valid.
  if (framebuffer_ != 0 && target_width_ == width_ && target_height_ == height_) return;
  if (framebuffer_ == 0) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  target_width_ = width_;
  target_height_ = height_;
}

std::vector<application::Action> GuiTest::Frame(const application::PresentationState& presentation) {
  return Frame(presentation, [] {});
}

std::vector<application::Action> GuiTest::Frame(const application::PresentationState& presentation,
                                                const std::function<void()>& after_draw) {
  ResizeTarget();
  gui_->NewFrame({.width = width_,
                  .height = height_,
                  .duration = frame_seconds_,
                  .pixel_scale = 1.0f,
                  .content_scale = content_scale_});
  std::vector<application::Action> actions = gui_->Draw(presentation, std::nullopt);
  // The ImGui frame is still open at this point, so the callback can add widgets or query the ones
  // just drawn.
  after_draw();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  // This colour remains wherever the interface draws nothing, which is how a test can tell that
  // the 3D view is uncovered. The clear has to come before Render or it would wipe the interface.
  glClearColor(view_stand_in_[0], view_stand_in_[1], view_stand_in_[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gui_->Render();
  return actions;
}

std::vector<application::Action> GuiTest::Settle(const application::PresentationState& presentation) {
  std::vector<application::Action> all;
  // The application's questions open from the second frame on.
  for (int frame = 0; frame < 10; ++frame) {
    std::vector<application::Action> actions = Frame(presentation);
    all.insert(all.end(), actions.begin(), actions.end());
    // The first frame never ends the loop, so at least two are drawn. An interface that does not
    // settle stops after ten frames without a failure.
    if (frame > 0 && gui_->IsSettled()) break;
  }
  return all;
}

// Counts buttons from the right edge, 0 being the last, and assumes a bottom row of buttons 110
// pixels wide. With the content's right edge at 492 and a spacing of 8, button 0 is centred at 437
// and button 1 at 492 - 118 - 55 = 319.
ImVec2 GuiTest::ButtonCenter(const char* dialog, int from_right) const {
  const ImGuiWindow* window = ImGui::FindWindowByName(dialog);
  EXPECT_NE(window, nullptr) << dialog;
  // EXPECT_NE does not stop the function, so the null window has to be handled here as well.
  if (window == nullptr) return {};
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = window->Pos.x + window->Size.x - style.WindowPadding.x;
  const float middle = window->Pos.y + window->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
  return {right - static_cast<float>(from_right) * (110 + style.ItemSpacing.x) - 55, middle};
}

bool GuiTest::PopupOpen(std::string_view name) const {
  for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
    // A popup that was requested but not yet drawn has no window and does not count as open.
    if (popup.Window != nullptr && name == popup.Window->Name) return true;
  }
  return false;
}

void GuiTest::Send(platform::WindowEvent event) {
  gui_->HandleEvent(event);
}

void GuiTest::Key(int32_t key_code, uint32_t modifiers, bool repeat) {
  Send({.type = platform::EventType::kKeyDown, .key_code = key_code, .key_repeat = repeat, .modifiers = modifiers});
}

void GuiTest::KeyUp(int32_t key_code, uint32_t modifiers) {
  Send({.type = platform::EventType::kKeyUp, .key_code = key_code, .modifiers = modifiers});
}

void GuiTest::Char(uint32_t code, uint32_t modifiers) {
  Send({.type = platform::EventType::kChar, .char_code = code, .modifiers = modifiers});
}

void GuiTest::MoveTo(float x, float y) {
  Send({.type = platform::EventType::kMouseMove, .mouse_x = x, .mouse_y = y});
}

void GuiTest::Click(float x, float y) {
  // Move, press and release are all sent before any frame runs, so the interface receives the
  // whole click ahead of the next one.
  MoveTo(x, y);
  Send({.type = platform::EventType::kMouseDown, .mouse_button = platform::kMouseLeft, .mouse_x = x, .mouse_y = y});
  Send({.type = platform::EventType::kMouseUp, .mouse_button = platform::kMouseLeft, .mouse_x = x, .mouse_y = y});
}

std::vector<uint8_t> GuiTest::ReadPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Rows are read without padding, matching the stride of width * 4 used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads rows from the bottom.
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
    // For a height of 600, output row 0 comes from row 599 of what was read.
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(height_) - 1 - y) * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * row));
  }
  return flipped;
}

void GuiTest::WritePng(const std::filesystem::path& path) const {
  const std::vector<uint8_t> pixels = ReadPixels();
  stbi_write_png(path.c_str(), width_, height_, 4, pixels.data(), width_ * 4);
}

// A common starting point that tests copy and adjust. Some address the tools by index, so the
// order of the entries matters, and the selected entry agrees with active_tool.
application::PresentationState EditablePresentation() {
  application::PresentationState presentation;
  presentation.session_idle = true;
  presentation.document_available = true;
  presentation.editable = true;
  presentation.import_enabled = true;
  presentation.export_enabled = true;
  presentation.can_undo = true;
  presentation.tool_entries = {
      {.kind = tools::ToolKind::kSelect, .label = "Select", .shortcut = "Space", .selected = true},
      {.kind = tools::ToolKind::kLine, .label = "Line", .shortcut = "L", .group_start = true},
      {.kind = tools::ToolKind::kRectangle, .label = "Rectangle", .shortcut = "R"},
  };
  presentation.active_tool = "Select";
  presentation.guidance = "Click an entity to select it.";
  return presentation;
}

}  // namespace gui_test
