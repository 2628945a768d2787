// The mutation writer: scope opening and rollback, record, membership, context and setting operations.
#include "core/detail/MutationWriter.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "core/detail/ChangeClassification.h"
#include "core/detail/History.h"
#include "core/detail/ModelState.h"
#include "core/detail/PluginData.h"

namespace model::detail {

// Carries out each change to the model through the journal on top of a scope stack, so that an
// unfinished scope can be undone. The constructor saves the counts and noted categories that a
// rollback returns to, then pushes its own journal; the destructor rolls back unless the scope
// finished. Record edits keep a before-image, list changes go through the membership journal, and
// records this scope creates are only logged, since a rollback cuts them off by count. Face
// creation and deletion are built from these smaller operations. Writers must end in the reverse
// order of their opening, because each takes the last journal for its own.
MutationWriter::MutationWriter(ModelState& state)
    : state_(state),
      saved_record_count_(state.entities.Count()),
      saved_owner_count_(state.owner_contexts.size()),
      saved_derived_count_(state.element_bounds.Size()),
      saved_release_count_(state.history.pending_release.size()) {
  if (const auto& active = state.history.active) {
    saved_categories_ = active->categories;
    saved_changed_contexts_ = active->changed_contexts;
    saved_context_categories_ = active->context_categories;
    saved_context_motions_ = active->context_motions;
  }
  state.history.scopes.emplace_back();
}

MutationWriter::~MutationWriter() {
  if (!finished_) RollBack();
}

Journal& MutationWriter::Top() {
  return state_.history.scopes.back();
}

void MutationWriter::RollBack() {
  History& history = state_.history;
  // Replayed before the truncation below, while the records this scope created still exist for the
  // journal's entries to refer to.
  ReplayJournal(state_, history.scopes.back(), false, false, false);
  history.scopes.pop_back();
  state_.entities.Truncate(saved_record_count_);
  // Only ever cuts: a plain resize would lengthen a sequence that is already shorter than its
  // saved size.
  auto shrink = [](auto& sequence, uint64_t size) {
    if (sequence.size() > size) sequence.resize(size);
  };
  shrink(state_.owner_contexts, saved_owner_count_);
  if (state_.element_bounds.Size() > saved_derived_count_) state_.element_bounds.Resize(saved_derived_count_);
  shrink(history.pending_release, saved_release_count_);
  // Categories noted by scopes that finished inside this one are forgotten with their changes.
  if (history.active) {
    history.active->categories = saved_categories_;
    history.active->changed_contexts = std::move(saved_changed_contexts_);
    history.active->context_categories = std::move(saved_context_categories_);
    history.active->context_motions = std::move(saved_context_motions_);
  }
}

IdRuns MutationWriter::TouchedIds() const {
  return state_.history.scopes.back().TouchedIds();
}

const EntityRecord& MutationWriter::Read(EntityId id) const {
  // state_ is a reference, so even in this const method plain indexing would pick the store's
  // non-const access; as_const selects the reading one.
  return std::as_const(state_.entities)[id];
}

// Marks the id in the bulk runs of every open scope, not just the top one, since an inner scope
// may edit a record that an outer scope created in bulk. A finish reads a touched run record by
// record instead of judging it by one record of each kind, so a writing path that skipped this
// call would leave that summary stale.
void MutationWriter::TouchFresh(uint64_t id) {
  for (Journal& journal : state_.history.scopes) {
    if (!journal.fresh_runs.empty()) journal.fresh_runs.Touch(id);
  }
}

// The before-image is taken here, ahead of the caller's writes through the returned reference.
// Later edits of the same record keep the first image, and records created in this scope need
// none.
EntityRecord& MutationWriter::Edit(EntityId id) {
  EntityRecord& record = state_.entities[id];
  Journal& journal = Top();
  TouchFresh(id.GetValue());
  if (!journal.IsCreated(id.GetValue())) {
    auto [images, inserted] = journal.records.TryEmplace(id.GetValue());
    if (inserted) {
      images->before = record;
      // An earlier EditPosition has already moved the vertex, so the copy just taken holds the new
      // position. If x went from 0 to 5, the image says 5 until the journaled 0 is put back. Take
      // also removes the position entry, leaving the id in one of the two tables only.
      if (const std::optional<PositionImages::Entry> moved = journal.positions.Take(id.GetValue())) {
        images->before->payload.Get<VertexRecord>().position = moved->before;
      }
    }
  }
  state_.NoteRecordChange(id, record.type);
  return record;
}

Point3& MutationWriter::EditPosition(EntityId id) {
  Point3& position = state_.entities[id].payload.Get<VertexRecord>().position;
  Journal& journal = Top();
  TouchFresh(id.GetValue());
  // A full record image already includes the starting position, so a second entry would be
  // redundant. The id must belong to a vertex, as the payload is read as one.
  if (!journal.IsCreated(id.GetValue()) && !journal.records.Contains(id.GetValue())) {
    journal.positions.TryEmplace(id.GetValue(), position);
  }
  state_.NoteRecordChange(id, EntityType::kVertex);
  return position;
}

void MutationWriter::ExpectEdits(size_t count) {
  Top().records.Reserve(count);
}

void MutationWriter::ExpectPositionEdits(size_t count) {
  Top().positions.Reserve(count);
}

EntityId MutationWriter::Create(EntityType type, EntityPayload payload) {
  // The current count is the id the next append hands out.
  Top().NoteCreated(state_.entities.Count());
  const EntityId id = state_.entities.Append(type, std::move(payload));
  // Keeps an owner entry for every record, which the lookup below relies on.
  state_.owner_contexts.GrowTo(state_.entities.Count());
  // A new record is in no list yet, so only a placement has something to tell the indices.
  if (IsContainerType(type) || state_.owner_contexts[id.GetValue()] != kNoContext) state_.NoteRecordChange(id, type);
  return id;
}

void MutationWriter::JournalMembership(uint64_t context, ListNumber list, EntityId id, bool before, bool after) {
  JournalMembership(context, list, id, before, after, Top().memberships.end());
}

// Returns the place after the entry it handled, so a caller with ascending ids can pass it back as
// the next hint.
Journal::Memberships::iterator MutationWriter::JournalMembership(uint64_t context, ListNumber list, EntityId id,
                                                                 bool before, bool after,
                                                                 Journal::Memberships::iterator hint) {
  // The model-wide lists ignore the context; one key per id keeps their net change in one entry.
  if (!IsContextList(list)) context = 0;
  Journal& journal = Top();
  TouchFresh(id.GetValue());
  // Changes to created ids are logged in sequence rather than merged, and leave the hint as it
  // was.
  if (journal.IsCreated(id.GetValue())) {
    journal.created_memberships.push_back({context, list, id.GetValue(), after},
                                          MembershipCategories(list, state_.entities[id].type));
    return hint;
  }
  const MembershipKey key{id.GetValue(), list, context};
  // A hinted try_emplace returns only an iterator, so the size tells whether the entry is new.
  const size_t entries = journal.memberships.size();
  const auto it = journal.memberships.try_emplace(hint, key, BeforeAfter<bool>{before, after});
  if (journal.memberships.size() != entries) return std::next(it);
  it->second.after = after;
  // A member that is removed (true to false) and then added again ends at true, where it started,
  // so the entry goes away.
  if (it->second.after == it->second.before) return journal.memberships.erase(it);
  return std::next(it);
}

void MutationWriter::SetMember(uint64_t context, ListNumber list, EntityId id, bool member) {
  const ModelState::MemberSlot slot = state_.FindMember(context, list, id);
  if (slot.present == member) return;
  // Journaled first: should that fail, the list is still as the rollback expects it.
  JournalMembership(context, list, id, slot.present, member);
  state_.ChangeMember(slot, member);
}

void MutationWriter::AddToContext(uint64_t context, EntityId id) {
  switch (const EntityType type = state_.entities[id].type) {
    case EntityType::kVertex:
    case EntityType::kEdge:
    case EntityType::kGuide:
    case EntityType::kText:
    case EntityType::kLinearDimension:
    case EntityType::kSectionPlane:
      AddMember(context, MemberListOfType(type), id, type);
      // Element types are listed twice: under their own type and among the context's elements.
      if (IsElementType(type)) AddMember(context, ListNumber::kElements, id, type);
      break;
    default:
      break;
  }
}

void MutationWriter::AddMember(uint64_t context, ListNumber list, EntityId id, EntityType type) {
  Journal& journal = Top();
  // Appending needs both conditions. With 40 as the highest member, a created id 41 can be
  // appended, while a created 39 needs its place searched for, and an older record needs a
  // before-and-after entry.
  if (!journal.IsCreated(id.GetValue()) || !state_.MemberList(context, list).AboveAll(id)) {
    SetMember(context, list, id, true);
    return;
  }
  // An id this scope created that goes above every member, as each of a large creation does: there is no place
  // to search and no earlier change of it to merge with.
  TouchFresh(id.GetValue());
  journal.created_memberships.push_back({IsContextList(list) ? context : 0, list, id.GetValue(), true},
                                        MembershipCategories(list, type));
  state_.AppendMember(context, list, id);
}

void MutationWriter::RemoveMembers(uint64_t context, ListNumber list, std::span<const EntityId> ids) {
  MemberIds& members = state_.MemberList(context, list);
  IdList removed;
  // The ids ascend, so each journal entry goes right before the one the previous entry was followed by.
  auto hint = Top().memberships.end();
  for (const EntityId id : ids) {
    if (!members.Contains(id)) continue;
    hint = JournalMembership(context, list, id, true, false, hint);
    // Index notes and owners are updated id by id here, while the list itself is cut once after
    // the loop.
    state_.NoteMembership(context, list, id);
    state_.UpdateOwner(context, list, id, false);
    removed.push_back(id);
  }
  members.EraseSorted(removed);
}

void MutationWriter::Delete(EntityId id) {
  // Looked up first, because leaving the lists can change the owner.
  const std::optional<uint64_t> owner = state_.FindOwnerContext(id);
  EntityRecord& record = Edit(id);
  record.deleted = true;
  const EntityType type = record.type;
  const ListNumber list = MemberListOfType(type);
  // Without an owner there is no context list to leave; a model-wide list is still handled, with
  // context 0.
  if (!owner && IsContextList(list)) return;
  const uint64_t context = owner.value_or(0);
  SetMember(context, list, id, false);
  if (IsElementType(type)) SetMember(context, ListNumber::kElements, id, false);
}

uint64_t MutationWriter::AddContext() {
  const uint64_t context = state_.contexts.size();
  state_.contexts.push_back(ContextContents{});
  state_.InvalidateContext(context);
  Top().created_contexts.push_back(context);
  return context;
}

void MutationWriter::RetireContext(uint64_t context) {
  // The slot stays in place, so the numbers of later contexts remain valid.
  state_.contexts[context].live = false;
  state_.InvalidateContext(context);
  Top().retired_contexts.push_back(context);
}

void MutationWriter::SetUnitSettings(const units::UnitSettings& units) {
  Journal& journal = Top();
  // Only the first call in a scope records the old value, so after several calls a rollback still
  // returns to the units the scope began with.
  if (!journal.units) journal.units = BeforeAfter<units::UnitSettings>{state_.units, units};
  state_.units = units;
}

void MutationWriter::SetScenes(std::vector<Scene> scenes) {
  Journal& journal = Top();
  if (!journal.scenes) journal.scenes = BeforeAfter<std::vector<Scene>>{state_.scenes, {}};
  state_.scenes = std::move(scenes);
}

void MutationWriter::SetSceneTransition(const SceneTransition& transition) {
  Journal& journal = Top();
  if (!journal.scene_transition) {
    journal.scene_transition = BeforeAfter<SceneTransition>{state_.scene_transition, transition};
  }
  state_.scene_transition = transition;
}

void MutationWriter::SetSun(const SunSettings& sun) {
  Journal& journal = Top();
  if (!journal.sun) journal.sun = BeforeAfter<SunSettings>{state_.sun, sun};
  state_.sun = sun;
}

void MutationWriter::SetPluginData(const std::string& plugin, std::optional<std::string> value) {
  Journal& journal = Top();
  // A before value without content means the plugin had no entry when the scope first touched it.
  if (!journal.document_data.contains(plugin)) {
    journal.document_data.emplace(
        plugin, BeforeAfter<std::optional<std::string>>{FindPluginData(state_.document_data, plugin), std::nullopt});
  }
  SetPluginEntry(state_.document_data, plugin, std::move(value));
}

// Records refer to each other, so the order matters: the face comes first, then each loop's uses,
// then the loop. A face numbered 10 with one triangular loop gets uses 11 to 13 and loop 14. Each
// spec needs a reversed flag for every edge.
EntityId MutationWriter::CreateFace(uint64_t context, std::span<const LoopEdges> loops,
                                    const FaceAttributes& attributes, bool hidden) {
  FaceRecord face_record;
  face_record.attributes = attributes;
  face_record.hidden = hidden;
  const EntityId face = Create(EntityType::kFace, std::move(face_record));
  for (const LoopEdges& spec : loops) {
    std::vector<EntityId> uses;
    uses.reserve(spec.edges.size());
    for (size_t i = 0; i < spec.edges.size(); ++i) {
      const EntityId use =
          Create(EntityType::kEdgeUse, EdgeUseRecord{spec.edges[i], spec.reversed[i], EntityId::None(), face});
      uses.push_back(use);
      SetMember(context, ListNumber::kEdgeUses, use, true);
    }
    const EntityId loop = Create(EntityType::kLoop, LoopRecord{uses, face});
    // The uses were created with no loop, as its id was not known until now.
    for (const EntityId use : uses) Edit(use).payload.Get<EdgeUseRecord>().loop = loop;
    Edit(face).payload.Get<FaceRecord>().loops.push_back(loop);
    SetMember(context, ListNumber::kLoops, loop, true);
  }
  SetMember(context, ListNumber::kFaces, face, true);
  SetMember(context, ListNumber::kElements, face, true);
  return face;
}

void MutationWriter::DeleteFaceWithLoops(EntityId face) {
  DeleteFacesWithLoops(std::span(&face, 1));
}

void MutationWriter::DeleteFacesWithLoops(std::span<const EntityId> faces) {
  // Each list loses its members in one batch, which settles the list's blocks once rather than once per member.
  std::map<uint64_t, std::array<IdList, 4>> leaving;  // per context: uses, loops, faces, elements
  // Counts every record to be edited: a face with one loop of four edges adds 1 + 1 + 4 = 6.
  size_t records = faces.size();
  for (const EntityId face : faces) {
    for (const EntityId loop : Read(face).payload.Get<FaceRecord>().loops) {
      records += 1 + Read(loop).payload.Get<LoopRecord>().edge_uses.size();
    }
  }
  ExpectEdits(records);
  for (const EntityId face : faces) {
    const std::optional<uint64_t> owner = state_.FindOwnerContext(face);
    // A face without an owner has its records marked deleted but leaves no lists.
    std::array<IdList, 4>* lists = owner ? &leaving[*owner] : nullptr;
    for (const EntityId loop : Read(face).payload.Get<FaceRecord>().loops) {
      for (const EntityId use : Read(loop).payload.Get<LoopRecord>().edge_uses) {
        Edit(use).deleted = true;
        if (lists) (*lists)[0].push_back(use);
      }
      Edit(loop).deleted = true;
      if (lists) (*lists)[1].push_back(loop);
    }
    Edit(face).deleted = true;
    if (lists) {
      (*lists)[2].push_back(face);
      (*lists)[3].push_back(face);
    }
  }
  // Must keep the order of the arrays filled above, as both are read with the same index.
  constexpr ListNumber kLeavingLists[] = {ListNumber::kEdgeUses, ListNumber::kLoops, ListNumber::kFaces,
                                          ListNumber::kElements};
  for (auto& [context, lists] : leaving) {
    for (size_t i = 0; i < lists.size(); ++i) {
      // RemoveMembers needs ascending ids, while faces may arrive in any order.
      std::ranges::sort(lists[i]);
      RemoveMembers(context, kLeavingLists[i], lists[i]);
    }
  }
}

}  // namespace model::detail
