// The move-only handle of a model's one active edit operation: commit, amend, abort and restore.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "model/ModelChangeSet.h"
#include "model/ModelError.h"

namespace model {

namespace detail {
class ModelState;
}  // namespace detail

// Every mutating call of the model API takes the active operation. The handle ends its operation by a commit,
// an amending commit or an abort; destroying or overwriting a handle that is still active aborts it.
class ModelOperation {
 public:
  // Used by Model::BeginOperation; the handle keeps only a weak reference.
  ModelOperation(const std::shared_ptr<detail::ModelState>& model, uint64_t token);
  ModelOperation(const ModelOperation&) = delete;
  ModelOperation& operator=(const ModelOperation&) = delete;
  ModelOperation(ModelOperation&& other) noexcept;
  ModelOperation& operator=(ModelOperation&& other) noexcept;
  ~ModelOperation();

  // The model is alive and this is its active operation.
  bool IsActive() const;
  // Active, and some change category was noted.
  bool HasChanges() const;
  // Undoes the operation's changes and ends it; does nothing but clear the token when it is not active.
  void Abort();
  // Ends the operation as a new history entry (none when nothing changed). When a face it touched breaks the
  // validator's hole rules, which a saved model must keep to open again, it is refused with the validator's
  // message and the operation undone and ended, as by Abort.
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> Commit();
  // Folds the operation into the newest history entry; `revision` is what Model::GetRevision gave right after
  // the caller's previous commit. A refusal for an intervening change leaves the operation active; one for the
  // hole rules ends it as Commit does.
  [[nodiscard]] std::expected<ModelChangeSet, ModelError> CommitAmending(uint64_t revision);
  // Writes back everything the newest history entry changed, inside this operation, so that the edit can be made
  // again with other values and amended into the same entry.
  [[nodiscard]] std::expected<void, ModelError> RestoreLastEdit(uint64_t revision);

  const std::weak_ptr<detail::ModelState>& GetModel() const { return model_; }
  uint64_t GetToken() const { return token_; }

 private:
  std::expected<ModelChangeSet, ModelError> CommitWith(std::optional<uint64_t> amend_revision);

  std::weak_ptr<detail::ModelState> model_;
  uint64_t token_ = 0;
};

}  // namespace model
