// The handles of curves: chains of edges, and arcs and circles that also remember their geometry.
#include "model/Curve.h"

#include "core/detail/HandleList.h"
#include "core/detail/TypedAccess.h"
#include "model/Edge.h"

namespace model {
namespace {

// Plain curves and arc curves keep their edges alike; a handle that no longer names one fails the CHECK.
const std::vector<EntityId>& CurveEdges(const Curve& curve) {
  if (curve.GetType() == EntityType::kArcCurve) return detail::ResolvePayload<detail::ArcCurveRecord>(curve).edges;
  return detail::ResolvePayload<detail::CurveRecord>(curve).edges;
}

}  // namespace

std::vector<Edge> Curve::GetEdges() const {
  return detail::MakeHandles<Edge>(GetState(), CurveEdges(*this));
}

double Curve::GetLength(const cgmath::Affine3<double>& transform) const {
  double length = 0.0;
  for (const Edge& edge : GetEdges()) length += edge.GetLength(transform);
  return length;
}

cgmath::Point3<double> ArcCurve::GetCenter() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).center;
}
double ArcCurve::GetRadius() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).radius;
}
cgmath::Vector3<double> ArcCurve::GetNormal() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).normal;
}
cgmath::Vector3<double> ArcCurve::GetXAxis() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).x_axis;
}
double ArcCurve::GetStartAngle() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).start_angle;
}
double ArcCurve::GetEndAngle() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).end_angle;
}
bool ArcCurve::IsCircle() const {
  return detail::ResolvePayload<detail::ArcCurveRecord>(*this).is_circle;
}

}  // namespace model
