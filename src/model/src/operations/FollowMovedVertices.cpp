// Leader texts and linear dimensions that follow the vertices an edit moved, matched by position.
#include "operations/detail/FollowMovedVertices.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/PerpendicularOffset.h"
#include "core/validation/detail/AnnotationValidity.h"

namespace model::detail {
namespace {

constexpr double kFollowTolerance = 1e-9;
constexpr double kFollowDistanceSquared = 1e-18;

// The moves sorted by the x of their old position, so that a point's candidates form one short run.
class MovesByOldX {
 public:
  explicit MovesByOldX(std::vector<VertexMove> moves) : moves_(std::move(moves)) {
    std::sort(moves_.begin(), moves_.end(),
              [](const VertexMove& a, const VertexMove& b) { return a.from.x < b.from.x; });
  }

  // The new position of the first move whose old position lies within the tolerance of `point`.
  std::optional<Point3> Find(const Point3& point) const {
    auto it = std::lower_bound(moves_.begin(), moves_.end(), point.x - kFollowTolerance,
                               [](const VertexMove& move, double x) { return move.from.x < x; });
    for (; it != moves_.end() && it->from.x <= point.x + kFollowTolerance; ++it) {
      if (cgmath::LengthSquared(it->from - point) <= kFollowDistanceSquared) return it->to;
    }
    return std::nullopt;
  }

 private:
  std::vector<VertexMove> moves_;
};

void FollowText(MutationWriter& writer, EntityId id, const TextRecord& text, const MovesByOldX& moves) {
  if (text.screen_position) return;
  // The leader stays, so the label keeps its place relative to the point.
  if (const std::optional<Point3> to = moves.Find(text.point)) writer.Edit(id).payload.Get<TextRecord>().point = *to;
}

void FollowDimension(MutationWriter& writer, EntityId id, const DimensionRecord& dimension, const MovesByOldX& moves) {
  const std::optional<Point3> start = moves.Find(dimension.start);
  const std::optional<Point3> end = moves.Find(dimension.end);
  if (!start && !end) return;
  DimensionRecord moved = dimension;
  moved.start = start.value_or(dimension.start);
  moved.end = end.value_or(dimension.end);
  moved.offset = PerpendicularOffset(moved.start, moved.end, dimension.offset);
  if (!IsValidDimensionRecord(moved)) return;
  writer.Edit(id).payload.Get<DimensionRecord>() = std::move(moved);
}

}  // namespace

void FollowMovedVertices(MutationWriter& writer, const ModelState& state, uint64_t context,
                         std::vector<VertexMove> moves, const std::set<EntityId>& skip) {
  // Exact comparison drops the moves that stay put. A NaN old x could match nothing and would break the sort.
  std::erase_if(moves, [](const VertexMove& move) { return move.from == move.to || std::isnan(move.from.x); });
  if (moves.empty() || state.contexts[context].annotations.empty()) return;
  const MovesByOldX sorted(std::move(moves));
  const std::vector<EntityId> annotations = state.contexts[context].annotations.ToVector();
  for (const EntityId id : annotations) {
    const EntityRecord& record = writer.Read(id);
    if (record.deleted || skip.contains(id)) continue;
    if (const auto* text = record.payload.GetIf<TextRecord>()) {
      FollowText(writer, id, *text, sorted);
    } else if (const auto* dimension = record.payload.GetIf<DimensionRecord>()) {
      FollowDimension(writer, id, *dimension, sorted);
    }
  }
}

}  // namespace model::detail
