// Starting a drawing gesture over when its editing context changes, for the tools that point and click.
#include "tools/GestureTool.h"

#include "detail/DrawingSupport.h"

namespace tools {

ToolResult PointingGestureTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  clicks_.Press(position, MonotonicNanoseconds());
  return ConsumedWithReport();
}

ToolResult PointingGestureTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  return ConsumedWithReport();
}

ToolResult PointingGestureTool::ConsumedWithReport() const {
  return detail::ConsumedWith(CurrentInferenceReport());
}

}  // namespace tools
