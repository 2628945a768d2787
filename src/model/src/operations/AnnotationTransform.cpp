// Section planes and annotation records carried through affine transforms.
#include "operations/detail/AnnotationTransform.h"

#include <cmath>

#include "core/detail/PerpendicularOffset.h"
#include "core/validation/detail/AnnotationValidity.h"
#include "model/SectionPlane.h"

namespace model {
namespace {

// Applies an affine transform in place to text, dimension and section plane records, and to a bare
// plane given by point and normal. TransformAnnotation picks the helper by payload type, and the
// helper reports whether the result still passes its check. Positions go through as points and
// leaders and offsets as vectors, while planes go through TransformPlane. Records may be
// overwritten before the check, so after a false result the payload can hold rejected values and
// is not to be kept.
bool TransformTextRecord(detail::TextRecord& text, const cgmath::Affine3<double>& transform) {
  if (!text.screen_position) {
    text.point = transform.TransformPoint(text.point);
    // A vector takes the linear part without the translation: a move by (10, 0, 0) shifts the
    // point but leaves a leader of (0, 0, 5) alone.
    text.leader = transform.TransformVector(text.leader);
  }
  return detail::IsValidTextRecord(text);
}

bool TransformDimensionRecord(detail::DimensionRecord& dimension, const cgmath::Affine3<double>& transform) {
  dimension.start = transform.TransformPoint(dimension.start);
  dimension.end = transform.TransformPoint(dimension.end);
  // Start and end are mapped first because the offset is derived from the new line. A shear can
  // tilt it: with x' = x + y, a line along (0, 1, 0) turns to (1, 1, 0) while the offset (1, 0, 0)
  // stays, and the two are no longer at right angles.
  dimension.offset =
      detail::PerpendicularOffset(dimension.start, dimension.end, transform.TransformVector(dimension.offset));
  return detail::IsValidDimensionRecord(dimension);
}

bool TransformSectionPlaneRecord(detail::SectionPlaneRecord& plane, const cgmath::Affine3<double>& transform) {
  // The record is written only after the mapping has succeeded, so a failed one leaves the old
  // plane in place.
  const std::optional<cgmath::Plane3<double>> mapped = TransformPlane(plane.point, plane.normal, transform);
  if (!mapped) return false;
  plane.point = mapped->point;
  plane.normal = mapped->normal;
  // Only the range is left to test, since TransformPlane returns nothing but finite planes with a
  // normal of length one.
  return detail::AnnotationInCoordinateRange(plane);
}

}  // namespace

std::optional<cgmath::Plane3<double>> TransformPlane(const cgmath::Point3<double>& point,
                                                     const cgmath::Vector3<double>& normal,
                                                     const cgmath::Affine3<double>& transform) {
  const double determinant = transform.Determinant();
  // A zero determinant means that the transform flattens space, and the division below would have
  // no usable result. A NaN determinant gets past this line and is caught by the length test.
  if (determinant == 0.0) return std::nullopt;
  // The inverse transpose of the linear part keeps the normal perpendicular to the mapped plane under mirrors and
  // non-uniform scales; its columns are the cross products of the linear part's columns over the determinant.
  const cgmath::Vector3<double>& x = transform.XAxis();
  const cgmath::Vector3<double>& y = transform.YAxis();
  const cgmath::Vector3<double>& z = transform.ZAxis();
  // Scaling x by 2 with a normal of (1, 1, 0) gives (1, 2, 0) / 2 = (0.5, 1, 0). The direction (1,
  // -1, 0) in the plane maps to (2, -1, 0), and the product of the two is still 0.
  const cgmath::Vector3<double> mapped_normal =
      (cgmath::Cross(y, z) * normal.x + cgmath::Cross(z, x) * normal.y + cgmath::Cross(x, y) * normal.z) / determinant;
  const double length_squared = cgmath::LengthSquared(mapped_normal);
  const double length = std::sqrt(length_squared);
  if (!std::isfinite(length) || !(length_squared > 0.0)) return std::nullopt;
  const cgmath::Plane3<double> mapped{transform.TransformPoint(point), mapped_normal / length};
  // The point can overflow although the normal is fine. A tiny squared length may also have lost
  // digits, so that the divided normal misses length one, which the last test catches.
  if (!cgmath::IsFinite(mapped.point) || !cgmath::IsFinite(mapped.normal) ||
      !(std::abs(cgmath::LengthSquared(mapped.normal) - 1.0) < 1e-9)) {
    return std::nullopt;
  }
  return mapped;
}

namespace detail {

// Payloads of other types, guides among them, are left untouched and give false, the same answer
// as a transform that failed.
bool TransformAnnotation(EntityPayload& payload, const cgmath::Affine3<double>& transform) {
  if (auto* text = payload.GetIf<TextRecord>()) return TransformTextRecord(*text, transform);
  if (auto* dimension = payload.GetIf<DimensionRecord>()) return TransformDimensionRecord(*dimension, transform);
  if (auto* plane = payload.GetIf<SectionPlaneRecord>()) return TransformSectionPlaneRecord(*plane, transform);
  return false;
}

}  // namespace detail
}  // namespace model
