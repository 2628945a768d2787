// The handles of curves: chains of edges, and arcs and circles that also remember their geometry.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/Entity.h"

namespace model {

class Edge;

class Curve : public Entity {
 public:
  // `type` is Curve or ArcCurve, the type of the curve record.
  Curve(std::weak_ptr<detail::ModelState> state, EntityId id, EntityType type = EntityType::kCurve)
      : Entity(std::move(state), id, type) {}

  // Expects a live curve or arc curve. The edges in chain order.
  std::vector<Edge> GetEdges() const;
  // The summed lengths of the edges after `transform`; 0 without edges.
  double GetLength(const cgmath::Affine3<double>& transform) const;
};

class ArcCurve : public Curve {
 public:
  ArcCurve(std::weak_ptr<detail::ModelState> state, EntityId id) : Curve(std::move(state), id, EntityType::kArcCurve) {}

  // Expects a live arc curve (as every accessor here). Angles are radians from the zero-angle axis about the normal.
  cgmath::Point3<double> GetCenter() const;
  double GetRadius() const;
  cgmath::Vector3<double> GetNormal() const;
  cgmath::Vector3<double> GetXAxis() const;
  double GetStartAngle() const;
  double GetEndAngle() const;
  bool IsCircle() const;
};

}  // namespace model
