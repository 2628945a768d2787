// What a plain click of the Select tool means once the session has counted it: entering or leaving a context, or a
// selection around the clicked element.
#pragma once

#include <cstdint>
#include <variant>

#include "application/input/ClickTracker.h"
#include "application/selection/ContextBoundary.h"
#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "tools/ToolResult.h"

namespace viewport {
class ToolView;
}

namespace application {

namespace input {
struct None {};
struct LeaveContext {};
struct EnterContainer {
  model::InstancePath path;
};
struct DoubleClickGeometry {
  model::DrawingElement element;
};
struct MultiClickGeometry {
  model::DrawingElement element;
};
struct DoubleClickAnnotation {
  model::DrawingElement element;
};
struct DoubleClickSectionPlane {
  model::DrawingElement element;
};
}  // namespace input

using ClickGesture =
    std::variant<input::None, input::LeaveContext, input::EnterContainer, input::DoubleClickGeometry,
                 input::MultiClickGeometry, input::DoubleClickAnnotation, input::DoubleClickSectionPlane>;

// A click on empty space outside the active context's box leaves it; second clicks on containers enter them, on
// edges, faces, texts, dimensions and section planes act on them; third and later clicks on geometry select more.
ClickGesture ClassifyClick(ClickTracker& tracker, const model::InstancePath& active_path,
                           const viewport::ToolView& view, const ContextBoundary& boundary,
                           const tools::ContextNavigationRequest& click, int64_t time_ns);

}  // namespace application
