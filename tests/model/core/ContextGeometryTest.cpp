// Tests of reading a context's edge ends and face polygons whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "model/ContextGeometry.h"

namespace model {
namespace {

using test::P3;

std::vector<EdgeEnds> EdgeEndsOf(const Entities& context) {
  std::vector<EdgeEnds> ends;
  ForEachEdgeEnds(context, [&](const EdgeEnds& edge) { ends.push_back(edge); });
  return ends;
}

std::vector<FacePolygons> FacePolygonsOf(const Entities& context) {
  std::vector<FacePolygons> faces;
  ForEachFacePolygons(context, [&](FacePolygons&& face) { faces.push_back(std::move(face)); });
  return faces;
}

struct ReadShapes {
  Model model;
  Entities root;
  Edge loose;
};

// A face with a hole, a second face and a loose edge in the root context.
ReadShapes MakeReadShapes() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  test::AddPolygonFace(b, root, {test::Square(0, 0, 4), test::Square(1, 1, 1)});
  test::AddPolygonFace(b, root, {test::Square(10, 0, 2, 3)});
  const Edge loose =
      b.AddEdge(root, b.AddVertex(root, {5, 5, 5}), b.AddVertex(root, {6, 7, 8}), std::nullopt, false, false, false);
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), root, loose};
}

// The whole read must give exactly what reading element by element through handles gives.
void ExpectSameAsHandles(const Entities& context) {
  const std::vector<Edge> edges = context.GetEdges();
  const std::vector<EdgeEnds> ends = EdgeEndsOf(context);
  ASSERT_EQ(ends.size(), edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ends[i].edge, edges[i].GetId());
    EXPECT_EQ(ends[i].start, edges[i].GetStart().GetId());
    EXPECT_EQ(ends[i].end, edges[i].GetEnd().GetId());
    EXPECT_EQ(ends[i].start_point, edges[i].GetStart().GetPosition());
    EXPECT_EQ(ends[i].end_point, edges[i].GetEnd().GetPosition());
  }
  const std::vector<Face> faces = context.GetFaces();
  const std::vector<FacePolygons> polygons = FacePolygonsOf(context);
  ASSERT_EQ(polygons.size(), faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(polygons[i].face, faces[i].GetId());
    EXPECT_EQ(polygons[i].loops, faces[i].LoopPolygons(cgmath::Affine3<double>()));
  }
}

TEST(ContextGeometryTest, WholeReadsAgreeWithHandles) {
  const ReadShapes s = MakeReadShapes();
  ExpectSameAsHandles(s.root);
  const std::vector<FacePolygons> faces = FacePolygonsOf(s.root);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].loops.size(), 2u);  // the outer loop and the hole
  EXPECT_EQ(faces[1].loops.front().front(), (P3{10, 0, 3}));
  EXPECT_EQ(EdgeEndsOf(s.root).back().end_point, (P3{6, 7, 8}));

  // An erased edge is stepped over, as the handle lists step over it.
  s.model.GetState()->entities[s.loose.GetId()].deleted = true;
  ExpectSameAsHandles(s.root);
  EXPECT_EQ(EdgeEndsOf(s.root).size(), 4u + 4u + 4u);
}

// Readers of separate list positions may run side by side: the ranges, clamped to the lists and joined in order,
// must give the whole read, an erased entry stepped over within its range.
TEST(ContextGeometryTest, RangesOfTheListsJoinIntoTheWholeRead) {
  const ReadShapes s = MakeReadShapes();
  s.model.GetState()->entities[s.loose.GetId()].deleted = true;
  const ContextListSizes listed = ListSizes(s.root);
  EXPECT_EQ(listed.edges, 4u + 4u + 4u + 1u);  // the erased edge keeps its place in the list
  EXPECT_EQ(listed.faces, 2u);
  const std::vector<EdgeEnds> whole_edges = EdgeEndsOf(s.root);
  const std::vector<FacePolygons> whole_faces = FacePolygonsOf(s.root);
  struct Row {
    const char* name;
    std::vector<std::pair<size_t, size_t>> ranges;  // read one after another
  };
  const Row rows[] = {
      {"one range over everything", {{0, SIZE_MAX}}},
      {"ranges of one entry",
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}, {12, 13}}},
      {"uneven ranges, the last past the end", {{0, 5}, {5, 12}, {12, 100}}},
      {"empty, reversed and beyond the end read nothing", {{0, 1}, {1, 1}, {9, 3}, {1, 13}, {13, 20}, {50, 60}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<EdgeEnds> edges;
    std::vector<FacePolygons> faces;
    for (const auto& [begin, end] : row.ranges) {
      ForEachEdgeEnds(s.root, begin, end, [&](const EdgeEnds& edge) { edges.push_back(edge); });
      ForEachFacePolygons(s.root, begin, end, [&](FacePolygons&& face) { faces.push_back(std::move(face)); });
    }
    ASSERT_EQ(edges.size(), whole_edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
      EXPECT_EQ(edges[i].edge, whole_edges[i].edge);
      EXPECT_EQ(edges[i].end_point, whole_edges[i].end_point);
    }
    ASSERT_EQ(faces.size(), whole_faces.size());
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(faces[i].loops, whole_faces[i].loops);
  }
  EXPECT_EQ(ListSizes(Entities(s.root.GetState(), s.model.GetState()->contexts.size())).edges, 0u);
}

TEST(ContextGeometryTest, RetiredAndOrphanedContextsVisitNothing) {
  std::optional<Entities> orphan;
  {
    const ReadShapes s = MakeReadShapes();
    const Entities beyond(s.root.GetState(), s.model.GetState()->contexts.size());
    EXPECT_TRUE(EdgeEndsOf(beyond).empty());
    EXPECT_TRUE(FacePolygonsOf(beyond).empty());
    s.model.GetState()->contexts[0].live = false;
    EXPECT_TRUE(EdgeEndsOf(s.root).empty());
    EXPECT_TRUE(FacePolygonsOf(s.root).empty());
    orphan = s.root;
  }
  EXPECT_TRUE(EdgeEndsOf(*orphan).empty());
  EXPECT_TRUE(FacePolygonsOf(*orphan).empty());
}

}  // namespace
}  // namespace model
