// Geometry written through the writer for the tests of curve upkeep, face healing and orphan clean-up: paths,
// curves and faces in a model whose edits run in operations, and reads of what came out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "core/detail/LoopEdges.h"
#include "topology/detail/CurveChains.h"

namespace model::test {

// The vertices and edges of a chain through given points, each edge running from one point to the next.
struct Path {
  std::vector<EntityId> vertices;
  std::vector<EntityId> edges;

  // The loop along the edges in their own direction.
  detail::LoopEdges Loop() const { return {edges, std::vector<bool>(edges.size(), false)}; }
};

// `closed` adds the edge from the last point back to the first.
inline Path WritePath(MutationWriter& writer, const std::vector<Point3>& points, bool closed, uint64_t context = 0) {
  Path path;
  for (const Point3& point : points) path.vertices.push_back(WriteVertex(writer, point, context));
  const size_t count = closed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    path.edges.push_back(WriteEdge(writer, path.vertices[i], path.vertices[(i + 1) % points.size()], context));
  }
  return path;
}

// A curve (an arc curve when `arc`) over `edges`, which it names as their curve.
inline EntityId WriteCurve(MutationWriter& writer, std::span<const EntityId> edges, bool arc = false,
                           uint64_t context = 0) {
  const std::vector<EntityId> chain(edges.begin(), edges.end());
  const EntityId curve =
      arc ? writer.Create(EntityType::kArcCurve, detail::ArcCurveRecord{chain, {}, 1.0, {0, 0, 1}, {1, 0, 0}, 0, 1})
          : writer.Create(EntityType::kCurve, detail::CurveRecord{chain});
  writer.SetMember(context, ListNumber::kCurves, curve, true);
  for (const EntityId edge : chain) writer.Edit(edge).payload.Get<detail::EdgeRecord>().curve = curve;
  return curve;
}

inline EntityId WriteFace(MutationWriter& writer, std::vector<detail::LoopEdges> loops, uint64_t context = 0) {
  return writer.CreateFace(context, loops, {}, false);
}

// Faces over shared vertices and edges: each face is a list of loops (outer first), each loop a list of indices
// into the points. An edge is made the first time two points follow each other and runs in that direction; later
// loops walking it the other way use it reversed.
struct Mesh {
  std::vector<EntityId> vertices;
  std::map<std::pair<size_t, size_t>, EntityId> edges;  // by the lower point index, then the higher
  std::vector<EntityId> faces;

  EntityId Edge(size_t a, size_t b) const { return edges.at({std::min(a, b), std::max(a, b)}); }
};

using MeshFace = std::vector<std::vector<size_t>>;

inline Mesh WriteMesh(MutationWriter& writer, const std::vector<Point3>& points, const std::vector<MeshFace>& faces,
                      uint64_t context = 0) {
  Mesh mesh;
  for (const Point3& point : points) mesh.vertices.push_back(WriteVertex(writer, point, context));
  for (const MeshFace& face : faces) {
    std::vector<detail::LoopEdges> loops;
    for (const std::vector<size_t>& ring : face) {
      detail::LoopEdges& loop = loops.emplace_back();
      for (size_t i = 0; i < ring.size(); ++i) {
        const size_t a = ring[i];
        const size_t b = ring[(i + 1) % ring.size()];
        auto [at, made] = mesh.edges.try_emplace({std::min(a, b), std::max(a, b)});
        if (made) at->second = WriteEdge(writer, mesh.vertices[a], mesh.vertices[b], context);
        loop.edges.push_back(at->second);
        loop.reversed.push_back(writer.Read(at->second).payload.Get<detail::EdgeRecord>().start != mesh.vertices[a]);
      }
    }
    mesh.faces.push_back(WriteFace(writer, std::move(loops), context));
  }
  return mesh;
}

// Points of a regular polygon: a closed chain around a circle, for curves.
inline std::vector<Point3> RegularPolygon(size_t count, double radius = 1.0) {
  std::vector<Point3> points;
  for (size_t i = 0; i < count; ++i) {
    const double angle = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(count);
    points.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
  }
  return points;
}

inline std::vector<Point3> Rectangle(double x0, double y0, double x1, double y1, double z = 0) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A model whose edits each run in an operation of their own with one writer scope, checked by the validator after
// every edit.
class TopologyTest : public testing::Test {
 protected:
  template <typename Edit>
  void Write(Edit edit) {
    CommitEdit(model_, "Write", [&](MutationWriter& writer) { edit(writer); });
    ExpectValidModel(model_);
  }

  detail::ModelState& State() { return *model_.GetState(); }
  const EntityRecord& Record(EntityId id) { return State().entities[id]; }
  template <typename Payload>
  const Payload& Read(EntityId id) {
    return Record(id).payload.Get<Payload>();
  }
  const detail::EdgeRecord& EdgeOf(EntityId id) { return Read<detail::EdgeRecord>(id); }
  std::optional<EntityId> CurveOf(EntityId edge) { return EdgeOf(edge).curve; }
  const detail::ContextContents& Root() { return State().contexts[0]; }

  Model model_;
};

}  // namespace model::test
