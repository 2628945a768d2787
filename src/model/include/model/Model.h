// The model: the owner handle of one model state, through which operations, undo and redo and changes go.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "model/Material.h"
#include "model/ModelChangeSet.h"
#include "model/ModelError.h"
#include "model/ModelOperation.h"

namespace model {

namespace detail {
class ModelState;
}  // namespace detail

struct HistoryLimits {
  uint64_t max_entries = 0;
  uint64_t max_bytes = 0;
};

// Move-only; entity handles, change sets and operations refer to the same state weakly.
class Model {
 public:
  // A new, empty model.
  Model();
  Model(Model&&) noexcept = default;
  Model& operator=(Model&&) noexcept = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  // Owns a state the model builder finished, rebuilding its derived data once.
  static Model Adopt(std::shared_ptr<detail::ModelState> state);

  uint64_t GetSerial() const;
  uint64_t GetRevision() const;
  // The length unit index of the unit settings (0 in, 1 ft, 2 mm, 3 cm, 4 m, 5 yd).
  uint32_t GetLengthUnit() const;

  // The root drawing context (context 0).
  Entities GetRootEntities() const { return Entities(state_, 0); }
  // A handle per live component definition, in creation order.
  std::vector<ComponentDefinition> GetDefinitions() const;
  // A handle carrying the record's type, when the id names a record that is not deleted.
  std::optional<Entity> FindEntity(EntityId id) const;
  std::optional<ComponentDefinition> FindComponentDefinition(EntityId id) const;

  // Fails with code 4 while an operation is active or for an empty name.
  [[nodiscard]] std::expected<ModelOperation, ModelError> BeginOperation(std::string name);
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> Undo();
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  std::optional<std::string> GetUndoName() const;
  std::optional<std::string> GetRedoName() const;
  uint64_t GetUndoCount() const;
  uint64_t GetUndoHistoryBytes() const;
  HistoryLimits GetHistoryLimits() const;
  // The position of the newest applied history entry; a document is modified while it differs from the one it
  // remembered at its last load or save.
  uint64_t GetHistoryPosition() const;
  // Whether the state reached at a remembered position is part of the current line of history.
  bool IsHistoryPositionCurrent(uint64_t position) const;

  // Clears the material from every edge, face, group and component instance that shows it, then deletes it.
  [[nodiscard]] std::expected<void, ModelError> EraseMaterial(const ModelOperation& operation,
                                                              const Material& material);

  // The changes since the last take, moved out.
  std::optional<ModelChangeSet> TakePendingChanges();
  // Brings bounds and the other derived data up to date now.
  void RefreshDerivedData();

  const std::shared_ptr<detail::ModelState>& GetState() const { return state_; }

 private:
  explicit Model(std::shared_ptr<detail::ModelState> state);
  std::expected<ModelChangeSet, ModelError> Replay(bool forward);

  std::shared_ptr<detail::ModelState> state_;
};

}  // namespace model
