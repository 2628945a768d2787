// The handle of a prepared query scene; out of line because the scene's type is internal.
#include "viewport/PreparedQueries.h"

#include <utility>

#include "detail/QueryScene.h"

namespace viewport {

PreparedQueries::PreparedQueries(std::unique_ptr<detail::QueryScene> scene) : scene_(std::move(scene)) {}
PreparedQueries::PreparedQueries(PreparedQueries&&) noexcept = default;
PreparedQueries& PreparedQueries::operator=(PreparedQueries&&) noexcept = default;
PreparedQueries::~PreparedQueries() = default;

std::unique_ptr<detail::QueryScene> PreparedQueries::Release() && {
  return std::move(scene_);
}

uint64_t PreparedQueries::Revision() const {
  return scene_ ? scene_->revision : 0;
}

}  // namespace viewport
