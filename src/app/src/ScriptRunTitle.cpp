// Watching a desktop script run: the window title's hint after a second, and Esc to stop it.
#include "app/ScriptRunTitle.h"

#include <chrono>
#include <utility>

#include "platform/Window.h"

namespace app {
namespace {

constexpr int64_t kNoticeAfterNs = 1'000'000'000;

}  // namespace

RunWatchWindow DesktopRunWatchWindow() {
  return {.set_title = [](std::string_view title) { platform::SetWindowTitle(title); },
          .in_front = [] { return platform::IsWindowInFront(); },
          .escape_down = [] { return platform::IsEscapeDown(); },
          .now =
              [] {
                return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
              }};
}

ScriptRunTitle::ScriptRunTitle(std::string title, RunWatchWindow window)
    : title_(std::move(title)), window_(std::move(window)), start_(window_.now()) {}

ScriptRunTitle::~ScriptRunTitle() {
  if (title_changed_) window_.set_title(title_);
}

bool ScriptRunTitle::PollStop() {
  if (!title_changed_ && window_.now() - start_ >= kNoticeAfterNs) {
    window_.set_title(title_ + std::string(kRunningScriptNotice));
    title_changed_ = true;
  }
  const bool down = window_.escape_down();
  const bool stop = armed_ && down && window_.in_front();
  armed_ = armed_ || !down;
  return stop;
}

}  // namespace app
