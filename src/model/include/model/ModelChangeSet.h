// What a commit, undo or redo changed: revisions, change kinds, changed drawing contexts and touched ids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "model/ChangeCategory.h"
#include "model/Id.h"

namespace model {

namespace detail {
class ChangedEntityIds;
class ModelState;
}  // namespace detail

class Entities;
class Model;

// A plain value that refers to its model only weakly. Contexts and ids stay sorted so that merging is linear.
class ModelChangeSet {
 public:
  // Contexts of `contexts` missing from `context_kinds` get the set-wide kinds; the ids ascend.
  ModelChangeSet(std::weak_ptr<detail::ModelState> model, uint64_t revision_before, uint64_t revision_after, bool flag,
                 ChangeCategory kinds, std::vector<uint64_t> contexts, std::map<uint64_t, ChangeCategory> context_kinds,
                 std::optional<std::vector<EntityId>> entity_ids);
  // The same with the ids as the model keeps them; null when absent. `motions` are the contexts moved whole (see
  // GetContextMotion).
  ModelChangeSet(std::weak_ptr<detail::ModelState> model, uint64_t revision_before, uint64_t revision_after, bool flag,
                 ChangeCategory kinds, std::vector<uint64_t> contexts, std::map<uint64_t, ChangeCategory> context_kinds,
                 std::shared_ptr<const detail::ChangedEntityIds> entity_ids,
                 std::map<uint64_t, cgmath::Affine3<double>> motions = {});

  uint64_t GetRevisionBefore() const { return revision_before_; }
  uint64_t GetRevisionAfter() const { return revision_after_; }
  // Readers update incrementally only while this is false.
  bool GetFlag() const { return flag_; }
  ChangeCategory GetChangeKinds() const { return kinds_; }
  // 0 for a context of another model (by identity of the shared state) or one that did not change.
  ChangeCategory GetContextChangeKinds(const Entities& context) const;
  // The kinds of one context of this change set's model; 0 when it did not change.
  ChangeCategory GetContextChangeKinds(uint64_t context) const;
  // The changed contexts, ascending by index, each a handle on this change set's model.
  std::vector<Entities> GetChangedContexts() const;
  std::span<const uint64_t> GetChangedContextIndices() const { return contexts_; }
  // The touched ids, ascending; absent when a merge met a change set without a list. The first call spells them out.
  std::optional<std::span<const EntityId>> GetChangedEntityIds() const;
  // Whether GetChangedEntityIds has them, without spelling them out.
  bool HasChangedEntityIds() const { return entity_ids_ != nullptr; }
  // Ids of entities this change created, all among the changed ids: every entity whose record refers to one of them
  // was written by the change too, so none that the change left alone meets them. Empty when unknown.
  EntityIdRange GetCreatedEntityIds() const;
  // When every vertex of the context moved by one rigid motion (a rotation and a translation) and nothing else of
  // its edges and faces changed, that motion: readers may carry what they built from the context before the change
  // through it instead of reading the context again. Absent for any other change.
  std::optional<cgmath::Affine3<double>> GetContextMotion(uint64_t context) const;
  // Whether the change set belongs to this model (identity of the shared state, never by value).
  bool IsForModel(const Model& model) const;
  // Folds a later change set of the same model into this one.
  void Merge(const ModelChangeSet& later);

 private:
  std::weak_ptr<detail::ModelState> model_;
  uint64_t revision_before_;
  uint64_t revision_after_;
  bool flag_;
  ChangeCategory kinds_;
  std::vector<uint64_t> contexts_;
  std::map<uint64_t, ChangeCategory> context_kinds_;
  // Shared by copies (the model keeps one in its pending set): a large creation touches millions of ids. Null
  // when absent.
  std::shared_ptr<const detail::ChangedEntityIds> entity_ids_;
  std::map<uint64_t, cgmath::Affine3<double>> motions_;
};

// Folds a change set into the model's pending change set; one that spans no revision is ignored.
void AccumulateChanges(detail::ModelState& state, const ModelChangeSet& changes);

}  // namespace model
