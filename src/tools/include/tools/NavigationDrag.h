// The drag the orbit, pan and zoom tools follow between a press and its release.
#pragma once

#include "foundation/cgmath/Point.h"
#include "tools/ToolResult.h"

namespace tools {

struct NavigationDrag {
  // Where the pointer was last handled.
  cgmath::Point2<float> last;
  // 0 left, 1 middle.
  int button = 0;
  bool dragging = false;

  void Start(cgmath::Point2<float> pointer, int drag_button) {
    last = pointer;
    button = drag_button;
    dragging = true;
  }
  // Only a release of the dragging button ends the drag, and only that release is consumed.
  ToolResult Release(int released_button) {
    if (!dragging || button != released_button) return Unconsumed();
    dragging = false;
    return Consumed();
  }
  void Stop() { dragging = false; }
};

}  // namespace tools
