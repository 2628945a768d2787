// Face triangulation for drawing: loops projected onto the face's plane and split by the foundation's triangulator,
// with a retry on loops rebuilt from the topology.
#include "drawing/scene/TriangulateFace.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

#include "foundation/geometry/PlaneProjection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/Triangulate.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/StopCheck.h"
#include "model/Vertex.h"
#include "scene/detail/CornerEveryVertex.h"
#include "scene/detail/TriangulateInto.h"

namespace drawing {
namespace {

using Point3d = cgmath::Point3<double>;
using Vector3d = cgmath::Vector3<double>;
using FaceLoops = std::vector<std::vector<Point3d>>;

std::string FaceIdText(const model::Face& face) {
  return std::to_string(face.GetId().GetValue());
}

SceneError DegenerateNormalError(const model::Face& face) {
  return {SceneError::kInvalidInput, "face " + FaceIdText(face) + " has a degenerate normal"};
}

// Only the first loop decides the normal, so it must be the outer one; holes play no part. No
// loops, or a first loop without a polygon normal, give the degenerate normal error.
std::expected<Vector3d, SceneError> OuterLoopNormal(const model::Face& face, const FaceLoops& loops) {
  if (loops.empty()) return std::unexpected(DegenerateNormalError(face));
  const std::optional<Vector3d> normal = geometry::PolygonNormal(loops.front());
  if (!normal) return std::unexpected(DegenerateNormalError(face));
  return *normal;
}

// A point whose neighbours coincide is the tip of a spike out and back: drop it with its repeated neighbour, and
// search again from the start, until none is left or the loop is down to three points.
void RemoveSpikes(std::vector<Point3d>& loop) {
  while (loop.size() > 3) {
    const size_t size = loop.size();
    std::optional<size_t> tip;
    // Index 0 is tried last, as k equal to size wraps to it. In the loop A B C B D the tip is C at
    // index 2; C and the B after it go, leaving A B D.
    for (size_t k = 1; k <= size && !tip; ++k) {
      const size_t i = k % size;
      if (loop[(i + size - 1) % size] == loop[(i + 1) % size]) tip = i;
    }
    if (!tip) return;
    const size_t next = (*tip + 1) % size;
    // The higher index goes first so that the lower one stays valid. The two need not be adjacent:
    // with five points and the tip at 4, next wraps to 0, and 4 is erased before 0.
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(std::max(*tip, next)));
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(std::min(*tip, next)));
  }
}

// Axes of the face's plane, with v made as n cross u. For a unit normal, u cross v gives the
// normal back, so counter-clockwise in the projection is counter-clockwise about the normal.
struct PlaneBasis {
  Vector3d u;
  Vector3d v;
};

std::expected<PlaneBasis, SceneError> ProjectionBasis(const model::Face& face, const Vector3d& n) {
  // The helper axis must not run along n, or the cross product vanishes. A unit n with x below 0.9
  // leaves u at least about 0.43 long; otherwise the y axis serves. For n = (0, 0, 1), u is (0, 1,
  // 0) and v is (-1, 0, 0).
  const Vector3d helper = std::abs(n.x) < 0.9 ? Vector3d{1, 0, 0} : Vector3d{0, 1, 0};
  const Vector3d u = cgmath::Cross(n, helper);
  const double length = cgmath::Length(u);
  // The finite test is needed beside the length test because a NaN length compares false with
  // 1e-12 and would pass it.
  if (!std::isfinite(length) || length <= 1e-12) {
    return std::unexpected(
        SceneError{SceneError::kInvalidInput, "face " + FaceIdText(face) + " has no projection basis"});
  }
  const Vector3d unit_u = u / length;
  return PlaneBasis{unit_u, cgmath::Cross(n, unit_u)};
}

// A lone triangle is wound directly unless it is too thin to trust its sign: then false, and `indices` unchanged.
bool LoneTriangleIndices(const geometry::Ring& ring, std::vector<uint32_t>& indices) {
  const cgmath::Point2<double> e1 = ring[1] - ring[0];
  const cgmath::Point2<double> e2 = ring[2] - ring[0];
  const cgmath::Point2<double> e3 = ring[2] - ring[1];
  const double cross = e1.x * e2.y - e1.y * e2.x;
  const double longest = std::max({e1.x * e1.x + e1.y * e1.y, e2.x * e2.x + e2.y * e2.y, e3.x * e3.x + e3.y * e3.y});
  // The cross product is twice the signed area and is held against the longest squared side, so
  // the test does not depend on scale. With a longest side of 10 the limit is 1e-4, a height of
  // 1e-5 over that side. Three equal points give 0 against 0 and return false too.
  if (std::abs(cross) <= 1e-6 * longest) return false;
  // Both orders come out counter-clockwise in the projection: a positive cross keeps the ring's
  // order, starting at point 1, and a negative one reverses it.
  if (cross > 0) {
    indices.assign({1, 2, 0});
  } else {
    indices.assign({1, 0, 2});
  }
  return true;
}

SceneError StoppedSceneError() {
  return {SceneError::kStopped, model::StoppedError().message};
}

// The loops' points into `result`'s vertices and their triangles into its indices; `rings` holds their projections.
std::expected<void, SceneError> ProjectAndTriangulate(const FaceLoops& loops, const PlaneBasis& basis,
                                                      TriangulatedFace& result, std::vector<geometry::Ring>& rings) {
  // Cleared here because a retry runs this again on the same result.
  result.vertices.clear();
  result.indices.clear();
  // The rings only grow, so their memory serves later faces; the span below ends at this face's
  // loop count and keeps rings left from a larger face out.
  if (rings.size() < loops.size()) rings.resize(loops.size());
  const auto project = geometry::PlaneProjection::AboutFirstPoint(loops, basis.u, basis.v);
  for (size_t k = 0; k < loops.size(); ++k) {
    geometry::Ring& ring = rings[k];
    ring.clear();
    ring.reserve(loops[k].size());
    // Vertices follow one another loop by loop, which is the numbering the triangle indices use:
    // after an outer loop of 4 points, a hole of 3 has vertices 4 to 6.
    for (const Point3d& p : loops[k]) {
      ring.push_back(project(p));
      result.vertices.push_back(p);
    }
  }
  const std::span<const geometry::Ring> projected(rings.data(), loops.size());
  if (projected.size() == 1 && projected.front().size() == 3 &&
      LoneTriangleIndices(projected.front(), result.indices)) {
    return {};
  }
  auto indices = geometry::TriangulatePolygonUnlessStopped(projected);
  // No value means a stop was requested. A triangulation that found nothing arrives as an empty
  // list instead, which the caller takes as the sign to retry.
  if (!indices) return std::unexpected(StoppedSceneError());
  result.indices = std::move(*indices);
  return {};
}

// The loops as the topology has them: each edge use's start vertex, a vertex kept only at its first visit.
FaceLoops TopologyLoops(const model::Face& face) {
  FaceLoops loops;
  for (const model::Loop& loop : face.GetLoops()) {
    std::vector<Point3d>& points = loops.emplace_back();
    std::unordered_set<uint64_t> seen;
    for (const model::EdgeUse& use : loop.GetEdgeUses()) {
      const model::Vertex start = use.GetStart();
      // Repeats are told by vertex id, not position, and within one loop only: two vertices at the
      // same point both stay, and a vertex shared by two loops appears in each.
      if (seen.insert(start.GetId().GetValue()).second) points.push_back(start.GetPosition());
    }
  }
  return loops;
}

std::string LoopSizesText(const FaceLoops& loops) {
  std::string text;
  for (const std::vector<Point3d>& loop : loops) {
    if (!text.empty()) text += ',';
    text += std::to_string(loop.size());
  }
  return text;
}

// Whatever winding the triangulator gave, the first triangle turns counter-clockwise about the normal and the
// others turn with it.
void WindAboutNormal(const std::vector<Point3d>& vertices, const Vector3d& n, std::vector<uint32_t>& indices) {
  // Reads the first three indices unchecked, so the caller must first make sure that the list
  // holds whole triangles and that its indices are in range.
  const Point3d& a = vertices[indices[0]];
  const Point3d& b = vertices[indices[1]];
  const Point3d& c = vertices[indices[2]];
  if (cgmath::Dot(cgmath::Cross(b - a, c - a), n) >= 0) return;
  // Swapping the last two corners reverses a triangle and keeps its first corner: 1, 2, 0 becomes
  // 1, 0, 2.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
}

}  // namespace

namespace detail {

// Normal and basis come from the loops before spikes are removed, and the retry keeps both. The
// scratch is reused between faces and on success also carries this face's smooth uses and loop
// sizes out. An error before triangulation leaves the result untouched; a later one can leave it
// partly filled.
std::expected<void, SceneError> TriangulateFaceInto(const model::Face& face, TriangulatedFace& result,
                                                    TriangulationScratch& scratch) {
  // Each face is an item of the long loops over a model's faces.
  if (model::StopRequested()) return std::unexpected(StoppedSceneError());
  scratch.smooth_uses.clear();
  FaceLoops loops = face.LoopPolygons(cgmath::Affine3<double>(), scratch.smooth_uses);
  if (loops.empty()) return std::unexpected(DegenerateNormalError(face));
  for (const std::vector<Point3d>& loop : loops) {
    if (loop.size() < 3) {
      return std::unexpected(
          SceneError{SceneError::kInvalidInput, "face has fewer than three distinct render vertices"});
    }
  }
  const std::expected<Vector3d, SceneError> normal = OuterLoopNormal(face, loops);
  if (!normal) return std::unexpected(normal.error());
  const std::expected<PlaneBasis, SceneError> basis = ProjectionBasis(face, *normal);
  if (!basis) return std::unexpected(basis.error());
  for (std::vector<Point3d>& loop : loops) RemoveSpikes(loop);

  result.normal = *normal;
  auto made = ProjectAndTriangulate(loops, *basis, result, scratch.rings);
  // Only an empty triangulation is retried; a stop leaves made without a value and goes straight
  // to the error return.
  if (made && result.indices.empty()) {
    loops = TopologyLoops(face);
    made = ProjectAndTriangulate(loops, *basis, result, scratch.rings);
  }
  if (!made) return std::unexpected(std::move(made.error()));
  if (result.indices.empty() || result.indices.size() % 3 != 0) {
    return std::unexpected(SceneError{
        SceneError::kTriangulation,
        "failed to triangulate face " + FaceIdText(face) + " with loop sizes [" + LoopSizesText(loops) + "]"});
  }
  // Must come before the winding step, which looks vertices up by these indices without a check.
  const bool in_range = std::ranges::all_of(result.indices, [&](uint32_t i) { return i < result.vertices.size(); });
  if (!in_range) {
    return std::unexpected(SceneError{SceneError::kTriangulation,
                                      "triangulation produced an invalid vertex for face " + FaceIdText(face)});
  }
  WindAboutNormal(result.vertices, result.normal, result.indices);
  // Taken from the loops that were triangulated last, so after a retry the sizes still add up to
  // the number of vertices in the result.
  scratch.loop_sizes.clear();
  for (const std::vector<Point3d>& loop : loops) scratch.loop_sizes.push_back(loop.size());
  return {};
}

}  // namespace detail

std::expected<TriangulatedFace, SceneError> TriangulateFace(const model::Face& face) {
  TriangulatedFace result;
  detail::TriangulationScratch scratch;
  if (auto made = detail::TriangulateFaceInto(face, result, scratch); !made) return std::unexpected(made.error());
  return result;
}

std::expected<TriangulatedFace, SceneError> TriangulateFaceAtEveryVertex(const model::Face& face) {
  TriangulatedFace result;
  detail::TriangulationScratch scratch;
  if (auto made = detail::TriangulateFaceInto(face, result, scratch); !made) return std::unexpected(made.error());
  // The sizes must come from the same call that filled the result, as they divide its vertices
  // into loops.
  detail::CornerEveryLoopVertex(scratch.loop_sizes, result);
  return result;
}

// Uses the first loop before any spike removal, as triangulation does, but checks neither for a
// stop nor for loops of fewer than three points.
std::expected<cgmath::Vector3<double>, SceneError> FaceRenderNormal(const model::Face& face) {
  return OuterLoopNormal(face, face.LoopPolygons(cgmath::Affine3<double>()));
}

}  // namespace drawing
