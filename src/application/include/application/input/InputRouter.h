// What one viewport event means for the tools and the session: a tool event, a key chord's session action, a key
// that selects a tool, a context click, a middle-drag orbit or a wheel zoom.
#pragma once

#include <cstdint>
#include <variant>

#include "application/actions/SessionAction.h"
#include "application/input/ViewportEvent.h"
#include "foundation/cgmath/Point.h"
#include "tools/InputCodes.h"
#include "tools/ToolKind.h"
#include "tools/ToolResult.h"

namespace tools {
class Tools;
struct ToolContext;
}  // namespace tools

namespace application {

// What the router keeps between events.
struct RouterState {
  // The last pointer position, in logical pixels.
  cgmath::Point2<float> pointer;
  // Where an armed right press happened.
  cgmath::Point2<float> press;
  bool press_armed = false;
  // A middle press pushed the temporary Orbit tool.
  bool orbit_pushed = false;
  bool inside = false;
  uint16_t capture = 0;
  // A modifier key press the tool consumed, and the tool that was current then.
  InputKey chord_modifier = InputKey::kNone;
  tools::ToolKind chord_tool = tools::ToolKind::kNone;

  // After a cancel, a tool selection or a new document; the pointer stays.
  void ResetGesture() {
    press_armed = false;
    orbit_pushed = false;
    chord_modifier = InputKey::kNone;
  }
};

struct ClearOutcome {};
struct ContextClick {
  cgmath::Point2<float> position;
};
struct ToolKeyPress {
  tools::ToolKind kind = tools::ToolKind::kNone;
};

using RouteResult =
    std::variant<std::monostate, tools::ToolResult, SessionAction, ContextClick, ClearOutcome, ToolKeyPress>;

// The tools' key for a viewport key; Delete and keys the tools do not know give none.
tools::Key TranslateViewportKey(InputKey key);

RouteResult RouteViewportInput(RouterState& state, tools::Tools& tools, tools::ToolContext& context,
                               const ViewportEvent& event, uint16_t capture);

}  // namespace application
