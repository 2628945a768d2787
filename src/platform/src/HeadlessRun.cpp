// The headless run: an EGL surfaceless context and an offscreen multisampled framebuffer standing in for the
// window's, with frames run back to back unless a frame allows a rest.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

#include "detail/RunState.h"
#include "gfx/HeadlessContext.h"
#include "platform/Window.h"

namespace platform {

namespace {

// Colour and depth-stencil renderbuffers of the described size and sample count in one framebuffer.
class OffscreenFramebuffer {
 public:
  OffscreenFramebuffer(int32_t width, int32_t height, int32_t sample_count) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const GLsizei samples = sample_count > 1 ? sample_count : 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
  OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;
  ~OffscreenFramebuffer() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(2, renderbuffers_);
  }

  bool complete() const { return complete_; }
  GLuint id() const { return framebuffer_; }

 private:
  GLuint framebuffer_ = 0;
  GLuint renderbuffers_[2] = {};
  bool complete_ = false;
};

// Keeps at most one frame's drawing in flight, as a window's swap chain does: frames run back to back here, and
// without a wait a slow rasteriser would queue the draws of every frame while a model loads, then work through them
// all before the frame that matters.
class FramePacing {
 public:
  FramePacing() = default;
  FramePacing(const FramePacing&) = delete;
  FramePacing& operator=(const FramePacing&) = delete;
  ~FramePacing() {
    if (previous_ != nullptr) glDeleteSync(previous_);
  }

  // Called after a frame's commands are issued: waits for the frame before it to finish drawing.
  void FrameIssued() {
    GLsync issued = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (previous_ != nullptr) {
      constexpr GLuint64 kForever = ~GLuint64{0};
      glClientWaitSync(previous_, GL_SYNC_FLUSH_COMMANDS_BIT, kForever);
      glDeleteSync(previous_);
    }
    previous_ = issued;
  }

 private:
  GLsync previous_ = nullptr;
};

// Rests as long as the last frame allowed. Without events nothing would end a rest until the next event, so only a
// finite one is taken: a load's pauses between frames leave the cores to the load instead of the rasteriser.
void Rest(detail::RunState& state) {
  const double rest = std::exchange(state.rest_seconds, 0.0);
  if (rest > 0.0 && std::isfinite(rest)) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
}

}  // namespace

std::expected<void, std::string> RunHeadless(const WindowDesc& desc, WindowCallbacks callbacks) {
  if (desc.width <= 0 || desc.height <= 0) return std::unexpected("the headless framebuffer has no pixels");
  auto context = gfx::HeadlessContext::Create();
  if (!context) return std::unexpected(context.error());
  const OffscreenFramebuffer framebuffer(desc.width, desc.height, desc.sample_count);
  if (!framebuffer.complete()) {
    return std::unexpected("the headless framebuffer of " + std::to_string(desc.width) + "x" +
                           std::to_string(desc.height) + " pixels and " + std::to_string(desc.sample_count) +
                           " samples is not complete");
  }

  detail::RunState state{.desc = desc,
                         .callbacks = std::move(callbacks),
                         .window_width = desc.width,
                         .window_height = desc.height,
                         .framebuffer_width = desc.width,
                         .framebuffer_height = desc.height,
                         .gl_framebuffer = framebuffer.id()};
  const detail::CurrentRun running(state);
  if (state.callbacks.init) state.callbacks.init();
  FramePacing pacing;
  while (!state.quit_ordered) {
    if (state.callbacks.frame) state.callbacks.frame();
    // The offscreen framebuffer keeps its pixels either way.
    state.keep_last_frame = false;
    pacing.FrameIssued();
    if (!detail::FinishFrame(state)) break;
    Rest(state);
  }
  if (state.callbacks.cleanup) state.callbacks.cleanup();
  return {};
}

}  // namespace platform
