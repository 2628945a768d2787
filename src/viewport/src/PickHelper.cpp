// A tool's pick helper: binds the view to its editing path and runs the point and rectangle picks.
#include "viewport/PickHelper.h"

#include <utility>

#include "detail/PointPick.h"
#include "detail/RectanglePick.h"
#include "detail/ViewFilter.h"
#include "viewport/View.h"

namespace viewport {
namespace {

// Binds the view to the stored path anew for each pick and runs the pick on the bound scene. Pick
// stores its results, and the index-based readers serve them until the next Pick; an index past
// the end gives nullopt. PickRectangle returns its elements directly and leaves the stored results
// alone.
ViewportError NoViewError() {
  return {kNoProjection, "pick helper has no view"};
}

}  // namespace

struct PickHelper::Data {
  // Not owned, so it must outlive the picks. Null is accepted and makes both picks return an
  // error.
  ToolView* view = nullptr;
  model::InstancePath path;
  std::vector<PickResult> results;
};

PickHelper::PickHelper(ToolView* view, model::InstancePath path)
    : data_(std::make_unique<Data>(Data{view, std::move(path), {}})) {}
// Defaulted here, where Data is complete, as its unique_ptr requires. A moved-from helper has no
// data and may only be assigned to or destroyed.
PickHelper::PickHelper(PickHelper&&) noexcept = default;
PickHelper& PickHelper::operator=(PickHelper&&) noexcept = default;
PickHelper::~PickHelper() = default;

std::expected<uint64_t, ViewportError> PickHelper::Pick(cgmath::Point2<float> point, float aperture) {
  // Cleared before anything can fail, so a failed pick reports zero results rather than the
  // earlier ones.
  data_->results.clear();
  if (data_->view == nullptr) return std::unexpected(NoViewError());
  auto scene = data_->view->Bind(data_->path);
  if (!scene) return std::unexpected(std::move(scene.error()));
  auto results = detail::PickPoint(**scene, data_->view->Filter(), data_->path, point, aperture);
  if (!results) return std::unexpected(std::move(results.error()));
  data_->results = std::move(*results);
  return data_->results.size();
}

uint64_t PickHelper::ResultCount() const {
  return data_->results.size();
}

std::optional<model::InstancePath> PickHelper::FirstResult() const {
  return ResultPathAt(0);
}

std::optional<model::InstancePath> PickHelper::ResultPathAt(uint64_t index) const {
  if (index >= data_->results.size()) return std::nullopt;
  return data_->results[index].path;
}

std::optional<model::DrawingElement> PickHelper::ResultAt(uint64_t index) const {
  if (index >= data_->results.size()) return std::nullopt;
  // Can be empty for a valid index too, when the path has no leaf.
  return data_->results[index].path.GetLeaf();
}

std::optional<double> PickHelper::HitDistanceAt(uint64_t index) const {
  if (index >= data_->results.size()) return std::nullopt;
  return data_->results[index].depth;
}

std::expected<std::vector<model::DrawingElement>, ViewportError> PickHelper::PickRectangle(const PickRect& rect,
                                                                                           bool crossing) {
  if (data_->view == nullptr) return std::unexpected(NoViewError());
  auto scene = data_->view->Bind(data_->path);
  if (!scene) return std::unexpected(std::move(scene.error()));
  return detail::PickInRectangle(**scene, data_->view->Filter(), data_->path, rect, crossing);
}

}  // namespace viewport
