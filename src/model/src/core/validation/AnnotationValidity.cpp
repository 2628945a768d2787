// When a stored guide, text, linear dimension or section plane record is usable, and when a text style is.
#include "core/validation/detail/AnnotationValidity.h"

#include <cmath>

namespace model {
namespace {

// Negative zero passes; NaN fails every comparison.
bool IsUnitChannel(float channel) {
  return channel >= 0.0f && channel <= 1.0f;
}

}  // namespace

bool TextStyle::IsValid() const {
  return std::isfinite(size) && size >= 4.0 && size <= 400.0 && IsUnitChannel(color.red) &&
         IsUnitChannel(color.green) && IsUnitChannel(color.blue) && color.alpha == 1.0f;
}

namespace detail {

bool IsValidGuideRecord(const GuideRecord& guide) {
  const double length_squared = cgmath::LengthSquared(guide.direction);
  return cgmath::IsFinite(guide.position) && std::isfinite(length_squared) &&
         (length_squared == 0.0 || length_squared >= 1e-24);
}

bool IsValidTextRecord(const TextRecord& text) {
  const bool screen_finite =
      !text.screen_position || (std::isfinite(text.screen_position->x) && std::isfinite(text.screen_position->y));
  return !text.text.empty() && cgmath::IsFinite(text.point) && cgmath::IsFinite(text.leader) && text.style.IsValid() &&
         screen_finite;
}

bool IsValidDimensionRecord(const DimensionRecord& dimension) {
  const Vector3 span = dimension.end - dimension.start;
  return cgmath::IsFinite(dimension.start) && cgmath::IsFinite(dimension.end) && cgmath::IsFinite(dimension.offset) &&
         cgmath::LengthSquared(span) > 1e-18;
}

bool IsValidSectionPlaneRecord(const SectionPlaneRecord& plane) {
  return cgmath::IsFinite(plane.point) && cgmath::IsFinite(plane.normal) &&
         std::abs(cgmath::LengthSquared(plane.normal) - 1.0) < 1e-9;
}

}  // namespace detail
}  // namespace model
