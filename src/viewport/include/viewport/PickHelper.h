// Picking for one tool: the elements under a screen point, best first, and the elements a screen rectangle
// selects, all within the tool's editing path.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "viewport/PickResult.h"
#include "viewport/ViewportError.h"

namespace viewport {

class ToolView;

// A rectangle in float pixels of the view: the smaller corner and a size.
struct PickRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

class PickHelper {
 public:
  // `view` may be null, which fails every pick with code 3; `path` is the editing path, without a leaf.
  PickHelper(ToolView* view, model::InstancePath path);
  PickHelper(PickHelper&&) noexcept;
  PickHelper& operator=(PickHelper&&) noexcept;
  ~PickHelper();

  // Replaces the results with what lies within `aperture` pixels of `point` (faces exactly under it) and returns
  // their number; a failed pick leaves none. Binding and projection errors come back unchanged.
  [[nodiscard]] std::expected<uint64_t, ViewportError> Pick(cgmath::Point2<float> point, float aperture);
  uint64_t ResultCount() const;
  std::optional<model::InstancePath> FirstResult() const;
  std::optional<model::InstancePath> ResultPathAt(uint64_t index) const;
  std::optional<model::DrawingElement> ResultAt(uint64_t index) const;
  std::optional<double> HitDistanceAt(uint64_t index) const;

  // The elements the rectangle selects, ascending by id: wholly inside for a window, touching for `crossing`.
  // Leaves the point-pick results alone.
  [[nodiscard]] std::expected<std::vector<model::DrawingElement>, ViewportError> PickRectangle(const PickRect& rect,
                                                                                               bool crossing);

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace viewport
