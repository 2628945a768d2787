// Closed shells of planar faces: whether a face list closes up with consistent orientation, and where a point lies
// against it. Both search through spatial indexes, so shells of a hundred thousand faces stay affordable.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/BoxTree.h"
#include "model/ModelError.h"

namespace model::detail::extrusion {

// Refuses the first face that ValidatePolygon refuses, with its error. Then every edge is split at every shell point
// within kPlanarTolerance of it (points closer than kPlanarTolerance are one point, the first listed), and every
// resulting stretch must be used exactly twice, once in each direction: otherwise "extrusion intersecting cuts
// require a closed, consistently oriented shell".
[[nodiscard]] std::expected<void, ModelError> CheckClosedShell(std::span<const PolygonSet> shell);

enum class ShellSide : uint8_t { kOutside = 0, kInside = 1, kOnSurface = 2 };

// Classifies points against one shell: built once, it answers every point from a box tree of the faces. The shell
// and its frames (one per face, as MakePolygonFrame builds them) must outlive the classifier.
class ShellClassifier {
 public:
  ShellClassifier(std::span<const PolygonSet> shell, std::span<const Plane> frames);

  // kOnSurface when the point lies within kPlanarTolerance of a face's plane and on the face's boundary or inside
  // it. Otherwise the parity of the faces hit by the first of six fixed rays that neither runs in a face's plane nor
  // hits a face boundary; when every ray does, "extrusion cannot classify a degenerate solid intersection".
  [[nodiscard]] std::expected<ShellSide, ModelError> Classify(const cgmath::Point3<double>& point) const;

 private:
  static constexpr size_t kRayCount = 6;

  std::span<const PolygonSet> shell_;
  std::span<const Plane> frames_;
  // Over the faces' FaceReach boxes.
  geometry::BoxTree tree_;
  // Per ray, the faces whose planes it runs parallel to: they abandon the ray when the point lies in their plane,
  // wherever the face itself is.
  std::array<std::vector<size_t>, kRayCount> parallel_faces_;
};

// One classification with a classifier built for it; callers classifying many points keep a ShellClassifier.
[[nodiscard]] std::expected<ShellSide, ModelError> ClassifyPointInShell(std::span<const PolygonSet> shell,
                                                                        std::span<const Plane> frames,
                                                                        const cgmath::Point3<double>& point);

}  // namespace model::detail::extrusion
