// Resolving published points to vertices, existing ones first.
#include "topology/detail/VertexResolver.h"

#include <cmath>
#include <optional>
#include <set>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model::detail {

// Maps points to vertices so that points within the tolerance of a vertex share it. The
// constructor gathers the context's vertices near the given points into a tree, so Resolve finds
// existing vertices only around points announced there. Resolve tries that tree, then a hash grid
// of the vertices it made itself, and creates a vertex when both fail.
VertexResolver::VertexResolver(MutationWriter& writer, ModelState& state, uint64_t context, double tolerance,
                               std::span<const Point3> points)
    : writer_(writer), state_(state), context_(context), tolerance_(tolerance) {
  const Vector3 reach{tolerance_, tolerance_, tolerance_};
  std::set<EntityId> near;
  for (const Point3& point : points) {
    for (const EntityId vertex : state_.VerticesInBox(context_, {point - reach, point + reach})) near.insert(vertex);
  }
  // The set drops vertices found near several points. Box k belongs to existing_[k], which is how
  // Resolve turns a query result back into a vertex.
  existing_.assign(near.begin(), near.end());
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(existing_.size());
  for (const EntityId vertex : existing_) {
    const Point3& position = state_.entities[vertex].payload.Get<VertexRecord>().position;
    boxes.push_back({position, position});
  }
  existing_tree_.Build(std::move(boxes));
}

size_t VertexResolver::CellHash::operator()(const Cell& cell) const {
  uint64_t hash = 1469598103934665603ULL;
  for (const int64_t c : cell) hash = (hash ^ static_cast<uint64_t>(c)) * 1099511628211ULL;
  return static_cast<size_t>(hash);
}

VertexResolver::Cell VertexResolver::CellOf(const Point3& point) const {
  // Rounding down keeps cells equally wide across zero: with side 1, -0.2 falls in cell -1 and 0.2
  // in cell 0, where truncation would put both in 0.
  const double side = 2 * tolerance_;
  return {static_cast<int64_t>(std::floor(point.x / side)), static_cast<int64_t>(std::floor(point.y / side)),
          static_cast<int64_t>(std::floor(point.z / side))};
}

EntityId VertexResolver::Resolve(const Point3& point) {
  for (const size_t k : existing_tree_.Query({point, point}, tolerance_ / 2)) {
    const EntityId vertex = existing_[k];
    // The list dates from construction, so a vertex deleted since then has to be skipped.
    if (state_.entities.FindLive(vertex) == nullptr) continue;
    const auto& position = state_.entities[vertex].payload.Get<VertexRecord>().position;
    if (cgmath::Distance(position, point) <= tolerance_) return vertex;
  }
  // Cells twice the tolerance wide: a vertex within the tolerance lies in the point's cell or, along each axis, in
  // the neighbour on the side of the cell the point lies in.
  const bool indexable = tolerance_ > 0.0 && cgmath::IsFinite(point) && std::abs(point.x / tolerance_) < 4e18 &&
                         std::abs(point.y / tolerance_) < 4e18 && std::abs(point.z / tolerance_) < 4e18;
  if (indexable) {
    const Cell cell = CellOf(point);
    // With tolerance 1 cells are 2 wide: 3.5 lies in cell 1 and 4.5 in cell 2, so the upper
    // neighbour is searched; 2.5 stays in cell 1 when moved, so the lower one is. Eight cells
    // suffice instead of 27.
    const Cell toward{CellOf(point + Vector3{tolerance_, 0, 0})[0] != cell[0] ? 1 : -1,
                      CellOf(point + Vector3{0, tolerance_, 0})[1] != cell[1] ? 1 : -1,
                      CellOf(point + Vector3{0, 0, tolerance_})[2] != cell[2] ? 1 : -1};
    std::optional<EntityId> nearest_made;
    for (int64_t i = 0; i <= 1; ++i) {
      for (int64_t j = 0; j <= 1; ++j) {
        for (int64_t k = 0; k <= 1; ++k) {
          const auto found =
              made_.find(Cell{cell[0] + i * toward[0], cell[1] + j * toward[1], cell[2] + k * toward[2]});
          if (found == made_.end()) continue;
          for (const EntityId vertex : found->second) {
            // Despite its name, nearest_made holds the lowest id within the tolerance, not the
            // closest vertex. The break relies on a cell's list ascending by id.
            if (nearest_made && *nearest_made < vertex) break;
            const auto& position = state_.entities[vertex].payload.Get<VertexRecord>().position;
            if (cgmath::Distance(position, point) <= tolerance_) nearest_made = vertex;
          }
        }
      }
    }
    if (nearest_made) return *nearest_made;
  }
  // The vertex keeps this point's exact position, so the order of calls matters: with tolerance 1,
  // points at 0, 0.8 and 1.6 give vertices at 0 and 1.6.
  const EntityId vertex = writer_.Create(EntityType::kVertex, VertexRecord{point});
  writer_.AddToContext(context_, vertex);
  if (indexable) made_[CellOf(point)].push_back(vertex);
  return vertex;
}

}  // namespace model::detail
