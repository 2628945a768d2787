// Copying the selection to a snapshot, pasting a copy back in place across contexts, and erasing the selection.
#include "application/edits/ClipboardEdits.h"

#include <memory>
#include <utility>

#include "application/selection/SelectionChecks.h"
#include "detail/HandlerSupport.h"
#include "detail/Invertible.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"

namespace application {

namespace {

// From the copied context through the world into the active one. A context that cannot be inverted gets a
// degenerate placement, which the kernel refuses with its own message.
cgmath::Affine3<double> PasteTransformation(const cgmath::Affine3<double>& active,
                                            const cgmath::Affine3<double>& copied) {
  if (!detail::IsInvertible(active)) return cgmath::Affine3<double>::Scaling(0, 0, 0);
  return active.Inverse().Compose(copied);
}

}  // namespace

std::expected<std::optional<ClipboardEntry>, document::DocumentError> CopySelection(const tools::EditContext& context) {
  const auto& selected = context.selection.GetElements();
  if (selected.empty()) return std::nullopt;
  if (!IsSelectionInActiveContext(context)) {
    return std::unexpected(detail::Failed("Selection is outside the active context"));
  }
  auto snapshot = model::EntitySnapshot::Capture(context.path.GetEntities(), selected);
  if (!snapshot) return std::unexpected(detail::Failed(snapshot.error()));
  return ClipboardEntry{std::make_shared<const model::EntitySnapshot>(std::move(*snapshot)),
                        context.path.GetTransformation()};
}

std::expected<void, document::DocumentError> PasteInPlace(model::Model& model, tools::EditContext& context,
                                                          const ClipboardEntry& entry) {
  auto operation = model.BeginOperation("Paste in Place");
  if (!operation) return std::unexpected(detail::Failed(operation.error()));
  const model::Entities destination = context.path.GetEntities();
  auto pasted = destination.PasteEntities(*operation, *entry.snapshot,
                                          PasteTransformation(context.path.GetTransformation(), entry.transform));
  if (!pasted) return std::unexpected(detail::Failed(pasted.error()));
  if (auto committed = operation->Commit(); !committed) return std::unexpected(detail::Failed(committed.error()));
  context.selection.Clear();
  for (const model::DrawingElement& element : *pasted) {
    // An element the selection refuses is left out, the rest are still selected.
    static_cast<void>(context.selection.Add(element));
  }
  return {};
}

std::expected<void, document::DocumentError> EraseSelection(model::Model& model, tools::EditContext& context,
                                                            const std::vector<model::DrawingElement>& elements,
                                                            std::string name) {
  auto operation = model.BeginOperation(std::move(name));
  if (!operation) return std::unexpected(DeleteSelectionError(operation.error()));
  if (auto erased = context.path.GetEntities().EraseElements(*operation, elements); !erased) {
    return std::unexpected(DeleteSelectionError(erased.error()));
  }
  if (auto committed = operation->Commit(); !committed) return std::unexpected(DeleteSelectionError(committed.error()));
  context.selection.Clear();
  return {};
}

document::DocumentError DeleteSelectionError(const model::ModelError& error) {
  return detail::Failed("Could not delete selection: " + error.message);
}

}  // namespace application
