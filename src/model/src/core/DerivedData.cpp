// The least derived data the model core keeps: bounds of entities and contexts from their vertices.
#include "core/detail/DerivedData.h"

#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/ParallelFor.h"

namespace model::detail {
namespace {

class BoundsRebuild {
 public:
  explicit BoundsRebuild(ModelState& state) : state_(state), visiting_(state.contexts.size(), false) {}

  // Brings one context up to date, the contexts of the definitions it places first. The walk keeps its own stack:
  // files may nest definitions far deeper than the call stack could follow.
  void Context(uint64_t root) {
    std::vector<uint64_t> pending{root};
    while (!pending.empty()) {
      const uint64_t context = pending.back();
      if (!NeedsRebuild(context)) {
        pending.pop_back();
      } else if (!visiting_[context]) {
        visiting_[context] = true;
        if (state_.contexts[context].live) {
          ForEachContainer(state_.contexts[context],
                           [&](EntityId, const ContainerRecord*, std::optional<uint64_t> placed) {
                             if (placed && NeedsRebuild(*placed) && !visiting_[*placed]) pending.push_back(*placed);
                           });
        }
      } else {
        pending.pop_back();
        Rebuild(context);
      }
    }
  }

 private:
  bool NeedsRebuild(uint64_t context) const {
    const ContextDerived& derived = state_.context_derived[context];
    // A context that is no longer live drops what it still holds, stale or not.
    return derived.stale || (!state_.contexts[context].live && derived.bounds);
  }

  // Each instance and group of the context with its record and the context its definition owns; the context is
  // absent when the definition does not resolve (and then the record may be null).
  template <typename Visit>
  void ForEachContainer(const ContextContents& contents, const Visit& visit) const {
    const RecordStore& records = state_.entities;
    for (const IdList* list : {&contents.instances, &contents.groups}) {
      for (const EntityId id : *list) {
        const auto* container = records[id].payload.GetIf<ContainerRecord>();
        const auto* definition = container ? records.Find(container->definition) : nullptr;
        const auto* record = definition ? definition->payload.GetIf<ComponentDefinitionRecord>() : nullptr;
        const bool placed = record && record->context < state_.contexts.size();
        visit(id, container, placed ? std::optional(record->context) : std::nullopt);
      }
    }
  }

  // Every context it places is up to date (or, in a cycle, in progress) when this runs.
  void Rebuild(uint64_t context) {
    ContextDerived& derived = state_.context_derived[context];
    const ContextContents& contents = state_.contexts[context];
    if (!contents.live) {
      derived.bounds.reset();
    } else {
      if (derived.geometry_stale) Geometry(contents);
      derived.bounds = Combined(contents);
    }
    derived.stale = false;
    derived.geometry_stale = false;
  }

  std::optional<BBox3> Bounds(EntityId id) const { return state_.entity_derived.Bounds(state_.entities, id); }

  static void Grow(std::optional<BBox3>& box, const std::optional<BBox3>& other) {
    if (!other) return;
    if (!box) box = BBox3{};
    box->Grow(*other);
  }

  // Vertex and edge boxes of large contexts are computed in parallel; each id has its own slot.
  template <typename Compute>
  void ParallelOver(const IdList& ids, const Compute& compute) {
    auto body = [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) compute(ids[i]);
    };
    if (!ParallelFor(ids.size(), body)) body(0, ids.size());
  }

  // Vertices, edges and edge uses only note whether they have a box: their records say which.
  void Geometry(const ContextContents& contents) {
    EntityDerivedTable& table = state_.entity_derived;
    const RecordStore& records = state_.entities;
    ParallelOver(contents.vertices, [&](EntityId id) { table.SetDerived(id, HasVertexBox(records, id)); });
    ParallelOver(contents.edges, [&](EntityId id) {
      const auto* edge = records[id].payload.GetIf<EdgeRecord>();
      table.SetDerived(id, edge != nullptr && HasEdgeBox(records, *edge));
    });
    // Edge uses, loops, faces and curves span the boxes of their parts, computed in that order.
    for (const EntityId id : contents.edge_uses) {
      const auto* use = records[id].payload.GetIf<EdgeUseRecord>();
      table.SetDerived(id, use != nullptr && UnionOf(std::span(&use->edge, 1)).has_value());
    }
    for (const EntityId id : contents.loops) {
      const auto* loop = records[id].payload.GetIf<LoopRecord>();
      table.SetBox(id, loop ? UnionOf(loop->edge_uses) : std::nullopt);
    }
    for (const EntityId id : contents.faces) {
      const auto* face = records[id].payload.GetIf<FaceRecord>();
      table.SetBox(id, face ? UnionOf(face->loops) : std::nullopt);
    }
    for (const EntityId id : contents.curves) {
      const auto& payload = records[id].payload;
      std::optional<BBox3> box;
      if (const auto* curve = payload.GetIf<CurveRecord>()) box = UnionOf(curve->edges);
      if (const auto* arc = payload.GetIf<ArcCurveRecord>()) box = UnionOf(arc->edges);
      table.SetBox(id, box);
    }
  }

  // The union of the boxes of the parts that have one.
  std::optional<BBox3> UnionOf(std::span<const EntityId> parts) {
    std::optional<BBox3> box;
    for (const EntityId part : parts) Grow(box, Bounds(part));
    return box;
  }

  // The context's box: its vertices and the boxes of the containers it holds.
  std::optional<BBox3> Combined(const ContextContents& contents) {
    std::optional<BBox3> box;
    std::mutex merge;
    auto body = [&](size_t begin, size_t end) {
      std::optional<BBox3> part;
      for (size_t i = begin; i < end; ++i) Grow(part, Bounds(contents.vertices[i]));
      std::scoped_lock lock(merge);
      Grow(box, part);
    };
    if (!ParallelFor(contents.vertices.size(), body)) {
      box.reset();
      body(0, contents.vertices.size());
    }
    ForEachContainer(contents, [&](EntityId id, const ContainerRecord* container, std::optional<uint64_t> placed) {
      std::optional<BBox3> bounds;
      if (placed) {
        if (const auto& inner = state_.context_derived[*placed].bounds) {
          bounds = container->transformation.TransformBox(*inner);
          Grow(box, bounds);
        }
      }
      state_.entity_derived.SetBox(id, bounds);
    });
    return box;
  }

  ModelState& state_;
  std::vector<bool> visiting_;
};

}  // namespace

void GrowContextDerived(ModelState& state) {
  if (state.context_derived.size() < state.contexts.size()) state.context_derived.resize(state.contexts.size());
}

void MarkContextStale(ModelState& state, uint64_t context, bool geometry) {
  GrowContextDerived(state);
  ContextDerived& derived = state.context_derived[context];
  derived.stale = true;
  derived.geometry_stale = derived.geometry_stale || geometry;
}

void ModelState::RebuildDerivedData() {
  GrowContextDerived(*this);
  entity_derived.Resize(entities.Count());
  BoundsRebuild rebuild(*this);
  // Contexts no longer live still get processed so that their derived data are dropped.
  for (uint64_t context = 0; context < context_derived.size(); ++context) rebuild.Context(context);
}

}  // namespace model::detail
