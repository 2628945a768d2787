// Solids for the sample projects, written straight into a model builder's drawing context: faces share their
// vertices and edges, and every edge of a closed solid is used once each way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/ModelBuilder.h"

namespace application::samples {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
// A polygon in the plane of a frame, counter-clockwise seen from where w points.
using Outline = std::vector<cgmath::Point2<double>>;

// Where an outline is drawn: a point for its (0, 0) and its u and v axes; w = u × v is the way it is extruded.
struct Frame {
  Point origin;
  Vector u{1, 0, 0};
  Vector v{0, 1, 0};

  Point At(const cgmath::Point2<double>& p, double w) const;
};

class ContextMesh {
 public:
  ContextMesh(model::ModelBuilder& builder, model::Entities context, std::optional<model::Material> material)
      : builder_(builder), context_(context), material_(material) {}

  // A face from its outer loop and holes, each loop counter-clockwise seen from the side the face faces.
  void AddFace(std::span<const std::vector<Point>> loops);
  // The outline extruded `depth` along the frame's w, with holes (also counter-clockwise) cut through.
  void AddPrism(const Frame& frame, const Outline& outline, double depth, std::span<const Outline> holes = {});
  // A box from `low` to `high`, its sides along the axes.
  void AddBox(const Point& low, const Point& high);

 private:
  model::Vertex VertexAt(const Point& point);
  model::EdgeUse UseFromTo(const Point& from, const Point& to);

  model::ModelBuilder& builder_;
  model::Entities context_;
  std::optional<model::Material> material_;
  std::map<std::tuple<double, double, double>, model::Vertex> vertices_;
  std::map<std::pair<uint64_t, uint64_t>, model::Edge> edges_;
};

// A new group named `name` in `context`, with a definition of the same name; its contents to fill.
model::Entities AddNamedGroup(model::ModelBuilder& builder, model::Entities context, const std::string& name);

// `sides` corners of a circle, counter-clockwise from angle 0.
Outline Circle(const cgmath::Point2<double>& center, double radius, int sides);
Outline Rectangle(double width, double height);

}  // namespace application::samples
