// The placement tool behind Paste: a captured snapshot follows the snapped pointer as a dashed preview, anchored at
// one of its points, and a click pastes it there in one named operation, selects the new elements and hands back
// to the Select tool. It works only between a start and the end of that placement.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/EntitySnapshot.h"
#include "model/PasteUse.h"
#include "tools/ClickTracker.h"
#include "tools/EditContextStamp.h"
#include "tools/Tool.h"
#include "viewport/InputPoint.h"

namespace tools {

struct PlacementRequest {
  // The point of the snapshot, in its own coordinates, that follows the pointer; without one the lowest corner of
  // its box does.
  std::optional<cgmath::Point3<double>> anchor;
  std::string operation_name = "Paste";
  std::string prompt = "Click to place.";
  // A snapshot placed once may be used up by its paste (see model::PasteUse).
  model::PasteUse use = model::PasteUse::kRepeatable;
};

class PasteTool final : public Tool {
 public:
  // Places `snapshot`, whose coordinates `base` carries into the world, starting with the pointer at `pointer`.
  void Start(ToolContext& context, model::EntitySnapshot snapshot, const cgmath::Affine3<double>& base,
             cgmath::Point2<float> pointer, PlacementRequest request);
  bool HasSnapshot() const { return snapshot_.has_value(); }

  void Deactivate(ToolContext& context) override { Reset(context.view); }
  void Suspend(ToolContext&) override {}
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  std::string_view Instruction() const override { return request_.prompt; }
  std::optional<ToolKind> ToolAfterCancel(CancelReason) const override { return ToolKind::kSelect; }
  void Cancel(ToolContext& context, CancelReason) override { Reset(context.view); }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;
  ToolResult OnKeyUp(ToolContext& context, Key key, Modifiers modifiers) override;

 private:
  void Reset(viewport::ToolView& view);
  // The preview moved by `offset` (world), camera-facing parts turned toward the view's camera.
  std::vector<cgmath::Point3<double>> PlacePreview(const viewport::ToolView& view,
                                                   const cgmath::Vector3<double>& offset) const;
  // Whether a placement runs in the context it started in; resets when it no longer does.
  bool IsPlacing(const ToolContext& context, viewport::ToolView& view);

  PlacementRequest request_;
  std::optional<model::EntitySnapshot> snapshot_;
  cgmath::Affine3<double> base_;
  std::vector<cgmath::Point3<double>> preview_points_;
  std::vector<model::EntitySnapshot::FacingRun> facing_runs_;
  viewport::InputPoint anchor_;
  viewport::InputPoint input_;
  cgmath::Point2<float> last_pointer_{};
  ClickTracker clicks_;
  bool shift_lock_ = false;
  EditContextStamp stamp_;
  std::optional<model::InstancePath> path_;
  // The paste's records land in memory made ready while the tool waits for the click.
  model::RecordRoom room_;
};

}  // namespace tools
