// Settled faces and crossings: those clear of another operand's surface, decided by one containment test.
#include "solids/detail/SettledFaces.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "core/detail/ModelState.h"
#include "derived/detail/Shells.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {
namespace settled_faces {

using Point3 = cgmath::Point3<double>;

// How far a polygon or segment must stay from an operand's faces for no cut along that operand to reach it.
constexpr double kClearance = 1e-6;
constexpr size_t kParallelFaces = 256;

// Every point lies farther than kClearance from the face's plane, all on the same side.
bool OneSideOf(const FacePolygon& face, std::span<const Point3> points) {
  const Point3& origin = face.loops.front().front();
  bool all_above = true;
  bool all_below = true;
  for (const Point3& p : points) {
    const double distance = cgmath::Dot(p - origin, face.normal);
    all_above = all_above && distance > kClearance;
    all_below = all_below && distance < -kClearance;
  }
  return all_above || all_below;
}

// Whether the points' hull, inside the box, meets none of the shell's faces: each face whose box comes near has
// them all on one side of its plane.
bool ClearOf(const OperandShell& shell, const cgmath::BBox3<double>& box, std::span<const Point3> points) {
  if (!shell.tree || !shell.bounds.Intersects(box)) return true;
  return std::ranges::all_of(shell.tree->Query(box, kClearance),
                             [&](size_t j) { return OneSideOf(shell.faces[j], points); });
}

// Whether a face of operand `own` goes when it lies inside (or else outside) operand `other`.
bool GoesWhenInside(SolidBooleanMode mode, size_t own) {
  return mode == SolidBooleanMode::kUnion || (mode == SolidBooleanMode::kSubtract && own == 0);
}

bool Settles(const SolidOperands& operands, size_t own, SolidBooleanMode mode, const FacePolygon& face) {
  const std::optional<Point3> sample = FaceInteriorPoint(face.loops, face.normal);
  if (!sample) return false;
  cgmath::BBox3<double> box;
  for (const Point3& p : face.loops.front()) box.Grow(p);
  for (size_t other = 0; other < operands.count; ++other) {
    const OperandShell& shell = operands.shell[other];
    if (other == own || shell.faces.empty() || !ClearOf(shell, box, face.loops.front())) continue;
    const std::optional<bool> inside = shell.bounds.Contains(*sample)
                                           ? PointInsideFaces(shell.faces, *sample, shell.tree ? &*shell.tree : nullptr)
                                           : std::optional(false);
    if (inside && *inside == GoesWhenInside(mode, own)) return true;
  }
  return false;
}

void AppendEdges(const ModelState& state, EntityId face, std::vector<EntityId>& edges) {
  for (const EntityId loop : state.entities[face].payload.Get<FaceRecord>().loops) {
    for (const EntityId use : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
      edges.push_back(state.entities[use].payload.Get<EdgeUseRecord>().edge);
    }
  }
}

bool Holds(const std::vector<EntityId>& sorted, EntityId id) {
  return std::ranges::binary_search(sorted, id);
}

}  // namespace settled_faces
}  // namespace

std::expected<std::vector<DrawingElement>, parallel::Stopped> LeaveOutSettledFaces(
    const ModelState& state, const SolidOperands& operands, size_t k, SolidBooleanMode mode,
    std::vector<DrawingElement> elements) {
  using namespace settled_faces;
  const OperandShell& shell = operands.shell[k];
  std::vector<char> settles(shell.faces.size(), 0);
  parallel::ParallelFor(shell.faces.size(), kParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && !StopRequested(); ++i) {
      settles[i] = Settles(operands, k, mode, shell.faces[i]) ? 1 : 0;
    }
  });
  if (StopRequested()) return std::unexpected(parallel::Stopped{});
  std::vector<EntityId> gone;
  std::vector<EntityId> gone_edges;
  std::vector<EntityId> kept_edges;
  for (size_t i = 0; i < shell.faces.size(); ++i) {
    if (settles[i]) gone.push_back(shell.sources[i]);
  }
  if (gone.empty()) return elements;
  std::ranges::sort(gone);
  for (const DrawingElement& element : elements) {
    if (element.GetType() != EntityType::kFace) continue;
    AppendEdges(state, element.GetId(), Holds(gone, element.GetId()) ? gone_edges : kept_edges);
  }
  std::ranges::sort(gone_edges);
  std::ranges::sort(kept_edges);
  std::erase_if(elements, [&](const DrawingElement& element) {
    const EntityId id = element.GetId();
    if (element.GetType() == EntityType::kFace) return Holds(gone, id);
    return element.GetType() == EntityType::kEdge && Holds(gone_edges, id) && !Holds(kept_edges, id);
  });
  return elements;
}

bool SegmentSettlesOut(const SolidOperands& operands, const IntersectionSegment& segment) {
  using namespace settled_faces;
  const cgmath::BBox3<double> box = cgmath::BBox3<double>::FromCorners(segment.start, segment.end);
  const Point3 middle = segment.start + (segment.end - segment.start) * 0.5;
  const std::array<Point3, 2> ends{segment.start, segment.end};
  for (const OperandShell& shell : operands.shell) {
    if (!shell.bounds.Contains(middle) || !ClearOf(shell, box, ends)) continue;
    if (PointInsideFaces(shell.faces, middle, shell.tree ? &*shell.tree : nullptr).value_or(false)) return true;
  }
  return false;
}

}  // namespace model::detail
