// Tests of the model builder's flat-list contents steps against the one-at-a-time steps they stand for.
#include <gtest/gtest.h>

#include <vector>

#include "core/detail/ModelState.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

using P = cgmath::Point3<double>;

// A square with a square hole, then a triangle over part of the square; their vertices, edges and faces in flat
// lists, the faces in two runs with a layer made between them, as a file reader hands over a face whose layer it
// has to make.
struct Shapes {
  // Positions 0 to 3 are the square, 4 to 7 the hole and 8 the tip of the triangle, which stands
  // on the square's first side in the plane y = 0.
  std::vector<P> vertices{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0},
                          {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 0, 1}};
  // Edges 0, 2 and 4 each set a different one of the three flags, so a bulk step that mixed two of
  // them up would make a record that differs.
  std::vector<ContentEdge> edges{{0, 1, true, false, false},
                                 {1, 2},
                                 {2, 3, false, true, false},
                                 {3, 0},
                                 {4, 5, false, false, true},
                                 {5, 6},
                                 {6, 7},
                                 {7, 4},
                                 {1, 8},
                                 {8, 0}};
  // The square's outer loop and its hole (run backwards), then the triangle.
  std::vector<uint32_t> use_counts{4, 4, 3};
  // Reversed uses must be listed backwards to close the loop: edge 7 runs 7 to 4, so reversed it
  // goes 4 to 7, then edges 6, 5 and 4 lead back to 4. The triangle goes 1, 0, 8, 1 through edges
  // 0, 9 and 8.
  std::vector<ContentEdgeUse> edge_uses{{0, false}, {1, false}, {2, false}, {3, false}, {7, true}, {6, true},
                                        {5, true},  {4, true},  {0, true},  {9, true},  {8, true}};
};

// Every record by id, with its back-references, and every list of every context, compared by value.
void ExpectSameModels(const Entities& a, const Entities& b) {
  // The temporary shared pointer ends with this statement, so the reference lasts only while the
  // builder still owns its state.
  const detail::ModelState& left = *a.GetState().lock();
  const detail::ModelState& right = *b.GetState().lock();
  // The loop indexes both tables by the left count, so unequal counts must end the helper first.
  // The assertion returns from this helper, not from the test that called it.
  ASSERT_EQ(left.entities.Count(), right.entities.Count());
  for (uint64_t id = 0; id < left.entities.Count(); ++id) {
    EXPECT_TRUE(left.entities[EntityId(id)] == right.entities[EntityId(id)]) << "record " << id;
  }
  ASSERT_EQ(left.contexts.size(), right.contexts.size());
  for (size_t c = 0; c < left.contexts.size(); ++c) EXPECT_TRUE(left.contexts[c] == right.contexts[c]) << c;
}

TEST(BulkContentsTest, FlatListsMakeTheRecordsAndIdsOfTheStepsOneAtATime) {
  const Shapes shapes;
  // In the second pass the contents go to a definition's context, so a bulk step that wrote to
  // context 0 regardless would be noticed.
  for (const bool in_definition : {false, true}) {
    SCOPED_TRACE(in_definition ? "definition" : "root");
    ModelBuilder one_by_one, bulk;
    // Both builders get the same materials and layers in the same order, because the records are
    // compared by id and refer to one another by id.
    const Material paint_a = one_by_one.AddMaterial("Paint", {1, 0, 0, 1});
    const Material paint_b = bulk.AddMaterial("Paint", {1, 0, 0, 1});
    const Layer walls_a = one_by_one.AddLayer("Walls", {0, 1, 0, 1}, true);
    const Layer walls_b = bulk.AddLayer("Walls", {0, 1, 0, 1}, true);
    const Entities a = in_definition ? one_by_one.AddComponentDefinition("D").GetEntities() : one_by_one.RootEntities();
    const Entities b = in_definition ? bulk.AddComponentDefinition("D").GetEntities() : bulk.RootEntities();
    const UvTransform placement{2, 0, 0, 0, 2, 0, 0, 0, 1};

    std::vector<Vertex> vertices;
    for (const P& position : shapes.vertices) vertices.push_back(one_by_one.AddVertex(a, position));
    std::vector<Edge> edges;
    for (const ContentEdge& e : shapes.edges)
      edges.push_back(
          one_by_one.AddEdge(a, vertices[e.start], vertices[e.end], std::nullopt, e.soft, e.smooth, e.hidden));
    // Runs on across the calls of loop_of, as the flat list does: uses 0 to 3, then 4 to 7, then 8
    // to 10.
    size_t next_use = 0;
    const auto loop_of = [&](uint32_t count) {
      std::vector<EdgeUse> uses;
      for (uint32_t k = 0; k < count; ++k, ++next_use) {
        const ContentEdgeUse& use = shapes.edge_uses[next_use];
        uses.push_back(one_by_one.AddEdgeUse(a, edges[use.edge], use.reversed));
      }
      return one_by_one.AddLoop(a, uses);
    };
    // A braced list is evaluated from left to right, so the first call takes the outer loop's uses
    // and the second the hole's.
    const std::vector<Loop> square{loop_of(4), loop_of(4)};
    const Face square_face = one_by_one.AddFace(a, square, paint_a, true, placement);
    ASSERT_TRUE(one_by_one.SetElementLayer(square_face, walls_a));
    // Made after the square's face and before the triangle's uses, so its id falls between the
    // two. The bulk side has to make its layer at the same point.
    const Layer made_a = one_by_one.AddLayer("Made", {0, 0, 1, 1}, true);
    const std::vector<Loop> triangle{loop_of(3)};
    const Face triangle_face = one_by_one.AddFace(a, triangle, std::nullopt, false, std::nullopt);
    ASSERT_TRUE(one_by_one.SetElementLayer(triangle_face, made_a));

    const ContentIds ids = bulk.AddVerticesAndEdges(b, shapes.vertices, shapes.edges);
    EXPECT_EQ(ids.first_vertex, vertices.front().GetId());
    EXPECT_EQ(ids.first_edge, edges.front().GetId());
    const std::vector<ContentFace> first_run{
        {.loop_count = 2, .material = paint_b, .layer = walls_b, .hidden = true, .uv_transform = placement}};
    // The first two counts, 4 + 4, cover the first eight uses. With one face in the run, the
    // returned id must be that face's.
    EXPECT_EQ(bulk.AddFacesWithLoops(b, ids, std::span(shapes.use_counts).first(2),
                                     std::span(shapes.edge_uses).first(8), first_run),
              square_face.GetId());
    const Layer made_b = bulk.AddLayer("Made", {0, 0, 1, 1}, true);
    const std::vector<ContentFace> second_run{{.loop_count = 1, .layer = made_b}};
    EXPECT_EQ(bulk.AddFacesWithLoops(b, ids, std::span(shapes.use_counts).subspan(2),
                                     std::span(shapes.edge_uses).subspan(8), second_run),
              triangle_face.GetId());
    // An empty run returns the none id, and the comparison of the record counts below shows that
    // it added no record.
    EXPECT_TRUE(bulk.AddFacesWithLoops(b, ids, {}, {}, {}).IsNone());

    // Must come before Build: the models built below are dropped at once, and their states with
    // them.
    ExpectSameModels(a, b);
    EXPECT_TRUE(one_by_one.Build().has_value());
    EXPECT_TRUE(bulk.Build().has_value());
  }
}

// Runs longer than a list block go in whole blocks; the records and lists still match the one-at-a-time steps.
TEST(BulkContentsTest, LongRunsMatchTheStepsOneAtATime) {
  // 700 squares make 2800 vertices, 2800 edges and as many edge uses.
  constexpr uint32_t kSquares = 700;
  std::vector<P> points;
  std::vector<ContentEdge> edge_list;
  std::vector<uint32_t> use_counts;
  std::vector<ContentEdgeUse> uses;
  for (uint32_t s = 0; s < kSquares; ++s) {
    const double x = 2.0 * s;
    // Taken before the square's own points and edges are added, so square s starts at 4s in both
    // lists. The modulo closes the ring: square 1 has edges 4-5, 5-6, 6-7 and 7-4.
    const uint32_t v = static_cast<uint32_t>(points.size()), e = static_cast<uint32_t>(edge_list.size());
    for (const P& corner : {P{x, 0, 0}, P{x + 1, 0, 0}, P{x + 1, 1, 0}, P{x, 1, 0}}) points.push_back(corner);
    for (uint32_t k = 0; k < 4; ++k) {
      edge_list.push_back({v + k, v + (k + 1) % 4});
      uses.push_back({e + k, false});
    }
    use_counts.push_back(4);
  }
  const std::vector<ContentFace> faces(kSquares, ContentFace{.loop_count = 1});

  ModelBuilder one_by_one, bulk;
  const Entities a = one_by_one.RootEntities(), b = bulk.RootEntities();
  std::vector<Vertex> vertices;
  for (const P& p : points) vertices.push_back(one_by_one.AddVertex(a, p));
  std::vector<Edge> edges;
  for (const ContentEdge& e : edge_list)
    edges.push_back(one_by_one.AddEdge(a, vertices[e.start], vertices[e.end], std::nullopt, false, false, false));
  // Uses, loop and face are made square by square, so the ids interleave. A bulk step that made
  // the uses of the whole run first would number its records differently.
  for (uint32_t s = 0; s < kSquares; ++s) {
    std::vector<EdgeUse> loop_uses;
    for (uint32_t k = 0; k < 4; ++k) loop_uses.push_back(one_by_one.AddEdgeUse(a, edges[4 * s + k], false));
    const std::vector<Loop> loops{one_by_one.AddLoop(a, loop_uses)};
    one_by_one.AddFace(a, loops, std::nullopt, false, std::nullopt);
  }
  const ContentIds ids = bulk.AddVerticesAndEdges(b, points, edge_list);
  bulk.AddFacesWithLoops(b, ids, use_counts, uses, faces);
  ExpectSameModels(a, b);
}

}  // namespace
}  // namespace model
