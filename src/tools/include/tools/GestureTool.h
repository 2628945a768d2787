// A drawing tool whose gesture belongs to the editing context it started in: the gesture starts over when that
// context changes under it, when the tool is deactivated or cancelled, and a half-made click is forgotten while
// another tool is pushed over it.
#pragma once

#include <expected>
#include <optional>

#include "tools/ClickTracker.h"
#include "tools/EditContextStamp.h"
#include "tools/Tool.h"
#include "tools/ToolResult.h"

namespace tools {

class GestureTool : public Tool {
 public:
  void Deactivate(ToolContext& context) override { Reset(context); }
  void Suspend(ToolContext&) override { clicks_.Reset(); }
  void Resume(ToolContext& context) override { KeepsContext(context); }
  void Cancel(ToolContext& context, CancelReason) override { Reset(context); }

 protected:
  // Drops the gesture and everything it showed.
  virtual void Reset(ToolContext& context) = 0;
  // False, after a reset, when the gesture no longer belongs to the context.
  bool KeepsContext(ToolContext& context) {
    if (stamp_.Matches(context)) return true;
    Reset(context);
    return false;
  }

  ClickTracker clicks_;
  EditContextStamp stamp_;
};

// A gesture tool that solves the pointer on every press and move and reports what the point snapped to.
class PointingGestureTool : public GestureTool {
 public:
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

 protected:
  [[nodiscard]] virtual std::expected<void, ToolError> UpdatePointer(ToolContext& context,
                                                                     cgmath::Point2<float> position) = 0;
  virtual std::optional<InferenceReport> CurrentInferenceReport() const = 0;
  // Consumed, with the point the tool stands on.
  ToolResult ConsumedWithReport() const;
};

}  // namespace tools
