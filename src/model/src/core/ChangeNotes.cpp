// Noting change categories for the active operation, and marking the touched contexts for the rebuild.
#include <algorithm>

#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"

namespace model::detail {

bool ModelState::IsActiveOperation(uint64_t token) const {
  return token != 0 && history.active && history.active->token == token;
}

void ModelState::NoteChange(std::optional<uint64_t> context, ChangeCategory categories) {
  // Without an operation (a builder's pass) only the staleness of the context matters.
  ActiveOperation* operation = history.active ? &*history.active : nullptr;
  if (operation) operation->categories |= categories;
  if (!context) return;
  // The records themselves said which entities changed (NoteMembership); the context's bounds are redone.
  if (HasAny(categories, kStaleningCategories)) MarkContextStale(*this, *context, false);
  if (!operation) return;
  operation->context_categories[*context] |= categories;
  operation->context_motions.erase(*context);
  auto& contexts = operation->changed_contexts;
  const auto it = std::ranges::lower_bound(contexts, *context);
  if (it == contexts.end() || *it != *context) contexts.insert(it, *context);
}

void ModelState::NoteContextChange(uint64_t token, uint64_t context, ChangeCategory categories) {
  if (IsActiveOperation(token)) NoteChange(context, categories);
}

void ModelState::NoteContextMotion(uint64_t token, uint64_t context, const cgmath::Affine3<double>& motion) {
  if (IsActiveOperation(token)) history.active->context_motions.insert_or_assign(context, motion);
}

void ModelState::NoteOwnerChange(uint64_t token, EntityId id, ChangeCategory categories) {
  if (const std::optional<uint64_t> context = FindOwnerContext(id)) NoteContextChange(token, *context, categories);
}

}  // namespace model::detail
