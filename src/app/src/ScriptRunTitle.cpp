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
          .queued_escape = [] { return platform::QueuedEscapeEvents(); },
          .now =
              [] {
                return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
              }};
}

ScriptRunTitle::ScriptRunTitle(std::string title, RunWatchWindow window, std::string_view notice)
    : title_(std::move(title)), window_(std::move(window)), notice_(notice), start_(window_.now()) {}

ScriptRunTitle::~ScriptRunTitle() {
  if (title_changed_) window_.set_title(title_);
}

bool ScriptRunTitle::PollStop() {
  if (!title_changed_ && window_.now() - start_ >= kNoticeAfterNs) {
    window_.set_title(title_ + std::string(notice_));
    title_changed_ = true;
  }
  const bool pressed = FreshPressQueued();
  const bool down = window_.escape_down();
  const bool stop = (pressed || (armed_ && down)) && window_.in_front();
  armed_ = armed_ || !down;
  return stop;
}

bool ScriptRunTitle::FreshPressQueued() {
  if (!window_.queued_escape) return false;
  const std::vector<platform::QueuedKeyEvent> queued = window_.queued_escape();
  // Someone read the window's events: what is queued now is all new.
  if (queued.size() < queued_read_) queued_read_ = 0;
  bool pressed = false;
  for (size_t i = queued_read_; i < queued.size(); ++i) {
    if (queued[i].press) {
      pressed = pressed || armed_;
      continue;
    }
    // A release and a press at the same moment are the key repeating while held.
    if (i + 1 < queued.size() && queued[i + 1].press && queued[i + 1].time_ms == queued[i].time_ms) {
      ++i;
      continue;
    }
    armed_ = true;
  }
  queued_read_ = queued.size();
  return pressed;
}

}  // namespace app
