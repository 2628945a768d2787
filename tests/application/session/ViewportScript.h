// Scripted viewport input for a headless session: events at the pixels where world points appear.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "application/input/ViewportEvent.h"
#include "application/session/DocumentSession.h"
#include "foundation/camera/Camera.h"
#include "viewport/View.h"

namespace application::session_test {

inline constexpr int32_t kViewportWidth = 800;
inline constexpr int32_t kViewportHeight = 600;

class ViewportScript {
 public:
  explicit ViewportScript(DocumentSession& session) : session_(session) {}

  // Looks straight down at `target` from 20 units above, so world x runs right and y up on screen.
  void LookDownAt(const cgmath::Point3<double>& target) {
    const camera::Camera camera =
        camera::Camera::MakeCamera({target.x, target.y, target.z + 20}, target, {0, 1, 0}, true, 45);
    ASSERT_TRUE(session_.SetCamera(camera).has_value());
  }

  // Where the session's camera shows a world point, in pixels.
  cgmath::Point2<float> PixelOf(const cgmath::Point3<double>& point) const {
    viewport::View projector;
    projector.SetViewportSize({kViewportWidth, kViewportHeight}, {kViewportWidth, kViewportHeight}, 1);
    projector.GetCamera() = session_.GetCamera();
    const auto pixel = projector.ProjectPoint(point);
    EXPECT_TRUE(pixel.has_value());
    return pixel.value_or(cgmath::Point2<float>{});
  }

  void Send(const ViewportEvent& event, uint16_t capture = 0) {
    if (event.kind != ViewportEventKind::kKeyDown && event.kind != ViewportEventKind::kKeyUp &&
        event.kind != ViewportEventKind::kCharacter) {
      pointer_ = event.position;
    }
    session_.HandleViewportEvent(event, capture, kViewportWidth, kViewportHeight, 1.0f);
  }

  void Move(cgmath::Point2<float> at, uint32_t modifiers = 0) {
    Send({ViewportEventKind::kPointerMove, at, 0, 0, MouseButton::kNone, InputKey::kNone, modifiers});
  }
  void Press(cgmath::Point2<float> at, MouseButton button = MouseButton::kLeft, uint32_t modifiers = 0) {
    Send({ViewportEventKind::kButtonDown, at, 0, 0, button, InputKey::kNone, modifiers});
  }
  void Release(cgmath::Point2<float> at, MouseButton button = MouseButton::kLeft, uint32_t modifiers = 0) {
    Send({ViewportEventKind::kButtonUp, at, 0, 0, button, InputKey::kNone, modifiers});
  }
  // A move to the point, a press and a release there.
  void Click(cgmath::Point2<float> at, uint32_t modifiers = 0) {
    Move(at, modifiers);
    Press(at, MouseButton::kLeft, modifiers);
    Release(at, MouseButton::kLeft, modifiers);
  }
  void ClickAt(const cgmath::Point3<double>& point) { Click(PixelOf(point)); }
  void Drag(cgmath::Point2<float> from, cgmath::Point2<float> to, MouseButton button = MouseButton::kLeft,
            uint32_t modifiers = 0) {
    Move(from, modifiers);
    Press(from, button, modifiers);
    Move({(from.x + to.x) / 2, (from.y + to.y) / 2}, modifiers);
    Move(to, modifiers);
    Release(to, button, modifiers);
  }
  void Key(InputKey key, uint32_t modifiers = 0) {
    Send({ViewportEventKind::kKeyDown, pointer_, 0, 0, MouseButton::kNone, key, modifiers});
    Send({ViewportEventKind::kKeyUp, pointer_, 0, 0, MouseButton::kNone, key, modifiers});
  }
  // Typed text as the window system delivers it: a character event per code point.
  void Type(std::u32string_view text) {
    for (char32_t character : text) {
      Send({ViewportEventKind::kCharacter, pointer_, 0, 0, MouseButton::kNone, InputKey::kNone, 0, false, character});
    }
  }
  void Wheel(cgmath::Point2<float> at, float amount) {
    Send({ViewportEventKind::kWheel, at, 0, amount, MouseButton::kNone, InputKey::kNone, 0});
  }

 private:
  DocumentSession& session_;
  cgmath::Point2<float> pointer_;
};

}  // namespace application::session_test
