// Building the sample solids face by face.
#include "SampleGeometry.h"

#include <cmath>
#include <numbers>
#include <ranges>

namespace application::samples {

// w is measured in lengths of u × v, so it is a plain distance only while u and v are
// perpendicular unit vectors. With u = (0, 1, 0) and v = (0, 0, 1) it runs along +x.
Point Frame::At(const cgmath::Point2<double>& p, double w) const {
  return origin + u * p.x + v * p.y + cgmath::Cross(u, v) * w;
}

// Points match by exact coordinates, with no tolerance: corners meant to be shared must come from
// the same arithmetic, or a difference in the last bit makes two vertices and leaves the solid
// open there.
model::Vertex ContextMesh::VertexAt(const Point& point) {
  const auto key = std::make_tuple(point.x, point.y, point.z);
  const auto found = vertices_.find(key);
  if (found != vertices_.end()) return found->second;
  return vertices_.emplace(key, builder_.AddVertex(context_, point)).first->second;
}

model::EdgeUse ContextMesh::UseFromTo(const Point& from, const Point& to) {
  const model::Vertex start = VertexAt(from);
  const model::Vertex end = VertexAt(to);
  const uint64_t a = start.GetId().GetValue();
  const uint64_t b = end.GetId().GetValue();
  // Sorting the ids gives both directions of travel one key. Going from id 9 to id 4 finds or adds
  // the edge 4 to 9, and its use is then flagged as running against it.
  const auto key = std::minmax(a, b);
  auto found = edges_.find(key);
  if (found == edges_.end()) {
    const model::Edge edge =
        builder_.AddEdge(context_, a < b ? start : end, a < b ? end : start, std::nullopt, false, false, false);
    found = edges_.emplace(key, edge).first;
  }
  return builder_.AddEdgeUse(context_, found->second, a > b);
}

void ContextMesh::AddFace(std::span<const std::vector<Point>> loops) {
  std::vector<model::Loop> face_loops;
  for (const std::vector<Point>& corners : loops) {
    std::vector<model::EdgeUse> uses;
    // The modulo closes the loop: with four corners, the last step joins corner 3 to corner 0. A
    // loop must not repeat its first corner at the end, which would ask for an edge from a vertex
    // to itself.
    for (size_t i = 0; i < corners.size(); ++i)
      uses.push_back(UseFromTo(corners[i], corners[(i + 1) % corners.size()]));
    face_loops.push_back(builder_.AddLoop(context_, uses));
  }
  builder_.AddFace(context_, face_loops, material_, false, std::nullopt);
}

// The depth must be above zero: a negative one turns the faces inward, and zero puts both caps on
// the same vertices.
void ContextMesh::AddPrism(const Frame& frame, const Outline& outline, double depth, std::span<const Outline> holes) {
  const auto ring = [&](const Outline& points, double w, bool reversed) {
    std::vector<Point> corners;
    for (const auto& p : points) corners.push_back(frame.At(p, w));
    if (reversed) std::ranges::reverse(corners);
    return corners;
  };
  // The top faces along w and the bottom against it; a hole runs the other way round its face.
  std::vector<std::vector<Point>> top{ring(outline, depth, false)};
  std::vector<std::vector<Point>> bottom{ring(outline, 0, true)};
  for (const Outline& hole : holes) {
    top.push_back(ring(hole, depth, true));
    bottom.push_back(ring(hole, 0, false));
  }
  AddFace(top);
  AddFace(bottom);
  // Side walls face away from the solid: outward round the outline, inward round a hole.
  const auto walls = [&](const Outline& points, bool reversed) {
    const std::vector<Point> low = ring(points, 0, reversed);
    const std::vector<Point> high = ring(points, depth, reversed);
    for (size_t i = 0; i < low.size(); ++i) {
      const size_t next = (i + 1) % low.size();
      // Low edge forward, high edge back: each runs opposite to the cap it borders, so both caps
      // and walls use the shared edges once each way.
      const std::vector<std::vector<Point>> wall{{low[i], low[next], high[next], high[i]}};
      AddFace(wall);
    }
  };
  walls(outline, false);
  for (const Outline& hole : holes) walls(hole, true);
}

void ContextMesh::AddBox(const Point& low, const Point& high) {
  AddPrism(Frame{low}, Rectangle(high.x - low.x, high.y - low.y), high.z - low.z);
}

model::Entities AddNamedGroup(model::ModelBuilder& builder, model::Entities context, const std::string& name) {
  const model::ComponentDefinition definition = builder.AddComponentDefinition(name);
  builder.AddGroup(context, name, definition, {}, std::nullopt, false);
  return definition.GetEntities();
}

// The corner at the full turn is left out because it would repeat the first; four sides give 0,
// 90, 180 and 270 degrees.
Outline Circle(const cgmath::Point2<double>& center, double radius, int sides) {
  Outline corners;
  for (int i = 0; i < sides; ++i) {
    const double angle = 2 * std::numbers::pi * i / sides;
    corners.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
  }
  return corners;
}

Outline Rectangle(double width, double height) {
  return {{0, 0}, {width, 0}, {width, height}, {0, height}};
}

}  // namespace application::samples
