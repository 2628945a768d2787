// The extrude tool along an axis of the editing context: the direction an arrow key gives, and the preview of the
// face swept along it, which the tool builds itself since no plan exists for it.
#include <array>
#include <cmath>

#include "tools/ExtrudeTool.h"

namespace tools {

void ExtrudeTool::SetAxis(int32_t axis) {
  axis_ = axis;
  const bool edges = !extruded_edges_.empty();
  if (axis < 0) {
    direction_ = edges ? edge_direction_ : face_normal_;
    return;
  }
  const std::array columns{world_transform_.XAxis(), world_transform_.YAxis(), world_transform_.ZAxis()};
  const cgmath::Vector3<double> unit = cgmath::Normalized(columns[axis]);
  // Toward the face's front, so that a positive distance always pulls the face out.
  direction_ = !edges && cgmath::Dot(unit, face_normal_) < 0 ? -unit : unit;
}

void ExtrudeTool::PreviewAlongAxis() {
  preview_.reset();
  plan_.reset();
  if (std::abs(cgmath::Dot(direction_, face_normal_)) <= 1e-9) {
    message_ = "A face can't be extruded along its own plane. Press another arrow key.";
    return;
  }
  if (joined_ && distance_ < 0) {
    message_ = "A face joined to other faces can only be extruded outward along an axis.";
    return;
  }
  const std::vector<std::vector<cgmath::Point3<double>>> loops = extruded_face_->LoopPolygons(world_transform_);
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const cgmath::Vector3<double> side = cgmath::Normalized(loop[(i + 1) % loop.size()] - loop[i]);
      if (cgmath::Length(cgmath::Cross(side, direction_)) <= 1e-9) {
        message_ = "The face has a side along this axis. Press another arrow key.";
        return;
      }
    }
  }
  const cgmath::Vector3<double> offset = distance_ * direction_;
  model::ExtrusionPreview preview;
  std::vector<std::vector<cgmath::Point3<double>>>& moved = preview.polygons.emplace_back();
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    std::vector<cgmath::Point3<double>>& ring = moved.emplace_back();
    for (const cgmath::Point3<double>& point : loop) ring.push_back(point + offset);
  }
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const cgmath::Point3<double>& start = loop[i];
      const cgmath::Point3<double>& end = loop[(i + 1) % loop.size()];
      preview.polygons.push_back({{start, end, end + offset, start + offset}});
    }
  }
  preview_ = std::move(preview);
}

}  // namespace tools
