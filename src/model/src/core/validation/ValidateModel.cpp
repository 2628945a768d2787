// The entry points of the model validator: the whole model, a set of contexts, the definition walk or its depth.
#include "core/validation/detail/ValidateModel.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/validation/detail/FaceHoles.h"
#include "core/validation/detail/ModelValidator.h"

namespace model::detail {

namespace {

std::vector<uint64_t> EveryContext(const ModelState& state) {
  std::vector<uint64_t> contexts(state.contexts.size());
  std::iota(contexts.begin(), contexts.end(), uint64_t{0});
  return contexts;
}

}  // namespace

std::optional<ModelError> ValidateModel(const ModelState& state, int32_t hole_mode) {
  return ModelValidator(state, hole_mode).Validate(EveryContext(state), true);
}

std::expected<OwnerTable, ModelError> ValidateModelWithOwners(const ModelState& state, int32_t hole_mode,
                                                              bool geometry_checked) {
  ModelValidator validator(state, hole_mode);
  if (geometry_checked) validator.TrustCheckedGeometry();
  if (std::optional<ModelError> error = validator.Validate(EveryContext(state), true)) {
    return std::unexpected(std::move(*error));
  }
  return validator.TakeOwnerTable();
}

std::optional<ModelError> ValidateEntities(const ModelState& state, std::span<const uint64_t> contexts,
                                           int32_t hole_mode) {
  std::vector<uint64_t> sorted(contexts.begin(), contexts.end());
  std::ranges::sort(sorted);
  sorted.erase(std::ranges::unique(sorted).begin(), sorted.end());
  return ModelValidator(state, hole_mode).Validate(sorted, false);
}

std::optional<ModelError> ValidateDefinitionCycles(const ModelState& state, std::span<const uint64_t> contexts) {
  return ModelValidator(state, kStrictHoleMode).ValidateCycles(contexts, false);
}

std::optional<ModelError> ValidateNestingDepth(const ModelState& state) {
  return ModelValidator(state, kStrictHoleMode).ValidateNestingDepth();
}

}  // namespace model::detail
