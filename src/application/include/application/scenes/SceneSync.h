// Keeps what the renderer shows and what the view picks on in step with the model.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "application/scenes/ScenePresenter.h"
#include "drawing/scene/BuildRenderScene.h"
#include "drawing/scene/RenderScene.h"
#include "model/EntitySnapshot.h"
#include "viewport/PreparedContextGeometry.h"
#include "viewport/PreparedQueries.h"

namespace tools {
class Selection;
}
namespace model {
class Model;
class ModelChangeSet;
}  // namespace model
namespace viewport {
class View;
}

namespace application {

// The view takes new queries only after the presenter took the matching scene, so picking never runs on geometry
// the screen does not show yet. A scene the presenter refused is presented again without rebuilding; a model
// revision whose build failed is not built again.
class SceneSync {
 public:
  explicit SceneSync(ScenePresenter& presenter) : presenter_(&presenter) {}

  // Prunes the selection, builds the scene and queries (incrementally from the change set when there is one) and
  // presents them. Leaves the scene stale on failure.
  std::expected<void, std::string> Rebuild(model::Model& model, viewport::View& view, tools::Selection* selection,
                                           const model::ModelChangeSet* changes);
  // Presents an installed document's ready-built scene; the message is the presenter's.
  std::expected<void, std::string> Present(drawing::RenderScene scene);
  // Whether the presented scene no longer matches the model (false for a revision whose build failed).
  bool NeedsRefresh(const model::Model& model) const;
  void Reset();

  // Meshes and pick geometry an import built for the contexts of `snapshot`'s model; the next rebuild after the
  // snapshot was pasted uses them for the contexts that paste created, instead of building those again, and then
  // lets them go. Pick geometry is taken only for contexts the paste copied as one run of records. The presenter
  // readies the meshes at once, so that the paste's rebuild does not wait for their upload.
  void SetPreparedMeshes(model::EntitySnapshot snapshot, drawing::PreparedMeshes meshes,
                         viewport::PreparedContextGeometries geometries = {});
  void DropPreparedMeshes();
  bool HasPreparedMeshes() const { return prepared_.has_value(); }

  bool IsStale() const { return stale_; }
  bool PresentedOnce() const { return presented_once_; }
  // The scene the presenter last accepted.
  const std::optional<drawing::RenderScene>& PresentedScene() const { return presented_; }

 private:
  struct Built {
    drawing::RenderScene scene;
    viewport::PreparedQueries queries;
  };
  struct Failed {
    uint64_t serial = 0;
    uint64_t revision = 0;
    std::string message;
  };
  using Pending = std::variant<std::monostate, Built, Failed>;

  struct Prepared {
    model::EntitySnapshot snapshot;
    drawing::PreparedMeshes meshes;
    viewport::PreparedContextGeometries geometries;
  };
  struct Pasted {
    drawing::PreparedMeshes meshes;
    viewport::AdoptedGeometries geometries;
  };

  void Adopt(drawing::RenderScene scene);
  void ReleasePreloaded();
  // What was prepared, under the contexts the snapshot's paste into `model` created; empty before that paste.
  Pasted TakePasted(const model::Model& model);

  ScenePresenter* presenter_;
  std::optional<drawing::RenderScene> presented_;
  Pending pending_;
  std::optional<Prepared> prepared_;
  bool preloaded_ = false;  // the presenter holds meshes readied for the prepared ones
  bool presented_once_ = false;
  bool stale_ = false;
};

}  // namespace application
