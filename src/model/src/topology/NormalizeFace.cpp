// The rebuild of one face's holes from the outlines of their union: hole edges split at outline corners, then each
// outline traced over the face's own hole vertices and edges.
#include <algorithm>
#include <set>
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/validation/detail/FaceHoles.h"
#include "derived/detail/SplitSegment.h"
#include "topology/detail/HoleUnion.h"
#include "topology/detail/NormalizeBuiltFaces.h"

namespace model::detail {
namespace {

// The face's hole vertices and edges while its holes are rebuilt.
class HoleRebuild {
 public:
  HoleRebuild(ModelState& state, MutationWriter& writer, EntityId face, uint64_t context)
      : state_(state), writer_(writer), face_(face), context_(context), loops_(FaceOf(face).loops) {
    for (size_t l = 1; l < loops_.size(); ++l) {
      for (const EntityId use : Read<LoopRecord>(loops_[l]).edge_uses) {
        const EntityId edge = Read<EdgeUseRecord>(use).edge;
        hole_edges_.insert(edge);
        hole_vertices_.insert(Read<EdgeRecord>(edge).start);
        hole_vertices_.insert(Read<EdgeRecord>(edge).end);
      }
    }
    vertex_list_.assign(hole_vertices_.begin(), hole_vertices_.end());
  }

  // Splits every hole edge at the outline corners that lie on it, inside it.
  [[nodiscard]] std::expected<void, ModelError> SplitAtCorners(const PolygonSet& outlines) {
    const std::vector<EntityId> edges(hole_edges_.begin(), hole_edges_.end());
    for (const EntityId edge : edges) {
      const Point3 start = Position(Read<EdgeRecord>(edge).start);
      const Point3 end = Position(Read<EdgeRecord>(edge).end);
      std::vector<std::pair<double, Point3>> splits{{0.0, start}, {1.0, end}};
      for (const std::vector<Point3>& outline : outlines) {
        for (const Point3& corner : outline) {
          const std::optional<double> at = PointOnSegment(corner, start, end);
          if (at && !SamePoint(corner, start) && !SamePoint(corner, end)) splits.emplace_back(*at, corner);
        }
      }
      std::ranges::stable_sort(splits, {}, &std::pair<double, Point3>::first);
      const auto repeats =
          std::ranges::unique(splits, [](const auto& a, const auto& b) { return SamePoint(a.second, b.second); });
      splits.erase(repeats.begin(), repeats.end());
      if (splits.size() == 2) continue;
      if (IsSharedOrCurved(edge)) {
        return std::unexpected(ModelError(ModelError::kGeometry,
                                          "hole normalization cannot split shared or curved source edges",
                                          {face_.GetValue(), edge.GetValue()}, {context_}));
      }
      SplitEdge(edge, std::span(splits).subspan(1, splits.size() - 2));
    }
    return {};
  }

  // Replaces the face's holes by one loop per outline, each running through its outline's points reversed.
  [[nodiscard]] std::expected<void, ModelError> TraceOutlines(const PolygonSet& outlines) {
    std::vector<EntityId> new_loops{loops_.front()};
    for (std::vector<Point3> outline : outlines) {
      std::ranges::reverse(outline);
      const std::vector<EntityId> sequence = OutlineVertices(outline);
      std::vector<EntityId> uses;
      for (size_t i = 0; i < sequence.size(); ++i) {
        const auto use = UseBetween(sequence[i], sequence[(i + 1) % sequence.size()]);
        if (!use) {
          return std::unexpected(ModelError(ModelError::kGeometry,
                                            "normalized hole boundary cannot preserve its source vertex identities",
                                            {face_.GetValue()}));
        }
        uses.push_back(*use);
      }
      const EntityId loop = writer_.Create(EntityType::kLoop, LoopRecord{uses, face_});
      writer_.SetMember(context_, ListNumber::kLoops, loop, true);
      for (const EntityId use : uses) writer_.Edit(use).payload.Get<EdgeUseRecord>().loop = loop;
      new_loops.push_back(loop);
    }
    for (size_t l = 1; l < loops_.size(); ++l) {
      const auto old_uses = Read<LoopRecord>(loops_[l]).edge_uses;
      for (const EntityId use : old_uses) writer_.Delete(use);
      writer_.Delete(loops_[l]);
    }
    writer_.Edit(face_).payload.Get<FaceRecord>().loops = std::move(new_loops);
    return {};
  }

 private:
  template <typename Payload>
  const Payload& Read(EntityId id) const {
    return writer_.Read(id).payload.Get<Payload>();
  }
  const FaceRecord& FaceOf(EntityId face) const { return Read<FaceRecord>(face); }
  const Point3& Position(EntityId vertex) const { return Read<VertexRecord>(vertex).position; }

  // Another face uses the edge, or it belongs to a curve: splitting it would change more than this face.
  bool IsSharedOrCurved(EntityId edge) {
    if (Read<EdgeRecord>(edge).curve) return true;
    const std::span<const EntityId> uses = state_.EdgeUsesAtEdge(context_, edge);
    return std::ranges::any_of(uses, [&](EntityId use) {
      const EntityRecord& record = writer_.Read(use);
      return !record.deleted && record.payload.Get<EdgeUseRecord>().face != face_;
    });
  }

  // The first vertex of the vertex list at the point, else a new vertex there appended to it.
  EntityId VertexAt(const Point3& point) {
    const auto found = std::ranges::find_if(vertex_list_, [&](EntityId v) { return SamePoint(Position(v), point); });
    if (found != vertex_list_.end()) return *found;
    const EntityId vertex = writer_.Create(EntityType::kVertex, VertexRecord{point});
    writer_.AddToContext(context_, vertex);
    vertex_list_.push_back(vertex);
    return vertex;
  }

  // The edge keeps its id up to the first split; each further piece is a new edge with the edge's attributes.
  void SplitEdge(EntityId edge, std::span<const std::pair<double, Point3>> interior) {
    const EdgeRecord original = Read<EdgeRecord>(edge);
    std::vector<EntityId> cuts;
    for (const auto& [at, point] : interior) {
      cuts.push_back(VertexAt(point));
      hole_vertices_.insert(cuts.back());
    }
    writer_.Edit(edge).payload.Get<EdgeRecord>().end = cuts.front();
    for (size_t i = 0; i < cuts.size(); ++i) {
      EdgeRecord piece = original;
      piece.start = cuts[i];
      piece.end = i + 1 < cuts.size() ? cuts[i + 1] : original.end;
      const EntityId made = writer_.Create(EntityType::kEdge, std::move(piece));
      writer_.AddToContext(context_, made);
      hole_edges_.insert(made);
    }
  }

  // The outline's points with every hole vertex lying inside one of its sides, in order along the side, each
  // mapped to a vertex; a vertex is not repeated right after itself.
  std::vector<EntityId> OutlineVertices(const std::vector<Point3>& outline) {
    std::vector<EntityId> sequence;
    const auto append = [&](const Point3& point) {
      const EntityId vertex = VertexAt(point);
      if (sequence.empty() || sequence.back() != vertex) sequence.push_back(vertex);
    };
    for (size_t i = 0; i < outline.size(); ++i) {
      const Point3& from = outline[i];
      const Point3& to = outline[(i + 1) % outline.size()];
      append(from);
      std::vector<std::pair<double, Point3>> inside;
      for (const EntityId vertex : hole_vertices_) {
        const Point3& position = Position(vertex);
        const std::optional<double> at = PointOnSegment(position, from, to);
        if (at && !SamePoint(position, from) && !SamePoint(position, to)) inside.emplace_back(*at, position);
      }
      std::ranges::stable_sort(inside, {}, &std::pair<double, Point3>::first);
      for (const auto& [at, position] : inside) append(position);
    }
    return sequence;
  }

  // A new edge use of the face for the lowest hole edge joining the two vertices, walked from `a` to `b`.
  std::optional<EntityId> UseBetween(EntityId a, EntityId b) {
    std::optional<EntityId> edge;
    for (const EntityId candidate : state_.EdgesBetween(context_, a, b)) {
      if (hole_edges_.contains(candidate) && (!edge || candidate < *edge)) edge = candidate;
    }
    if (!edge) return std::nullopt;
    const bool reversed = Read<EdgeRecord>(*edge).start != a;
    const EntityId use = writer_.Create(EntityType::kEdgeUse, EdgeUseRecord{*edge, reversed, EntityId::None(), face_});
    writer_.SetMember(context_, ListNumber::kEdgeUses, use, true);
    return use;
  }

  ModelState& state_;
  MutationWriter& writer_;
  EntityId face_;
  uint64_t context_;
  decltype(FaceRecord::loops) loops_;  // the face's loops before the rebuild, outer loop first
  std::set<EntityId> hole_edges_;
  std::set<EntityId> hole_vertices_;
  std::vector<EntityId> vertex_list_;  // the hole vertices ascending, then the vertices found or made later
};

}  // namespace

std::expected<bool, ModelError> NormalizeFace(ModelState& state, EntityId face, uint64_t context,
                                              MutationWriter& writer) {
  auto united = UniteFaceHoles(state, face, context);
  if (!united) return std::unexpected(std::move(united.error()));
  if (!*united) return false;
  HoleRebuild rebuild(state, writer, face, context);
  if (auto split = rebuild.SplitAtCorners((*united)->outlines); !split) return std::unexpected(split.error());
  if (auto traced = rebuild.TraceOutlines((*united)->outlines); !traced) return std::unexpected(traced.error());
  if (std::optional<ModelError> error = CheckFaceHoles(state, face, context, kStrictHoleMode)) {
    return std::unexpected(std::move(*error));
  }
  return true;
}

}  // namespace model::detail
