// The single writer of records, member lists, contexts and model settings inside an operation: one edit scope.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/IdRuns.h"
#include "core/detail/Journal.h"
#include "core/detail/LoopEdges.h"
#include "model/ChangeCategory.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// What MutationWriter::AddContents copies from, when the source gives its records back as they are copied. With
// `written`, the records are written in waves of kWaveChunks chunks, each wave's chunks made only as it starts, and
// `written(begin, end)` is called from a worker once records [begin, end) are: a batch ends where its end plus
// `phase` is a multiple of the chunk size, so that a source held in chunks of its own can give back each chunk as
// soon as it is copied and the next wave reuses its memory. A wave's new chunks, twelve megabytes, are then all the
// copy holds beside what is left of its source.
struct CopiedSource {
  static constexpr uint64_t kWaveChunks = 256;

  std::function<void(uint64_t, uint64_t)> written;
  uint64_t phase = 0;
};

// Opens an edit scope on construction. Every change goes through it and is journaled; `Finish` keeps the net
// change and folds it into the enclosing scope or the active operation. A scope destroyed without `Finish` is
// rolled back completely. Scopes nest and must end in the reverse order of their opening. Callers validate
// their arguments first: the writer checks nothing but its own invariants.
class MutationWriter {
 public:
  explicit MutationWriter(ModelState& state);
  ~MutationWriter();
  MutationWriter(const MutationWriter&) = delete;
  MutationWriter& operator=(const MutationWriter&) = delete;

  // The record, deleted ones included.
  const EntityRecord& Read(EntityId id) const;
  // The record to change in place; its first edit in the scope saves its before-image.
  EntityRecord& Edit(EntityId id);
  // The position of a live vertex to change in place; its first change in the scope saves only the position,
  // unless the scope saved the whole record already.
  Point3& EditPosition(EntityId id);
  // Makes room for the before-images of `count` records (or positions) about to be edited, so that a large batch
  // of edits writes its images without moving them.
  void ExpectEdits(size_t count);
  void ExpectPositionEdits(size_t count);
  // Appends a record that belongs to no list yet.
  EntityId Create(EntityType type, EntityPayload payload);
  // Adds a vertex, edge, guide or annotation to the lists its type implies; other types are added by their
  // creators through SetMember.
  void AddToContext(uint64_t context, EntityId id);
  void SetMember(uint64_t context, ListNumber list, EntityId id, bool member);
  // Removes the present ones of `ids` (ascending) from one list in a single pass.
  void RemoveMembers(uint64_t context, ListNumber list, std::span<const EntityId> ids);
  // Sets the deleted flag and takes the entity out of its owner's lists.
  void Delete(EntityId id);
  uint64_t AddContext();
  void RetireContext(uint64_t context);

  void SetUnitSettings(const units::UnitSettings& units);
  void SetScenes(std::vector<Scene> scenes);
  void SetSceneTransition(const SceneTransition& transition);
  void SetSun(const SunSettings& sun);
  // Sets (a value) or removes (none) one plugin's document-level data.
  void SetPluginData(const std::string& plugin, std::optional<std::string> value);

  // Creates a face with its loops and edge uses in `context`; ids come out as the face, then per loop its edge
  // uses followed by the loop.
  EntityId CreateFace(uint64_t context, std::span<const LoopEdges> loops, const FaceAttributes& attributes,
                      bool hidden);
  // Deletes a face, its loops and their edge uses; the bounding edges stay.
  void DeleteFaceWithLoops(EntityId face);
  // The same for several faces at once, cheaper than one at a time in a large context.
  void DeleteFacesWithLoops(std::span<const EntityId> faces);

  // Fills a context this scope added (and that is still empty) with one record per kind, kinds 0 to 6 only; the
  // ids are consecutive from the store's record count, which the result gives. Record i starts as a placeholder
  // with the empty payload, which `fill(i, payload)` may replace where it is written. Large counts are filled in
  // parallel, so fill must only read shared data.
  EntityId AddContents(uint64_t context, std::span<const EntityType> kinds,
                       const std::function<void(uint64_t, EntityPayload&)>& fill = {}, const CopiedSource& source = {});

  // Appends `count` records of one kind (vertices, edges or guides) and adds them to `context`'s lists, as
  // Create and AddToContext would one at a time; the ids are consecutive from the result. Payload i comes from
  // `payload_of(i)`, called from several threads for a large count, so it must only read shared data.
  EntityId AppendRecords(uint64_t context, EntityType type, uint64_t count,
                         const std::function<EntityPayload(uint64_t)>& payload_of);

  // Every id the scope has touched so far (records, their edge ends, memberships, creations), as its journal
  // names them.
  IdRuns TouchedIds() const;

  // Keeps the net change, notes its categories and folds the journal into the enclosing scope or the active
  // operation. The last call on the writer.
  void Finish();

 private:
  Journal& Top();
  // SetMember(context, list, id, true) for an id of the given type.
  void AddMember(uint64_t context, ListNumber list, EntityId id, EntityType type);
  // Journals a presence change of `id` in one list (the list itself is not touched).
  void JournalMembership(uint64_t context, ListNumber list, EntityId id, bool before, bool after);
  // The same with where the entry goes or follows, for a batch of ascending ids; returns the hint for the next id.
  Journal::Memberships::iterator JournalMembership(uint64_t context, ListNumber list, EntityId id, bool before,
                                                   bool after, Journal::Memberships::iterator hint);
  void RollBack();
  // Marks the bulk-written run holding `id`, in this scope or an enclosing one, as changed since it was written.
  void TouchFresh(uint64_t id);

  ModelState& state_;
  uint64_t saved_record_count_;
  uint64_t saved_owner_count_;
  uint64_t saved_derived_count_;
  uint64_t saved_release_count_;
  ChangeCategory saved_categories_ = ChangeCategory::kNone;
  std::vector<uint64_t> saved_changed_contexts_;
  std::map<uint64_t, ChangeCategory> saved_context_categories_;
  std::map<uint64_t, cgmath::Affine3<double>> saved_context_motions_;
  bool finished_ = false;
};

}  // namespace model::detail
