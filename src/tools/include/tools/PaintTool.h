// Paints faces, groups and component instances with the session's current paint, and picks the paint from the
// model. One class serves Paint, where a click paints and an Alt-click picks, and Pick material, where every click
// picks and then hands over to Paint. A pick never edits the model: it goes to the session as a MaterialPick.
#pragma once

#include <optional>
#include <string_view>

#include "model/InstancePath.h"
#include "tools/ClickTracker.h"
#include "tools/PaintSource.h"
#include "tools/Tool.h"

namespace tools {

class PaintTool final : public Tool {
 public:
  PaintTool(PaintSource& paint, bool pick_only) : paint_(paint), pick_only_(pick_only) {}

  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  CursorShape CursorVariant() const override;
  std::optional<ToolKind> ToolAfterCancel(CancelReason reason) const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

 private:
  bool Picks() const { return pick_only_ || alt_down_; }
  std::string_view Message() const;
  void Reset();
  ToolResult Pick(const model::InstancePath& hit) const;
  ToolResult Paint(ToolContext& context, const model::InstancePath& hit) const;

  PaintSource& paint_;
  bool pick_only_ = false;
  ClickTracker clicks_;
  bool alt_down_ = false;
  bool press_picks_ = false;
};

}  // namespace tools
