// Tests that a model with more edge, loop and face tables than a fixed verifier limit of a million allows saves
// and reopens whole, record for record, with its long lists of edges, loops and faces written on several threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "file/SameRecords.h"
#include "model/ModelBuilder.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

namespace project {
namespace {

// A grid of `side` by `side` unit squares sharing their edges: 2 side (side + 1) edges, side^2 loops and faces.
model::Model MakeSquareGrid(int side) {
  const auto count = static_cast<uint64_t>(side);
  const model::ContextCapacity capacity{.vertices = (count + 1) * (count + 1),
                                        .edges = 2 * count * (count + 1),
                                        .edge_uses = 4 * count * count,
                                        .loops = count * count,
                                        .faces = count * count};
  model::ModelBuilder builder(4, 0, 0, 0, capacity);
  const model::Entities root = builder.RootEntities();
  std::vector<model::Vertex> vertices;
  vertices.reserve(capacity.vertices);
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) vertices.push_back(builder.AddVertex(root, {double(x), double(y), 0}));
  }
  const auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * (side + 1) + x)]; };
  const auto edge = [&](model::Vertex a, model::Vertex b) {
    return builder.AddEdge(root, a, b, std::nullopt, false, false, false);
  };
  // Row y's bottom edges are shared with the row below, so each row adds its top and its verticals.
  std::vector<model::Edge> below;
  for (int x = 0; x < side; ++x) below.push_back(edge(vertex(x, 0), vertex(x + 1, 0)));
  std::vector<model::Edge> above = below;  // overwritten row by row
  for (int y = 0; y < side; ++y) {
    model::Edge left = edge(vertex(0, y), vertex(0, y + 1));
    for (int x = 0; x < side; ++x) {
      const model::Edge right = edge(vertex(x + 1, y), vertex(x + 1, y + 1));
      const auto at = static_cast<size_t>(x);
      above[at] = edge(vertex(x, y + 1), vertex(x + 1, y + 1));
      const model::EdgeUse uses[] = {builder.AddEdgeUse(root, below[at], false), builder.AddEdgeUse(root, right, false),
                                     builder.AddEdgeUse(root, above[at], true), builder.AddEdgeUse(root, left, true)};
      const model::Loop loop = builder.AddLoop(root, uses);
      builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
      left = right;
    }
    std::swap(below, above);
  }
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return built ? std::move(*built) : model::Model();
}

TEST(ProjectLargeModelTest, ModelOfMoreThanAMillionTablesReopens) {
  constexpr int kSide = 530;  // 280,900 faces: 1,124,660 edge, loop and face tables
  const model::Model original = MakeSquareGrid(kSide);
  auto saved = EncodeProject(original, std::nullopt);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  auto reopened = DecodeProject(*saved);
  ASSERT_TRUE(reopened.has_value()) << reopened.error();
  const model::Entities root = reopened->model.GetRootEntities();
  EXPECT_EQ(root.GetFaces().size(), size_t{kSide} * kSide);
  EXPECT_EQ(root.GetEdges().size(), size_t{2} * kSide * (kSide + 1));
  EXPECT_EQ(test::FirstRecordDifference(original, reopened->model), "");
}

}  // namespace
}  // namespace project
