// Applying a bevel plan: the faces around the bevel are replaced by the planned ones, which share vertices and
// edges with each other, with what the removed faces leave and with the geometry already there.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/LoopEdges.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "model/ChangeCategory.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "solids/detail/BevelPlan.h"
#include "topology/detail/OrphanCleanup.h"

namespace model {

namespace {

// Points this close are one vertex throughout the kernel.
constexpr double kBevelSameVertex = 1e-9;

using BevelVertexPair = std::pair<EntityId, EntityId>;

// Puts the smaller id first, so the edge from 7 to 3 and the edge from 3 to 7 share the key (3, 7)
// and two faces that walk an edge in opposite directions find the same one.
BevelVertexPair MakeBevelVertexPair(EntityId a, EntityId b) {
  return a < b ? BevelVertexPair{a, b} : BevelVertexPair{b, a};
}

// Creates the plan's faces through one writer, sharing every vertex and edge that is already there.
class BevelFaceWriter {
 public:
  // Keeps references only, so the writer, the state and the plan must outlive this object.
  // RemoveFaces has to run before the first CreateFace, because it fills the maps from which
  // vertices and edges are reused.
  BevelFaceWriter(detail::MutationWriter& writer, detail::ModelState& state, const detail::BevelPlanData& plan)
      : writer_(writer), state_(state), plan_(plan) {}

  // Visits the faces' edges, then deletes the faces; their edges and vertices stay for the new faces to reuse.
  void RemoveFaces() {
    // Everything is read from a face before it is deleted, since the way to its edges leads
    // through its loops and edge uses.
    for (const EntityId face : plan_.removed_faces) {
      for (const EntityId loop : state_.entities[face].payload.Get<detail::FaceRecord>().loops) {
        for (const EntityId use : state_.entities[loop].payload.Get<detail::LoopRecord>().edge_uses) {
          const EntityId edge = state_.entities[use].payload.Get<detail::EdgeUseRecord>().edge;
          removed_edges_.insert(edge);
          const auto& record = state_.entities[edge].payload.Get<detail::EdgeRecord>();
          for (const EntityId vertex : {record.start, record.end}) {
            // try_emplace keeps the first vertex met at a position; later ones at the same
            // position do not displace it.
            vertex_by_position_.try_emplace(state_.entities[vertex].payload.Get<detail::VertexRecord>().position,
                                            vertex);
            // An edge shared by two removed faces is listed twice here. That does no harm, as the
            // lists are only searched for a matching edge.
            edges_at_vertex_[vertex].push_back(edge);
          }
        }
      }
      writer_.DeleteFaceWithLoops(face);
    }
    // Works on the set, so each edge is seen once. Where two removed edges join the same vertices,
    // the one with the lower id is reused.
    for (const EntityId edge : removed_edges_) {
      const auto& record = state_.entities[edge].payload.Get<detail::EdgeRecord>();
      edge_by_pair_.try_emplace(MakeBevelVertexPair(record.start, record.end), edge);
    }
  }

  void CreateFace(const detail::PlannedFace& face) {
    std::vector<detail::LoopEdges> loops;
    for (const std::vector<detail::Point3>& points : face.loops) {
      detail::LoopEdges& loop = loops.emplace_back();
      for (size_t i = 0; i < points.size(); ++i) {
        const detail::Point3& a = points[i];
        // The modulo closes the loop: with four points, the last edge runs from point 3 back to
        // point 0.
        const detail::Point3& b = points[(i + 1) % points.size()];
        const EntityId from = VertexAt(a);
        const EntityId to = VertexAt(b);
        const EntityId edge = EdgeBetween(a, from, b, to);
        loop.edges.push_back(edge);
        // A reused edge keeps its stored direction. If it is stored from V1 to V2 and this loop
        // walks from V2 to V1, its start differs from `from` and the use is marked reversed.
        loop.reversed.push_back(state_.entities[edge].payload.Get<detail::EdgeRecord>().start != from);
      }
    }
    const detail::PlannedFaceAttributes& attributes = face.attributes;
    writer_.CreateFace(plan_.context, loops, attributes.ForRecord(), attributes.hidden);
  }

  std::vector<EntityId> RemovedEdges() const { return {removed_edges_.begin(), removed_edges_.end()}; }

 private:
  // A removed face's vertex at exactly the position, else a vertex of the context within kBevelSameVertex, else a
  // new vertex.
  EntityId VertexAt(const detail::Point3& position) {
    // The exact match comes first, so a corner that keeps its vertex gets that vertex back even
    // when another one lies within the tolerance.
    if (const auto found = vertex_by_position_.find(position); found != vertex_by_position_.end()) {
      return found->second;
    }
    const cgmath::Vector3<double> reach{kBevelSameVertex, kBevelSameVertex, kBevelSameVertex};
    std::optional<EntityId> nearest;
    double nearest_distance = kBevelSameVertex;
    for (const EntityId vertex : state_.VerticesInBox(plan_.context, {position - reach, position + reach})) {
      const double distance =
          cgmath::Distance(state_.entities[vertex].payload.Get<detail::VertexRecord>().position, position);
      // The box reaches farther at its corners than the tolerance: a vertex off by 0.9e-9 in both
      // x and y is inside it but about 1.27e-9 away, and is turned down here. Among those accepted
      // the nearest wins.
      if (distance <= nearest_distance) {
        nearest = vertex;
        nearest_distance = distance;
      }
    }
    EntityId vertex;
    if (nearest) {
      vertex = *nearest;
    } else {
      vertex = writer_.Create(EntityType::kVertex, detail::VertexRecord{position});
      writer_.AddToContext(plan_.context, vertex);
    }
    // Stored under the requested position, which may differ slightly from the vertex's own, so the
    // next face that asks for this point takes the same vertex without another search.
    vertex_by_position_.emplace(position, vertex);
    return vertex;
  }

  // An edge the removed faces or this apply already join the two vertices with, else one of the context's, else a
  // new edge.
  EntityId EdgeBetween(const detail::Point3& a, EntityId from, const detail::Point3& b, EntityId to) {
    const BevelVertexPair pair = MakeBevelVertexPair(from, to);
    if (const auto found = edge_by_pair_.find(pair); found != edge_by_pair_.end()) return found->second;
    const std::span<const EntityId> joined = state_.EdgesBetween(plan_.context, from, to);
    // The context's lookup can still name deleted edges, and a new face must not be attached to
    // one of those.
    const auto live = std::ranges::find_if(joined, [this](EntityId edge) { return !state_.entities[edge].deleted; });
    EntityId edge;
    if (live != joined.end()) {
      edge = *live;
    } else {
      detail::EdgeRecord record = NewEdgeRecord(a, from, b, to);
      // NewEdgeRecord settles the appearance only; the ends are set here, in the direction of the
      // loop that asks first.
      record.start = from;
      record.end = to;
      edge = writer_.Create(EntityType::kEdge, std::move(record));
      writer_.AddToContext(plan_.context, edge);
    }
    // Lets the neighbouring face that walks this side the other way pick up the same edge instead
    // of creating a second one.
    edge_by_pair_.emplace(pair, edge);
    return edge;
  }

  // A seam is soft and smooth; an edge that replaces a removed edge takes its attributes; others are plain.
  detail::EdgeRecord NewEdgeRecord(const detail::Point3& a, EntityId from, const detail::Point3& b, EntityId to) {
    detail::EdgeRecord record;
    const detail::PointSegment segment = detail::MakePointSegment(a, b);
    // Seams are looked up by the planned positions, not by the stored positions of the vertices,
    // because the plan records them in those terms. They are tested first, so a seam never
    // inherits the look of a removed edge.
    if (plan_.smooth_segments.contains(segment)) {
      record.soft = true;
      record.smooth = true;
      return record;
    }
    const std::vector<EntityId> from_candidates = Candidates(a, from);
    // A new edge counts as a replacement when one removed edge belongs to both of its ends. If `a`
    // is a split point on edge 7 and `b` is an old vertex with edges 7, 8 and 9, edge 7 is the
    // common one and passes on its attributes. Without a common edge the record stays plain.
    for (const EntityId edge : Candidates(b, to)) {
      if (!removed_edges_.contains(edge) || std::ranges::find(from_candidates, edge) == from_candidates.end()) continue;
      const auto& old = state_.entities[edge].payload.Get<detail::EdgeRecord>();
      record.attributes = old.attributes;
      record.soft = old.soft;
      record.smooth = old.smooth;
      record.hidden = old.hidden;
      break;
    }
    return record;
  }

  std::vector<EntityId> Candidates(const detail::Point3& position, EntityId vertex) const {
    // A split point lies on one known edge, so that edge is its sole candidate; an old vertex
    // offers the edges of the removed faces that met there.
    if (const auto origin = plan_.edge_origins.find(position); origin != plan_.edge_origins.end()) {
      return {origin->second};
    }
    const auto at = edges_at_vertex_.find(vertex);
    return at == edges_at_vertex_.end() ? std::vector<EntityId>{} : at->second;
  }

  detail::MutationWriter& writer_;
  detail::ModelState& state_;
  const detail::BevelPlanData& plan_;
  std::set<EntityId> removed_edges_;
  std::map<detail::Point3, EntityId, detail::PointLess> vertex_by_position_;
  std::map<EntityId, std::vector<EntityId>> edges_at_vertex_;
  std::map<BevelVertexPair, EntityId> edge_by_pair_;
};

}  // namespace

// Applies a plan in a fixed order: remove the old faces, create the new ones, then delete what is
// left over. The refusals come before the first write, so a plan that is turned down leaves the
// model as it was.
std::expected<void, ModelError> Entities::ApplyBevel(const ModelOperation& operation, const BevelPlan& plan) const {
  auto locked = detail::LockActiveState(state_, operation, "Bevel requires the active model operation.", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  // A plan names entities by id and assumes their geometry, so it holds only for the model,
  // revision, edit count and context it was made for. One edit in between is enough to refuse it.
  if (!plan || plan->model.lock() != *locked || plan->revision != state.revision ||
      plan->edit_count != state.edit_stamp || plan->context != context_) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "bevel plan is expired, foreign or stale"));
  }
  // An empty plan succeeds without opening a writer or noting a change.
  if (plan->removed_faces.empty() && plan->new_faces.empty()) return {};

  detail::MutationWriter writer(state);
  BevelFaceWriter faces(writer, state, *plan);
  faces.RemoveFaces();
  for (const detail::PlannedFace& face : plan->new_faces) faces.CreateFace(face);
  // Must come after the last CreateFace: until then an edge of a removed face may still be reused,
  // or have its attributes copied to a new edge.
  detail::DeleteOrphanedTopology(writer, state, context_, faces.RemovedEdges());
  state.NoteContextChange(operation.GetToken(), context_, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  writer.Finish();
  return {};
}

}  // namespace model
