// Publication of planned faces: the survey, the re-planning of touched neighbours, the writing, and the checks.
#include "topology/detail/Publication.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/FlatMap.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "derived/detail/SplitSegment.h"
#include "model/Face.h"
#include "model/IdHash.h"
#include "topology/detail/EdgeJunction.h"
#include "topology/detail/OrphanCleanup.h"
#include "topology/detail/TopologyRecords.h"
#include "topology/detail/VertexResolver.h"

namespace model::detail {
namespace {

VertexPair VertexPairOf(EntityId a, EntityId b) {
  return a < b ? VertexPair{a, b} : VertexPair{b, a};
}

cgmath::BBox3<double> PublishedSegmentBox(const Point3& a, const Point3& b) {
  return cgmath::BBox3<double>::FromCorners(a, b);
}

bool BothOnSegment(const Point3& p, const Point3& q, const Point3& a, const Point3& b) {
  return PointOnSegment(p, a, b).has_value() && PointOnSegment(q, a, b).has_value();
}

// The live uses of one edge in ascending id, with the sum of their orientations (+1 forward, -1 reversed).
struct EdgeUseTally {
  std::vector<EntityId> uses;
  int64_t orientation = 0;
};

class TopologyPublication {
 public:
  TopologyPublication(const std::shared_ptr<ModelState>& state, uint64_t token, uint64_t context,
                      const std::set<EntityId>& replaced, const PublishOptions& options)
      : handle_(state),
        state_(*state),
        token_(token),
        context_(context),
        replaced_(replaced),
        options_(options),
        start_count_(state->entities.Count()) {}

  // Reads the context and plans every face to build; nothing is written.
  std::expected<void, ModelError> Plan(std::span<const PlannedFace> plans) {
    Survey(plans);
    if (auto replanned = ReplanTouchedFaces(); !replanned) return replanned;
    first_plan_ = build_.size();
    for (const PlannedFace& plan : plans) SplitPlannedFace(build_, point_tree_, points_, plan);
    return {};
  }

  std::expected<std::vector<EntityId>, ModelError> Write() {
    MutationWriter writer(state_);
    for (const EntityId face : replaced_) writer.DeleteFaceWithLoops(face);
    for (const EntityId face : replanned_) writer.DeleteFaceWithLoops(face);
    IndexOldEdges();

    VertexResolver resolver(writer, context_, options_.tolerance, VertexSlots());
    std::vector<EntityId> built;
    for (size_t k = 0; k < build_.size(); ++k) {
      const SplitFace& face = build_[k];
      std::vector<LoopEdges> loops;
      for (const auto& segments : face.loops) {
        LoopEdges& loop = loops.emplace_back();
        for (const PlannedSegment& segment : segments) {
          const EntityId end = resolver.Resolve(segment.end);
          const EntityId start = resolver.Resolve(segment.start);
          // Both ends on one vertex: the segment is shorter than the vertex tolerance and makes no edge.
          if (start == end) continue;
          const auto [edge, reversed] = EdgeBetween(writer, start, end);
          loop.edges.push_back(edge);
          loop.reversed.push_back(reversed);
        }
        if (loop.edges.size() < 3) return std::unexpected(ModelError::Geometry(options_.nonmanifold_message));
      }
      const PlannedFaceAttributes& a = face.attributes;
      const EntityId made =
          writer.CreateFace(context_, loops, a.material, a.hidden, a.uv_transform, a.plugin_data, a.layer);
      if (k >= first_plan_) built.push_back(made);
    }

    if (auto checked = CheckEdges(); !checked) return std::unexpected(std::move(checked.error()));
    const std::vector<EntityId> candidates(replaced_edges_.begin(), replaced_edges_.end());
    DeleteOrphanedTopology(writer, state_, context_, candidates);
    state_.NoteContextChange(token_, context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
    writer.Finish();
    return built;
  }

 private:
  const EntityRecord* Live(EntityId id) const { return state_.entities.FindLive(id); }
  const Point3& Position(EntityId vertex) const { return StoredPosition(state_, vertex); }

  void AddLoopEdges(EntityId face, std::set<EntityId>& edges) const {
    for (const EntityId loop : state_.entities[face].payload.Get<FaceRecord>().loops) {
      for (const EntityId use : state_.entities[loop].payload.Get<LoopRecord>().edge_uses) {
        edges.insert(state_.entities[use].payload.Get<EdgeUseRecord>().edge);
      }
    }
  }

  // Replaced edges, the edges kept in use, and the known points: the surviving vertices, then every planned point.
  void Survey(std::span<const PlannedFace> plans) {
    const ContextContents& contents = state_.contexts[context_];
    old_edges_ = contents.edges.ToVector();
    std::unordered_set<EntityId> kept_edges;
    for (const EntityId use : contents.edge_uses) {
      const EntityRecord* record = Live(use);
      if (record == nullptr) continue;
      const auto& payload = record->payload.Get<EdgeUseRecord>();
      ++old_use_counts_[payload.edge];
      if (!replaced_.contains(payload.face)) kept_edges.insert(payload.edge);
    }
    for (const EntityId face : replaced_) AddLoopEdges(face, replaced_edges_);

    std::unordered_set<EntityId> surviving;
    for (const EntityId edge : contents.edges) {
      const EntityRecord* record = Live(edge);
      if (record == nullptr || (replaced_edges_.contains(edge) && !kept_edges.contains(edge))) continue;
      surviving.insert(record->payload.Get<EdgeRecord>().start);
      surviving.insert(record->payload.Get<EdgeRecord>().end);
    }
    for (const EntityId vertex : contents.vertices) {
      if (Live(vertex) != nullptr && surviving.contains(vertex)) points_.push_back(Position(vertex));
    }
    for (const PlannedFace& plan : plans) {
      for (const auto& loop : plan.loops) points_.insert(points_.end(), loop.begin(), loop.end());
    }
    std::vector<cgmath::BBox3<double>> boxes;
    boxes.reserve(points_.size());
    for (const Point3& point : points_) boxes.push_back({point, point});
    point_tree_.Build(std::move(boxes));
  }

  // A known point strictly inside one of the loops' segments, the closing ones included.
  bool CarriesKnownPoint(const PolygonSet& loops) const {
    for (const auto& loop : loops) {
      for (size_t i = 0; i < loop.size(); ++i) {
        const Point3& a = loop[i];
        const Point3& b = loop[(i + 1) % loop.size()];
        for (const size_t k : point_tree_.Query(PublishedSegmentBox(a, b), kPlanarTolerance)) {
          const Point3& p = points_[k];
          if (!SamePoint(p, a) && !SamePoint(p, b) && PointOnSegment(p, a, b)) return true;
        }
      }
    }
    return false;
  }

  // Untouched faces with a known point inside a boundary segment are planned again, split there.
  std::expected<void, ModelError> ReplanTouchedFaces() {
    for (const EntityId face : state_.contexts[context_].faces) {
      if (replaced_.contains(face) || Live(face) == nullptr) continue;
      if (!CarriesKnownPoint(FaceLoopPolygons(state_, face, {}))) continue;
      std::expected<PolygonSet, ModelError> loops = ReadExtrusionFace(Face(handle_, face), {});
      if (!loops) return std::unexpected(std::move(loops.error()));
      AddLoopEdges(face, replaced_edges_);
      replanned_.push_back(face);
      const auto& record = state_.entities[face].payload.Get<FaceRecord>();
      const PlannedFace planned{
          std::move(*loops), {record.material, record.hidden, record.uv_transform, record.plugin_data, record.layer}};
      SplitPlannedFace(build_, point_tree_, points_, planned);
    }
    return {};
  }

  std::vector<VertexResolver::Slot> VertexSlots() const {
    std::vector<VertexResolver::Slot> slots;
    for (const EntityId vertex : state_.contexts[context_].vertices) {
      if (Live(vertex) != nullptr) slots.push_back({Position(vertex), true, vertex});
    }
    for (const SplitFace& face : build_) {
      for (const auto& loop : face.loops) {
        for (const PlannedSegment& segment : loop) {
          slots.push_back({segment.start, false, EntityId::None()});
          slots.push_back({segment.end, false, EntityId::None()});
        }
      }
    }
    return slots;
  }

  void IndexOldEdges() {
    std::vector<cgmath::BBox3<double>> boxes;
    boxes.reserve(old_edges_.size());
    for (const EntityId edge : old_edges_) {
      const EdgeRecord& record = StoredEdge(state_, edge);
      boxes.push_back(PublishedSegmentBox(Position(record.start), Position(record.end)));
      if (Live(edge) == nullptr) continue;
      const auto [value, inserted] = pairs_.TryEmplace(VertexPairOf(record.start, record.end));
      if (inserted) *value = edge;
    }
    old_edge_tree_.Build(std::move(boxes));
  }

  // The edge joining the two vertices, with whether the segment runs against it; a new edge takes the attributes of
  // the first old edge it lies on.
  std::pair<EntityId, bool> EdgeBetween(MutationWriter& writer, EntityId start, EntityId end) {
    if (const EntityId* found = pairs_.Find(VertexPairOf(start, end))) {
      return {*found, StoredEdge(state_, *found).start != start};
    }
    EdgeRecord made;
    const Point3& a = Position(start);
    const Point3& b = Position(end);
    for (const size_t k : old_edge_tree_.Query(PublishedSegmentBox(a, b), kPlanarTolerance)) {
      const EntityId old = old_edges_[k];
      if (Live(old) == nullptr) continue;
      const EdgeRecord& record = StoredEdge(state_, old);
      if (!BothOnSegment(a, b, Position(record.start), Position(record.end))) continue;
      made = record;
      made.curve = std::nullopt;
      break;
    }
    made.start = start;
    made.end = end;
    const EntityId edge = writer.Create(EntityType::kEdge, std::move(made));
    writer.AddToContext(context_, edge);
    pairs_[VertexPairOf(start, end)] = edge;
    return {edge, false};
  }

  std::expected<void, ModelError> CheckEdges() const {
    FlatMap<EntityId, EdgeUseTally> tallies;
    std::set<EntityId> affected = replaced_edges_;
    for (const EntityId use : state_.contexts[context_].edge_uses) {
      const EntityRecord* record = Live(use);
      if (record == nullptr) continue;
      const auto& payload = record->payload.Get<EdgeUseRecord>();
      EdgeUseTally& tally = tallies[payload.edge];
      tally.uses.push_back(use);
      tally.orientation += payload.reversed ? -1 : 1;
      if (use.GetValue() >= start_count_) affected.insert(payload.edge);
    }
    for (const EntityId edge : affected) {
      const EdgeUseTally* tally = tallies.Find(edge);
      if (tally == nullptr || tally->uses.size() <= 2 || IsAcceptedJunction(edge, *tally)) continue;
      return std::unexpected(ModelError::Geometry(options_.nonmanifold_message));
    }
    if (!options_.check_connectivity) return {};
    for (const EntityId edge : affected) {
      const EdgeUseTally* tally = tallies.Find(edge);
      if (tally == nullptr || (tally->uses.size() == 2 && tally->orientation == 0)) continue;
      return std::unexpected(ModelError::Geometry(options_.connectivity_message));
    }
    return {};
  }

  // An edge of more than two uses: two sheets crossing, an allowed T-junction, or no more uses than an old edge
  // there already had.
  bool IsAcceptedJunction(EntityId edge, const EdgeUseTally& tally) const {
    const EdgeRecord& record = StoredEdge(state_, edge);
    const Point3& a = Position(record.start);
    const Point3& b = Position(record.end);
    if (const std::optional<EdgeJunction> junction = Junction(a, b, tally)) {
      if (*junction == EdgeJunction::kCrossing) return true;
      if (*junction == EdgeJunction::kBranch &&
          (options_.allow_nonmanifold || std::ranges::any_of(options_.allowed_edges, [&](const PlannedSegment& s) {
             return BothOnSegment(a, b, s.start, s.end);
           }))) {
        return true;
      }
    }
    for (const size_t k : old_edge_tree_.Query(PublishedSegmentBox(a, b), kPlanarTolerance)) {
      const EntityId old = old_edges_[k];
      const uint64_t* count = old_use_counts_.Find(old);
      const EdgeRecord& record_old = StoredEdge(state_, old);
      if (count != nullptr && *count >= tally.uses.size() &&
          BothOnSegment(a, b, Position(record_old.start), Position(record_old.end))) {
        return true;
      }
    }
    return false;
  }

  // The class of the faces' meeting at the edge from a to b; nothing when a face has no normal.
  std::optional<EdgeJunction> Junction(const Point3& a, const Point3& b, const EdgeUseTally& tally) const {
    const Vector3 direction = (b - a) / cgmath::Length(b - a);
    std::vector<Vector3> sides;
    for (const EntityId use : tally.uses) {
      const auto& payload = state_.entities[use].payload.Get<EdgeUseRecord>();
      const std::optional<Vector3> normal = Face(handle_, payload.face).GetNormal();
      if (!normal) return std::nullopt;
      sides.push_back(cgmath::Cross(*normal, payload.reversed ? -direction : direction));
    }
    return ClassifyEdgeJunction(sides, tally.orientation);
  }

  std::shared_ptr<ModelState> handle_;
  ModelState& state_;
  uint64_t token_;
  uint64_t context_;
  const std::set<EntityId>& replaced_;
  const PublishOptions& options_;
  uint64_t start_count_;

  IdList old_edges_;
  FlatMap<EntityId, uint64_t> old_use_counts_;
  std::set<EntityId> replaced_edges_;
  std::vector<Point3> points_;
  geometry::BoxTree point_tree_;
  std::vector<EntityId> replanned_;
  std::vector<SplitFace> build_;
  size_t first_plan_ = 0;  // build_ holds the re-planned neighbours before it, the caller's plans from it
  FlatMap<VertexPair, EntityId, IdPairHash> pairs_;
  geometry::BoxTree old_edge_tree_;
};

}  // namespace

std::expected<std::vector<EntityId>, ModelError> PublishTopology(const std::shared_ptr<ModelState>& state,
                                                                 uint64_t token, uint64_t context,
                                                                 std::span<const PlannedFace> plans,
                                                                 const std::set<EntityId>& replaced,
                                                                 const PublishOptions& options) {
  TopologyPublication publication(state, token, context, replaced, options);
  if (auto planned = publication.Plan(plans); !planned) return std::unexpected(std::move(planned.error()));
  return publication.Write();
}

}  // namespace model::detail
