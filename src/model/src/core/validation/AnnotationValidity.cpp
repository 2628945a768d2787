// When a stored guide, text, linear dimension or section plane record is usable, and when a text style is.
#include "core/validation/detail/AnnotationValidity.h"

#include <cmath>

#include "model/ValueChecks.h"

namespace model {
namespace {

// Negative zero passes; NaN fails every comparison.
bool IsUnitChannel(float channel) {
  return channel >= 0.0f && channel <= 1.0f;
}

}  // namespace

// The size bounds are inclusive, and the alpha must equal 1 exactly, so a style with alpha 0.5 is
// refused however good its size and colors are.
bool TextStyle::IsValid() const {
  return std::isfinite(size) && size >= 4.0 && size <= 400.0 && IsUnitChannel(color.red) &&
         IsUnitChannel(color.green) && IsUnitChannel(color.blue) && color.alpha == 1.0f;
}

namespace detail {

bool AnnotationInCoordinateRange(const GuideRecord& guide) {
  return model::IsInCoordinateRange(guide.position);
}

bool AnnotationInCoordinateRange(const TextRecord& text) {
  // A missing screen position counts as in range. When one is stored, it is checked in addition to
  // the point and leader, not in place of them.
  const bool screen_in_range = !text.screen_position || (model::IsInCoordinateRange(text.screen_position->x) &&
                                                         model::IsInCoordinateRange(text.screen_position->y));
  return model::IsInCoordinateRange(text.point) && model::IsInCoordinateRange(text.leader) && screen_in_range;
}

bool AnnotationInCoordinateRange(const DimensionRecord& dimension) {
  return model::IsInCoordinateRange(dimension.start) && model::IsInCoordinateRange(dimension.end) &&
         model::IsInCoordinateRange(dimension.offset);
}

bool AnnotationInCoordinateRange(const SectionPlaneRecord& plane) {
  return model::IsInCoordinateRange(plane.point);
}

std::string_view PositionsName(const GuideRecord&) {
  return "guide position";
}

std::string_view PositionsName(const TextRecord& text) {
  return text.screen_position ? "screen text position" : "text point and leader";
}

std::string_view PositionsName(const DimensionRecord&) {
  return "dimension points and offset";
}

std::string_view PositionsName(const SectionPlaneRecord&) {
  return "section plane point";
}

std::optional<std::string_view> PositionsBeyondRange(const GuideRecord& guide) {
  // An empty result does not mean the guide is sound: non-finite positions also end here, and the
  // validator's later call to IsValidGuideRecord refuses them, because NaN fails the range test.
  if (!cgmath::IsFinite(guide.position) || AnnotationInCoordinateRange(guide)) return std::nullopt;
  return PositionsName(guide);
}

std::optional<std::string_view> PositionsBeyondRange(const TextRecord& text) {
  const bool screen_finite =
      !text.screen_position || (std::isfinite(text.screen_position->x) && std::isfinite(text.screen_position->y));
  // One non-finite coordinate silences the range message for the whole record, even if another
  // coordinate is finite and too large.
  if (!cgmath::IsFinite(text.point) || !cgmath::IsFinite(text.leader) || !screen_finite ||
      AnnotationInCoordinateRange(text)) {
    return std::nullopt;
  }
  return PositionsName(text);
}

std::optional<std::string_view> PositionsBeyondRange(const DimensionRecord& dimension) {
  if (!cgmath::IsFinite(dimension.start) || !cgmath::IsFinite(dimension.end) || !cgmath::IsFinite(dimension.offset) ||
      AnnotationInCoordinateRange(dimension)) {
    return std::nullopt;
  }
  return PositionsName(dimension);
}

std::optional<std::string_view> PositionsBeyondRange(const SectionPlaneRecord& plane) {
  if (!cgmath::IsFinite(plane.point) || AnnotationInCoordinateRange(plane)) return std::nullopt;
  return PositionsName(plane);
}

// Picks the overload by the kind the payload holds; a payload of another kind has no annotation
// positions and yields nothing.
std::optional<std::string_view> PositionsBeyondRange(const EntityPayload& payload) {
  if (const auto* guide = payload.GetIf<GuideRecord>()) return PositionsBeyondRange(*guide);
  if (const auto* text = payload.GetIf<TextRecord>()) return PositionsBeyondRange(*text);
  if (const auto* dimension = payload.GetIf<DimensionRecord>()) return PositionsBeyondRange(*dimension);
  if (const auto* plane = payload.GetIf<SectionPlaneRecord>()) return PositionsBeyondRange(*plane);
  return std::nullopt;
}

bool IsValidGuideRecord(const GuideRecord& guide) {
  // Squaring can overflow: a finite direction of length 1e200 gives infinity here and is refused
  // below.
  const double length_squared = cgmath::LengthSquared(guide.direction);
  // A direction of exactly zero is accepted, otherwise its length must be at least 1e-12. A length
  // of 1e-13 squares to 1e-26 and fails.
  return AnnotationInCoordinateRange(guide) && std::isfinite(length_squared) &&
         (length_squared == 0.0 || length_squared >= 1e-24);
}

// Encoding is not tested here; ModelValidator::CheckValues tests the text for UTF-8 after this
// passes.
bool IsValidTextRecord(const TextRecord& text) {
  return !text.text.empty() && AnnotationInCoordinateRange(text) && text.style.IsValid();
}

bool IsValidDimensionRecord(const DimensionRecord& dimension) {
  const Vector3 span = dimension.end - dimension.start;
  // The ends must be more than 1e-9 apart, compared as squares to spare a root: ends 5e-10 apart
  // give 2.5e-19 and fail.
  return AnnotationInCoordinateRange(dimension) && cgmath::LengthSquared(span) > 1e-18;
}

bool IsValidSectionPlaneRecord(const SectionPlaneRecord& plane) {
  // The normal must already be of unit length, as nothing here normalizes it. A length of 1.000001
  // squares to about 1.000002, which is off by 2e-6 and refused.
  return AnnotationInCoordinateRange(plane) && cgmath::IsFinite(plane.normal) &&
         std::abs(cgmath::LengthSquared(plane.normal) - 1.0) < 1e-9;
}

}  // namespace detail
}  // namespace model
