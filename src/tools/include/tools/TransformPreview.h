// What the move, rotate, scale and flip tools share about their targets: the selection they act on, captured once
// with the editing context it lives in, and its outline, drawn under any candidate transform without touching the
// model until the gesture commits.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/DrawingElement.h"
#include "model/Entity.h"
#include "tools/EditContextStamp.h"
#include "tools/ElementOutline.h"
#include "tools/ToolContext.h"

namespace tools {

// Elements of the active context and one transform per copy, in the context's coordinates.
struct TransformGroup {
  std::vector<model::DrawingElement> elements;
  std::vector<cgmath::Affine3<double>> transforms;
};

class TransformPreview {
 public:
  // The selection of the active context becomes the targets; `grabbed` (a vertex the tool drags without it being
  // selected) moves with them.
  void Capture(ToolContext& context, const std::optional<model::Entity>& grabbed = std::nullopt);
  // After the tool's own commit: its revision and the selection it left do not make the targets stale.
  void Refresh(ToolContext& context);
  void Clear();
  // The context, its placement and the model are as captured and the selection has not changed since.
  bool IsCurrent(const ToolContext& context) const;
  // Records the outline under `transform` (world) with the overlay style the caller set. `whole` draws each
  // target complete, as a copy; otherwise the moving geometry is drawn with the edges that stretch to it.
  void Draw(viewport::ToolView& view, const cgmath::Affine3<double>& transform, bool whole) const;
  // The box the scale and flip tools put their grips on: in the context's axes, or with `oriented` in a single
  // group's or component's own axes (turned toward the camera when it faces it). False when it has no extent.
  bool ComputeTargetBox(viewport::ToolView& view, bool oriented);
  // Camera-facing targets would face otherwise than when the box was computed.
  bool CameraChanged(const viewport::ToolView& view) const;
  // The targets with the per-copy world transforms in the context's coordinates; a camera-facing component whose
  // placements under them differ from the others' (it turns to face the camera again) gets a group of its own.
  std::vector<TransformGroup> GroupCopyTransforms(const viewport::ToolView& view,
                                                  std::span<const cgmath::Affine3<double>> transforms) const;

  const std::vector<model::DrawingElement>& Targets() const { return targets_; }
  const EditContextStamp& Stamp() const { return stamp_; }
  // The world placement of the context the targets live in.
  const cgmath::Affine3<double>& ContextTransform() const { return context_transform_; }
  // A world transform in the coordinates of the context the targets live in.
  cgmath::Affine3<double> ToContext(const cgmath::Affine3<double>& world) const;
  // Maps the target box's coordinates to the world.
  const cgmath::Affine3<double>& TargetFrame() const { return target_frame_; }
  const cgmath::BBox3<double>& TargetBox() const { return target_box_; }

 private:
  EditContextStamp stamp_;
  std::optional<model::InstancePath> path_;
  cgmath::Affine3<double> context_transform_;
  std::vector<model::DrawingElement> targets_;
  std::vector<model::DrawingElement> seen_selection_;
  ElementOutline outline_;
  std::optional<camera::Camera> camera_;
  cgmath::Affine3<double> target_frame_;
  cgmath::BBox3<double> target_box_;
};

}  // namespace tools
