// Model operations: locking for an edit, commit, amending commit, abort and restoring the last edit.
#include "model/ModelOperation.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/detail/ChangedEntityIds.h"
#include "core/detail/Check.h"
#include "core/detail/CommittedRangeCheck.h"
#include "core/detail/History.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/RunWhole.h"
#include "core/detail/StageScope.h"
#include "core/validation/detail/ValidateModel.h"

namespace model {
namespace {

// Carries one edit from its start to commit or abort. A handle holds a weak reference to the state
// and a token, and acts only while that token names the active operation. Commit takes the journal
// out of the history and adds it as a new entry or nests it into the last one; Abort and a refused
// face check replay it backwards. RestoreLastEdit writes the last entry's earlier values into the
// open operation, so that CommitAmending can fold the replacement into that entry. LockActiveState
// and LockActiveContext apply the same token check for other edits.
ModelError InvalidState(std::string message) {
  return ModelError(ModelError::kInvalidState, std::move(message));
}

// A name used as literal text inside a message format.
std::string EscapeFormat(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // Doubling a brace makes it literal in a format string: "a{b}" becomes "a{{b}}".
    if (c == '{' || c == '}') escaped.push_back(c);
    escaped.push_back(c);
  }
  return escaped;
}

// A writer scope still open when its operation ends would later fold its changes into no operation, or into the
// next one, or roll them back over the older ones the abort already took back: the edit must end first.
void CheckNoScopeOpen(const detail::ModelState& state, std::string_view ending) {
  // The message reads the active operation's name, so this must run before the operation is moved
  // out or reset.
  QUARVEL_CHECK(state.history.scopes.empty(), detail::kModelOperationSource,
                "operation '" + EscapeFormat(state.history.active->name) + "' was " + std::string(ending) +
                    " while a writer scope was open");
}

// The created range excludes its end, and an empty one gives true. Records both created and
// deleted within the operation leave nothing behind to record in the history.
bool CreatedRecordsAllDeleted(const detail::ModelState& state, const detail::Journal& journal) {
  for (uint64_t id = journal.created_begin; id < journal.created_end; ++id) {
    if (!state.entities[EntityId(id)].deleted) return false;
  }
  return true;
}

void MergeCategories(detail::HistoryEntry& entry, const detail::ActiveOperation& operation) {
  entry.categories |= operation.categories;
  std::vector<uint64_t> contexts;
  // Both lists must be sorted for the union, and the result stays sorted for the next amendment.
  std::ranges::set_union(entry.changed_contexts, operation.changed_contexts, std::back_inserter(contexts));
  entry.changed_contexts = std::move(contexts);
  for (const auto& [context, categories] : operation.context_categories) {
    entry.context_categories[context] |= categories;
  }
}

// Writes back, inside the open writer, everything the entry changed to its state before the entry.
void WriteBack(detail::MutationWriter& writer, const detail::HistoryEntry& entry) {
  const detail::Journal& journal = entry.changes;
  if (journal.units) writer.SetUnitSettings(journal.units->before);
  if (journal.scenes) writer.SetScenes(journal.scenes->before);
  if (journal.scene_transition) writer.SetSceneTransition(journal.scene_transition->before);
  if (journal.sun) writer.SetSun(journal.sun->before);
  for (const auto& [plugin, data] : journal.document_data) writer.SetPluginData(plugin, data.before);
  for (const auto& [id, images] : journal.records) {
    // An image with no earlier value belongs to a record that was not there before the entry, so
    // going back means deleting it.
    if (images.before) {
      writer.Edit(EntityId(id)) = *images.before;
    } else {
      writer.Delete(EntityId(id));
    }
  }
  for (const detail::PositionImages::Entry& moved : journal.positions) {
    writer.EditPosition(EntityId(moved.id)) = moved.before;
  }
  for (uint64_t id = journal.created_begin; id < journal.created_end; ++id) writer.Delete(EntityId(id));
  for (const auto& [key, change] : journal.memberships) {
    writer.SetMember(key.context, key.list, EntityId(key.id), change.before);
  }
  for (const auto& change : journal.created_memberships) {
    // Memberships in this list are kept without an earlier value; taking them back means clearing
    // them.
    writer.SetMember(change.context, change.list, EntityId(change.id), false);
  }
}

// The first face among those the operation touched in `contexts` whose holes break the validator's rules, which a
// saved model must keep to open again. A context's checks read only the records it owns, so each is handed the
// touched ids it owns: an edit across many contexts then costs what it touched, not that times the contexts.
std::optional<ModelError> FaceHolesError(detail::ModelState& state, std::span<const uint64_t> contexts,
                                         const detail::IdRuns& touched) {
  std::vector<EntityId> ids = touched.ToVector();
  const auto check = [&](uint64_t context, std::vector<EntityId> owned) -> std::optional<ModelError> {
    // A context that the operation retired has nothing left to check.
    if (context >= state.contexts.size() || !state.contexts[context].live) return std::nullopt;
    return detail::CheckTouchedFaceHoles(state, context, std::move(owned));
  };
  // With one context the split by owner is skipped and it gets all the touched ids.
  if (contexts.size() == 1) return check(contexts.front(), std::move(ids));
  std::unordered_map<uint64_t, std::vector<EntityId>> owned;
  for (const EntityId id : ids) {
    // Ids beyond the owner table have no recorded owner and are passed over.
    if (id.GetValue() < state.owner_contexts.size()) owned[state.owner_contexts[id.GetValue()]].push_back(id);
  }
  // Going through the contexts in the given order, not in that of the unordered map, makes the
  // reported error the same on each run.
  for (const uint64_t context : contexts) {
    const auto found = owned.find(context);
    if (found == owned.end()) continue;
    if (std::optional<ModelError> error = check(context, std::move(found->second))) return error;
  }
  return std::nullopt;
}

}  // namespace

ModelOperation::ModelOperation(const std::shared_ptr<detail::ModelState>& model, uint64_t token)
    : model_(model), token_(token) {}

// The source is left with no model and token 0, so its destructor cannot abort the operation that
// has moved here.
ModelOperation::ModelOperation(ModelOperation&& other) noexcept
    : model_(std::move(other.model_)), token_(std::exchange(other.token_, 0)) {
  other.model_.reset();
}

ModelOperation& ModelOperation::operator=(ModelOperation&& other) noexcept {
  if (this != &other) {
    // An operation this handle still holds is rolled back before the other is taken over; the
    // self-assignment test keeps a handle from aborting its own edit.
    Abort();
    model_ = std::move(other.model_);
    other.model_.reset();
    token_ = std::exchange(other.token_, 0);
  }
  return *this;
}

// A handle dropped without a commit takes its edit back, which covers early returns and exceptions
// in the caller.
ModelOperation::~ModelOperation() {
  Abort();
}

bool ModelOperation::IsActive() const {
  const auto state = model_.lock();
  return state != nullptr && state->IsActiveOperation(token_);
}

bool ModelOperation::HasChanges() const {
  const auto state = model_.lock();
  // Judges by the noted categories, not by the journal.
  return state != nullptr && state->IsActiveOperation(token_) && HasAny(state->history.active->categories);
}

void ModelOperation::Abort() {
  const auto state = model_.lock();
  if (state != nullptr && state->IsActiveOperation(token_)) {
    CheckNoScopeOpen(*state, "aborted");
    // The journal is moved out first, because the reset destroys the operation that holds it.
    detail::Journal journal = std::move(state->history.active->changes);
    state->history.active.reset();
    detail::ReplayJournal(*state, journal, false, true, true);
  }
  // Cleared in either case, so the handle is spent even when there was nothing to abort.
  token_ = 0;
}

std::expected<ModelChangeSet, ModelError> ModelOperation::Commit() {
  return CommitWith(std::nullopt);
}

std::expected<ModelChangeSet, ModelError> ModelOperation::CommitAmending(uint64_t revision) {
  return CommitWith(revision);
}

std::expected<ModelChangeSet, ModelError> ModelOperation::CommitWith(std::optional<uint64_t> amend_revision) {
  const detail::StageScope stage(EditStage::kCommit);
  const auto state = model_.lock();
  if (state == nullptr || !state->IsActiveOperation(token_)) {
    return std::unexpected(InvalidState("model operation is no longer active"));
  }
  CheckNoScopeOpen(*state, "committed");
  const detail::RunWhole whole;
  detail::History& history = state->history;
  // Amending needs the caller's revision to be current and the last entry to be applied, with
  // nothing waiting for redo. A refusal here leaves the operation active, so the caller can still
  // abort it or commit it as a new entry.
  if (amend_revision &&
      (*amend_revision != state->revision || history.cursor == 0 || history.cursor != history.entries.size())) {
    return std::unexpected(InvalidState("cannot amend an intervening history change"));
  }
  state->RebuildDerivedData();
  // Runs before the operation is moved out of the history, since it reads the changed contexts
  // from there.
  detail::CheckCommittedContextsInRange(*state, history.active->changed_contexts);
  detail::ActiveOperation operation = std::move(*history.active);
  history.active.reset();
  detail::Journal& journal = operation.changes;

  // An operation without a category adds no entry, keeps the redo entries and returns equal
  // revisions with a known, empty id list. The check makes sure that such an operation really left
  // no changes in the journal.
  if (!HasAny(operation.categories)) {
    const bool unchanged = journal.records.Empty() && journal.positions.Empty() && journal.memberships.empty() &&
                           CreatedRecordsAllDeleted(*state, journal);
    QUARVEL_CHECK(unchanged, detail::kModelOperationSource,
                  "operation '" + EscapeFormat(operation.name) + "' changed records without a category");
    state->ReleasePendingPayloads();
    token_ = 0;
    return ModelChangeSet(state, state->revision, state->revision, false, ChangeCategory::kNone, {}, {},
                          std::vector<EntityId>{});
  }

  // Redo replays the journal forward, so the values after the edit are captured while the state
  // still holds them.
  detail::CaptureAfterImages(*state, journal);
  detail::IdRuns touched_ids = journal.TouchedIds();
  if (std::optional<ModelError> refused = FaceHolesError(*state, operation.changed_contexts, touched_ids)) {
    // The operation has already left the history, so Abort could no longer find it; the rollback
    // has to happen here. Redo entries and the revision are still untouched at this point.
    detail::ReplayJournal(*state, journal, false, true, true);
    token_ = 0;
    return std::unexpected(std::move(*refused));
  }
  history.DiscardRedo();
  // Built before the journal is moved away below, as it needs the journal's created range.
  auto touched = std::make_shared<const detail::ChangedEntityIds>(
      std::move(touched_ids), EntityIdRange{journal.created_begin, journal.created_end});
  const uint64_t revision_before = state->revision;
  // An entry's position is the revision its commit leads to: at revision 7 the entry gets position
  // 8 and the change set runs from 7 to 8.
  const uint64_t position = revision_before + 1;
  if (amend_revision) {
    detail::HistoryEntry& entry = history.entries.back();
    // The old size comes off before the entry grows, and the shared code below adds the new one.
    // With a total of 500 and an entry going from 120 to 150, the total passes 380 and ends at
    // 530.
    history.total_bytes -= entry.bytes;
    entry.position = position;
    entry.amend_positions.push_back(position);
    entry.changes.Nest(std::move(journal));
    // The nested entry now spans both edits, so its later values are captured again to match the
    // present state.
    detail::CaptureAfterImages(*state, entry.changes);
    MergeCategories(entry, operation);
  } else {
    detail::HistoryEntry entry;
    entry.first_position = position;
    entry.position = position;
    entry.name = operation.name;
    entry.changes = std::move(journal);
    entry.categories = operation.categories;
    entry.changed_contexts = operation.changed_contexts;
    entry.context_categories = operation.context_categories;
    history.entries.push_back(std::move(entry));
  }
  detail::HistoryEntry& newest = history.entries.back();
  state->ReleasePendingPayloads();
  newest.bytes = newest.ComputeBytes();
  history.total_bytes += newest.bytes;
  // After a commit the newest entry is applied and nothing waits for redo.
  history.cursor = history.entries.size();
  history.Trim();
  state->revision = position;
  token_ = 0;

  // An amended entry's change set runs from before the restored edit, which no motion describes.
  if (amend_revision) operation.context_motions.clear();
  ModelChangeSet changes(state, revision_before, position, false, operation.categories,
                         std::move(operation.changed_contexts), std::move(operation.context_categories),
                         std::move(touched), std::move(operation.context_motions));
  AccumulateChanges(*state, changes);
  return changes;
}

// Must come first in an operation: noted changes or an open writer scope refuse it, as does any
// revision but the current one. The last entry stays in the history, so a plain Commit afterwards
// records the restoration as an edit of its own, while CommitAmending folds it into that entry.
std::expected<void, ModelError> ModelOperation::RestoreLastEdit(uint64_t revision) {
  const auto state = model_.lock();
  if (state == nullptr || !state->IsActiveOperation(token_)) {
    return std::unexpected(InvalidState("model operation is no longer active"));
  }
  const detail::History& history = state->history;
  if (revision != state->revision || history.cursor == 0 || history.cursor != history.entries.size() || HasChanges() ||
      !history.scopes.empty()) {
    return std::unexpected(InvalidState("cannot restore an intervening or active edit"));
  }
  const detail::HistoryEntry& entry = history.entries.back();
  // WriteBack restores records, positions, memberships and settings, but does not bring back or
  // remove contexts.
  if (!entry.changes.created_contexts.empty() || !entry.changes.retired_contexts.empty()) {
    return std::unexpected(InvalidState("cannot restore an operation that created or retired contexts"));
  }
  detail::MutationWriter writer(*state);
  const detail::RunWhole whole;
  WriteBack(writer, entry);
  for (const auto& [context, categories] : entry.context_categories) {
    // The restored contexts count as changed by this operation; without a category, Commit would
    // take it for an empty one and its check would fail on the journal's records.
    state->NoteContextChange(token_, context, categories);
  }
  // The writer is finished before derived data is rebuilt from what it wrote.
  writer.Finish();
  // The model is as it was before that edit, so its derived data can be too: the edit that follows may then rely
  // on them as at the start of any operation.
  state->RebuildDerivedData();
  return {};
}

namespace detail {

// An operation begun on another model is refused, as its state differs from the target's. The
// caller can fold a test of its own into valid; each failure gives the same code and the caller's
// message.
std::expected<std::shared_ptr<ModelState>, ModelError> LockActiveState(const std::weak_ptr<ModelState>& target,
                                                                       const ModelOperation& operation,
                                                                       std::string message, bool valid) {
  auto state = target.lock();
  const auto operation_state = operation.GetModel().lock();
  if (state == nullptr || operation_state != state || !valid || !state->IsActiveOperation(operation.GetToken())) {
    return std::unexpected(ModelError(ModelError::kInvalidState, std::move(message)));
  }
  return state;
}

std::expected<std::shared_ptr<ModelState>, ModelError> LockActiveContext(const std::weak_ptr<ModelState>& target,
                                                                         const ModelOperation& operation,
                                                                         std::string message, uint64_t context) {
  auto state = LockActiveState(target, operation, std::move(message), true);
  // The bounds test comes before the live flag is read. Here the error names the context instead
  // of using the caller's message.
  if (state && (context >= (*state)->contexts.size() || !(*state)->contexts[context].live)) {
    return std::unexpected(InvalidContextError(context));
  }
  return state;
}

ModelError InvalidContextError(uint64_t context) {
  // The number goes into the context list, and the entity list stays empty, so it cannot be
  // mistaken for an entity id.
  return ModelError(ModelError::kInvalidEntity, "drawing context is invalid", {}, {context});
}

}  // namespace detail
}  // namespace model
