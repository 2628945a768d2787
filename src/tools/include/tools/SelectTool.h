// The default tool: changes the selection of the active editing context by a click or a dragged rectangle, and
// selects the pickable items plugins show in the same gesture. A plain click also asks the session to count
// clicks on the same element, which enters and leaves groups and components.
//
// It is a tool like the others but lives beside the session's selection, which it writes directly and which the
// tools target below the application cannot see.
#pragma once

#include "foundation/cgmath/Point.h"
#include "tools/ClickTracker.h"
#include "tools/Tool.h"

namespace tools {

class SelectTool : public Tool {
 public:
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  // The rubber band while a drag is under way: solid for a window (rightward), dashed for a crossing (leftward).
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

  // Forgets the pending press and clears the view's overlay.
  void Reset(ToolContext& context);

 private:
  ClickTracker tracker_;
  cgmath::Point2<float> last_pointer_;
  bool pressed_plainly_ = false;
  // The tracker's drag latch, kept for drawing the band.
  bool dragging_ = false;
};

}  // namespace tools
