// The interactive solid operations: the user clicks two solid groups or components of the active context, and the
// tool unites, subtracts, intersects, trims, splits or shells them in one undo step. Union, Intersect and Outer
// Shell keep a single result as the first operand of the next click, so solids can be added one after another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/DrawingElement.h"
#include "tools/ClickTracker.h"
#include "tools/SolidOperation.h"
#include "tools/Tool.h"
#include "tools/ToolResult.h"

namespace tools {

class SolidTool final : public Tool {
 public:
  // The group or component instance under the pointer, with the reason it cannot serve as a solid, if any.
  struct Hover {
    model::DrawingElement element;
    std::optional<std::string> reason;
  };

  explicit SolidTool(SolidOperation operation) : operation_(operation) {}

  void Activate(ToolContext& context) override;
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Resume(ToolContext& context) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  CursorShape CursorVariant() const override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;

  SolidOperation GetOperation() const { return operation_; }
  const std::optional<model::DrawingElement>& FirstPick() const { return first_pick_; }
  const std::optional<Hover>& Hovered() const { return hover_; }
  // How often the solid check ran; the hover asks again only for another candidate or a changed model.
  uint64_t CheckCount() const { return check_count_; }

 private:
  // The last solid check, reused while the candidate and the model revision stay the same.
  struct CheckCache {
    uint64_t revision = 0;
    std::optional<model::DrawingElement> element;
    std::optional<std::string> reason;
  };

  void Reset(ToolContext& context);
  bool TakePreselection(ToolContext& context);
  void DropStale(ToolContext& context);
  [[nodiscard]] ToolVoidResult UpdateHover(ToolContext& context, cgmath::Point2<float> position);
  const std::optional<std::string>& CheckCandidate(const model::Model& model, const model::DrawingElement& element);
  ToolResult Commit(ToolContext& context, const model::DrawingElement& second);

  SolidOperation operation_;
  std::optional<model::DrawingElement> first_pick_;
  std::optional<Hover> hover_;
  CheckCache check_cache_;
  uint64_t check_count_ = 0;
  ClickTracker click_tracker_;
  // Replaces the prompt while the pointer rests on something that is not a solid.
  std::string status_override_;
};

}  // namespace tools
