// Binding a view's query scene to an editing path.
#include "detail/SceneBinding.h"

namespace viewport::detail {

// Every check comes before the first write, so a failed bind leaves the scene as it was. The
// pointer returned is the one passed in; ownership does not move.
std::expected<QueryScene*, ViewportError> BindQueryScene(QueryScene* scene, const model::InstancePath& path,
                                                         const camera::Camera& camera,
                                                         const model::InstancePath& active_path, bool section_cuts) {
  if (scene == nullptr) return std::unexpected(ViewportError{kNoBoundModel, "view has no bound model"});
  if (!path.IsValid() || path.HasLeaf()) {
    return std::unexpected(ViewportError{kInvalidPath, "active path is invalid or has a leaf"});
  }
  model::InstancePath root = path;
  while (!root.IsRoot()) {
    std::optional<model::InstancePath> parent = root.GetParent();
    // Without this exit a path that has no parent, yet is not a root, would loop forever; the
    // comparison below then judges the path reached so far.
    if (!parent) break;
    root = std::move(*parent);
  }
  if (!(root == scene->root_path)) {
    return std::unexpected(ViewportError{kInvalidPath, "active path belongs to another model"});
  }
  const std::optional<uint64_t> revision = path.GetModelRevision();
  // A path that cannot tell its revision is treated as stale.
  if (!revision || *revision != scene->revision) {
    return std::unexpected(ViewportError{kStaleQueries, "viewport queries are stale for the model revision"});
  }
  // The scene keeps the camera facing and the cut flag of the latest successful bind, so a bind
  // with other arguments replaces them for every user of the scene.
  scene->UpdateFacing(camera, active_path);
  scene->section_cuts_shown = section_cuts;
  return scene;
}

}  // namespace viewport::detail
