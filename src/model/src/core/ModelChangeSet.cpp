// Model change sets: construction, queries, merging and accumulation into the model's pending set.
#include "model/ModelChangeSet.h"

#include <algorithm>
#include <iterator>

#include "core/detail/ChangedEntityIds.h"
#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"
#include "model/Entities.h"
#include "model/Model.h"

namespace model {
// Describes what changed between two revisions: change kinds overall and by context, motions of
// whole contexts, and touched entity ids. One constructor packs an ascending id list into runs and
// hands it to the other, which completes the kinds by context. AccumulateChanges grows the model's
// pending set through Merge, which needs the context lists sorted. A null id set means that the
// touched ids are unknown, while an empty one means that there are none.
ModelChangeSet::ModelChangeSet(std::weak_ptr<detail::ModelState> model, uint64_t revision_before,
                               uint64_t revision_after, bool flag, ChangeCategory kinds, std::vector<uint64_t> contexts,
                               std::map<uint64_t, ChangeCategory> context_kinds,
                               std::optional<std::vector<EntityId>> entity_ids)
    : ModelChangeSet(
          std::move(model), revision_before, revision_after, flag, kinds, std::move(contexts), std::move(context_kinds),
          entity_ids ? std::make_shared<const detail::ChangedEntityIds>(detail::IdRuns::FromAscending(*entity_ids))
                     : nullptr) {}

ModelChangeSet::ModelChangeSet(std::weak_ptr<detail::ModelState> model, uint64_t revision_before,
                               uint64_t revision_after, bool flag, ChangeCategory kinds, std::vector<uint64_t> contexts,
                               std::map<uint64_t, ChangeCategory> context_kinds,
                               std::shared_ptr<const detail::ChangedEntityIds> entity_ids,
                               std::map<uint64_t, cgmath::Affine3<double>> motions)
    : model_(std::move(model)),
      revision_before_(revision_before),
      revision_after_(revision_after),
      flag_(flag),
      kinds_(kinds),
      contexts_(std::move(contexts)),
      context_kinds_(std::move(context_kinds)),
      entity_ids_(std::move(entity_ids)),
      motions_(std::move(motions)) {
  // A kind given for a context is kept; a listed context without one gets the overall kinds. Merge
  // relies on this, as it looks in context_kinds_ to learn whether a side changed a context.
  for (const uint64_t context : contexts_) context_kinds_.try_emplace(context, kinds_);
}

ChangeCategory ModelChangeSet::GetContextChangeKinds(const Entities& context) const {
  // Context numbers mean something only within one model, so a handle from another model gets
  // kNone even if its number occurs here.
  if (!detail::SameOwner(context.GetState(), model_)) return ChangeCategory::kNone;
  return GetContextChangeKinds(context.GetContext());
}

std::vector<Entities> ModelChangeSet::GetChangedContexts() const {
  std::vector<Entities> contexts;
  contexts.reserve(contexts_.size());
  for (const uint64_t context : contexts_) contexts.emplace_back(model_, context);
  return contexts;
}

ChangeCategory ModelChangeSet::GetContextChangeKinds(uint64_t context) const {
  const auto it = context_kinds_.find(context);
  return it == context_kinds_.end() ? ChangeCategory::kNone : it->second;
}

std::optional<cgmath::Affine3<double>> ModelChangeSet::GetContextMotion(uint64_t context) const {
  const auto it = motions_.find(context);
  if (it == motions_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::span<const EntityId>> ModelChangeSet::GetChangedEntityIds() const {
  // Callers must tell nullopt, ids not known, from an empty span, no ids touched.
  if (entity_ids_ == nullptr) return std::nullopt;
  return entity_ids_->View();
}

EntityIdRange ModelChangeSet::GetCreatedEntityIds() const {
  return entity_ids_ == nullptr ? EntityIdRange{} : entity_ids_->Created();
}

bool ModelChangeSet::IsForModel(const Model& model) const {
  // Once its model is gone, the set belongs to no model.
  return !model_.expired() && detail::SameOwner(model.GetState(), model_);
}

// The other set must be the later one: revision_before_ stays and revision_after_ is taken over,
// so 3 to 4 merged with 4 to 5 covers 3 to 5. Motions are settled first, because they need both
// sides' context kinds as they were before merging.
void ModelChangeSet::Merge(const ModelChangeSet& later) {
  // A context moved whole on one side and untouched on the other stays moved; two motions make one. Any other
  // change on either side means the context must be read again.
  std::map<uint64_t, cgmath::Affine3<double>> motions;
  for (const auto& [context, motion] : motions_) {
    if (!later.context_kinds_.contains(context)) motions.emplace(context, motion);
  }
  for (const auto& [context, motion] : later.motions_) {
    if (const auto earlier = motions_.find(context); earlier != motions_.end()) {
      // The operands' order matters, since affine maps do not commute in general.
      motions.emplace(context, motion.Compose(earlier->second));
    } else if (!context_kinds_.contains(context)) {
      motions.emplace(context, motion);
    }
  }
  motions_ = std::move(motions);

  revision_after_ = later.revision_after_;
  flag_ = flag_ || later.flag_;
  kinds_ |= later.kinds_;
  // A context new to this side starts with no bits set and so ends with just the later kinds.
  for (const auto& [context, kinds] : later.context_kinds_) context_kinds_[context] |= kinds;

  std::vector<uint64_t> contexts;
  contexts.reserve(contexts_.size() + later.contexts_.size());
  // Both inputs must be sorted; {1, 3} and {3, 4} give {1, 3, 4}, with 3 listed once.
  std::ranges::set_union(contexts_, later.contexts_, std::back_inserter(contexts));
  contexts_ = std::move(contexts);

  if (entity_ids_ != nullptr && later.entity_ids_ != nullptr) {
    // Either side's created ids keep their meaning over both; one range holds both only when they adjoin.
    const EntityIdRange& first = entity_ids_->Created();
    const EntityIdRange& second = later.entity_ids_->Created();
    EntityIdRange created = second.Empty() ? first : second;
    // Ranges end before their end id: [10, 14) and [14, 20) join to [10, 20). With a gap, as in
    // [10, 14) and [16, 20), the later range stands alone, and the earlier ids remain only among
    // the touched runs.
    if (!first.Empty() && !second.Empty() && first.end == second.begin) created = {first.begin, second.end};
    entity_ids_ = std::make_shared<const detail::ChangedEntityIds>(
        detail::IdRuns::Union(entity_ids_->Runs(), later.entity_ids_->Runs()), created);
  } else {
    // If either side does not know its ids, the merged set does not either; a partial list would
    // pass for a full one.
    entity_ids_.reset();
  }
}

void AccumulateChanges(detail::ModelState& state, const ModelChangeSet& changes) {
  // Equal revisions mark a commit that changed nothing, which must not make an empty pending set
  // appear.
  if (changes.GetRevisionBefore() == changes.GetRevisionAfter()) return;
  if (state.pending_changes) {
    state.pending_changes->Merge(changes);
  } else {
    state.pending_changes = changes;
  }
}

}  // namespace model
