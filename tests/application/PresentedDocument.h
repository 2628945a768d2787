// An open document over the related-selection scene, for the presentation builder tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "RelatedScene.h"
#include "application/document/OpenDocumentState.h"
#include "application/session/SessionAvailability.h"
#include "model/ModelOperation.h"

namespace application::test {

inline constexpr SessionAvailability kEditable{
    .initialized = true, .idle = true, .ready = true, .document_available = true, .editable = true};
// The document is there, but a rebuild keeps it from being edited.
inline constexpr SessionAvailability kReadOnly{
    .initialized = true, .idle = true, .ready = true, .document_available = true, .editable = false};

struct PresentedDocument {
  explicit PresentedDocument(std::filesystem::path path = "/home/ann/strip.qvl")
      : document(Open(scene, std::move(path))) {}

  model::InstancePath Root() const { return *model::InstancePath::Root(document.GetModel()); }
  model::InstancePath Into(const model::DrawingElement& container) const { return *Root().Append(container); }

  void Select(const std::vector<model::DrawingElement>& elements) {
    document.context = Selecting(document.context.path, elements);
  }

  // One undoable step named `name` that changes the sun.
  void EditSun(const std::string& name, const model::SunSettings& sun) {
    model::Model& model = document.GetModel();
    auto operation = model.BeginOperation(name);
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.SetSun(*operation, sun).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  static OpenDocumentState Open(RelatedScene& built, std::filesystem::path path) {
    model::InstancePath root = built.Root();
    return OpenDocumentState(std::move(built.model), std::move(root), std::move(path));
  }

  // Built first; its model moves into the document, its handles stay.
  RelatedScene scene = BuildRelatedScene();
  OpenDocumentState document;
};

}  // namespace application::test
