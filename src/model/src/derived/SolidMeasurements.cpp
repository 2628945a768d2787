// The box of a list of elements and a box's size along a placement's axes.
#include "model/SolidMeasurements.h"

namespace model {

std::optional<cgmath::BBox3<double>> ElementsBounds(std::span<const DrawingElement> elements) {
  std::optional<cgmath::BBox3<double>> result;
  for (const DrawingElement& element : elements) {
    const std::optional<cgmath::BBox3<double>> bounds = element.GetBounds();
    if (!bounds) continue;
    if (!result) result = cgmath::BBox3<double>::Empty();
    result->Grow(*bounds);
  }
  return result;
}

std::optional<cgmath::Vector3<double>> BoundingBoxDimensions(const std::optional<cgmath::BBox3<double>>& box,
                                                             const cgmath::Affine3<double>& transformation) {
  if (!box) return std::nullopt;
  const cgmath::Vector3<double> extent = box->max - box->min;
  // Written as "not >= 0" so that a NaN extent is refused too.
  if (!(extent.x >= 0 && extent.y >= 0 && extent.z >= 0)) return std::nullopt;
  return cgmath::Vector3<double>{extent.x * Length(transformation.XAxis()), extent.y * Length(transformation.YAxis()),
                                 extent.z * Length(transformation.ZAxis())};
}

}  // namespace model
