// Filling the frame's tool status, heading, measurement box and tool bar entries.
#include "application/tooling/ToolPresentation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tools/Tools.h"

namespace application {
namespace {

// Copies what the tool manager reports into a presentation state that is reused between calls, so
// lists are replaced or cleared rather than added to. PresentTools is the way in: it looks up the
// current tool's entry, lets PresentCurrentTool fill the status, heading and measurement box from
// it, then rebuilds the tool bar entries. Without a current entry, the fields PresentCurrentTool
// fills keep their earlier values.
void PresentStatus(PresentationState& state, const tools::ToolStatus& status) {
  state.guidance = status.message;
  state.tool_shortcuts.assign(status.key_hints.begin(), status.key_hints.end());
  state.tool_steps.assign(status.steps.begin(), status.steps.end());
  state.tool_step = status.current_step;
  state.tool_examples.assign(status.examples.begin(), status.examples.end());
  state.tool_modes.clear();
  for (const tools::StatusToggle& toggle : status.toggles) {
    if (!toggle.label.empty()) state.tool_modes.push_back(toggle);
  }
  state.status_is_error = status.error;
}

void PresentMeasurement(PresentationState& state, tools::MeasurementBox box) {
  state.measurement_label = box.label;
  state.measurement_text = std::move(box.value);
  const auto value = static_cast<int32_t>(box.state);
  // States 1 to 3 pass through and any other value becomes 0, so 2 stays 2 while 4 turns into 0.
  state.measurement_state = value >= 1 && value <= 3 ? value : 0;
  state.measurement_message = std::move(box.message);
}

void PresentCurrentTool(PresentationState& state, const tools::RegisteredTool& entry) {
  const tools::Tool& tool = *entry.tool;
  PresentStatus(state, tool.Status());
  state.active_tool = entry.label;
  const std::string_view instruction = tool.Instruction();
  state.tool_heading = entry.label;
  // The separator is added only with an instruction, so a tool without one shows its bare label.
  if (!instruction.empty()) {
    state.tool_heading += ": ";
    state.tool_heading += instruction;
  }
  PresentMeasurement(state, tool.MeasurementState());
  state.copy_mode = tool.IsCopyMode();
}

void PresentToolEntries(PresentationState& state, const tools::Tools& manager) {
  state.tool_entries.clear();
  for (const tools::RegisteredTool* entry : manager.ListEntries()) {
    // Unlisted tools get no tool bar entry, yet one can still be the current tool and fill the
    // heading.
    if (!entry->listed) continue;
    state.tool_entries.push_back({.kind = entry->kind,
                                  .label = entry->label,
                                  .shortcut = entry->shortcut,
                                  .selected = entry->kind == manager.SelectedKind(),
                                  .icon = entry->icon,
                                  .cursor = entry->cursor,
                                  .group_start = entry->group_start});
  }
}

}  // namespace

void PresentTools(PresentationState& state, const tools::Tools& manager) {
  // A current tool always has its registered entry: the manager finds tools through their entries.
  const tools::RegisteredTool* current = manager.FindEntry(manager.CurrentKind());
  if (current != nullptr) PresentCurrentTool(state, *current);
  // The null test comes first, so with no current entry this becomes false instead of keeping an
  // old value.
  state.tool_is_typing = current != nullptr && current->tool->IsTyping();
  state.crosshair_cursor = manager.CurrentCursorVariant() == tools::CursorShape::kCrosshair;
  PresentToolEntries(state, manager);
}

}  // namespace application
