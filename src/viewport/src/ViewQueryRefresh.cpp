// Building the view's query scene for a document, and preparing the next one after a model change.
#include <utility>

#include "detail/QueryScene.h"
#include "viewport/View.h"

namespace viewport {
namespace {

// Passes an error on unchanged and otherwise moves the scene into the PreparedQueries wrapper, so
// both overloads of PrepareQueries report alike.
std::expected<PreparedQueries, ViewportError> Prepared(
    std::expected<std::unique_ptr<detail::QueryScene>, ViewportError> scene) {
  if (!scene) return std::unexpected(std::move(scene.error()));
  return PreparedQueries(std::move(*scene));
}

}  // namespace

std::expected<void, ViewportError> ToolView::RebuildQueries(const model::Model& model) {
  auto prepared = PrepareQueries(model);
  // A failed build returns before anything is installed, so the view keeps its current scene.
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  InstallQueries(std::move(*prepared));
  return {};
}

std::expected<PreparedQueries, ViewportError> ToolView::PrepareQueries(const model::Model& model) const {
  // With no former scene and no change set, the build has only the model to work from.
  return Prepared(detail::BuildQueryScene(model, nullptr, nullptr));
}

std::expected<PreparedQueries, ViewportError> ToolView::PrepareQueries(const model::Model& model,
                                                                       const model::ModelChangeSet& changes,
                                                                       AdoptedGeometries adopted) const {
  // The current scene is passed as a plain pointer and stays installed, and it is null before the
  // first install. The view changes only once InstallQueries receives the result.
  return Prepared(detail::BuildQueryScene(model, queries_.get(), &changes, std::move(adopted)));
}

void ToolView::InstallQueries(PreparedQueries queries) {
  // Release gives up the scene held by the wrapper, and the other overload takes ownership and
  // clears the acquired direction.
  InstallQueries(std::move(queries).Release());
}

}  // namespace viewport
