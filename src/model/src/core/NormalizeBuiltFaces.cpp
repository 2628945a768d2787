// The face normalisation a newly built model gets before it is finished.
#include "core/detail/NormalizeBuiltFaces.h"

#include "file/detail/ValidateModel.h"

namespace model::detail {

std::expected<void, ModelError> NormalizeBuiltFaces(ModelState& state) {
  if (std::optional<ModelError> error = ValidateModel(state, 0)) return std::unexpected(std::move(*error));
  return {};
}

}  // namespace model::detail
