// Storing a render scene's placements with the packed group and instance paths they lie on.
#include "drawing/scene/ScenePlacements.h"

#include <utility>

namespace drawing {

uint32_t ScenePaths::Add(std::span<const uint64_t> ids) {
  ids_.insert(ids_.end(), ids.begin(), ids.end());
  ends_.push_back(ids_.size());
  return static_cast<uint32_t>(ends_.size());
}

std::span<const uint64_t> ScenePaths::operator[](uint32_t path) const {
  if (path == 0 || path > ends_.size()) return {};
  const size_t begin = path == 1 ? 0 : ends_[path - 2];
  return std::span(ids_).subspan(begin, ends_[path - 1] - begin);
}

ScenePlacements::ScenePlacements(std::vector<SceneInstance> instances, ScenePaths paths)
    : list_(std::make_shared<const List>(List{std::move(instances), std::move(paths)})) {}

std::span<const uint64_t> ScenePlacements::PathOf(const SceneInstance& instance) const {
  return Paths()[instance.path];
}

const ScenePaths& ScenePlacements::Paths() const {
  static const ScenePaths kNone;
  return list_ ? list_->paths : kNone;
}

}  // namespace drawing
