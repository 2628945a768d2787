// A surfaceless EGL context with Mesa, for rendering without a window or display server.
#include "gfx/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>

#include <utility>

#include "gfx/DriverThread.h"

namespace gfx {

struct HeadlessContext::Data {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// Returns EGL_NO_CONTEXT when the version is not available, which Create uses to try a lower one.
EGLContext CreateCoreContext(EGLDisplay display, int major, int minor) {
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           major,   EGL_CONTEXT_MINOR_VERSION, minor, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // Surfaceless: no config, no surface.
  return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::expected<HeadlessContext, std::string> HeadlessContext::Create() {
  // Has to come before the display is opened, because that is when Mesa reads the environment.
  AskForDriverCommandThread();
  auto data = std::make_unique<Data>();
  data->display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (data->display == EGL_NO_DISPLAY) return std::unexpected("EGL offers no surfaceless display");
  if (eglInitialize(data->display, nullptr, nullptr) != EGL_TRUE) {
    return std::unexpected(fmt::format("EGL did not initialise (error {:#x})", eglGetError()));
  }
  // From here on the object owns the data, so each early return below runs the destructor, which
  // destroys a context already made.
  HeadlessContext context(std::move(data));
  Data& made = *context.data_;
  // EGL creates OpenGL ES contexts unless told otherwise, so the API is chosen before the context.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return std::unexpected("EGL offers no OpenGL");
  made.context = CreateCoreContext(made.display, 4, 5);
  // 4.5 brings the clip control that Setup needs. A 4.1 context passes Setup only if it has the
  // ARB_clip_control extension.
  if (made.context == EGL_NO_CONTEXT) made.context = CreateCoreContext(made.display, 4, 1);
  if (made.context == EGL_NO_CONTEXT) {
    return std::unexpected(
        fmt::format("EGL offers neither an OpenGL 4.5 nor a 4.1 core context (error {:#x})", eglGetError()));
  }
  if (eglMakeCurrent(made.display, EGL_NO_SURFACE, EGL_NO_SURFACE, made.context) != EGL_TRUE) {
    return std::unexpected(fmt::format("the EGL context could not be made current (error {:#x})", eglGetError()));
  }
  return context;
}

HeadlessContext::HeadlessContext(std::unique_ptr<Data> data) : data_(std::move(data)) {}
// The moved-from object is left with a null data_, which the destructor checks for.
HeadlessContext::HeadlessContext(HeadlessContext&&) noexcept = default;
HeadlessContext& HeadlessContext::operator=(HeadlessContext&& other) noexcept {
  // The context held before goes to the other object and is destroyed along with it.
  std::swap(data_, other.data_);
  return *this;
}

HeadlessContext::~HeadlessContext() {
  if (!data_) return;
  // EGL puts off destroying a context while it is current, so it is released first.
  eglMakeCurrent(data_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (data_->context != EGL_NO_CONTEXT) eglDestroyContext(data_->display, data_->context);
  // The display is not terminated: every surfaceless context of the process shares it, and terminating it would
  // end the others.
}

}  // namespace gfx
