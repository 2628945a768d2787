// Starting the Paste tool on a snapshot for pasting and for the session's other placements.
#include "application/imports/PasteStart.h"

#include <utility>

namespace application {

// Switches to the Paste tool and starts it on the given snapshot. A failed switch, or a current
// tool of another type, is returned as an error.
tools::ToolVoidResult StartPasteTool(tools::Tools& tools, tools::ToolContext& context, model::EntitySnapshot snapshot,
                                     const cgmath::Affine3<double>& base, cgmath::Point2<float> pointer,
                                     tools::PlacementRequest request) {
  if (auto selected = tools.Select(context, tools::ToolKind::kPaste); !selected) return selected;
  auto* paste = dynamic_cast<tools::PasteTool*>(tools.FindCurrent());
  if (paste == nullptr) {
    return std::unexpected(
        tools::ToolError{tools::ToolError::kNotRegistered, "Paste is not the registered placement tool"});
  }
  paste->Start(context, std::move(snapshot), base, pointer, std::move(request));
  // If the tool holds no snapshot after Start, there is nothing to place, so the Select tool is
  // chosen again.
  if (paste->HasSnapshot()) return {};
  return tools.Select(context, tools::ToolKind::kSelect);
}

}  // namespace application
