// The flip tool: mirrors the selection, or a mirrored copy of it, about a plane. It offers the mid-planes of the
// selection's box along its three axes and the plane of a face under the pointer; a click on one mirrors at once,
// a drag slides the plane along its normal first. The arrow keys mirror about the red, green or blue mid-plane.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/cgmath/Point.h"
#include "tools/ClickTracker.h"
#include "tools/Tool.h"
#include "tools/TransformPreview.h"
#include "viewport/InputPoint.h"

namespace tools {

class FlipTool final : public Tool {
 public:
  // The planes a handle stands for: the box's mid-planes, then the plane of a face.
  static constexpr int32_t kNoPlane = -1;
  static constexpr int32_t kFacePlane = 3;

  void Deactivate(ToolContext& context) override;
  void Suspend(ToolContext& context) override { Reset(context.view); }
  void Draw(ToolContext& context) override;
  ToolStatus Status() const override;
  bool IsCopyMode() const override { return copy_; }
  void Cancel(ToolContext& context, CancelReason) override { Reset(context.view); }
  ToolResult OnLeftButtonDown(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnLeftButtonUp(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnPointerMove(ToolContext& context, Modifiers modifiers, cgmath::Point2<float> position) override;
  ToolResult OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers modifiers) override;

  int32_t ChosenPlane() const { return chosen_plane_; }
  // The corners of the handle of `plane`, in order round it, in the world.
  std::array<cgmath::Point3<double>, 4> PlaneQuad(int32_t plane) const;

 private:
  void Reset(viewport::ToolView& view);
  bool EnsureTargets(ToolContext& context);
  void SelectAxisPlane(int32_t plane);
  void TrackPointer(ToolContext& context, cgmath::Point2<float> position);
  std::optional<double> LineParameterAtPointer(const viewport::ToolView& view, const cgmath::Point3<double>& point,
                                               const cgmath::Vector3<double>& direction,
                                               cgmath::Point2<float> position) const;
  cgmath::Affine3<double> Mirror() const;
  ToolResult Apply(ToolContext& context);

  TransformPreview preview_;
  bool captured_ = false;
  int32_t chosen_plane_ = kNoPlane;
  cgmath::Point3<double> plane_point_{};
  cgmath::Vector3<double> plane_normal_{0, 0, 1};
  cgmath::Point3<double> drag_start_{};
  cgmath::Point3<double> press_hit_{};
  double press_parameter_ = 0;
  ClickTracker clicks_;
  bool copy_ = false;
  bool model_axes_ = false;
  viewport::InputPoint input_;
};

}  // namespace tools
