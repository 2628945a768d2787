// Helpers for the tests of drawing on faces: a flat quad to draw on, a drawing as a value without ids, polylines
// drawn by one call or one edge per segment, and the check that a model is sound and opens again once saved.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/ModelBuilder.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace model::test::drawing {

// The corners of the flat quad (-0.5, -0.05)-(-0.1, 0.25) at z = 0, moved by `offset`.
inline std::vector<P3> QuadCorners(const cgmath::Vector3<double>& offset) {
  return {P3{-0.5, -0.05, 0} + offset, P3{-0.1, -0.05, 0} + offset, P3{-0.1, 0.25, 0} + offset,
          P3{-0.5, 0.25, 0} + offset};
}

// The flat quad moved by `offset`, made by one mesh in the root context.
inline Model FlatQuad(const cgmath::Vector3<double>& offset = {}) {
  ModelBuilder builder;
  const std::vector<MeshPolygon> polygons{{.indices = {0, 1, 2, 3}, .material = std::nullopt}};
  EXPECT_TRUE(builder.AddMesh(builder.RootEntities(), QuadCorners(offset), polygons, {}).has_value());
  return *builder.Build();
}

// The flat quad at the origin of a group's contents, the group placed by `placement`.
inline Model FlatQuadInGroup(const cgmath::Affine3<double>& placement) {
  ModelBuilder builder;
  const ComponentDefinition definition = builder.AddComponentDefinition("Quad");
  const std::vector<MeshPolygon> polygons{{.indices = {0, 1, 2, 3}, .material = std::nullopt}};
  EXPECT_TRUE(builder.AddMesh(definition.GetEntities(), QuadCorners({}), polygons, {}).has_value());
  builder.AddGroup(builder.RootEntities(), "Quad", definition, placement, std::nullopt, false);
  return *builder.Build();
}

struct Counts {
  size_t vertices;
  size_t edges;
  size_t faces;
  friend bool operator==(const Counts&, const Counts&) = default;
};

inline Counts CountsOf(const Entities& entities) {
  return {entities.GetVertices().size(), entities.GetEdges().size(), entities.GetFaces().size()};
}

inline Counts CountsOf(const Model& model) {
  return CountsOf(model.GetRootEntities());
}

// A context's drawing as a value that leaves out ids: each edge's rounded ends, and each face's rounded normal
// with its loops' rounded corners, every list sorted.
struct DrawnShape {
  std::vector<std::array<int64_t, 6>> edges;
  std::vector<std::pair<std::array<int64_t, 3>, std::vector<std::vector<std::array<int64_t, 3>>>>> faces;
  friend bool operator==(const DrawnShape&, const DrawnShape&) = default;
};

inline DrawnShape ShapeOf(const Entities& entities) {
  const auto round = [](double v) { return static_cast<int64_t>(std::llround(v * 1e6)); };
  const auto corner = [&](const P3& p) { return std::array<int64_t, 3>{round(p.x), round(p.y), round(p.z)}; };
  DrawnShape shape;
  for (const Edge& edge : entities.GetEdges()) {
    std::array<int64_t, 3> a = corner(edge.GetStart().GetPosition());
    std::array<int64_t, 3> b = corner(edge.GetEnd().GetPosition());
    if (b < a) std::swap(a, b);
    shape.edges.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
  }
  for (const Face& face : entities.GetFaces()) {
    const cgmath::Vector3<double> n = face.GetNormal().value_or(cgmath::Vector3<double>{});
    auto& [key, loops] = shape.faces.emplace_back();
    key = {round(n.x), round(n.y), round(n.z)};
    for (const std::vector<P3>& loop : face.LoopPolygons({})) {
      std::vector<std::array<int64_t, 3>>& corners = loops.emplace_back();
      for (const P3& p : loop) corners.push_back(corner(p));
      std::ranges::sort(corners);
    }
    std::ranges::sort(loops);
  }
  std::ranges::sort(shape.edges);
  std::ranges::sort(shape.faces);
  return shape;
}

inline DrawnShape ShapeOf(const Model& model) {
  return ShapeOf(model.GetRootEntities());
}

// The model's saved bytes opened again; the failure is the writer's or the reader's message.
inline std::expected<Model, std::string> SavedAndReopened(const Model& model) {
  const auto bytes = project::EncodeProject(model, std::nullopt);
  if (!bytes) return std::unexpected("saving: " + bytes.error());
  auto reopened = project::DecodeProject(*bytes);
  if (!reopened) return std::unexpected("reopening: " + reopened.error());
  return std::move(reopened->model);
}

// The model is sound and its saved bytes open again.
inline void ExpectSavesAndReopens(const Model& model) {
  ExpectValidModel(model);
  const auto reopened = SavedAndReopened(model);
  EXPECT_TRUE(reopened.has_value()) << reopened.error();
}

// Draws the points in `entities` within the operation, by one AddEdges call or by one AddEdge per segment; the
// first refusal.
inline std::expected<void, ModelError> DrawPoints(const Entities& entities, const ModelOperation& operation,
                                                  const std::vector<P3>& points, bool per_segment,
                                                  const FaceFill& fill = kNoFill) {
  if (!per_segment) {
    const auto drawn = entities.AddEdges(operation, points, std::nullopt, fill);
    if (!drawn) return std::unexpected(drawn.error());
    return {};
  }
  for (size_t i = 1; i < points.size(); ++i) {
    const auto drawn = entities.AddEdge(operation, points[i - 1], points[i], std::nullopt, fill);
    if (!drawn) return std::unexpected(drawn.error());
  }
  return {};
}

// The points drawn in the root context in one operation, by one AddEdges call or by one AddEdge per segment, then
// committed.
inline std::expected<ModelChangeSet, ModelError> DrawAndCommit(Model& model, const std::vector<P3>& points,
                                                               bool per_segment) {
  auto operation = model.BeginOperation("polyline");
  EXPECT_TRUE(operation.has_value());
  const auto drawn = DrawPoints(model.GetRootEntities(), *operation, points, per_segment);
  EXPECT_TRUE(drawn.has_value()) << drawn.error().message;
  return operation->Commit();
}

}  // namespace model::test::drawing
