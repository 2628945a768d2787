// What a screen rectangle selects in window or crossing mode: elements of the editing context, or the group or
// component instance of the context that holds what was tested deeper down.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <vector>

#include "detail/QueryScene.h"
#include "detail/ViewFilter.h"
#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "viewport/PickHelper.h"
#include "viewport/Projection.h"
#include "viewport/ViewportError.h"

namespace viewport::detail {

struct ScreenRectangle {
  const Projection* projection = nullptr;
  bool crossing = false;
  PickRect rect;

  // Window: both ends at least 2e-9 in front of the eye and on the rectangle, bounds included. Crossing: the part
  // of the segment at least 2e-9 in front of the eye touches the rectangle.
  [[nodiscard]] bool TestSegment(cgmath::Point3<double> a, cgmath::Point3<double> b) const;
};

// The tested parts, folded per selected element: all parts inside for a window, any part touching for crossing.
class RectangleSelection {
 public:
  RectangleSelection(const model::InstancePath& helper_path, bool crossing)
      : helper_steps_(helper_path.GetSteps().size()), crossing_(crossing) {}

  // Records `element` under `path`, or the step of `path` just below the helper's path when `path` is deeper.
  void Add(const model::InstancePath& path, const model::Entity& element, bool inside);
  void AddPathLeaf(const model::InstancePath& path, bool inside);
  // The elements whose parts passed, ascending by id.
  [[nodiscard]] std::vector<model::DrawingElement> Selected() const;

 private:
  struct Node {
    model::DrawingElement element;
    bool inside = false;
  };
  size_t helper_steps_;
  bool crossing_;
  std::map<uint64_t, Node> nodes_;
};

// `scene` must be bound to `helper_path`. Code 3 "rectangle bounds are invalid" for a non-finite corner or a
// negative size, and the projection's error when none can be made.
[[nodiscard]] std::expected<std::vector<model::DrawingElement>, ViewportError> PickInRectangle(
    const QueryScene& scene, const ViewFilter& view, const model::InstancePath& helper_path, const PickRect& rect,
    bool crossing);

}  // namespace viewport::detail
