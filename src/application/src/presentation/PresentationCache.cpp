// Reusing the material and layer lists and the Properties description until the model or the selection changes.
#include "application/presentation/PresentationCache.h"

namespace application {

// Fills the state with shared, immutable descriptions and rebuilds them only when their keys
// change. The lists depend on the model's serial and revision, and a change there also drops the
// properties, so they are described anew in the same call. A selection without a key is described
// on every call. Without a model or context the cache empties itself and leaves the state
// untouched.
void PresentationCache::Present(PresentationState& state, const model::Model* model,
                                const tools::EditContext* context) {
  if (model == nullptr || context == nullptr) {
    *this = {};
    return;
  }
  const std::pair<uint64_t, uint64_t> lists_key{model->GetSerial(), model->GetRevision()};
  if (lists_key != lists_key_) {
    lists_key_ = lists_key;
    materials_ = std::make_shared<const std::vector<MaterialPresentation>>(DescribeMaterials(*model));
    layers_ = std::make_shared<const std::vector<LayerPresentation>>(DescribeLayers(*model));
    properties_.reset();
  }
  const std::optional<SelectionKey> key = KeyOf(*model, context->selection);
  if (properties_ == nullptr || !key || key != properties_key_) {
    properties_key_ = key;
    properties_ = std::make_shared<const PropertiesPresentation>(DescribeSelection(*model, context->selection));
  }
  state.model_revision = lists_key.second;
  state.materials = materials_;
  state.layers = layers_;
  state.properties = properties_;
}

}  // namespace application
