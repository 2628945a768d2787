// Publication of planned faces: the survey, the re-planning of touched neighbours, the writing, and the checks.
#include "topology/detail/Publication.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "core/detail/FaceIndex.h"
#include "core/detail/FaceLoops.h"
#include "core/detail/FlatMap.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/StageScope.h"
#include "derived/detail/SplitSegment.h"
#include "model/Face.h"
#include "model/IdHash.h"
#include "topology/detail/EdgeJunction.h"
#include "topology/detail/OrphanCleanup.h"
#include "topology/detail/TopologyRecords.h"
#include "topology/detail/VertexResolver.h"

namespace model::detail {
namespace {

// How far box lookups reach beyond a box: the 2e-9 by which the kernel's box trees grow a query.
constexpr double kLookupMargin = 2 * kPlanarTolerance;

cgmath::BBox3<double> Grown(const cgmath::BBox3<double>& box, double margin) {
  const Vector3 by{margin, margin, margin};
  return {box.min - by, box.max + by};
}

// The box that finds the known points and old edges on the segment from a to b.
cgmath::BBox3<double> SegmentLookupBox(const Point3& a, const Point3& b) {
  return Grown(cgmath::BBox3<double>::FromCorners(a, b), kLookupMargin);
}

bool BothOnSegment(const Point3& p, const Point3& q, const Point3& a, const Point3& b) {
  return PointOnSegment(p, a, b).has_value() && PointOnSegment(q, a, b).has_value();
}

// The live uses of one edge in ascending id, with the sum of their orientations (+1 forward, -1 reversed).
struct EdgeUseTally {
  std::vector<EntityId> uses;
  int64_t orientation = 0;
};

// Everything it reads goes through the context's lookups (face index, vertex and edge grid, edges by vertex, edge
// uses by edge), asked about the planned faces' boxes and the edges they touch, so a publication costs what its
// neighbourhood costs, not what the context holds.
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
    NoteOldUseCounts();
    CollectOldEdges();
    MutationWriter writer(state_);
    std::vector<EntityId> leaving(replaced_.begin(), replaced_.end());
    leaving.insert(leaving.end(), replanned_.begin(), replanned_.end());
    writer.DeleteFacesWithLoops(leaving);

    std::vector<Point3> ends;
    for (const SplitFace& face : build_) {
      for (const auto& segments : face.loops) {
        for (const PlannedSegment& segment : segments) ends.insert(ends.end(), {segment.start, segment.end});
      }
    }
    VertexResolver resolver(writer, state_, context_, options_.tolerance, ends);
    std::vector<EntityId> built;
    std::set<EntityId> affected = replaced_edges_;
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
          affected.insert(edge);
        }
        if (loop.edges.size() < 3) return std::unexpected(ModelError::Geometry(options_.nonmanifold_message));
      }
      const PlannedFaceAttributes& a = face.attributes;
      const EntityId made = writer.CreateFace(context_, loops, a.ForRecord(), a.hidden);
      if (k >= first_plan_) built.push_back(made);
    }

    if (auto checked = CheckEdges(affected); !checked) return std::unexpected(std::move(checked.error()));
    const std::vector<EntityId> candidates(replaced_edges_.begin(), replaced_edges_.end());
    DeleteOrphanedTopology(writer, state_, context_, candidates);
    state_.NoteContextChange(token_, context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
    writer.Finish();
    return built;
  }

 private:
  const Point3& Position(EntityId vertex) const { return StoredPosition(state_, vertex); }

  void AddLoopEdges(EntityId face, std::set<EntityId>& edges) const {
    for (const EntityId loop : state_.entities[face].payload.Get<FaceRecord>().loops) {
      for (const EntityId use : state_.entities[loop].payload.Get<LoopRecord>().edge_uses) {
        edges.insert(state_.entities[use].payload.Get<EdgeUseRecord>().edge);
      }
    }
  }

  // The live uses of the edge, ascending, with their orientations summed.
  EdgeUseTally TallyOf(EntityId edge) {
    EdgeUseTally tally;
    for (const EntityId use : state_.EdgeUsesAtEdge(context_, edge)) {
      tally.uses.push_back(use);
      tally.orientation += state_.entities[use].payload.Get<EdgeUseRecord>().reversed ? -1 : 1;
    }
    return tally;
  }

  // A replaced edge stays in use when a face that is not replaced uses it too.
  bool KeptInUse(EntityId edge) {
    return std::ranges::any_of(state_.EdgeUsesAtEdge(context_, edge), [&](EntityId use) {
      return !replaced_.contains(state_.entities[use].payload.Get<EdgeUseRecord>().face);
    });
  }

  // A vertex survives the replacement while a live edge ends at it that is not replaced, or still in use.
  bool Survives(EntityId vertex) {
    return std::ranges::any_of(state_.EdgesAtVertex(context_, vertex),
                               [&](EntityId edge) { return !replaced_edges_.contains(edge) || kept_.contains(edge); });
  }

  // Replaced edges, the edges kept in use, and the known points: the surviving vertices the planned faces' boxes
  // reach, then every planned point. Only a point in those boxes can lie on a planned segment; a vertex elsewhere that
  // lies inside an untouched face's boundary was there before, and the publication leaves that face alone.
  void Survey(std::span<const PlannedFace> plans) {
    for (const EntityId face : replaced_) AddLoopEdges(face, replaced_edges_);
    for (const EntityId edge : replaced_edges_) {
      if (KeptInUse(edge)) kept_.insert(edge);
    }
    std::set<EntityId> nearby;
    for (const PlannedFace& plan : plans) {
      regions_.push_back(Grown(PolygonsBounds(plan.loops), kLookupMargin));
      for (const EntityId vertex : state_.VerticesInBox(context_, regions_.back())) nearby.insert(vertex);
    }
    for (const EntityId vertex : nearby) {
      if (Survives(vertex)) points_.push_back(Position(vertex));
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
        for (const size_t k : point_tree_.Query(cgmath::BBox3<double>::FromCorners(a, b), kPlanarTolerance)) {
          const Point3& p = points_[k];
          if (!SamePoint(p, a) && !SamePoint(p, b) && PointOnSegment(p, a, b)) return true;
        }
      }
    }
    return false;
  }

  // Untouched faces with a known point inside a boundary segment are planned again, split there. Every known point
  // lies in a planned face's box, so only the faces the face index finds there can carry one.
  std::expected<void, ModelError> ReplanTouchedFaces() {
    std::set<EntityId> nearby;
    const FaceIndex& index = state_.GetFaceIndex(context_);
    for (const cgmath::BBox3<double>& region : regions_) {
      for (const EntityId face : index.FindFacesInBox(region, {})) nearby.insert(face);
    }
    for (const EntityId face : nearby) {
      if (replaced_.contains(face) || state_.entities.FindLive(face) == nullptr) continue;
      if (!CarriesKnownPoint(FaceLoopPolygons(state_, face, {}))) continue;
      std::expected<PolygonSet, ModelError> loops = ReadExtrusionFace(Face(handle_, face), {});
      if (!loops) return std::unexpected(std::move(loops.error()));
      AddLoopEdges(face, replaced_edges_);
      replanned_.push_back(face);
      const auto& record = state_.entities[face].payload.Get<FaceRecord>();
      const PlannedFace planned{std::move(*loops), PlannedFaceAttributes::Of(record)};
      SplitPlannedFace(build_, point_tree_, points_, planned);
    }
    return {};
  }

  // The use counts the junction check compares with are those before the publication; only the edges of the faces
  // about to be deleted lose uses, so theirs are noted now and every other old edge still has its old uses.
  void NoteOldUseCounts() {
    for (const EntityId edge : replaced_edges_) old_use_counts_[edge] = state_.EdgeUsesAtEdge(context_, edge).size();
  }

  uint64_t OldUseCount(EntityId edge) {
    if (const uint64_t* noted = old_use_counts_.Find(edge)) return *noted;
    return static_cast<uint64_t>(std::ranges::count_if(state_.EdgeUsesAtEdge(context_, edge),
                                                       [&](EntityId use) { return use.GetValue() < start_count_; }));
  }

  cgmath::BBox3<double> EdgeBox(EntityId edge) const {
    const EdgeRecord& record = StoredEdge(state_, edge);
    return cgmath::BBox3<double>::FromCorners(Position(record.start), Position(record.end));
  }

  // Every old edge a lookup of the writing can reach, gathered before anything is written. The writing may add
  // many thousands of small edges close together, as a sweep's sections do, and the context's grid, laid out for
  // the old contents, would hand each lookup all of them.
  void CollectOldEdges() {
    // A built edge ends on vertices the resolver may take up to its tolerance away from the planned points.
    const double reach = kLookupMargin + options_.tolerance;
    std::set<EntityId> near;
    const auto collect = [&](const cgmath::BBox3<double>& box) {
      for (const EntityId edge : state_.EdgesInBox(context_, Grown(box, reach))) near.insert(edge);
    };
    for (const SplitFace& face : build_) {
      cgmath::BBox3<double> box;
      for (const auto& loop : face.loops) {
        for (const PlannedSegment& segment : loop) {
          box.Grow(segment.start);
          box.Grow(segment.end);
        }
      }
      collect(box);
    }
    for (const EntityId edge : replaced_edges_) collect(EdgeBox(edge));
    old_edges_.assign(near.begin(), near.end());
    std::vector<cgmath::BBox3<double>> boxes;
    boxes.reserve(old_edges_.size());
    for (const EntityId edge : old_edges_) boxes.push_back(EdgeBox(edge));
    old_edge_tree_.Build(std::move(boxes));
  }

  // The live edges that existed before the publication and whose boxes reach the segment from a to b, ascending.
  std::vector<EntityId> OldEdgesNear(const Point3& a, const Point3& b) {
    std::vector<EntityId> edges;
    for (const size_t k : old_edge_tree_.Query(SegmentLookupBox(a, b))) {
      if (state_.entities.FindLive(old_edges_[k]) != nullptr) edges.push_back(old_edges_[k]);
    }
    return edges;
  }

  // The edge joining the two vertices, with whether the segment runs against it; a new edge takes the attributes of
  // the first old edge it lies on.
  std::pair<EntityId, bool> EdgeBetween(MutationWriter& writer, EntityId start, EntityId end) {
    if (const std::span<const EntityId> found = state_.EdgesBetween(context_, start, end); !found.empty()) {
      const EntityId edge = found.front();
      return {edge, StoredEdge(state_, edge).start != start};
    }
    EdgeRecord made;
    const Point3& a = Position(start);
    const Point3& b = Position(end);
    for (const EntityId old : OldEdgesNear(a, b)) {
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
    return {edge, false};
  }

  // `affected` holds the replaced edges and every edge a built face uses.
  std::expected<void, ModelError> CheckEdges(const std::set<EntityId>& affected) {
    std::vector<std::pair<EntityId, EdgeUseTally>> tallies;
    for (const EntityId edge : affected) tallies.emplace_back(edge, TallyOf(edge));
    for (const auto& [edge, tally] : tallies) {
      if (tally.uses.size() <= 2 || IsAcceptedJunction(edge, tally)) continue;
      return std::unexpected(ModelError::Geometry(options_.nonmanifold_message));
    }
    if (!options_.check_connectivity) return {};
    for (const auto& [edge, tally] : tallies) {
      if (tally.uses.empty() || (tally.uses.size() == 2 && tally.orientation == 0)) continue;
      return std::unexpected(ModelError::Geometry(options_.connectivity_message));
    }
    return {};
  }

  // An edge of more than two uses: two sheets crossing, an allowed T-junction, or no more uses than an old edge
  // there already had.
  bool IsAcceptedJunction(EntityId edge, const EdgeUseTally& tally) {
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
    for (const EntityId old : OldEdgesNear(a, b)) {
      const EdgeRecord& record_old = StoredEdge(state_, old);
      if (OldUseCount(old) >= tally.uses.size() &&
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
  uint64_t start_count_;  // ids from here on were made by this publication

  std::set<EntityId> replaced_edges_;
  std::set<EntityId> kept_;                     // replaced edges a face that stays also uses
  std::vector<cgmath::BBox3<double>> regions_;  // each planned face's box, grown by the lookup margin
  std::vector<Point3> points_;
  geometry::BoxTree point_tree_;
  std::vector<EntityId> replanned_;
  std::vector<SplitFace> build_;
  size_t first_plan_ = 0;  // build_ holds the re-planned neighbours before it, the caller's plans from it
  FlatMap<EntityId, uint64_t> old_use_counts_;  // of the replaced edges, before the deletion
  std::vector<EntityId> old_edges_;             // ascending, as CollectOldEdges found them
  geometry::BoxTree old_edge_tree_;             // over their boxes, in the same order
};

}  // namespace

std::expected<std::vector<EntityId>, ModelError> PublishTopology(const std::shared_ptr<ModelState>& state,
                                                                 uint64_t token, uint64_t context,
                                                                 std::span<const PlannedFace> plans,
                                                                 const std::set<EntityId>& replaced,
                                                                 const PublishOptions& options) {
  const StageScope stage(EditStage::kPublication);
  TopologyPublication publication(state, token, context, replaced, options);
  if (auto planned = publication.Plan(plans); !planned) return std::unexpected(std::move(planned.error()));
  return publication.Write();
}

}  // namespace model::detail
