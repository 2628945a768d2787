// The whole-model validator: the structural invariants every drawing context must hold before a model is used.
#include "file/detail/ValidateModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/ParallelFor.h"

namespace model::detail {
namespace {

// Marks a record that no context has listed so far.
constexpr uint64_t kNone = EntityId::kNoneValue;

std::string EntityLabel(EntityId id) {
  return "entity " + std::to_string(id.GetValue());
}

// The codes used below are 0 for bad ids, references and ownership, 1 for bad values or topology,
// 2 for an unusable container transform and 3 for a definition cycle.
ModelError Error(int32_t code, std::string message, std::vector<uint64_t> ids, std::vector<uint64_t> contexts) {
  return ModelError(code, std::move(message), std::move(ids), std::move(contexts));
}

// Points and vectors are checked by their own IsFinite; this adds the scalars.
using cgmath::IsFinite;
bool IsFinite(double x) {
  return std::isfinite(x);
}

// Runs the passes in a fixed order and stops at the first violation. Membership fills owner_,
// which the record pass reads to keep geometry inside its context. Later passes read payloads
// without testing them again, relying on what the earlier ones established, so a pass can't be
// moved without checking what it takes for granted.
class Validator {
 public:
  explicit Validator(const ModelState& state) : state_(state), owner_(state.entities.Count(), kNone) {}

  std::optional<ModelError> Validate() {
    const uint64_t contexts = state_.contexts.size();
    // Membership is finished for all contexts before any record is checked, so owner_ is complete
    // when a reference that leaves its context is reported with the context it reaches.
    for (uint64_t c = 0; c < contexts; ++c) {
      if (auto error = CheckMembership(c)) return error;
    }
    for (uint64_t c = 0; c < contexts; ++c) {
      if (auto error = CheckLayers(c)) return error;
    }
    for (uint64_t c = 0; c < contexts; ++c) {
      if (auto error = CheckRecords(c)) return error;
    }
    // Comes last because the walk reads each container's definition without testing it, which only
    // the container checks in CheckRecords make possible.
    return CheckCycles();
  }

 private:
  // The record of a live entity of the given type whose payload agrees with it, or null.
  const EntityRecord* Live(EntityId id, EntityType type) const {
    // A matching type is not enough: the payload must agree as well, since a caller goes on to
    // Read it as the kind that the type promises.
    const EntityRecord* record = state_.entities.FindLive(id);
    if (record == nullptr || record->type != type || !record->HoldsKindOfType()) return nullptr;
    return record;
  }
  template <typename Payload>
  const Payload& Read(EntityId id) const {
    // Makes no check itself. The caller must know that the record is live and holds this payload,
    // normally through Live, CheckReference, CheckGeometry or an earlier pass.
    return state_.entities[id].payload.Get<Payload>();
  }
  // An id beyond the table gives kNone, the same answer as for a record that no context lists.
  uint64_t OwnerOf(EntityId id) const { return id.GetValue() < owner_.size() ? owner_[id.GetValue()] : kNone; }

  // The subject is the record that holds the reference. It and the context serve only the error;
  // where the target is listed doesn't matter here, which suits materials and layers.
  std::optional<ModelError> CheckReference(EntityId target, EntityType type, EntityId subject, uint64_t c) const {
    if (Live(target, type) != nullptr) return std::nullopt;
    return Error(0, EntityLabel(subject) + " has an invalid reference to " + EntityLabel(target),
                 {subject.GetValue(), target.GetValue()}, {c});
  }
  // A reference to geometry must also stay inside the referring record's context.
  std::optional<ModelError> CheckGeometry(EntityId target, EntityType type, EntityId subject, uint64_t c) const {
    // The target's existence is settled first, so a dangling id is reported as an invalid
    // reference and not as a boundary crossing. A live target that no context lists fails the
    // owner test below, because kNone differs from every context index.
    if (auto error = CheckReference(target, type, subject, c)) return error;
    if (OwnerOf(target) == c) return std::nullopt;
    return Error(0, EntityLabel(subject) + " crosses a drawing-context boundary through " + EntityLabel(target),
                 {subject.GetValue(), target.GetValue()}, {c, OwnerOf(target)});
  }

  // Every listed id names a live record of its list's kind, no two contexts list one id, and values are finite.
  std::optional<ModelError> CheckMembership(uint64_t c) {
    const ContextContents& contents = state_.contexts[c];
    // Annotation and curve lists hold several kinds and report a bad entry in their own words.
    struct ListKind {
      const IdList& list;
      EntityType type;
      const char* mixed_message;
    };
    // For the two lists with a message of their own, the type names a family that FitsMixedList
    // resolves. For the others it is the exact type required.
    const ListKind lists[] = {
        {contents.vertices, EntityType::kVertex, nullptr},
        {contents.edges, EntityType::kEdge, nullptr},
        {contents.guides, EntityType::kGuide, nullptr},
        {contents.annotations, EntityType::kText, "drawing context contains an invalid annotation"},
        {contents.curves, EntityType::kCurve, "drawing context contains an invalid curve"},
        {contents.edge_uses, EntityType::kEdgeUse, nullptr},
        {contents.loops, EntityType::kLoop, nullptr},
        {contents.faces, EntityType::kFace, nullptr},
        {contents.instances, EntityType::kComponentInstance, nullptr},
        {contents.groups, EntityType::kGroup, nullptr},
    };
    // Shared by all lists of this context and fresh for the next one, so each context may have one
    // active section plane.
    bool active_plane = false;
    for (const ListKind& entry : lists) {
      for (EntityId id : entry.list) {
        const EntityRecord* record = state_.entities.Find(id);
        // Lists may still hold erased ids, which are passed over. An id with no record at all is
        // not skipped and fails below.
        if (record != nullptr && record->deleted) continue;
        EntityType expected = entry.type;
        if (entry.mixed_message != nullptr) {
          if (record == nullptr || !FitsMixedList(entry.type, record->type)) {
            return Error(0, entry.mixed_message, {id.GetValue()}, {c});
          }
          // Once the family fits, the record's own type becomes the expected one, so Live still
          // tests that the payload agrees with it.
          expected = record->type;
        }
        if (Live(id, expected) == nullptr) {
          return Error(0, "drawing context contains an invalid " + EntityLabel(id), {id.GetValue()}, {c});
        }
        uint64_t& slot = owner_[id.GetValue()];
        // If context 2 lists entity 7, its slot becomes 2. When context 5 lists it too, the error
        // names contexts 2 and 5. A repeat within the same context passes this test.
        if (slot != kNone && slot != c) {
          return Error(0, EntityLabel(id) + " belongs to multiple drawing contexts", {id.GetValue()}, {slot, c});
        }
        slot = c;
        if (auto error = CheckValues(id, *record, c, active_plane)) return error;
      }
    }
    return std::nullopt;
  }

  // Arcs share the curve list, and dimensions and section planes share the annotation list with
  // texts.
  static bool FitsMixedList(EntityType list_type, EntityType type) {
    if (list_type == EntityType::kCurve) return type == EntityType::kCurve || type == EntityType::kArcCurve;
    return type == EntityType::kText || type == EntityType::kLinearDimension || type == EntityType::kSectionPlane;
  }

  // Tests the numbers a record holds itself. Kinds without a case pass here, and container
  // transforms are tested later by CheckContainer. Read needs no further test because the caller
  // has just had Live accept the id.
  std::optional<ModelError> CheckValues(EntityId id, const EntityRecord& record, uint64_t c, bool& active_plane) {
    const auto fail = [&](const char* what) { return Error(1, EntityLabel(id) + what, {id.GetValue()}, {c}); };
    switch (record.type) {
      case EntityType::kVertex:
        if (!IsFinite(Read<VertexRecord>(id).position)) return fail(" has a non-finite position");
        break;
      case EntityType::kGuide: {
        const GuideRecord& guide = Read<GuideRecord>(id);
        const Vector3& d = guide.direction;
        // The square is tested as well as the components, since a finite component such as 1e200
        // overflows when squared. A zero direction is accepted, but a nonzero one shorter than
        // 1e-12 is refused: a length of 1e-13 squares to 1e-26, below 1e-24.
        const double length_squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!IsFinite(guide.position) || !IsFinite(d) || !IsFinite(length_squared) ||
            (length_squared != 0.0 && length_squared < 1e-24)) {
          return fail(" has non-finite guide geometry");
        }
        break;
      }
      case EntityType::kText: {
        const TextRecord& text = Read<TextRecord>(id);
        // A text without a screen position passes; one that has it needs both coordinates finite.
        const bool screen_ok =
            !text.screen_position || (IsFinite(text.screen_position->x) && IsFinite(text.screen_position->y));
        if (text.text.empty() || !IsFinite(text.point) || !IsFinite(text.leader) || !screen_ok) {
          return fail(" has invalid annotation geometry");
        }
        break;
      }
      case EntityType::kLinearDimension: {
        const DimensionRecord& dimension = Read<DimensionRecord>(id);
        if (!IsFinite(dimension.start) || !IsFinite(dimension.end) || !IsFinite(dimension.offset)) {
          return fail(" has invalid annotation geometry");
        }
        break;
      }
      case EntityType::kSectionPlane: {
        const SectionPlaneRecord& plane = Read<SectionPlaneRecord>(id);
        // The length stands for the whole normal: a NaN or infinite component makes it non-finite,
        // and a zero normal gives the plane no direction.
        const double length = cgmath::Length(plane.normal);
        if (!IsFinite(plane.point) || !IsFinite(length) || length == 0.0) {
          return fail(" has invalid annotation geometry");
        }
        if (plane.active) {
          if (active_plane) {
            return Error(1, "drawing context has more than one active section plane", {id.GetValue()}, {c});
          }
          active_plane = true;
        }
        break;
      }
      default:
        break;
    }
    return std::nullopt;
  }

  // Which payloads have a layer member is settled at compile time, so a new payload kind with one
  // is covered without a change here. Null means the kind has no layer; an empty optional means
  // that this record has none set. The pointer leads into the record itself.
  static const OptionalId* LayerOf(const EntityRecord& record) {
    return record.payload.Visit([](const auto& payload) -> const OptionalId* {
      if constexpr (requires { payload.layer; }) {
        return &payload.layer;
      } else {
        return nullptr;
      }
    });
  }

  // The elements list is not covered by the membership pass, so its ids are checked here before they are read.
  std::optional<ModelError> CheckLayers(uint64_t c) const {
    const ContextContents& contents = state_.contexts[c];
    for (const IdList* list : {&contents.elements, &contents.guides, &contents.annotations}) {
      for (EntityId id : *list) {
        // An erased record may have given up its payload; it is passed over like everywhere else.
        const EntityRecord* record = state_.entities.Find(id);
        if (record != nullptr && record->deleted) continue;
        // Only the elements list also needs the type test, because guides and annotations had
        // their types checked by the membership pass.
        if (record == nullptr || !record->HoldsKindOfType() ||
            (list == &contents.elements && !IsElementType(record->type))) {
          return Error(0, "drawing context contains an invalid " + EntityLabel(id), {id.GetValue()}, {c});
        }
        const OptionalId* layer = LayerOf(*record);
        // A layer need only be a live layer record. It is not tied to the context, so
        // CheckGeometry would be the wrong test.
        if (layer != nullptr && layer->has_value()) {
          if (auto error = CheckReference(**layer, EntityType::kLayer, id, c)) return error;
        }
      }
    }
    return std::nullopt;
  }

  // Checks the live records of a list, large lists on several threads, and reports the failure at the lowest
  // position whatever the timing. Checks only read the store and the owner table, which nothing writes meanwhile.
  template <typename Check>
  std::optional<ModelError> ForLive(const IdList& list, Check check) const {
    std::mutex mutex;
    // The list's size stands for no failure, so the loop condition below lets every position
    // through at first.
    std::atomic<size_t> first_failure = list.size();
    std::optional<ModelError> result;
    const auto body = [&](size_t begin, size_t end) {
      // A position at or past a known failure can't change the answer, so the thread stops there.
      // A stale relaxed read only costs extra checks, since the decision is made again under the
      // mutex.
      for (size_t i = begin; i < end && i < first_failure.load(std::memory_order_relaxed); ++i) {
        // Indexes the store without a null test, which works because the membership pass has
        // already refused ids without a record.
        if (state_.entities[list[i]].deleted) continue;
        if (std::optional<ModelError> error = check(list[i])) {
          const std::lock_guard lock(mutex);
          // With failures at 40 and 900, the thread at 900 may store its error first and the one
          // at 40 then replaces it. In the other order, 900 fails this test and its error is
          // dropped.
          if (i < first_failure.load()) {
            first_failure.store(i);
            result = std::move(error);
          }
          // The rest of this range lies at higher positions, so it can't hold an earlier failure.
          return;
        }
      }
    };
    if (!ParallelFor(list.size(), body)) {
      // No thread could be started: the calling thread checks the whole list itself.
      first_failure = list.size();
      result.reset();
      body(0, list.size());
    }
    return result;
  }

  // The order carries meaning: CheckLoop follows each use's edge without testing it, so edge uses
  // must have passed first. Guides, annotations and vertices have no entry here, as the membership
  // and layer passes cover them.
  std::optional<ModelError> CheckRecords(uint64_t c) const {
    const ContextContents& contents = state_.contexts[c];
    if (auto error = ForLive(contents.edges, [&](EntityId id) { return CheckEdge(id, c); })) return error;
    if (auto error = ForLive(contents.edge_uses, [&](EntityId id) { return CheckEdgeUse(id, c); })) return error;
    if (auto error = ForLive(contents.loops, [&](EntityId id) { return CheckLoop(id, c); })) return error;
    if (auto error = ForLive(contents.faces, [&](EntityId id) { return CheckFace(id, c); })) return error;
    if (auto error = ForLive(contents.curves, [&](EntityId id) { return CheckCurve(id, c); })) return error;
    if (auto error = ForLive(contents.instances, [&](EntityId id) { return CheckContainer(id, c); })) return error;
    return ForLive(contents.groups, [&](EntityId id) { return CheckContainer(id, c); });
  }

  std::optional<ModelError> CheckEdge(EntityId id, uint64_t c) const {
    const EdgeRecord& edge = Read<EdgeRecord>(id);
    if (auto error = CheckGeometry(edge.start, EntityType::kVertex, id, c)) return error;
    if (auto error = CheckGeometry(edge.end, EntityType::kVertex, id, c)) return error;
    // Compares vertex ids, not positions.
    if (edge.start == edge.end) {
      return Error(1, EntityLabel(id) + " has identical endpoints", {id.GetValue(), edge.start.GetValue()}, {c});
    }
    // Materials are not listed by a context, so only their existence and kind are tested.
    if (edge.material) return CheckReference(*edge.material, EntityType::kMaterial, id, c);
    return std::nullopt;
  }

  // Tests only that the three references resolve within the context. Whether loop and face agree
  // with each other is tested from the loop's side in CheckLoop.
  std::optional<ModelError> CheckEdgeUse(EntityId id, uint64_t c) const {
    const EdgeUseRecord& use = Read<EdgeUseRecord>(id);
    if (auto error = CheckGeometry(use.edge, EntityType::kEdge, id, c)) return error;
    if (auto error = CheckGeometry(use.loop, EntityType::kLoop, id, c)) return error;
    return CheckGeometry(use.face, EntityType::kFace, id, c);
  }

  // Walks the uses in order and requires each to start where the last one ended. Take edges A to
  // B, C to B and C to A with the second use reversed: the walk runs A to B, B to C, C to A and
  // closes. Without the reversed flag the second use would start at C, not B, and the loop would
  // be disconnected.
  std::optional<ModelError> CheckLoop(EntityId id, uint64_t c) const {
    const LoopRecord& loop = Read<LoopRecord>(id);
    const auto fail = [&](const std::string& message, std::vector<uint64_t> ids) {
      return Error(1, message, std::move(ids), {c});
    };
    if (loop.edge_uses.size() < 3) return fail(EntityLabel(id) + " has fewer than three edge uses", {id.GetValue()});
    if (auto error = CheckGeometry(loop.face, EntityType::kFace, id, c)) return error;
    std::vector<EntityId> starts;
    EntityId first_start;
    EntityId previous_end;
    for (size_t i = 0; i < loop.edge_uses.size(); ++i) {
      const EntityId use_id = loop.edge_uses[i];
      if (auto error = CheckGeometry(use_id, EntityType::kEdgeUse, id, c)) return error;
      const EdgeUseRecord& use = Read<EdgeUseRecord>(use_id);
      // The loop lists the use and the use names its loop and face, so both directions must agree.
      // This also keeps one use from serving two loops.
      if (use.loop != id || use.face != loop.face) {
        return fail(EntityLabel(use_id) + " has inconsistent loop or face ownership",
                    {id.GetValue(), use_id.GetValue()});
      }
      // The edge use's own edge reference was checked by the edge-use pass.
      const EdgeRecord& edge = Read<EdgeRecord>(use.edge);
      const EntityId start = use.reversed ? edge.end : edge.start;
      const EntityId end = use.reversed ? edge.start : edge.end;
      if (i == 0) {
        first_start = start;
      } else if (start != previous_end) {
        return fail(EntityLabel(id) + " is disconnected", {id.GetValue(), use_id.GetValue()});
      }
      previous_end = end;
      starts.push_back(start);
    }
    // The first start was kept for this test, because the walk compares neighbours only and never
    // the last use with the first.
    if (previous_end != first_start) return fail(EntityLabel(id) + " is open", {id.GetValue()});
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Counts distinct corners after sorting. A walk A, B, A, B back to A is connected and closed
    // with four uses, but has only two distinct starts and bounds no area.
    if (starts.size() < 3) return fail(EntityLabel(id) + " is degenerate", {id.GetValue()});
    return std::nullopt;
  }

  std::optional<ModelError> CheckFace(EntityId id, uint64_t c) const {
    const FaceRecord& face = Read<FaceRecord>(id);
    if (face.loops.empty()) return Error(1, EntityLabel(id) + " has no outer loop", {id.GetValue()}, {c});
    for (EntityId loop_id : face.loops) {
      if (auto error = CheckGeometry(loop_id, EntityType::kLoop, id, c)) return error;
      // The face lists the loop and the loop must name the same face, so two faces can't share one
      // loop.
      if (Read<LoopRecord>(loop_id).face != id) {
        return Error(1, EntityLabel(loop_id) + " has an inconsistent parent face", {id.GetValue(), loop_id.GetValue()},
                     {c});
      }
    }
    if (face.material) return CheckReference(*face.material, EntityType::kMaterial, id, c);
    return std::nullopt;
  }

  // Edges must run head to tail in their stored direction, since a curve has no reversed flag: A
  // to B then B to C passes, A to B then C to B fails. The curve may stay open, and an empty edge
  // list passes.
  std::optional<ModelError> CheckCurve(EntityId id, uint64_t c) const {
    // Arcs and plain curves hold different payload kinds, so the record's type decides which one
    // may be read.
    const std::vector<EntityId>& edges = state_.entities[id].type == EntityType::kArcCurve
                                             ? Read<ArcCurveRecord>(id).edges
                                             : Read<CurveRecord>(id).edges;
    EntityId previous_end;
    for (size_t i = 0; i < edges.size(); ++i) {
      if (auto error = CheckGeometry(edges[i], EntityType::kEdge, id, c)) return error;
      const EdgeRecord& edge = Read<EdgeRecord>(edges[i]);
      // An edge names a single curve, so this also refuses an edge that two curves list.
      if (edge.curve != id) {
        return Error(1, EntityLabel(edges[i]) + " has inconsistent curve membership",
                     {id.GetValue(), edges[i].GetValue()}, {c});
      }
      if (i > 0 && edge.start != previous_end) {
        return Error(1, EntityLabel(id) + " has disconnected edges", {id.GetValue(), edges[i].GetValue()}, {c});
      }
      previous_end = edge.end;
    }
    return std::nullopt;
  }

  // Uses Live directly to give its own messages. Definitions and materials belong to the model and
  // not to a context, so there is no owner test.
  std::optional<ModelError> CheckContainer(EntityId id, uint64_t c) const {
    const ContainerRecord& container = Read<ContainerRecord>(id);
    if (Live(container.definition, EntityType::kComponentDefinition) == nullptr) {
      return Error(0, EntityLabel(id) + " references an invalid component definition",
                   {id.GetValue(), container.definition.GetValue()}, {c});
    }
    if (container.material && Live(*container.material, EntityType::kMaterial) == nullptr) {
      return Error(0, EntityLabel(id) + " references an invalid material",
                   {id.GetValue(), container.material->GetValue()}, {c});
    }
    const auto numbers = container.transformation.ToArray();
    const double det = container.transformation.Determinant();
    // The magnitude is compared, so a mirroring transform with determinant -1 passes while one of
    // 1e-16 is refused as singular.
    if (!std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); }) ||
        !std::isfinite(det) || !(std::fabs(det) > 1e-15)) {
      return Error(2, EntityLabel(id) + " has a non-finite or singular transform",
                   {id.GetValue(), container.definition.GetValue()}, {c});
    }
    return std::nullopt;
  }

  // Depth first over the definitions that containers place: a context met again on the current path is a cycle.
  std::optional<ModelError> CheckCycles() {
    const uint64_t contexts = state_.contexts.size();
    colour_.assign(contexts, 0);
    definition_of_context_.assign(contexts, EntityId());
    for (EntityId id : state_.definitions) {
      const EntityRecord* record = state_.entities.Find(id);
      if (record != nullptr && record->deleted) continue;
      if (record == nullptr || record->type != EntityType::kComponentDefinition || !record->HoldsKindOfType()) {
        return Error(0, "model contains an invalid component definition", {id.GetValue()}, {});
      }
      const uint64_t context = Read<ComponentDefinitionRecord>(id).context;
      // Context 0 can't be the contents of a definition. The upper bound must hold before the
      // value indexes the table below.
      if (context == 0 || context >= contexts) {
        return Error(0, EntityLabel(id) + " has an invalid definition context", {id.GetValue()}, {context});
      }
      definition_of_context_[context] = id;
    }
    for (uint64_t c = 1; c < contexts; ++c) {
      if (auto error = Visit(c)) return error;
    }
    return std::nullopt;
  }

  // The walk keeps its own stack: a file may nest definitions deeper than the thread's stack could follow.
  std::optional<ModelError> Visit(uint64_t start) {
    struct Frame {
      uint64_t context;
      size_t position;  // over the instance list, then the group list
    };
    // Between calls a context is either unvisited or finished: a walk ends with its path empty, or
    // with an error that ends the validation.
    if (colour_[start] == 2) return std::nullopt;
    colour_[start] = 1;
    std::vector<Frame> path = {{start, 0}};
    while (!path.empty()) {
      Frame& frame = path.back();
      const ContextContents& contents = state_.contexts[frame.context];
      const size_t instances = contents.instances.size();
      // Both lists are used up, so everything below this context has been walked and it leaves the
      // path.
      if (frame.position == instances + contents.groups.size()) {
        colour_[frame.context] = 2;
        path.pop_back();
        continue;
      }
      // Advanced before descending, so that the walk resumes at the next container when this frame
      // is on top again.
      const size_t i = frame.position++;
      // With 3 instances and 2 groups, positions 0 to 2 are instances, 3 and 4 are groups, and 5
      // is the end.
      const EntityId id = i < instances ? contents.instances[i] : contents.groups[i - instances];
      if (state_.entities[id].deleted) continue;
      // The container pass made sure the definition is a live definition record.
      const EntityId definition = Read<ContainerRecord>(id).definition;
      const uint64_t context = Read<ComponentDefinitionRecord>(definition).context;
      // Tested again because a container may place a live definition that the definitions list
      // doesn't hold, whose context CheckCycles has not seen.
      if (context == 0 || context >= colour_.size()) {
        return Error(0, EntityLabel(definition) + " has an invalid definition context", {definition.GetValue()},
                     {context});
      }
      if (colour_[context] == 1) {
        const EntityId reached = definition_of_context_[context];
        return Error(3, "component definition cycle reaches " + EntityLabel(reached), {reached.GetValue()}, {context});
      }
      if (colour_[context] == 0) {
        colour_[context] = 1;
        // The push may move the frames in memory, so the frame reference taken above must not be
        // used after it.
        path.push_back({context, 0});
      }
    }
    return std::nullopt;
  }

  // Held by reference, so the state must outlive the validator and stay unchanged during the run.
  const ModelState& state_;
  std::vector<uint64_t> owner_;  // per record id, the context that lists it
  std::vector<uint8_t> colour_;  // per context: 0 unvisited, 1 on the current path, 2 finished
  // Per context, the listed definition whose contents it holds. It serves only to name the
  // definition in the cycle error.
  std::vector<EntityId> definition_of_context_;
};

}  // namespace

std::optional<ModelError> ValidateModel(const ModelState& state, [[maybe_unused]] int32_t hole_mode) {
  return Validator(state).Validate();
}

}  // namespace model::detail
