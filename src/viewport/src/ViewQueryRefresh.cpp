// Building the view's query scene for a document, and preparing the next one after a model change.
#include "detail/QueryScene.h"
#include "viewport/View.h"

namespace viewport {

std::expected<void, ViewportError> ToolView::RebuildQueries(const model::Model& model) {
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  if (!scene) return std::unexpected(std::move(scene.error()));
  InstallQueries(std::move(*scene));
  return {};
}

std::expected<std::unique_ptr<detail::QueryScene>, ViewportError> ToolView::PrepareQueries(
    const model::Model& model, const model::ModelChangeSet& changes) const {
  return detail::BuildQueryScene(model, queries_.get(), &changes);
}

}  // namespace viewport
