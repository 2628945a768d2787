// The face an input point keeps from its solve: the face under the pointer, while the final position is on it or
// in front of it.
#pragma once

#include <optional>

#include "detail/Candidate.h"
#include "detail/InputPointData.h"
#include "foundation/cgmath/Point.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Made by the solver for one solve; holds references only and must not outlive it. `face` is the nearest On Face
// candidate under the pointer, or nothing.
class UpdateKeptFace {
 public:
  UpdateKeptFace(InputPointData& data, const ToolView& view, const std::optional<Candidate>& face)
      : data_(data), view_(view), face_(face) {}

  // Sets the kept face for the final `position`: kept when the position lies on the face's plane, or does not lie
  // behind the face's depth beyond 1e-7 of its distance from the eye.
  void operator()(const cgmath::Point3<double>& position) const;

 private:
  InputPointData& data_;
  const ToolView& view_;
  const std::optional<Candidate>& face_;
};

}  // namespace viewport::detail
