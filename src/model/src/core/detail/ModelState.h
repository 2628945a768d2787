// The whole of one model: settings, records, drawing contexts, bookkeeping and the caches derived from them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/DerivedEntries.h"
#include "core/detail/EntityRecord.h"
#include "core/detail/FaceIndex.h"
#include "core/detail/History.h"
#include "core/detail/OwnerTable.h"
#include "core/detail/QueryIndices.h"
#include "core/detail/RecordStore.h"
#include "core/detail/VertexSpanTree.h"
#include "foundation/units/UnitSettings.h"
#include "model/ChangeCategory.h"
#include "model/ContextCapacity.h"
#include "model/ModelChangeSet.h"
#include "model/Scene.h"
#include "model/SceneTransition.h"
#include "model/SunSettings.h"

namespace model::detail {

// What a derived-data rebuild may take for granted about the vertices, edges, edge uses, loops and faces the
// contexts list.
enum class ListedElements {
  kUnchecked,
  // As in a model that passed validation: each is a live record whose references name live records of their
  // kinds, every loop has edge uses and every face a loop, so each has a box and its record need not be read.
  kValidated,
};

// Hull points made ahead of a rebuild, by context, for contexts whose hull depends on their vertices alone.
using ReadyHulls = std::vector<std::pair<uint64_t, std::vector<cgmath::Point3<double>>>>;

// Not synchronised: one thread at a time reads and changes a state. Members are in construction order and are
// destroyed in reverse.
class ModelState {
 public:
  ModelState();
  ModelState(const ModelState&) = delete;
  ModelState& operator=(const ModelState&) = delete;
  ~ModelState();

  units::UnitSettings units;
  std::vector<Scene> scenes;
  SceneTransition scene_transition;
  SunSettings sun;
  PluginDataMap document_data;  // document-level plugin data by plugin id
  // Bytes of plugin data each plugin keeps in this model (documents and entities); no entry for 0.
  std::map<std::string, uint64_t, std::less<>> plugin_data_tally;
  RecordStore entities;
  // Per entity id, the context whose lists 1 to 10 hold it, or kNoContext; may be shorter than the store.
  OwnerTable owner_contexts;
  std::vector<ContextContents> contexts;          // index 0 is the root, live for the model's whole life
  MemberIds definitions;                          // model-wide list 11
  MemberIds materials;                            // model-wide list 12
  MemberIds layers;                               // model-wide list 13
  uint64_t serial;                                // unique among the states made in this process
  uint64_t revision = 0;                          // raised by every commit with changes, every undo and redo
  uint64_t edit_stamp = 0;                        // count of finished, non-empty edits and replays
  std::optional<ModelChangeSet> pending_changes;  // what changed since the document last took the changes
  History history;                                // operations, journals, undo and redo
  ElementBoundsTable element_bounds;
  std::vector<ContextDerivedData> context_derived;
  std::vector<VertexSpanTree> vertex_span_trees;  // per context index, beside `context_derived`
  QueryIndices query_indices;
  std::vector<FaceIndex> face_indices;  // per context index, grown on demand

  // Member lists, owner table and plugin-data tally.

  // List numbers 11 to 13 are model-wide and ignore the context.
  MemberIds& MemberList(uint64_t context, ListNumber list);
  const MemberIds& MemberList(uint64_t context, ListNumber list) const;
  // One id's place in one member list, found once so that a caller can act on the presence before changing it.
  struct MemberSlot {
    uint64_t context;
    ListNumber list;
    EntityId id;
    MemberIds::Iterator at;  // the id's lower bound in the list
    bool present;
  };
  MemberSlot FindMember(uint64_t context, ListNumber list, EntityId id);
  // Gives the slot's id the other presence: tells the query indices, inserts or erases it, then keeps the owner
  // table right. Expects `member` to differ from the slot's presence and the list unchanged since it was found.
  void ChangeMember(const MemberSlot& slot, bool member);
  // ChangeMember for an id entering a list above every member.
  void AppendMember(uint64_t context, ListNumber list, EntityId id);
  // Keeps the owner table right after `id` entered (`inserted`) or left a list; only lists 1 to 10 own.
  void UpdateOwner(uint64_t context, ListNumber list, EntityId id, bool inserted);
  // Tells the query indices that `id` is about to enter or leave a list of `context`.
  void NoteMembership(uint64_t context, ListNumber list, EntityId id);
  std::optional<uint64_t> FindOwnerContext(EntityId id) const;
  // Whether the entity `id` of type `type` lies directly in `context`: groups, instances, guides and annotations by
  // their lists, everything else by its owner.
  bool HoldsDirectly(uint64_t context, EntityId id, EntityType type) const;
  // The owner context when it is live.
  std::optional<uint64_t> FindLiveOwnerContext(EntityId id) const;
  // Rebuilds the owner table from every context's lists; a later context wins.
  void RebuildOwnerTable();
  // Adds or takes `bytes` for a plugin; taking saturates at 0 and an entry that reaches 0 is removed.
  void TallyPluginData(std::string_view plugin, uint64_t bytes, bool add);
  uint64_t DocumentDataSize(std::string_view plugin) const;
  // Adds or takes every plugin-data entry a live record holds.
  void TallyRecordPluginData(const EntityRecord& record, bool add);

  // Query indices. Views point into the indices and stay valid only until the next call into them or the next
  // edit; queries update the indices, so they run on the owning thread only.

  std::span<const EntityId> EdgesAtVertex(uint64_t context, EntityId vertex);
  // Edges joining the two vertices in either direction.
  std::span<const EntityId> EdgesBetween(uint64_t context, EntityId a, EntityId b);
  std::span<const EntityId> EdgeUsesAtEdge(uint64_t context, EntityId edge);
  // The same for many keys at once (ascending, distinct), appended to `out` key after key: the lookups overlap
  // their memory misses, which dominate when an edit walks hundreds of thousands of vertices. A batch large next
  // to a context whose sub-index would have to be rebuilt is answered by one pass over the context's list instead,
  // each result once in ascending order.
  void AppendEdgesAtVertices(uint64_t context, std::span<const EntityId> vertices, std::vector<EntityId>& out);
  void AppendEdgeUsesAtEdges(uint64_t context, std::span<const EntityId> edges, std::vector<EntityId>& out);
  // Live vertices whose position lies in the box, every bound inclusive, ascending.
  std::vector<EntityId> VerticesInBox(uint64_t context, const BBox3& box);
  // Live edges whose box overlaps the query box (closed intervals), ascending.
  std::vector<EntityId> EdgesInBox(uint64_t context, const BBox3& box);
  // The lowest-numbered live edge whose two end points p each satisfy |Dot(p - origin, normal)| <= reach and which
  // `accepts`. `accepts` refuses every edge parallel to `direction`: when `direction` runs exactly along an axis,
  // whole groups of edges exactly along that axis are passed over unasked.
  std::optional<EntityId> LowestEdgeInPlaneAcross(uint64_t context, const Point3& origin, const Vector3& normal,
                                                  double reach, const Vector3& direction,
                                                  const std::function<bool(EntityId)>& accepts);
  // Grows with every registration since the grid's last rebuild; deletion never shrinks it.
  BBox3 IndexedBounds(uint64_t context);
  // Live component instances and groups placing the definition, ascending.
  std::span<const EntityId> InstancesOf(EntityId definition);
  // Notes a container for the next InstancesOf; the writers call it through NoteRecordChange.
  void NoteInstanceChange(EntityId container);
  // Sends InstancesOf back to a whole build.
  void InvalidateInstanceIndex();

  // Notes from the writer, replay and member-list maintenance.

  // A record was created, edited or replayed.
  void NoteRecordChange(EntityId id, EntityType type);
  void NoteVertex(uint64_t context, EntityId vertex);
  void NoteEdge(uint64_t context, EntityId edge);
  void NoteEdgeUse(uint64_t context, EntityId edge_use);
  // A loop or face of the context changed.
  void NoteOther(uint64_t context);
  // A context was added or retired, or its lists were rebuilt.
  void InvalidateContext(uint64_t context);
  // Gives back, with their room, the sub-indices that are to be built again (not valid, or their pending notes
  // outweighing the lists) from lists holding less than a quarter of what they index, as after a large operation
  // rolled back: the next query builds them from what the lists now hold, and pays nothing for the records that came
  // and went.
  void DropOutweighedIndices();

  // Operations, history and derived data.

  // The token names the active operation (never 0).
  bool IsActiveOperation(uint64_t token) const;
  // Notes categories for the active operation and, with a context, marks that context's derived data stale.
  void NoteChange(std::optional<uint64_t> context, ChangeCategory categories);
  // NoteChange for the operation of `token`; any other token is ignored.
  void NoteContextChange(uint64_t token, uint64_t context, ChangeCategory categories);
  // For the operation of `token`: the context's change so far was only `motion` of all its vertices, noted after
  // that change's own categories. Any later change of the context takes it back.
  void NoteContextMotion(uint64_t token, uint64_t context, const cgmath::Affine3<double>& motion);
  // NoteContextChange for the context that holds `id`; nothing when no context holds it.
  void NoteOwnerChange(uint64_t token, EntityId id, ChangeCategory categories);
  // Drops the payloads (and bounds) of the deleted records the journal or the pending-release list names.
  void ReleaseDeletedPayloads(const Journal& journal);
  // The same for the pending-release list alone, which a finished writer filled with every record it left
  // deleted: what a commit releases.
  void ReleasePendingPayloads();
  // Drops the payload and bounds of one record when it is deleted.
  void ReleaseDeletedPayload(uint64_t id);
  // Brings the derived data of every stale context, and of every context that places one, up to date. Where it
  // would compute a hull that `ready` holds, it takes that one.
  void RebuildDerivedData(ListedElements listed = ListedElements::kUnchecked, ReadyHulls ready = {});
  // Grows or shrinks `context_derived` and `vertex_span_trees` to `count` entries; new ones are stale, removed ones
  // take their hulls and trees along.
  void ResizeContextDerived(uint64_t count);
  // Takes the derived data of a context whose members are the consecutive records from `first`, one per entry of
  // `has_box`, computed for the same records elsewhere (as a paste copies them): nothing of the context is stale.
  void AdoptContextDerived(uint64_t context, const ContextDerivedData& derived, EntityId first,
                           std::span<const uint8_t> has_box);
  // Takes the hull points of a context whose contents and placements equal those they were computed for.
  void AdoptContextHull(uint64_t context, const std::vector<Point3>& hull);

  // The context's index record, made on first use.
  ContextIndex& IndexOf(uint64_t context);

  // Face indices (topology/FaceIndexUpdate.cpp).

  // The context's face index, brought up to date first. The reference stays usable until the model changes or a
  // higher context index is asked for.
  FaceIndex& GetFaceIndex(uint64_t context);
  // Tells the context's face index, when it has one, that `id` entered, left or changed in a list.
  void NoteFaceIndexChange(uint64_t context, ListNumber list, EntityId id);
  // The context's face index is built afresh on its next request.
  void InvalidateFaceIndex(uint64_t context);
};

// A new state with the given length unit and capacity reserved from the hints; how the builder starts a model.
std::shared_ptr<ModelState> MakeModelState(uint32_t length_unit, uint64_t definitions, uint64_t materials,
                                           uint64_t other_records, const ContextCapacity& root);

}  // namespace model::detail
