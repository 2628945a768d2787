// The eraser: clicking or dragging across edges, guides, texts, dimensions and section planes of the active context
// erases them, and pointing into a group or component erases it whole. With Shift it hides edges instead; Ctrl and
// Alt toggle softening (soft and smooth) and unsoftening edges. One gesture makes at most one undo step.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/Guide.h"
#include "tools/Tool.h"
#include "tools/ToolResult.h"

namespace tools {

// Elements in first-added order, each once by entity id; finding a duplicate costs the same however long it gets.
template <typename Handle>
class UniqueElementList {
 public:
  // False when an element with the same id is in the list already.
  bool Add(const Handle& element) {
    if (!ids_.insert(element.GetId().GetValue()).second) return false;
    elements_.push_back(element);
    return true;
  }
  bool Contains(const model::Entity& element) const { return ids_.contains(element.GetId().GetValue()); }
  void Clear() {
    elements_.clear();
    ids_.clear();
  }
  bool IsEmpty() const { return elements_.empty(); }
  std::span<const Handle> Elements() const { return elements_; }

 private:
  std::vector<Handle> elements_;
  std::unordered_set<uint64_t> ids_;
};

// Adds `edge`, or every edge of its curve in curve order when it belongs to one; a curve already in the list is not
// walked again.
void AddEdgeWithCurve(UniqueElementList<model::Edge>& edges, const model::Edge& edge);

class EraserTool final : public Tool {
 public:
  enum class Mode : int32_t {
    kErase = 0,
    kHide = 1,
    kSoften = 2,
    kUnsoften = 3,
  };

  // What a pick or a drag found, each kind in its own list.
  struct Collection {
    UniqueElementList<model::Edge> edges;
    UniqueElementList<model::Guide> guides;
    // Texts, linear dimensions and section planes.
    UniqueElementList<model::DrawingElement> annotations;
    // Groups and component instances of the active context.
    UniqueElementList<model::DrawingElement> elements;

    void Clear();
    bool IsEmpty() const;
  };

  void Activate(ToolContext& context) override;
  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override;
  void Cancel(ToolContext& context, CancelReason reason) override;
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override;
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

  Mode GetMode() const { return mode_; }
  bool IsDragging() const { return dragging_; }
  const Collection& Hovered() const { return hover_; }
  const Collection& Dragged() const { return drag_; }

 private:
  void Reset();
  void SetMode(Modifiers modifiers);
  [[nodiscard]] ToolVoidResult PickUnderPointer(ToolContext& context, cgmath::Point2<float> position);
  [[nodiscard]] ToolVoidResult CollectUnderPointer(ToolContext& context, cgmath::Point2<float> position);
  // Collects along the pointer's way from the last drag point, at most 6 pixels apart.
  [[nodiscard]] ToolVoidResult SampleDragTo(ToolContext& context, cgmath::Point2<float> position);
  ToolResult Erase(ToolContext& context, const Collection& collected);
  ToolResult ApplyEdgeMode(ToolContext& context, std::span<const model::Edge> edges);

  Collection hover_;
  Collection drag_;
  bool dragging_ = false;
  cgmath::Point2<float> last_drag_point_{};
  Mode mode_ = Mode::kErase;
  Mode chosen_mode_ = Mode::kErase;
  // The chosen mode before the last Ctrl or Alt toggle.
  Mode previous_mode_ = Mode::kErase;
};

}  // namespace tools
