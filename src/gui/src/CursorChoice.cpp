// Choosing the window cursor from loading, the 3D view's request and the interface's own cursor.
#include "detail/CursorChoice.h"

#include "application/presentation/ViewportCursor.h"

namespace gui::detail {
namespace {

// Picks a single cursor by priority: the arrow while loading, then the viewport's request, then
// the interface's own cursor if it wants the pointer, and the arrow otherwise. ChooseCursor makes
// the decision and this function translates Dear ImGui's cursor for the third case.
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
    // ImGuiMouseCursor_None lands here too, so it shows the arrow rather than hiding the cursor.
    default:
      return StandardCursor::kArrow;
  }
}

}  // namespace

CursorChoice ChooseCursor(bool loading, bool interface_wants_pointer, ImGuiMouseCursor interface_cursor,
                          const std::optional<application::ViewportCursor>& viewport_cursor) {
  using platform::StandardCursor;
  if (loading) return StandardCursor::kArrow;
  // A viewport request is taken without looking at interface_wants_pointer; that flag counts only
  // when there is no request.
  if (viewport_cursor) {
    switch (viewport_cursor->shape) {
      case application::ViewportCursor::Shape::kTool:
        // The tool's own cursor passes through unchanged, while the other shapes map to standard
        // ones.
        return viewport_cursor->tool;
      case application::ViewportCursor::Shape::kCrosshair:
        return StandardCursor::kCrosshair;
      case application::ViewportCursor::Shape::kNotAllowed:
        return StandardCursor::kNotAllowed;
    }
  }
  return interface_wants_pointer ? InterfaceCursor(interface_cursor) : StandardCursor::kArrow;
}

}  // namespace gui::detail
