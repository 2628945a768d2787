// Helpers for the tests of drawing edges and curves: an empty model to draw in and outlines drawn edge by edge.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Vertex.h"

namespace model::test::drawing {

inline Model EmptyModel() {
  ModelBuilder builder;
  return *builder.Build();
}

inline const FaceFill kNoFill{};
inline const FaceFill kLineFill{.fill = true, .accept = {}, .fill_from_existing = false};

// Draws the outline through `points` in the root context, one edge per side, and returns every edge it reported.
inline std::vector<Edge> DrawOutline(Model& model, const ModelOperation& operation, const std::vector<P3>& points,
                                     bool close, const FaceFill& fill = kNoFill) {
  std::vector<Edge> edges;
  const size_t sides = close ? points.size() : points.size() - 1;
  for (size_t i = 0; i < sides; ++i) {
    auto drawn =
        model.GetRootEntities().AddEdge(operation, points[i], points[(i + 1) % points.size()], std::nullopt, fill);
    EXPECT_TRUE(drawn.has_value()) << drawn.error().message;
    if (drawn) edges.insert(edges.end(), drawn->edges.begin(), drawn->edges.end());
  }
  return edges;
}

// Draws the outline in an operation of its own and commits it.
inline std::vector<Edge> CommitOutline(Model& model, const std::vector<P3>& points, bool close,
                                       const FaceFill& fill = kNoFill) {
  auto operation = model.BeginOperation("draw");
  EXPECT_TRUE(operation.has_value());
  std::vector<Edge> edges = DrawOutline(model, *operation, points, close, fill);
  EXPECT_TRUE(operation->Commit().has_value());
  return edges;
}

inline std::vector<P3> EdgeEnds(const Edge& edge) {
  return {edge.GetStart().GetPosition(), edge.GetEnd().GetPosition()};
}

inline std::vector<uint64_t> IdsOf(std::span<const Edge> edges) {
  std::vector<uint64_t> ids;
  for (const Edge& edge : edges) ids.push_back(edge.GetId().GetValue());
  return ids;
}

// The edge lists of the root context's curves, each as the start and end points of its edges in order.
inline std::vector<std::vector<P3>> CurveChains(const Model& model) {
  std::vector<std::vector<P3>> chains;
  for (const EntityId curve : model.GetState()->contexts[0].curves) {
    std::vector<P3> chain;
    for (const EntityId edge : model.GetState()->entities[curve].payload.Get<detail::CurveRecord>().edges) {
      const auto& record = model.GetState()->entities[edge].payload.Get<detail::EdgeRecord>();
      if (chain.empty())
        chain.push_back(model.GetState()->entities[record.start].payload.Get<detail::VertexRecord>().position);
      chain.push_back(model.GetState()->entities[record.end].payload.Get<detail::VertexRecord>().position);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

}  // namespace model::test::drawing
