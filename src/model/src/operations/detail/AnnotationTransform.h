// Carrying a text, linear dimension or section plane record through an affine transform.
#pragma once

#include "core/detail/EntityRecord.h"

namespace model::detail {

// Maps a leader text's point and leader, a dimension's ends and offset (kept perpendicular), or a section plane
// (TransformPlane), and returns whether the record is still valid. A screen text is left as it is. A text or
// dimension is changed even when the result is false; a section plane only on success. Any other payload is left
// unchanged and yields false.
[[nodiscard]] bool TransformAnnotation(EntityPayload& payload, const cgmath::Affine3<double>& transform);

}  // namespace model::detail
