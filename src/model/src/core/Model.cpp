// The model handle: operations, undo and redo, history queries and the pending change set.
#include "model/Model.h"

#include <utility>
#include <variant>
#include <vector>

#include "core/detail/ChangedEntityIds.h"
#include "core/detail/HandleList.h"
#include "core/detail/History.h"
#include "core/detail/ModelState.h"
#include "core/detail/RunWhole.h"

namespace model {

// Keeps the model in one shared state and reads or changes it there, so handles on the same state
// see the same edits. BeginOperation puts a single active operation into the history; while it
// stands, undo, redo and a second operation are refused. Undo and Redo both go through Replay,
// which moves the history cursor, replays one entry's journal, raises the revision and adds the
// change set to the pending changes that TakePendingChanges hands out.
Model::Model() : state_(std::make_shared<detail::ModelState>()) {}

Model::Model(std::shared_ptr<detail::ModelState> state) : state_(std::move(state)) {}

Model::~Model() = default;

Model Model::Adopt(std::shared_ptr<detail::ModelState> state) {
  // Rebuilt before the handle exists, so nobody reads stale derived data through it; the state
  // must not be null.
  state->RebuildDerivedData();
  return Model(std::move(state));
}

uint64_t Model::GetSerial() const {
  return state_->serial;
}

uint64_t Model::GetRevision() const {
  return state_->revision;
}

uint64_t Model::GetEditStamp() const {
  return state_->edit_stamp;
}

uint32_t Model::GetLengthUnit() const {
  return state_->units.lengthUnit;
}

std::vector<ComponentDefinition> Model::GetDefinitions() const {
  return detail::MakeHandles<ComponentDefinition>(state_, state_->definitions);
}

std::optional<Entity> Model::FindEntity(EntityId id) const {
  const detail::EntityRecord* record = state_->entities.FindLive(id);
  if (record == nullptr) return std::nullopt;
  return Entity(state_, id, record->type);
}

std::optional<ComponentDefinition> Model::FindComponentDefinition(EntityId id) const {
  const detail::EntityRecord* record = state_->entities.FindLive(id);
  // A live entity of another type gives nullopt as well, so a definition handle is never made for
  // the wrong kind of record.
  if (record == nullptr || record->type != EntityType::kComponentDefinition) return std::nullopt;
  return ComponentDefinition(state_, id);
}

std::expected<ModelOperation, ModelError> Model::BeginOperation(std::string name) {
  detail::History& history = state_->history;
  if (history.active)
    return std::unexpected(ModelError(ModelError::kInvalidState, "model operations cannot be nested"));
  if (name.empty()) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "model operation name cannot be empty"));
  }
  // Taken only after both refusals, so a refused call leaves the history as it was. The token ties
  // the returned handle to this one operation.
  const uint64_t token = history.next_token++;
  history.active.emplace();
  history.active->token = token;
  history.active->name = std::move(name);
  return ModelOperation(state_, token);
}

std::expected<ModelChangeSet, ModelError> Model::Undo() {
  return Replay(false);
}

std::expected<ModelChangeSet, ModelError> Model::Redo() {
  return Replay(true);
}

std::expected<ModelChangeSet, ModelError> Model::Replay(bool forward) {
  detail::History& history = state_->history;
  if (history.active) {
    return std::unexpected(ModelError(ModelError::kInvalidState, forward ? "cannot redo during a model operation"
                                                                         : "cannot undo during a model operation"));
  }
  // The cursor counts the applied entries: with three entries and cursor 2, entries 0 and 1 are
  // applied and entry 2 waits for redo.
  if (forward ? history.cursor == history.entries.size() : history.cursor == 0) {
    return std::unexpected(ModelError(ModelError::kNothingToReplay, forward ? "there is no model operation to redo"
                                                                            : "there is no model operation to undo"));
  }
  // Redo takes the entry at the cursor and then advances; undo steps back first. From cursor 2,
  // redo replays entry 2 and leaves 3, while undo replays entry 1 and leaves 1.
  const uint64_t index = forward ? history.cursor++ : --history.cursor;
  detail::HistoryEntry& entry = history.entries[index];
  detail::ReplayJournal(*state_, entry.changes, forward, true, true);
  history.Reaccount(entry);
  // Undo raises the revision too, so a revision number never comes back and does not tell the
  // place in the history.
  const uint64_t revision_before = state_->revision++;
  ModelChangeSet changes(
      state_, revision_before, state_->revision, false, entry.categories, entry.changed_contexts,
      entry.context_categories,
      std::make_shared<const detail::ChangedEntityIds>(
          entry.changes.TouchedIds(),
          // An undo deletes what the entry created: it creates nothing itself.
          forward ? EntityIdRange{entry.changes.created_begin, entry.changes.created_end} : EntityIdRange{}));
  AccumulateChanges(*state_, changes);
  return changes;
}

bool Model::CanUndo() const {
  return !state_->history.active && state_->history.cursor > 0;
}

bool Model::CanRedo() const {
  const detail::History& history = state_->history;
  return !history.active && history.cursor < history.entries.size();
}

std::optional<std::string> Model::GetUndoName() const {
  if (!CanUndo()) return std::nullopt;
  // CanUndo has ruled out cursor 0, where the subtraction would wrap around.
  return state_->history.entries[state_->history.cursor - 1].name;
}

std::optional<std::string> Model::GetRedoName() const {
  if (!CanRedo()) return std::nullopt;
  return state_->history.entries[state_->history.cursor].name;
}

uint64_t Model::GetUndoCount() const {
  return state_->history.cursor;
}

uint64_t Model::GetUndoHistoryBytes() const {
  const detail::History& history = state_->history;
  uint64_t bytes = 0;
  // Entries from the cursor on wait for redo and are left out of the sum.
  for (uint64_t i = 0; i < history.cursor; ++i) bytes += history.entries[i].bytes;
  return bytes;
}

HistoryLimits Model::GetHistoryLimits() const {
  return {state_->history.max_entries, state_->history.max_bytes};
}

uint64_t Model::GetHistoryPosition() const {
  return state_->history.CurrentPosition();
}

bool Model::IsHistoryPositionApplied(uint64_t position) const {
  return state_->history.IsPositionApplied(position);
}

std::optional<ModelChangeSet> Model::TakePendingChanges() {
  // The exchange empties the pending set, so each change is handed out once and a second call
  // gives nullopt until something new accumulates.
  return std::exchange(state_->pending_changes, std::nullopt);
}

void Model::RefreshDerivedData() {
  const detail::RunWhole whole;
  state_->RebuildDerivedData();
}

}  // namespace model
