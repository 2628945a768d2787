// What lies under the pointer: the edges, guides, annotations, section planes and faces of a bound query scene
// within an aperture, inside an editing path and shown by the view, best first.
#pragma once

#include <expected>
#include <vector>

#include "detail/QueryScene.h"
#include "detail/ViewFilter.h"
#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "viewport/PickResult.h"
#include "viewport/ViewportError.h"

namespace viewport::detail {

// `scene` must be bound to `helper_path`. Fails only when no projection can be made from the view; elements that
// do not project, that the filters reject or that are not hit are left out. A negative aperture counts as 0.
[[nodiscard]] std::expected<std::vector<PickResult>, ViewportError> PickPoint(const QueryScene& scene,
                                                                              const ViewFilter& view,
                                                                              const model::InstancePath& helper_path,
                                                                              cgmath::Point2<float> pointer,
                                                                              float aperture);

}  // namespace viewport::detail
