/*
 * Steps ImGui by hand with injected input instead of a window, over an offscreen RGBA8
 * framebuffer. Frames runs the draw function and ends with finished draw data, but the interface
 * is not rasterized there; ReadBack renders the latest draw data into the framebuffer. The input
 * methods change ImGuiIO and then run frames, because ImGui looks at that state in NewFrame.
 */
#include "FileDialogsTestFrame.h"

#include <backends/imgui_impl_opengl3.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstring>
#include <stdexcept>

#include "detail/EventInput.h"
#include "gfx/HeadlessContext.h"
#include "gui/theme/Theme.h"

namespace gui::testing {

struct TestFrame::Gl {
  gfx::HeadlessContext context;
  GLuint framebuffer = 0;
  GLuint color = 0;
};

TestFrame::TestFrame() {
  auto context = gfx::HeadlessContext::Create();
  if (!context) throw std::runtime_error(context.error());
  gl_ = std::make_unique<Gl>(Gl{std::move(*context)});
  glGenRenderbuffers(1, &gl_->color);
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
  glGenFramebuffers(1, &gl_->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl_->color);

  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without an ini file, window positions cannot carry over from one run to the next.
  io.IniFilename = nullptr;
  io.DisplaySize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  io.DeltaTime = 1.0f / 60.0f;
  detail::EventInput::MapKeys(io);
  theme::ApplyDefault();
  theme::LoadFonts();
  ImGui_ImplOpenGL3_Init("#version 410 core");
}

TestFrame::~TestFrame() {
  // The members outlive this body, so the GL context in gl_ still exists for the backend shutdown
  // and both deletes.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context_);
  glDeleteFramebuffers(1, &gl_->framebuffer);
  glDeleteRenderbuffers(1, &gl_->color);
}

void TestFrame::Frames(int count) {
  for (int frame = 0; frame < count; ++frame) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (draw_) draw_();
    ImGui::Render();
  }
}

void TestFrame::PressKey(int key_code, bool ctrl, bool alt) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = ctrl;
  io.KeyAlt = alt;
  io.KeysDown[key_code] = true;
  Frames();
  io.KeysDown[key_code] = false;
  io.KeyCtrl = false;
  io.KeyAlt = false;
  Frames();
}

void TestFrame::Type(std::string_view utf8) {
  // The copy adds the terminating null that a string_view need not have.
  ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
  Frames();
}

void TestFrame::Click(ImVec2 point) {
  ImGuiIO& io = ImGui::GetIO();
  // Hovering gets its own frame, so the press meets an item already under the mouse.
  io.MousePos = point;
  Frames();
  io.MouseDown[0] = true;
  Frames();
  io.MouseDown[0] = false;
  Frames();
}

image::ImageBitmap TestFrame::ReadBack() {
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Draw data exists only after a first Render, so Frames must have run before.
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  image::ImageBitmap bitmap{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4)};
  std::vector<uint8_t> bottom_up(bitmap.pixels.size());
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  const size_t row = size_t{kWidth} * 4;
  for (size_t y = 0; y < kHeight; ++y) {
    // OpenGL's first row is the bottom one: y = 0 copies row 799.
    std::memcpy(bitmap.pixels.data() + y * row, bottom_up.data() + (kHeight - 1 - y) * row, row);
  }
  return bitmap;
}

}  // namespace gui::testing
