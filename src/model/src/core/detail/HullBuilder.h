// The incremental 3D convex hull of one point span, verified against every point before it is trusted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/FlatMap.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

// A face plane: the points p with normal · p = offset.
struct HullPlane {
  cgmath::Vector3<double> normal;
  double offset = 0.0;
};

// A triangle of the hull over point indices a, b, c. Its unit normal points away from the builder's interior point.
// Faces are never removed, only set dead.
struct HullFace {
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t c = 0;
  cgmath::Vector3<double> normal;
  double offset = 0.0;
  // While the builder keeps neighbours: the live face across each edge a→b, b→c, c→a.
  uint64_t across[3] = {0, 0, 0};
  // The points outside this face that it was the first live face to see.
  std::vector<uint64_t> conflicts;
  bool live = true;
  uint64_t visit_stamp = 0;
};

// The points of a tree node as offsets from its centre: along a unit axis within [low, high], and at most `radius`
// away from that axis. A negative radius marks a node without an axis.
struct PointSlab {
  cgmath::Vector3<double> axis;
  double low = 0.0;
  double high = 0.0;
  double radius = -1.0;
};

// A node of the box tree over the builder's points: the box of the points at positions [first, end) of the tree's
// permuted copy of them. The left child is always the next node.
struct PointTreeNode {
  cgmath::Vector3<double> centre;
  cgmath::Vector3<double> half_extents;
  PointSlab slab;
  uint64_t first = 0;
  uint64_t end = 0;
  uint64_t right = 0;
};

// Builds the hull once. Every failure (degenerate or wrongly turned faces, a surface that does not close, a point
// left outside a face, all points within the tolerance of one another) makes Build return nothing; callers then
// fall back to the points themselves.
class HullBuilder {
 public:
  // The points must outlive the builder.
  explicit HullBuilder(std::span<const cgmath::Point3<double>> points);

  // The hull's vertices in ascending index order: a segment's two ends and a flat set's polygon corners are the
  // hull too. Call once.
  [[nodiscard]] std::optional<std::vector<cgmath::Point3<double>>> Build();
  // A full three-dimensional hull was built and verified.
  bool IsThreeDimensional() const { return three_dimensional_; }
  // Every step kept each directed edge paired, so the faces' neighbours were followed throughout.
  bool KeptNeighbours() const { return keeps_neighbours_; }
  // The planes of the live faces, in face order.
  std::vector<HullPlane> LivePlanes() const;

 private:
  using DirectedEdge = std::pair<uint64_t, uint64_t>;
  struct DirectedEdgeHash {
    size_t operator()(const DirectedEdge& edge) const noexcept {
      return std::hash<uint64_t>{}(edge.first * 0x9E3779B97F4A7C15ull ^ edge.second);
    }
  };
  // A directed edge of a face the eye point sees, with the face across it while the builder keeps neighbours.
  struct SeenEdge {
    DirectedEdge edge;
    uint64_t across = 0;
  };
  struct Simplex {
    int dimension = 1;
    uint64_t s[4] = {0, 0, 0, 0};
  };

  Simplex FindInitialSimplex() const;
  std::vector<cgmath::Point3<double>> SegmentHull(uint64_t s0, uint64_t s1) const;
  std::vector<cgmath::Point3<double>> PlanarHull(uint64_t s0, uint64_t s1, uint64_t s2) const;
  bool AddFace(uint64_t a, uint64_t b, uint64_t c);
  void AssignConflicts(std::span<const uint64_t> points, uint64_t start_face);
  std::optional<uint64_t> NextPendingFace();
  bool AddEyePoint(uint64_t face);
  // The face across edge j of the face, if it is known: the neighbour while they are kept, else the last face made
  // with the opposite directed edge.
  std::optional<uint64_t> FaceAcross(uint64_t face, int j) const;
  // Each horizon vertex starts one horizon edge and ends one, so the new faces pair up around the eye point.
  bool IsSimpleHorizon(std::span<const SeenEdge> horizon);
  // Links the new faces, made from the horizon in order from `first_face`, to each other and to the faces outside.
  void LinkCone(std::span<const SeenEdge> horizon, uint64_t first_face);
  void LinkTetrahedron();
  // Keeps the last face of each directed edge from here on instead of neighbours: a step that might pair an edge
  // twice or leave it alone cannot be followed by neighbours alone.
  void KeepLastFacesFromNow();
  bool ClosesByNeighbours() const;
  std::optional<std::vector<cgmath::Point3<double>>> ExtractVertices();
  // The live faces close, each directed edge once with its opposite, proved by the last face made with each edge:
  // two live faces sharing a directed edge cannot both be its last, and a last face holds the edge. False proves
  // nothing; ClosesBySortedEdges then decides from the live faces' edges themselves.
  bool ClosesByLastFaces() const;
  bool ClosesBySortedEdges() const;
  void BuildPointTree();
  void BuildTreeNode(uint64_t first, uint64_t end);
  // No point lies noticeably above the face; `stack` is room for the tree walk.
  bool IsSupportingFace(const HullFace& face, std::vector<uint64_t>& stack) const;
  PointSlab SlabOf(const cgmath::Vector3<double>& centre, uint64_t first, uint64_t end) const;
  static void AppendEdges(const HullFace& face, std::vector<DirectedEdge>& edges);
  // No directed edge of the sorted list comes twice.
  static bool EachEdgeOnce(std::span<const DirectedEdge> sorted);
  double Height(const HullFace& face, uint64_t point) const;

  std::span<const cgmath::Point3<double>> points_;
  double tolerance_ = 0.0;
  cgmath::Point3<double> interior_point_;
  std::vector<HullFace> faces_;
  // Each face's neighbours hold while every step keeps each directed edge paired with its opposite; after the
  // first step that might not, the last face made with each directed edge is kept instead.
  bool keeps_neighbours_ = true;
  // Per directed edge, the last face made with it, once neighbours are no longer kept.
  FlatMap<DirectedEdge, uint64_t, DirectedEdgeHash> edge_faces_;
  uint64_t visit_stamp_ = 0;
  bool three_dimensional_ = false;
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> pending_faces_;
  std::vector<cgmath::Point3<double>> tree_points_;
  // The mean of the points, inside their hull: the slabs point away from it.
  cgmath::Point3<double> points_centre_;
  std::vector<PointTreeNode> tree_;
  // The faces an eye point sees, their edges and the conflict points they leave, reused from step to step.
  std::vector<uint64_t> visible_scratch_;
  std::vector<SeenEdge> edge_scratch_;
  std::vector<SeenEdge> horizon_scratch_;
  std::vector<uint64_t> end_scratch_;
  std::vector<uint64_t> orphan_scratch_;
};

}  // namespace model::detail
