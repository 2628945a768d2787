// Setting up the open document's state: the document, its editing context and the model serial it was built for.
#include "application/document/OpenDocumentState.h"

#include <utility>

namespace application {

OpenDocumentState::OpenDocumentState(model::Model model, model::InstancePath root, std::filesystem::path path)
    : document(std::move(model), std::move(path)), context(std::move(root)) {
  model_serial = document.GetModel().GetSerial();
}

}  // namespace application
