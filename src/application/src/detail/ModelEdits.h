// What the edit bodies share: whether a handle names an entity of the open model, and one named model operation
// around an edit.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "application/document/DocumentError.h"
#include "detail/HandlerSupport.h"
#include "model/Entity.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace application::detail {

// The model's own record of a handle that is live in this model, carrying the record's type; none for a stale
// handle or one of another model.
inline std::optional<model::Entity> FindInModel(const model::Model& model, const model::Entity& handle) {
  if (!handle.IsValid()) return std::nullopt;
  std::optional<model::Entity> found = model.FindEntity(handle.GetId());
  if (!found || *found != handle) return std::nullopt;
  return found;
}

// Code 5 with `prefix` before the model's message.
inline document::DocumentError PrefixedModelError(std::string_view prefix, const model::ModelError& error) {
  return Failed(std::string(prefix) + error.message);
}

// Commits, amending the history entry of `amend_revision` while that entry is still the model's latest, so that a
// slider drag stays one undo step; a refused amendment becomes a step of its own.
inline std::expected<void, model::ModelError> CommitAmendingLatest(model::ModelOperation& operation,
                                                                   const model::Model& model,
                                                                   std::optional<uint64_t> amend_revision) {
  if (amend_revision && *amend_revision == model.GetRevision() && operation.CommitAmending(*amend_revision)) return {};
  auto committed = operation.Commit();
  if (!committed) return std::unexpected(std::move(committed.error()));
  return {};
}

// Begins the operation `name`, runs `edit` with it and commits, amending as CommitAmendingLatest does. A failure of
// any step is code 5 with `prefix` before the model's message, and the unfinished operation rolls back. Gives the
// edit's value.
template <typename Edit>
auto RunNamedOperation(model::Model& model, std::string name, std::string_view prefix, Edit&& edit,
                       std::optional<uint64_t> amend_revision = std::nullopt)
    -> std::expected<typename std::invoke_result_t<Edit, const model::ModelOperation&>::value_type,
                     document::DocumentError> {
  using Value = typename std::invoke_result_t<Edit, const model::ModelOperation&>::value_type;
  auto operation = model.BeginOperation(std::move(name));
  if (!operation) return std::unexpected(PrefixedModelError(prefix, operation.error()));
  auto edited = std::forward<Edit>(edit)(std::as_const(*operation));
  if (!edited) return std::unexpected(PrefixedModelError(prefix, edited.error()));
  if (auto committed = CommitAmendingLatest(*operation, model, amend_revision); !committed) {
    return std::unexpected(PrefixedModelError(prefix, committed.error()));
  }
  if constexpr (std::is_void_v<Value>) {
    return {};
  } else {
    return std::move(*edited);
  }
}

}  // namespace application::detail
