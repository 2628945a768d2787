// Rebuilding and presenting the render scene and the pick queries after model changes, with prepared and pasted meshes.
#include "application/scenes/SceneSync.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "drawing/scene/BuildRenderScene.h"
#include "foundation/parallel/ReleaseLater.h"
#include "model/EntitySnapshot.h"
#include "model/Model.h"
#include "model/ModelChangeSet.h"
#include "tools/Selection.h"
#include "viewport/View.h"

namespace application {

// Keeps the presented render scene and the view's pick queries in step with the model. A rebuild
// is identified by the model's serial and revision: its result or its failure is held as pending,
// so a repeated call for the same state can reuse it. Only after the presenter accepts the scene
// are the scene adopted and the queries installed. Meshes prepared ahead of a paste are held until
// their contexts appear in the model, then handed to the next build.
std::expected<void, std::string> SceneSync::Rebuild(model::Model& model, viewport::View& view,
                                                    tools::Selection* selection, const model::ModelChangeSet* changes) {
  stale_ = true;
  if (selection != nullptr) selection->Prune();
  const uint64_t serial = model.GetSerial();
  const uint64_t revision = model.GetRevision();

  auto* built = std::get_if<Built>(&pending_);
  // A finished build is left over when presenting it failed; if the model has not changed since,
  // only the presenting is tried again.
  const bool built_now =
      built != nullptr && built->scene.model_serial == serial && built->scene.model_revision == revision;
  if (!built_now) {
    if (const auto* failed = std::get_if<Failed>(&pending_);
        failed != nullptr && failed->serial == serial && failed->revision == revision) {
      // Building the same state again would repeat the work, so the stored message is returned
      // until the serial or revision changes.
      return std::unexpected(failed->message);
    }
    pending_ = std::monostate();
    // The last presented scene, if there is one, is given to the builder together with the
    // changes.
    const drawing::RenderScene* previous = presented_ ? &*presented_ : nullptr;
    Pasted pasted = TakePasted(model);
    auto scene = drawing::BuildRenderScene(model, previous, changes, pasted.meshes.empty() ? nullptr : &pasted.meshes);
    if (!scene) {
      std::string message = "Could not rebuild the edited model: " + scene.error().message;
      pending_ = Failed{serial, revision, message};
      return std::unexpected(std::move(message));
    }
    // Adopted geometries are passed on only with a change set; without one the queries are
    // prepared from the whole model.
    auto queries = changes != nullptr ? view.PrepareQueries(model, *changes, std::move(pasted.geometries))
                                      : view.PrepareQueries(model);
    if (!queries) {
      std::string message = "Could not rebuild viewport queries: " + queries.error().message;
      pending_ = Failed{serial, revision, message};
      return std::unexpected(std::move(message));
    }
    // Stored before presenting, so that a presenter error does not throw away the finished scene
    // and queries.
    built = &pending_.emplace<Built>(Built{std::move(*scene), std::move(*queries)});
  }

  if (auto presented = presenter_->PresentScene(built->scene); !presented) {
    return std::unexpected("Could not render the edited model: " + presented.error());
  }
  // The prepared meshes were pasted, so the readied ones are the presented scene's now.
  if (!prepared_) ReleasePreloaded();
  // Moved out first because Adopt clears the pending state, which destroys the object that `built`
  // points to.
  viewport::PreparedQueries queries = std::move(built->queries);
  Adopt(std::move(built->scene));
  view.InstallQueries(std::move(queries));
  return {};
}

std::expected<void, std::string> SceneSync::Present(drawing::RenderScene scene) {
  if (auto presented = presenter_->PresentScene(scene); !presented) return std::unexpected(presented.error());
  Adopt(std::move(scene));
  return {};
}

// A failure recorded for the current state answers false, which keeps a caller that polls from
// retrying a hopeless build. Otherwise a refresh is due after an unfinished rebuild, before the
// first presentation, or when either number differs.
bool SceneSync::NeedsRefresh(const model::Model& model) const {
  const uint64_t serial = model.GetSerial();
  const uint64_t revision = model.GetRevision();
  if (const auto* failed = std::get_if<Failed>(&pending_);
      failed != nullptr && failed->serial == serial && failed->revision == revision) {
    return false;
  }
  if (stale_ || !presented_) return true;
  return presented_->model_serial != serial || presented_->model_revision != revision;
}

void SceneSync::SetPreparedMeshes(model::EntitySnapshot snapshot, drawing::PreparedMeshes meshes,
                                  viewport::PreparedContextGeometries geometries) {
  // The presenter takes one flat list, while the prepared meshes stay grouped by source context
  // for the later paste.
  std::vector<std::shared_ptr<const drawing::MeshResource>> readied;
  for (const auto& [context, context_meshes] : meshes)
    readied.insert(readied.end(), context_meshes.begin(), context_meshes.end());
  prepared_.emplace(Prepared{std::move(snapshot), std::move(meshes), std::move(geometries)});
  presenter_->PreloadMeshes(readied);
  // Remembers whether the presenter holds anything, so that a release is sent only when needed.
  preloaded_ = !readied.empty();
}

void SceneSync::DropPreparedMeshes() {
  prepared_.reset();
  ReleasePreloaded();
}

void SceneSync::ReleasePreloaded() {
  // Clears the flag as it reads it, so a second release does nothing.
  if (std::exchange(preloaded_, false)) presenter_->PreloadMeshes({});
}

SceneSync::Pasted SceneSync::TakePasted(const model::Model& model) {
  if (!prepared_) return {};
  const std::vector<std::pair<uint64_t, uint64_t>> pasted = prepared_->snapshot.GetPastedContexts(model);
  // Nothing has been pasted yet, so the prepared data stays for a later rebuild.
  if (pasted.empty()) return {};
  Pasted taken;
  for (const auto& [source, destination] : pasted) {
    if (auto found = prepared_->meshes.find(source); found != prepared_->meshes.end()) {
      // Files the meshes under the destination context, since the build looks at the model's
      // contexts and not at the snapshot's.
      taken.meshes.emplace(destination, std::move(found->second));
    }
    // Geometries also need the shift between snapshot ids and pasted ids. Without it they are left
    // out, while the meshes are still used.
    const std::optional<int64_t> offset = prepared_->snapshot.GetPastedIdOffset(model, source);
    if (auto found = prepared_->geometries.find(source); found != prepared_->geometries.end() && offset) {
      taken.geometries.emplace(destination, viewport::AdoptedGeometry{std::move(found->second), *offset});
    }
  }
  // The last hold on an import's snapshot usually ends here: its millions of records are freed on a thread of
  // their own, which the click that placed them then does not wait for.
  parallel::ReleaseLater(std::move(prepared_->snapshot));
  prepared_.reset();
  return taken;
}

void SceneSync::Reset() {
  DropPreparedMeshes();
  presented_once_ = false;
  stale_ = false;
  // With no presented scene, NeedsRefresh answers true again.
  presented_.reset();
  pending_ = std::monostate();
}

// Clears the pending state and the stale mark together, so the presented scene becomes the only
// current one.
void SceneSync::Adopt(drawing::RenderScene scene) {
  presented_ = std::move(scene);
  pending_ = std::monostate();
  presented_once_ = true;
  stale_ = false;
}

}  // namespace application
