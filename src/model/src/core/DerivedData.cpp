// The derived data the model keeps beside its records: bounds of elements and contexts, and the hull points a
// context's placements are bounded by, redone after each change for what the change touched.
#include "core/detail/DerivedData.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ConvexHull.h"
#include "core/detail/ModelState.h"
#include "core/detail/StageScope.h"
#include "core/detail/TrustChecks.h"
#include "core/detail/VertexSpanTree.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// Below this many vertices a pass over all of them costs less than a tree's upkeep and memory.
constexpr size_t kLeastTreeVertices = 1024;

// The span a context's tree gives against the pass over every vertex that it stands for.
void CheckSpanTree(uint64_t context, const std::optional<BBox3>& tree, const std::optional<BBox3>& whole) {
  QUARVEL_CHECK(tree == whole, "src\\model\\src\\DerivedData",
                "the vertex span tree of context {} differs from the pass over its vertices", context);
}

// The positions of the live vertices in the list's order, read side by side: a large context's vertices are far
// apart in the store. Ids are looked up checked.
std::vector<Point3> LiveVertexPositions(const RecordStore& records, const MemberIds& vertices) {
  const auto position = [&](EntityId id) -> const Point3* {
    const EntityRecord* record = records.Find(id);
    const auto* vertex = record != nullptr ? record->payload.GetIf<VertexRecord>() : nullptr;
    return vertex == nullptr || record->deleted ? nullptr : &vertex->position;
  };
  std::vector<Point3> points(vertices.size());
  std::atomic<bool> all_live = true;
  parallel::ParallelFor(vertices.size(), [&](size_t begin, size_t end) {
    auto id = vertices.At(begin);
    for (size_t i = begin; i < end; ++i, ++id) {
      if (const Point3* p = position(*id)) {
        points[i] = *p;
      } else {
        all_live.store(false, std::memory_order_relaxed);
      }
    }
  });
  if (all_live) return points;
  points.clear();
  for (const EntityId id : vertices) {
    if (const Point3* p = position(id)) points.push_back(*p);
  }
  return points;
}

bool PlacesNothing(const ContextContents& contents) {
  return contents.instances.empty() && contents.groups.empty();
}

// A record's container payload, null when the record is absent, deleted or no container, and the context its
// definition owns, absent when the definition does not resolve.
std::pair<const ContainerRecord*, std::optional<uint64_t>> ContainerPlacement(const ModelState& state,
                                                                              const EntityRecord* record) {
  const auto* container = record == nullptr || record->deleted ? nullptr : record->payload.GetIf<ContainerRecord>();
  const auto* definition = container ? state.entities.Find(container->definition) : nullptr;
  const auto* owned = definition ? definition->payload.GetIf<ComponentDefinitionRecord>() : nullptr;
  if (owned == nullptr || owned->context >= state.contexts.size()) return {container, std::nullopt};
  return {container, owned->context};
}

class DerivedRebuild {
 public:
  DerivedRebuild(ModelState& state, ListedElements listed, ReadyHulls ready)
      : state_(state),
        listed_(listed),
        ready_(std::move(ready)),
        visiting_(state.contexts.size(), false),
        hull_redone_(state.contexts.size(), false) {
    for (uint64_t context = 0; context < state.contexts.size(); ++context) dirty_left_ += NeedsRebuild(context);
  }

  // Brings one context up to date, the contexts of the definitions it places first. The walk keeps its own stack:
  // files may nest definitions far deeper than the call stack could follow.
  void RebuildContext(uint64_t root) {
    std::vector<uint64_t> pending{root};
    while (!pending.empty()) {
      const uint64_t context = pending.back();
      if (!NeedsRebuild(context)) {
        pending.pop_back();
      } else if (!visiting_[context]) {
        visiting_[context] = true;
        // With no other context to redo, none it places needs a look: a root of many instances is not read through.
        if (state_.contexts[context].live && dirty_left_ > 1) {
          ForEachContainer(state_.contexts[context],
                           [&](EntityId, const ContainerRecord*, std::optional<uint64_t> placed) {
                             if (placed && NeedsRebuild(*placed) && !visiting_[*placed]) pending.push_back(*placed);
                           });
        }
      } else {
        pending.pop_back();
        RebuildAfterPlaced(context);
      }
    }
  }

 private:
  bool NeedsRebuild(uint64_t context) const {
    const ContextDerivedData& derived = state_.context_derived[context];
    // A context that is no longer live drops what it still holds, stale or not.
    return derived.bounds_dirty ||
           (!state_.contexts[context].live && (derived.bounds || derived.geometry_bounds || derived.hull));
  }

  // Each instance and group of the context with its record and the context its definition owns; the context is
  // absent when the record is deleted or the definition does not resolve (and then the record may be null).
  template <typename Visit>
  void ForEachContainer(const ContextContents& contents, const Visit& visit) const {
    const RecordStore& records = state_.entities;
    for (const MemberIds* list : {&contents.instances, &contents.groups}) {
      for (const EntityId id : *list) {
        const auto [container, placed] = ContainerPlacement(state_, &records[id]);
        visit(id, container, placed);
      }
    }
  }

  // Every context it places is up to date (or, in a cycle, in progress) when this runs.
  void RebuildAfterPlaced(uint64_t context) {
    ContextDerivedData& derived = state_.context_derived[context];
    const ContextContents& contents = state_.contexts[context];
    // The hull stays while its vertices, placements and the hulls they place stay; the notes dropped it otherwise.
    // A placed hull was redone only in a context this rebuild redid, whose placements are then marked dirty.
    if (!contents.live || (derived.placements_dirty && PlacesRedoneHull(contents))) derived.hull.reset();
    hull_redone_[context] = !derived.hull.has_value();
    if (!contents.live) {
      derived.bounds.reset();
      derived.geometry_bounds.reset();
      state_.vertex_span_trees[context].Clear();
    } else {
      VertexSpanTree& tree = state_.vertex_span_trees[context];
      if (derived.elements_dirty) {
        // The pass over every element measures the span of the vertices too; the touched ids a tree would follow
        // were not kept.
        derived.geometry_bounds = Geometry(contents);
        tree.Clear();
      } else {
        TouchedGeometry(context, derived.touched);
        derived.geometry_bounds = SpanAfterTouching(context, tree, derived.touched);
      }
      if (derived.placements_dirty) {
        // Uniting the containers may compute hulls of other contexts, which never moves this entry.
        derived.placed_bounds.reset();
        ForEachContainer(contents, [&](EntityId id, const ContainerRecord* container, std::optional<uint64_t> placed) {
          UniteContainerBounds(derived.placed_bounds, id, container, placed);
        });
      }
      derived.bounds = derived.geometry_bounds;
      Grow(derived.bounds, derived.placed_bounds);
    }
    derived.bounds_dirty = false;
    derived.placements_dirty = false;
    derived.elements_dirty = false;
    derived.touched.clear();
    derived.touched.shrink_to_fit();
    --dirty_left_;
  }

  // Whether a context placed here had its hull dropped in this rebuild: a hull kept here holds the old one placed.
  bool PlacesRedoneHull(const ContextContents& contents) const {
    bool redone = false;
    ForEachContainer(contents, [&](EntityId, const ContainerRecord*, std::optional<uint64_t> placed) {
      redone = redone || (placed && hull_redone_[*placed]);
    });
    return redone;
  }

  std::optional<BBox3> Bounds(EntityId id) const { return state_.element_bounds.Bounds(state_.entities, id); }

  // The entries of large contexts are computed in parallel; each id has its own slot.
  template <typename Compute>
  void ParallelOver(const MemberIds& ids, const Compute& compute) {
    parallel::ParallelFor(ids.size(), [&](size_t begin, size_t end) {
      auto id = ids.At(begin);
      for (size_t i = begin; i < end; ++i, ++id) compute(*id);
    });
  }

  // Vertices, edges and edge uses only note whether they have a box: their records say which. Returns the span of
  // the vertices, measured in the pass that reads them.
  std::optional<BBox3> Geometry(const ContextContents& contents) {
    const RecordStore& records = state_.entities;
    std::optional<BBox3> span;
    std::mutex merge;
    parallel::ParallelFor(contents.vertices.size(), [&](size_t begin, size_t end) {
      std::optional<BBox3> part;
      auto vertex = contents.vertices.At(begin);
      for (size_t i = begin; i < end; ++i, ++vertex) {
        VertexEntry(records, *vertex);
        Grow(part, VertexBox(records, *vertex));
      }
      std::scoped_lock lock(merge);
      Grow(span, part);
    });
    if (listed_ == ListedElements::kValidated) {
      // Every edge has a live vertex at each end, and every use, loop and face a part with a box.
      for (const MemberIds* list : {&contents.edges, &contents.edge_uses, &contents.loops, &contents.faces}) {
        ParallelOver(*list, [&](EntityId id) { state_.element_bounds.SetDerived(id, true); });
      }
    } else {
      ParallelOver(contents.edges, [&](EntityId id) { EdgeEntry(records, id); });
      // Edge uses, loops and faces span the boxes of their parts, computed in that order.
      ParallelOver(contents.edge_uses, [&](EntityId id) { EdgeUseEntry(records, id); });
      ParallelOver(contents.loops, [&](EntityId id) { LoopEntry(records, id); });
      ParallelOver(contents.faces, [&](EntityId id) { FaceEntry(records, id); });
    }
    // Curves span the boxes of their edges.
    state_.element_bounds.ReserveKept(contents.curves.size());
    for (const EntityId id : contents.curves) CurveEntry(records, id);
    return span;
  }

  // The entries of the touched records and of every entity whose box spans theirs: a vertex's edges, an edge's
  // uses and curve, a use's loop and a loop's face.
  void TouchedGeometry(uint64_t context, const std::vector<EntityId>& touched) {
    const RecordStore& records = state_.entities;
    std::vector<EntityId> vertices;
    std::vector<EntityId> edges;
    std::vector<EntityId> uses;
    std::vector<EntityId> loops;
    std::vector<EntityId> faces;
    std::vector<EntityId> curves;
    // Dependencies are followed through deleted records too: a face may still name an edge erased under it.
    for (const EntityId id : touched) {
      const EntityRecord* record = records.Find(id);
      if (record == nullptr) continue;
      switch (MemberListOfType(record->type)) {
        case ListNumber::kVertices:
          vertices.push_back(id);
          for (const EntityId edge : state_.EdgesAtVertex(context, id)) edges.push_back(edge);
          break;
        case ListNumber::kEdges:
          edges.push_back(id);
          break;
        case ListNumber::kEdgeUses:
          uses.push_back(id);
          break;
        case ListNumber::kLoops:
          loops.push_back(id);
          break;
        case ListNumber::kFaces:
          faces.push_back(id);
          break;
        case ListNumber::kCurves:
          curves.push_back(id);
          break;
        default:
          break;
      }
    }
    SortUnique(edges);
    for (const EntityId edge : edges) {
      for (const EntityId use : state_.EdgeUsesAtEdge(context, edge)) uses.push_back(use);
      if (const auto* record = records[edge].payload.GetIf<EdgeRecord>(); record && record->curve) {
        curves.push_back(*record->curve);
      }
    }
    SortUnique(uses);
    for (const EntityId use : uses) {
      if (const auto* record = records[use].payload.GetIf<EdgeUseRecord>()) loops.push_back(record->loop);
    }
    SortUnique(loops);
    for (const EntityId loop : loops) {
      if (const auto* record = records.Find(loop); record && record->payload.GetIf<LoopRecord>()) {
        faces.push_back(record->payload.GetIf<LoopRecord>()->face);
      }
    }
    SortUnique(vertices);
    SortUnique(faces);
    SortUnique(curves);
    auto each_live = [&](const std::vector<EntityId>& ids, auto entry) {
      for (const EntityId id : ids) {
        if (IsLiveIn(context, id)) (this->*entry)(records, id);
      }
    };
    each_live(vertices, &DerivedRebuild::VertexEntry);
    each_live(edges, &DerivedRebuild::EdgeEntry);
    each_live(uses, &DerivedRebuild::EdgeUseEntry);
    each_live(loops, &DerivedRebuild::LoopEntry);
    each_live(faces, &DerivedRebuild::FaceEntry);
    each_live(curves, &DerivedRebuild::CurveEntry);
  }

  static void SortUnique(std::vector<EntityId>& ids) {
    std::ranges::sort(ids);
    ids.erase(std::ranges::unique(ids).begin(), ids.end());
  }

  // A member of the context's lists: what a whole rebuild would visit.
  // Reads go through the const store: a changing lookup would bring back the chunks an undo took out.
  bool IsLiveIn(uint64_t context, EntityId id) const {
    const EntityRecord* record = std::as_const(state_.entities).Find(id);
    return record != nullptr && !record->deleted && state_.FindOwnerContext(id) == context;
  }

  void VertexEntry(const RecordStore& records, EntityId id) {
    state_.element_bounds.SetDerived(id, HasVertexBox(records, id));
  }
  void EdgeEntry(const RecordStore& records, EntityId id) {
    const auto* edge = records[id].payload.GetIf<EdgeRecord>();
    state_.element_bounds.SetDerived(id, edge != nullptr && HasEdgeBox(records, *edge));
  }
  void EdgeUseEntry(const RecordStore& records, EntityId id) {
    const auto* use = records[id].payload.GetIf<EdgeUseRecord>();
    state_.element_bounds.SetDerived(id, use != nullptr && AnyHasBox(std::span(&use->edge, 1)));
  }
  void LoopEntry(const RecordStore& records, EntityId id) {
    const auto* loop = records[id].payload.GetIf<LoopRecord>();
    state_.element_bounds.SetDerived(id, loop != nullptr && AnyHasBox(loop->edge_uses));
  }
  void FaceEntry(const RecordStore& records, EntityId id) {
    const auto* face = records[id].payload.GetIf<FaceRecord>();
    state_.element_bounds.SetDerived(id, face != nullptr && AnyHasBox(face->loops));
  }
  void CurveEntry(const RecordStore& records, EntityId id) {
    const auto& payload = records[id].payload;
    std::optional<BBox3> box;
    if (const auto* curve = payload.GetIf<CurveRecord>()) box = UnionOf(curve->edges);
    if (const auto* arc = payload.GetIf<ArcCurveRecord>()) box = UnionOf(arc->edges);
    state_.element_bounds.SetBox(id, box);
  }

  // Whether a part has a box, which its entry already says: parts' entries are set before their holders'.
  bool AnyHasBox(std::span<const EntityId> parts) const {
    return std::ranges::any_of(parts, [&](EntityId part) { return state_.element_bounds.HasBox(part); });
  }

  std::optional<BBox3> UnionOf(std::span<const EntityId> parts) const {
    return state_.element_bounds.UnionOf(state_.entities, parts);
  }

  // The span of every vertex of the context.
  std::optional<BBox3> VertexSpan(const ContextContents& contents) {
    std::optional<BBox3> box;
    std::mutex merge;
    parallel::ParallelFor(contents.vertices.size(), [&](size_t begin, size_t end) {
      std::optional<BBox3> part;
      auto vertex = contents.vertices.At(begin);
      for (size_t i = begin; i < end; ++i, ++vertex) Grow(part, Bounds(*vertex));
      std::scoped_lock lock(merge);
      Grow(box, part);
    });
    return box;
  }

  // The span of the context's vertices after the touched ids changed, their element entries redone. A small
  // context measures every vertex; a large one redoes what the touched ids reach of its span tree, built at the
  // first such edit.
  std::optional<BBox3> SpanAfterTouching(uint64_t context, VertexSpanTree& tree, std::span<const EntityId> touched) {
    const ContextContents& contents = state_.contexts[context];
    if (contents.vertices.size() < kLeastTreeVertices) {
      tree.Clear();
      return VertexSpan(contents);
    }
    if (tree.Valid()) {
      tree.Update(state_.entities, state_.element_bounds, contents.vertices, touched);
    } else {
      tree.Build(state_.entities, state_.element_bounds, contents.vertices);
    }
    std::optional<BBox3> span = tree.Span();
    if constexpr (kCheckTrust) CheckSpanTree(context, span, VertexSpan(contents));
    return span;
  }

  // A container's own box is its contents' box placed; the context that holds it grows by the placed hull points
  // of the contents, which for a turned container is tighter.
  void UniteContainerBounds(std::optional<BBox3>& placed_bounds, EntityId id, const ContainerRecord* container,
                            std::optional<uint64_t> placed) {
    std::optional<BBox3> bounds;
    if (placed) {
      if (const auto& inner = state_.context_derived[*placed].bounds) {
        bounds = container->transformation.TransformBox(*inner);
      }
      std::vector<Point3> points;
      AppendContainerHull(points, *container, *placed);
      for (const Point3& point : points) Grow(placed_bounds, PointBox(point));
    }
    state_.element_bounds.SetBox(id, bounds);
  }

  void AppendContainerHull(std::vector<Point3>& points, const ContainerRecord& container, uint64_t placed) {
    for (const Point3& point : ContextHull(placed)) points.push_back(container.transformation(point));
  }

  static BBox3 PointBox(const Point3& point) { return BBox3{point, point}; }

  // The context's hull points, computed from its vertices and the placed hulls of its containers and kept until
  // one of those changes. Only ever called for a context that is up to date, whose containers' contexts are too
  // and mostly have their hulls already, so the recursion stays shallow; the empty hull in place while computing
  // ends it in a cycle.
  const std::vector<Point3>& ContextHull(uint64_t context) {
    std::optional<std::vector<Point3>>& hull = state_.context_derived[context].hull;
    if (hull) return *hull;
    hull.emplace();
    const ContextContents& contents = state_.contexts[context];
    if (PlacesNothing(contents)) {
      const auto made = std::ranges::find(ready_, context, &ReadyHulls::value_type::first);
      if (made != ready_.end()) {
        *hull = std::move(made->second);
        return *hull;
      }
    }
    std::vector<Point3> points = LiveVertexPositions(state_.entities, contents.vertices);
    ForEachContainer(contents, [&](EntityId, const ContainerRecord* container, std::optional<uint64_t> placed) {
      if (placed) AppendContainerHull(points, *container, *placed);
    });
    *hull = ConvexHullPoints(points);
    return *hull;
  }

  ModelState& state_;
  const ListedElements listed_;
  ReadyHulls ready_;
  std::vector<bool> visiting_;
  std::vector<bool> hull_redone_;  // per context: its hull was dropped before or during this rebuild
  size_t dirty_left_ = 0;          // contexts that need a rebuild and have not had it
};

}  // namespace

void MarkContextStale(ModelState& state, uint64_t context, bool whole) {
  if (state.context_derived.size() < state.contexts.size()) state.ResizeContextDerived(state.contexts.size());
  ContextDerivedData& derived = state.context_derived[context];
  derived.bounds_dirty = true;
  if (whole) {
    derived.placements_dirty = true;
    derived.elements_dirty = true;
    derived.touched.clear();
    derived.hull.reset();
  }
}

void NoteDerivedChange(ModelState& state, uint64_t context, ListNumber list, EntityId id) {
  switch (list) {
    case ListNumber::kVertices:
    case ListNumber::kEdges:
    case ListNumber::kCurves:
    case ListNumber::kEdgeUses:
    case ListNumber::kLoops:
    case ListNumber::kFaces:
      break;
    case ListNumber::kInstances:
    case ListNumber::kGroups:
      // A placement came, went or changed: the hull holds its contents placed.
      MarkContextStale(state, context, false);
      state.context_derived[context].hull.reset();
      state.context_derived[context].placements_dirty = true;
      return;
    default:
      return;
  }
  MarkContextStale(state, context, false);
  ContextDerivedData& derived = state.context_derived[context];
  if (list == ListNumber::kVertices) derived.hull.reset();
  if (derived.elements_dirty) return;
  derived.touched.push_back(id);
  // Past a share of the context, one pass over everything is cheaper than following dependencies.
  const ContextContents& contents = state.contexts[context];
  const size_t whole_cost = contents.vertices.size() + contents.edges.size() + contents.edge_uses.size();
  if (derived.touched.size() > std::max<size_t>(4096, whole_cost / 8)) MarkContextStale(state, context, true);
}

void ModelState::ResizeContextDerived(uint64_t count) {
  context_derived.resize(count);
  vertex_span_trees.resize(count);
}

void ModelState::AdoptContextDerived(uint64_t context, const ContextDerivedData& derived, EntityId first,
                                     std::span<const uint8_t> has_box) {
  ResizeContextDerived(contexts.size());
  element_bounds.Resize(entities.Count());
  parallel::ParallelFor(has_box.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) element_bounds.SetDerived(EntityId(first.GetValue() + i), has_box[i] != 0);
  });
  context_derived[context] = derived;
  // The records are new ones, which no tree holds yet.
  vertex_span_trees[context].Clear();
}

void ModelState::AdoptContextHull(uint64_t context, const std::vector<Point3>& hull) {
  ResizeContextDerived(contexts.size());
  context_derived[context].hull = hull;
}

RecordedDerived DerivedFromRecords(const ModelState& state, uint64_t context) {
  // Per context, the hull made from its records; empty while being made, which ends a cycle as a rebuild's does.
  std::vector<std::optional<std::vector<Point3>>> made(state.contexts.size());
  std::function<const std::vector<Point3>&(uint64_t, bool)> hull_of = [&](uint64_t c,
                                                                          bool kept) -> const std::vector<Point3>& {
    if (kept && c < state.context_derived.size() && state.context_derived[c].hull)
      return *state.context_derived[c].hull;
    if (made[c]) return *made[c];
    made[c].emplace();
    std::vector<Point3> points = LiveVertexPositions(state.entities, state.contexts[c].vertices);
    for (const MemberIds* list : {&state.contexts[c].instances, &state.contexts[c].groups}) {
      for (const EntityId id : *list) {
        const auto [container, placed] = ContainerPlacement(state, state.entities.Find(id));
        if (!placed) continue;
        for (const Point3& point : hull_of(*placed, true)) points.push_back(container->transformation(point));
      }
    }
    *made[c] = ConvexHullPoints(points);
    return *made[c];
  };
  RecordedDerived recorded;
  const ContextContents& contents = state.contexts[context];
  for (const EntityId id : contents.vertices) Grow(recorded.geometry_bounds, VertexBox(state.entities, id));
  recorded.bounds = recorded.geometry_bounds;
  for (const MemberIds* list : {&contents.instances, &contents.groups}) {
    for (const EntityId id : *list) {
      const auto [container, placed] = ContainerPlacement(state, state.entities.Find(id));
      if (!placed) continue;
      for (const Point3& point : hull_of(*placed, true)) {
        const Point3 at = container->transformation(point);
        Grow(recorded.bounds, BBox3{at, at});
      }
    }
  }
  recorded.hull = hull_of(context, false);
  return recorded;
}

ReadyHulls HullsOfLargeContexts(const ModelState& state, size_t least_vertices) {
  const auto large = [&](const ContextContents& contents) {
    return contents.vertices.size() >= least_vertices && PlacesNothing(contents);
  };
  ReadyHulls hulls;
  if (std::ranges::none_of(state.contexts, large)) return hulls;
  // A rebuild makes the hull of a context that some container places, and no other.
  std::vector<bool> placed(state.contexts.size(), false);
  for (const ContextContents& contents : state.contexts) {
    for (const MemberIds* list : {&contents.instances, &contents.groups}) {
      for (const EntityId id : *list) {
        if (const std::optional<uint64_t> context = ContainerPlacement(state, state.entities.Find(id)).second) {
          placed[*context] = true;
        }
      }
    }
  }
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    const ContextContents& contents = state.contexts[context];
    if (!placed[context] || !large(contents)) continue;
    hulls.emplace_back(context, ConvexHullPoints(LiveVertexPositions(state.entities, contents.vertices)));
  }
  return hulls;
}

void ModelState::RebuildDerivedData(ListedElements listed, ReadyHulls ready) {
  const StageScope stage(EditStage::kDerivedData);
  ResizeContextDerived(contexts.size());
  element_bounds.Resize(entities.Count());
  // Contexts no longer live still get processed so that their derived data are dropped.
  std::vector<uint64_t> work;
  std::vector<bool> in_work(contexts.size(), false);
  for (uint64_t context = 0; context < contexts.size(); ++context) {
    const ContextDerivedData& derived = context_derived[context];
    if (derived.bounds_dirty ||
        (!contexts[context].live && (derived.bounds || derived.geometry_bounds || derived.hull))) {
      work.push_back(context);
      in_work[context] = true;
    }
  }
  if (work.empty()) return;
  // Every context that places a changed one, directly or through further definitions, unites it again.
  std::vector<std::optional<EntityId>> owning_definition(contexts.size());
  for (const EntityId id : definitions) {
    const EntityRecord* record = entities.FindLive(id);
    const auto* definition = record ? record->payload.GetIf<ComponentDefinitionRecord>() : nullptr;
    if (definition != nullptr && definition->context < contexts.size()) owning_definition[definition->context] = id;
  }
  // Their containers' boxes are redone too. A redone context that no live definition owns may still be placed
  // through a record that names its definition, so then every context redoes its containers.
  bool unowned_redone = false;
  for (size_t i = 0; i < work.size(); ++i) {
    const std::optional<EntityId> definition = owning_definition[work[i]];
    if (!definition) {
      unowned_redone = unowned_redone || work[i] != 0;
      continue;
    }
    for (const EntityId container : InstancesOf(*definition)) {
      const std::optional<uint64_t> owner = FindOwnerContext(container);
      if (!owner || *owner >= contexts.size()) continue;
      context_derived[*owner].placements_dirty = true;
      if (in_work[*owner]) continue;
      in_work[*owner] = true;
      context_derived[*owner].bounds_dirty = true;
      work.push_back(*owner);
    }
  }
  if (unowned_redone) {
    for (const uint64_t context : work) context_derived[context].placements_dirty = true;
  }
  DerivedRebuild rebuild(*this, listed, std::move(ready));
  for (const uint64_t context : work) rebuild.RebuildContext(context);
}

}  // namespace model::detail
