// Hole normalisation of a built model: every face of every context in one writer scope, validated before and, when a
// face changed, after.
#include "topology/detail/NormalizeBuiltFaces.h"

#include <utility>
#include <vector>

#include "core/detail/DerivedData.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/validation/detail/ValidateModel.h"

namespace model::detail {
namespace {

// The operation the normalising writer journals into while it runs; it never reaches the history. Ending it
// releases what it left deleted and leaves every context's derived data to be rebuilt whole.
class NormalizingOperation {
 public:
  explicit NormalizingOperation(ModelState& state) : state_(state) { state_.history.active.emplace(); }
  NormalizingOperation(const NormalizingOperation&) = delete;
  NormalizingOperation& operator=(const NormalizingOperation&) = delete;
  ~NormalizingOperation() {
    state_.ReleaseDeletedPayloads(state_.history.active->changes);
    state_.history.active.reset();
    for (uint64_t context = 0; context < state_.contexts.size(); ++context) MarkContextStale(state_, context, true);
  }

 private:
  ModelState& state_;
};

std::expected<uint64_t, ModelError> NormalizeEveryFace(ModelState& state) {
  // The writer's membership changes go by the owner table, which a builder does not keep while it builds.
  state.RebuildOwnerTable();
  MutationWriter writer(state);
  uint64_t changed = 0;
  for (uint64_t context = 0; context < state.contexts.size(); ++context) {
    const std::vector<EntityId> faces = state.contexts[context].faces.ToVector();
    for (const EntityId face : faces) {
      if (std::as_const(state.entities)[face].deleted) continue;
      auto normalized = NormalizeFace(state, face, context, writer);
      if (!normalized) return std::unexpected(std::move(normalized.error()));
      if (*normalized) ++changed;
    }
  }
  // With no face changed the model is the one validated before, and each face passed the strict hole check on the
  // way, which is all that the strict validation adds.
  if (changed > 0) {
    if (std::optional<ModelError> error = ValidateModel(state, 1)) return std::unexpected(std::move(*error));
  }
  writer.Finish();
  return changed;
}

}  // namespace

std::expected<uint64_t, ModelError> NormalizeBuiltFaces(ModelState& state) {
  if (state.history.active) {
    return std::unexpected(
        ModelError(ModelError::kInvalidState, "hole normalization cannot run while an operation is active"));
  }
  if (std::optional<ModelError> error = ValidateModel(state, 0)) return std::unexpected(std::move(*error));
  const NormalizingOperation operation(state);
  return NormalizeEveryFace(state);
}

}  // namespace model::detail
