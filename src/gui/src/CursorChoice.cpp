#include "detail/CursorChoice.h"

#include "application/DocumentSession.h"

namespace gui::detail {
namespace {

platform::StandardCursor InterfaceCursor(ImGuiMouseCursor cursor) {
  using platform::StandardCursor;
  switch (cursor) {
    case ImGuiMouseCursor_TextInput:
      return StandardCursor::kIBeam;
    case ImGuiMouseCursor_ResizeAll:
      return StandardCursor::kResizeAll;
    case ImGuiMouseCursor_ResizeNS:
      return StandardCursor::kResizeNS;
    case ImGuiMouseCursor_ResizeEW:
      return StandardCursor::kResizeEW;
    case ImGuiMouseCursor_ResizeNESW:
      return StandardCursor::kResizeNESW;
    case ImGuiMouseCursor_ResizeNWSE:
      return StandardCursor::kResizeNWSE;
    case ImGuiMouseCursor_Hand:
      return StandardCursor::kPointingHand;
    case ImGuiMouseCursor_NotAllowed:
      return StandardCursor::kNotAllowed;
    default:
      return StandardCursor::kArrow;
  }
}

}  // namespace

platform::StandardCursor ChooseCursor(bool interface_owns_pointer, ImGuiMouseCursor interface_cursor,
                                      const std::optional<application::ViewportCursor>& viewport_cursor) {
  if (interface_owns_pointer) return InterfaceCursor(interface_cursor);
  if (!viewport_cursor) return platform::StandardCursor::kArrow;
  switch (viewport_cursor->shape) {
    case application::ViewportCursor::Shape::kCrosshair:
      return platform::StandardCursor::kCrosshair;
    case application::ViewportCursor::Shape::kNotAllowed:
      return platform::StandardCursor::kNotAllowed;
    default:
      return platform::StandardCursor::kArrow;
  }
}

}  // namespace gui::detail
