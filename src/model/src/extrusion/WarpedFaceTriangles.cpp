// A moved face that does not stay flat becomes triangles. They are found on the unmoved face, whose loops are flat,
// and carried to the moved copies, so every triangle keeps the face's own vertices and holes.
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/Triangulate.h"
#include "model/StopCheck.h"

namespace model::detail::extrusion {

// Unmoved positions decide which three keys form a triangle; moved positions only test that the
// triangle still faces along info.normal. No new vertex is made.
std::expected<void, ModelError> ExtrudeFacesPlanner::TriangulateWarpedFace(const FaceInfo& info,
                                                                           std::span<const KeyLoop> moved_loops,
                                                                           bool flipped) {
  // Group -1 names the existing vertex, so this gives the position before the move even for a
  // moved key.
  const auto unmoved = [&](const VertexKey& key) { return KeyPosition({key.vertex, -1}); };
  PolygonSet unmoved_loops;
  // Runs parallel to the points of all loops laid end to end, because the triangle indices count
  // that way: with an outer loop of 4 and a hole of 3, index 5 is the hole's second key.
  std::vector<VertexKey> keys;
  std::set<EdgeKey> boundary_edges;
  for (const KeyLoop& loop : moved_loops) {
    std::vector<Point3>& points = unmoved_loops.emplace_back();
    for (size_t j = 0; j < loop.size(); ++j) {
      points.push_back(unmoved(loop[j]));
      keys.push_back(loop[j]);
      boundary_edges.insert(MakeEdgeKey(loop[j], loop[(j + 1) % loop.size()]));
    }
  }
  const Plane frame = MakePolygonFrame(unmoved_loops);
  std::vector<geometry::Ring> rings;
  for (const std::vector<Point3>& loop : unmoved_loops) {
    geometry::Ring& ring = rings.emplace_back();
    for (const Point3& point : loop) ring.push_back(frame.Project(point));
  }
  const auto triangulated = geometry::TriangulatePolygonUnlessStopped(rings);
  // An empty result means the work was stopped, which is reported apart from a failed split.
  if (!triangulated) return std::unexpected(StoppedError());
  const std::vector<uint32_t>& indices = *triangulated;
  const auto split_failed = [] {
    return std::unexpected(ModelError::Geometry("Extrude can't split a warped face into triangles."));
  };
  if (indices.empty() || indices.size() % 3 != 0) return split_failed();

  for (size_t t = 0; t < indices.size(); t += 3) {
    KeyLoop triangle{keys[indices[t]], keys[indices[t + 1]], keys[indices[t + 2]]};
    const std::vector<Point3> flat{unmoved(triangle[0]), unmoved(triangle[1]), unmoved(triangle[2])};
    const std::optional<Vector3> normal = geometry::PolygonNormal(flat);
    if (!normal) return split_failed();
    // Winds the triangle along info.normal before the move, so a negative dot product afterwards
    // can only come from the move itself.
    if (Dot(*normal, info.normal) < 0) std::swap(triangle[1], triangle[2]);
    const std::optional<Vector3> moved_normal = geometry::PolygonNormal(LoopPositions({&triangle, 1}).front());
    // Zero is refused too: a triangle standing at right angles to the old face counts as turned.
    if (!moved_normal || Dot(*moved_normal, info.normal) <= 0) {
      return std::unexpected(ModelError::Geometry("The distance is too large: a face would turn inside out."));
    }
    for (size_t j = 0; j < 3; ++j) {
      const EdgeKey edge = MakeEdgeKey(triangle[j], triangle[(j + 1) % 3]);
      // A side missing from the loops is a diagonal. A quad's two triangles have six sides: four
      // are boundary, and the other two are one diagonal, which the set keeps once.
      if (!boundary_edges.contains(edge)) soft_edges.insert(edge);
    }
    // Reverses the winding only now, since the tests above need it along info.normal; edge keys
    // ignore direction.
    if (flipped) std::swap(triangle[0], triangle[2]);
    new_faces.push_back({.loops = {std::move(triangle)}, .record = info.record, .reported = true});
  }
  return {};
}

}  // namespace model::detail::extrusion
