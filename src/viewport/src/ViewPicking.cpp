// The view's side of picking: binding its query scene and the filters of its display flags.
#include "detail/SceneBinding.h"
#include "detail/ViewFilter.h"
#include "viewport/View.h"

namespace viewport {

std::expected<detail::QueryScene*, ViewportError> ToolView::Bind(const model::InstancePath& path) {
  detail::QueryScene* scene = Queries();
  if (scene == nullptr) return detail::BindQueryScene(nullptr, path, camera_, path, section_cuts_);
  // Before the session names an editing context, the root counts as the active one.
  return detail::BindQueryScene(scene, path, camera_, active_path_ ? *active_path_ : scene->root_path, section_cuts_);
}

detail::ViewFilter ToolView::Filter() const {
  detail::ViewFilter filter;
  filter.camera = camera_;
  filter.size = size_;
  filter.hidden_geometry = hidden_geometry_;
  filter.hidden_objects = hidden_objects_;
  filter.guides = guides_;
  filter.face_style = face_style_;
  filter.section_planes = section_planes_;
  filter.section_cuts = section_cuts_;
  return filter;
}

bool ToolView::IsPathVisible(const model::InstancePath& path) const {
  return Filter().IsPathVisible(path);
}

bool ToolView::IsElementVisible(const model::Entity& entity) const {
  return Filter().IsElementVisible(entity);
}

bool ToolView::HidesSoftEdge(const model::Edge& edge) const {
  return Filter().HidesSoftEdge(edge);
}

}  // namespace viewport
