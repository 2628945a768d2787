// The tool manager's stand-in for one tool a plugin wrote. It never calls the plugin: every input becomes an event
// in the session's plugin queue, and the plugin's answer, a frame or more later, comes back as the state the
// adapter shows. What must be immediate stays here: snapping the pointer, the typed value, the lock keys, double
// clicks and the element under the pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/plugincontract/PluginToolRecords.h"
#include "tools/Tool.h"
#include "tools/TypedValue.h"
#include "viewport/InputPoint.h"

namespace application {

class PluginSessionState;

class PluginToolAdapter final : public tools::Tool {
 public:
  // Two presses this close in time and place make a double click.
  static constexpr int64_t kDoubleClickNs = 400'000'000;
  static constexpr float kDoubleClickPixels = 4;

  PluginToolAdapter(std::string plugin_id, std::string tool_id, bool uses_inference, PluginSessionState& registry);

  void ApplyToolState(plugincontract::PluginToolState state);
  const std::string& PluginId() const { return plugin_id_; }
  const std::string& ToolId() const { return tool_id_; }
  const plugincontract::PluginToolState& State() const { return state_; }

  void Activate(tools::ToolContext& context) override;
  void Deactivate(tools::ToolContext& context) override;
  void Suspend(tools::ToolContext& context) override;
  void Resume(tools::ToolContext& context) override;
  void Draw(tools::ToolContext& context) override;
  tools::ToolStatus Status() const override;
  std::string_view Instruction() const override;
  std::string_view MeasurementLabel() const override;
  std::string MeasurementValue() const override;
  tools::MeasurementBox MeasurementState() const override;
  bool IsTyping() const override;
  tools::ToolResult OnCharacter(tools::ToolContext& context, uint32_t code_point) override;
  void Cancel(tools::ToolContext& context, tools::CancelReason reason) override;
  tools::ToolResult OnLeftButtonDown(tools::ToolContext& context, tools::Modifiers modifiers,
                                     cgmath::Point2<float> position) override;
  tools::ToolResult OnLeftButtonUp(tools::ToolContext& context, tools::Modifiers modifiers,
                                   cgmath::Point2<float> position) override;
  tools::ToolResult OnPointerMove(tools::ToolContext& context, tools::Modifiers modifiers,
                                  cgmath::Point2<float> position) override;
  tools::ToolResult OnKeyDown(tools::ToolContext& context, tools::Key key, bool repeat,
                              tools::Modifiers modifiers) override;
  tools::ToolResult OnKeyUp(tools::ToolContext& context, tools::Key key, tools::Modifiers modifiers) override;

  // The clock double clicks are timed with, in nanoseconds; tests give their own.
  void SetClock(int64_t (*now)()) { now_ = now; }

 private:
  void PostEvent(tools::ToolContext& context, plugincontract::PluginToolEvent event, tools::Modifiers modifiers);
  void UpdatePointer(tools::ToolContext& context, cgmath::Point2<float> position);
  void ClearLocks(tools::ToolContext& context);
  bool LastQueuedIs(plugincontract::ToolEventType type) const;
  tools::ToolResult ConsumedWithInference() const;

  std::string plugin_id_;
  std::string tool_id_;
  PluginSessionState& registry_;
  plugincontract::PluginToolState state_;
  viewport::InputPoint input_point_;
  std::optional<viewport::InputPoint> reference_point_;
  bool shift_lock_ = false;
  tools::TypedValue typed_;
  cgmath::Point2<float> pointer_{0, 0};
  bool reference_dropped_ = false;
  bool uses_inference_ = false;
  int64_t last_press_ns_ = 0;
  cgmath::Point2<float> last_press_{0, 0};
  int64_t (*now_)() = nullptr;
};

// Draws a plugin's preview or overlay shapes into the view's overlay; leaves the style solid, 1 pixel wide.
void DrawPluginToolShapes(viewport::ToolView& view, std::span<const plugincontract::PluginToolShape> shapes);

}  // namespace application
