// The presentations a frame shares with the frames before it: the material and layer lists, rebuilt when the model
// changes, and the Properties description, rebuilt when the model or the selection changes. Unchanged, every frame
// receives the same objects, so the interface may compare pointers to notice a change.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "application/presentation/PropertiesPresentation.h"
#include "application/selection/SelectionFacts.h"
#include "model/Model.h"
#include "tools/EditContext.h"

namespace application {

class PresentationCache {
 public:
  // Without a model or a context the cache forgets everything and the state is left alone; a reopened document
  // always rebuilds. A model replaced by another is told apart by its serial.
  void Present(PresentationState& state, const model::Model* model, const tools::EditContext* context);

 private:
  // The model's serial and revision the lists were built for.
  std::optional<std::pair<uint64_t, uint64_t>> lists_key_;
  std::shared_ptr<const std::vector<MaterialPresentation>> materials_;
  std::shared_ptr<const std::vector<LayerPresentation>> layers_;
  std::optional<SelectionKey> properties_key_;
  std::shared_ptr<const PropertiesPresentation> properties_;
};

}  // namespace application
