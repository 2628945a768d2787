// The last checks before a plan is made: new faces that collapse, are not valid polygons or turn a reshaped face
// over, and new faces that cut through existing faces or through each other.
#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "core/detail/FaceIndex.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "extrusion/detail/PolygonCuts.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/StopCheck.h"

namespace model::detail::extrusion {

namespace {

// How far a new face's box is grown before boxes are compared: faces that nearly touch are still tested.
constexpr double kNewFaceBoxReach = 1e-7;

std::unexpected<ModelError> Refuse(const char* message) {
  return std::unexpected(ModelError::Geometry(message));
}

// Strict comparisons, so boxes that share only a face, edge or corner are not apart and still go
// on to the polygon test.
bool BoxesApart(const BBox3& a, const BBox3& b) {
  return a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
         b.min.z > a.max.z;
}

}  // namespace

// The order of the checks matters: ValidatePolygon refuses a face without loops, so the normal
// comparison further down can take the front loop of every new face.
std::expected<void, ModelError> ExtrudeFacesPlanner::CheckNewFaces() const {
  for (const NewFace& face : new_faces) {
    if (StopRequested()) return std::unexpected(StoppedError());
    // Taking vertices out of the loops can leave too few keys: a triangle that loses a detour
    // vertex has two left.
    if (std::ranges::any_of(face.loops, [](const KeyLoop& loop) { return loop.size() < 3; })) {
      return Refuse("The distance is too large: a face around the extrusion would disappear.");
    }
    if (!ValidatePolygon(LoopPositions(face.loops))) {
      return Refuse("Extrude would make an invalid face; try a smaller distance.");
    }
  }
  // Each entry pairs an index into new_faces with the existing face it replaces. The old loops go
  // through `transform` first, so that both normals are compared in the same space.
  for (const auto& [index, face] : replaced_faces) {
    const PolygonSet before = FaceLoopPolygons(state, face, transform);
    const std::optional<Vector3> normal_before =
        before.empty() ? std::nullopt : geometry::PolygonNormal(before.front());
    const std::optional<Vector3> normal_after = geometry::PolygonNormal(LoopPositions(new_faces[index].loops).front());
    // A missing normal on either side refuses too, as does a right angle. Normals (0, 0, 1) before
    // and (0, 0, -1) after give -1: the outer loop now winds the other way.
    if (!normal_before || !normal_after || Dot(*normal_before, *normal_after) <= 0) {
      return Refuse("The distance is too large: a face around the extrusion would turn inside out.");
    }
  }
  return {};
}

// Tests new faces against the existing faces that stay, then against each other. `polygons[i]` and
// `boxes[i]` belong to `new_faces[i]` throughout.
std::expected<void, ModelError> ExtrudeFacesPlanner::CheckCollisions() const {
  const std::set<EntityId> excluded = RemovedFaces();
  std::vector<PolygonSet> polygons;
  std::vector<BBox3> boxes;
  polygons.reserve(new_faces.size());
  boxes.reserve(new_faces.size());
  const Vector3 reach{kNewFaceBoxReach, kNewFaceBoxReach, kNewFaceBoxReach};
  for (const NewFace& face : new_faces) {
    polygons.push_back(LoopPositions(face.loops));
    const BBox3 bounds = PolygonsBounds(polygons.back());
    boxes.push_back({bounds.min - reach, bounds.max + reach});
  }

  const FaceIndex& index = state.GetFaceIndex(context);
  for (size_t i = 0; i < new_faces.size(); ++i) {
    if (StopRequested()) return std::unexpected(StoppedError());
    // The box is in the space of the new faces, so `inverse` goes along with the query, and the
    // loops found are brought over with `transform` before the test.
    for (const EntityId candidate : index.FindFacesInBox(boxes[i], inverse)) {
      if (excluded.contains(candidate)) continue;
      PolygonSet loops = index.PolygonsOf(candidate);
      for (std::vector<Point3>& loop : loops) {
        for (Point3& point : loop) point = transform(point);
      }
      // Faces that merely share an edge pass, since PolygonsIntersect ignores a cut that runs
      // along both boundaries.
      if (PolygonsIntersect(polygons[i], loops)) {
        return Refuse("Extrude would run into other geometry; try a smaller distance.");
      }
    }
  }

  // A sweep along x: only faces whose boxes overlap reach the polygon test.
  std::vector<size_t> by_min_x(new_faces.size());
  std::iota(by_min_x.begin(), by_min_x.end(), size_t{0});
  // Only the indices are sorted; the boxes and polygons stay in the order of new_faces.
  std::ranges::sort(by_min_x, {}, [&](size_t i) { return boxes[i].min.x; });
  for (size_t j = 0; j < by_min_x.size(); ++j) {
    if (StopRequested()) return std::unexpected(StoppedError());
    const size_t l = by_min_x[j];
    for (size_t k = j + 1; k < by_min_x.size(); ++k) {
      const size_t m = by_min_x[k];
      // Later boxes start no further left, so none of them can reach this one either: if box l
      // ends at x = 2 and the next starts at 3, the rest start at 3 or beyond.
      if (boxes[l].max.x < boxes[m].min.x) break;
      if (BoxesApart(boxes[l], boxes[m])) continue;
      if (PolygonsIntersect(polygons[l], polygons[m])) {
        return Refuse("The extruded faces would run into each other; try a smaller distance.");
      }
    }
  }
  return {};
}

}  // namespace model::detail::extrusion
