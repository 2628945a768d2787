// Guide handle reads.
#include "model/Guide.h"

#include "core/detail/TypedAccess.h"

namespace model {

// Reads a guide's position and direction from its record; a direction of exactly zero length makes
// it a point guide.
cgmath::Point3<double> Guide::GetPosition() const {
  return detail::ResolvePayload<detail::GuideRecord>(*this).position;
}
cgmath::Vector3<double> Guide::GetDirection() const {
  return detail::ResolvePayload<detail::GuideRecord>(*this).direction;
}
bool Guide::IsPoint() const {
  return cgmath::LengthSquared(GetDirection()) == 0.0;
}

}  // namespace model
