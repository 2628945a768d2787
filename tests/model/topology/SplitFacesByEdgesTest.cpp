// Tests of the face split as users meet it: drawing segments into a context closes faces, splits them, merges with
// edges already there and keeps curves, and a failure leaves the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FaceSplitTestSupport.h"

namespace model::test {
namespace {

using detail::FaceFillPolicy;
using detail::FaceRecord;
using detail::PluginDataMap;

// In an empty model there is nothing to meet, so this is the baseline for the later tests: both
// ends need new vertices, the whole segment is one piece, and that single piece is both the first
// and the last one.
TEST_F(FaceSplitTest, ASegmentTouchingNothingIsOneNewEdgeBetweenTwoNewVertices) {
  const auto result = Insert({0, 0, 0}, {1, 2, 3});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_EQ(result->segment_edges.size(), 1u);
  EXPECT_EQ(PositionOf(EdgeOf(result->segment_edges[0]).start), (Point3{0, 0, 0}));
  EXPECT_EQ(PositionOf(EdgeOf(result->segment_edges[0]).end), (Point3{1, 2, 3}));
  EXPECT_EQ(Root().vertices.size(), 2u);
  // New end vertices do not count as crossings. The list is for contacts with geometry that was
  // there before, as the crossing tables further down show.
  EXPECT_TRUE(result->crossing_vertices.empty());
  EXPECT_TRUE(result->first_piece_new);
  EXPECT_TRUE(result->last_piece_new);
  EXPECT_FALSE(result->faces_added);
}

// Each case draws the same 2 by 1 rectangle from free edges and varies the policy alone, so a
// difference in the outcome comes from the fill flag or from the callback's answer.
TEST_F(FaceSplitTest, AClosedLoopOfEdgesInAPlaneBecomesAFaceWhenThePolicyAllows) {
  struct Case {
    std::string name;
    bool fill;
    std::optional<bool> accept;  // the answer of an accept callback, when there is one
    bool face_expected;
  };
  const std::vector<Case> cases{
      {"fill", true, std::nullopt, true},
      {"no fill", false, std::nullopt, false},
      {"fill, accepted", true, true, true},
      {"fill, refused", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    std::vector<std::vector<EntityId>> asked;
    FaceFillPolicy policy{.fill_faces = c.fill, .accept_loop = {}, .fill_reused_edges = false};
    if (c.accept) {
      // Records every loop it is asked about before answering. It captures the case and the record
      // by reference, which holds because the policy is used within this iteration.
      policy.accept_loop = [&](std::span<const EntityId> edges) {
        asked.emplace_back(edges.begin(), edges.end());
        return *c.accept;
      };
    }
    const std::vector<Point3> square = Rectangle(0, 0, 2, 1, 3);
    // Four corners give three sides here. The fourth, from the last corner back to the first, is
    // inserted after the loop because it is the one that closes the region.
    for (size_t i = 0; i + 1 < square.size(); ++i) {
      const auto open = Insert(square[i], square[i + 1], policy);
      ASSERT_TRUE(open.has_value());
      EXPECT_FALSE(open->faces_added);
    }
    const auto closing = Insert(square.back(), square.front(), policy);
    ASSERT_TRUE(closing.has_value()) << closing.error().message;

    EXPECT_EQ(closing->faces_added, c.face_expected);
    ASSERT_EQ(Root().faces.size(), c.face_expected ? 1u : 0u);
    // One call over all four insertions means that the open chain never reached the callback. The
    // edges are compared as sets, so neither the loop's starting edge nor its direction is fixed
    // by this test.
    if (c.accept && c.fill) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(std::set<EntityId>(asked[0].begin(), asked[0].end()),
                std::set<EntityId>(Root().edges.begin(), Root().edges.end()));
    }
    if (!c.face_expected) continue;
    const EntityId face = Root().faces[0];
    EXPECT_DOUBLE_EQ(AreaOf(face), 2.0);
    // There was no face here to inherit from, so a face filled from free edges starts with empty
    // attributes. AttributedFaceTest covers the pieces of an existing face.
    const FaceRecord& record = Read<FaceRecord>(face);
    EXPECT_FALSE(record.attributes->material.has_value());
    EXPECT_FALSE(record.attributes->layer.has_value());
    EXPECT_EQ(record.attributes->plugin_data, nullptr);
    ASSERT_EQ(LoopsOf(face).size(), 1u);
    EXPECT_EQ(LoopsOf(face)[0].edges.size(), 4u);
  }
}

// The inner square is drawn first, without filling, so its loop is still free when the outer
// square closes. The new face must take it as a second loop: area 3 * 3 - 1 * 1 = 8. The inner
// square gets no face of its own, hence a single face at the end.
TEST_F(FaceSplitTest, AFreeLoopInsideANewFaceBecomesItsHole) {
  DrawPolygon(Rectangle(1, 1, 2, 2), FaceFillPolicy{});
  ASSERT_TRUE(Root().faces.empty());
  DrawPolygon(Rectangle(0, 0, 3, 3));

  ASSERT_EQ(Root().faces.size(), 1u);
  const std::vector<detail::LoopEdges> loops = LoopsOf(Root().faces[0]);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[1].edges.size(), 4u);
  EXPECT_DOUBLE_EQ(AreaOf(Root().faces[0]), 8.0);
}

// A 4 by 4 square face with every attribute set, in z = 0.
class AttributedFaceTest : public FaceSplitTest {
 protected:
  // Besides running before each test, this is called again by the table tests after they replace
  // the model. It must therefore write everything from nothing and assign every member, since ids
  // kept from the previous model would be stale.
  void SetUp() override {
    Write([&](MutationWriter& writer) {
      mesh_ = WriteMesh(writer, Rectangle(0, 0, 4, 4), {{{0, 1, 2, 3}}});
      material_ = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
      writer.SetMember(0, ListNumber::kMaterials, material_, true);
      layer_ = writer.Create(EntityType::kLayer, detail::LayerRecord{});
      writer.SetMember(0, ListNumber::kLayers, layer_, true);
      // Face() reads mesh_, so the mesh has to be written before this line. The material and layer
      // must exist by now too, because the face refers to them by id.
      FaceRecord& face = writer.Edit(Face()).payload.Get<FaceRecord>();
      face.attributes.Set(&detail::FaceAttributes::material, material_);
      face.attributes.Set(&detail::FaceAttributes::layer, layer_);
      face.hidden = true;
      face.attributes.Set(&detail::FaceAttributes::uv_transform, UvTransform{1, 0, 2, 0, 1, 0, 0, 0, 1});
      face.attributes.Set(&detail::FaceAttributes::plugin_data,
                          detail::SharedPluginData::Make(PluginDataMap{{"plugin", "data"}}));
    });
    // A copy taken after the edit, so that the tests can compare against the original values even
    // once the face itself has been replaced.
    original_ = Read<FaceRecord>(Face());
  }

  // The id of the face as SetUp wrote it. After a split it still names that old record, now
  // deleted, and not one of the pieces.
  EntityId Face() const { return mesh_.faces[0]; }
  void ExpectAttributesOf(EntityId face) {
    const FaceRecord& record = Read<FaceRecord>(face);
    EXPECT_EQ(record.attributes->material, original_.attributes->material);
    EXPECT_EQ(record.attributes->layer, original_.attributes->layer);
    EXPECT_EQ(record.hidden, original_.hidden);
    EXPECT_EQ(record.attributes->uv_transform, original_.attributes->uv_transform);
    EXPECT_EQ(record.attributes->plugin_data, original_.attributes->plugin_data);  // the same shared map
  }

  Mesh mesh_;
  EntityId material_;
  EntityId layer_;
  FaceRecord original_;
};

TEST_F(AttributedFaceTest, ASegmentAcrossTheFaceSplitsItInTwoThatKeepItsAttributes) {
  struct Case {
    std::string name;
    Point3 start;
    Point3 end;
    size_t pieces;
    std::vector<Point3> crossings;
    double smaller_area;
  };
  // The smaller areas follow from the cut: x = 1 leaves a strip of 1 * 4, y = 3 a strip of 4 * 1,
  // the diagonal half of 16, and the line from (0, 4) to (4, 2) a triangle of 4 * 2 / 2. The
  // second case overshoots the face by 1 on both sides, which gives the pieces -1 to 0, 0 to 4 and
  // 4 to 5.
  const std::vector<Case> cases{
      {"from edge to edge", {1, 0, 0}, {1, 4, 0}, 1, {{1, 0, 0}, {1, 4, 0}}, 4},
      {"through and beyond", {-1, 3, 0}, {5, 3, 0}, 3, {{4, 3, 0}, {0, 3, 0}, {0, 3, 0}, {4, 3, 0}}, 4},
      {"corner to corner", {0, 0, 0}, {4, 4, 0}, 1, {}, 8},
      {"corner to edge", {0, 4, 0}, {4, 2, 0}, 1, {{4, 2, 0}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs an untouched square, as the previous one has split it.
    model_ = Model();
    SetUp();
    const auto result = Insert(c.start, c.end);
    ASSERT_TRUE(result.has_value()) << result.error().message;

    EXPECT_EQ(result->segment_edges.size(), c.pieces);
    // Order and repeats are compared too. When the segment runs through and beyond, both points
    // are expected twice and not in order along the segment, so a caller must not take the list
    // for distinct, sorted points. A corner at which the segment starts or ends is not listed,
    // which leaves the corner to corner case empty.
    EXPECT_EQ(PositionsOf(result->crossing_vertices), c.crossings);
    EXPECT_TRUE(result->faces_added);
    // Neither half keeps the old id: the face is deleted and two new ones stand in its place.
    EXPECT_TRUE(Record(Face()).deleted);
    ASSERT_EQ(Root().faces.size(), 2u);
    std::vector<double> areas;
    for (const EntityId face : Root().faces) {
      ExpectAttributesOf(face);
      EXPECT_GT(NormalZOf(face), 0.0);
      areas.push_back(AreaOf(face));
    }
    std::ranges::sort(areas);
    EXPECT_DOUBLE_EQ(areas[0], c.smaller_area);
    // Together with the smaller area this fixes both pieces, and the sum of 16 shows that they
    // neither overlap nor leave a gap.
    EXPECT_DOUBLE_EQ(areas[0] + areas[1], 16.0);
    EXPECT_TRUE(EdgesAreDistinct());
  }
}

// The segment rises from the middle of the bottom edge, so it cuts nothing in the face's own plane
// but still splits one of its edges. The face has to be rewritten with the two pieces, yet
// faces_added stays false because no region was divided.
TEST_F(AttributedFaceTest, AFaceWhoseEdgeIsSplitOutOfItsPlaneGetsThePiecesUnderANewId) {
  const EntityId bottom = mesh_.Edge(0, 1);
  const auto result = Insert({1, 0, 0}, {1, 0, 3});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_FALSE(result->faces_added);
  EXPECT_TRUE(Record(bottom).deleted);
  ASSERT_EQ(Root().faces.size(), 1u);
  const EntityId face = Root().faces[0];
  EXPECT_NE(face, Face());
  ExpectAttributesOf(face);

  // The pieces stand where the edge stood, in the loop's direction.
  const std::vector<detail::LoopEdges> loops = LoopsOf(face);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].edges.size(), 5u);
  EXPECT_EQ(PositionOf(EdgeOf(loops[0].edges[0]).start), (Point3{0, 0, 0}));
  EXPECT_EQ(PositionOf(EdgeOf(loops[0].edges[0]).end), (Point3{1, 0, 0}));
  EXPECT_EQ(PositionOf(EdgeOf(loops[0].edges[1]).end), (Point3{4, 0, 0}));
  // The sides that were not split keep their edge ids; the list has just moved on by one, from
  // index 1 to index 2.
  EXPECT_EQ(loops[0].edges[2], mesh_.Edge(1, 2));
}

// The segment starts on the bottom edge but stops at the centre, so it closes no region. The loop
// has 5 edges, the four sides with the bottom one in two pieces; the dangling segment is not part
// of the boundary, and the area stays 16.
TEST_F(AttributedFaceTest, ASegmentEndingInsideTheFaceLeavesOneFaceWithTheSplitEdge) {
  const auto result = Insert({2, 0, 0}, {2, 2, 0});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_FALSE(result->faces_added);
  ASSERT_EQ(Root().faces.size(), 1u);
  ExpectAttributesOf(Root().faces[0]);
  EXPECT_DOUBLE_EQ(AreaOf(Root().faces[0]), 16.0);
  const std::vector<detail::LoopEdges> loops = LoopsOf(Root().faces[0]);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].edges.size(), 5u);
}

// None of these segments splits an edge of the face: they retrace one, start at a corner that
// already has a vertex, or lie wholly inside. With its boundary unchanged the face must not be
// rewritten, so callers holding its id can go on using it.
TEST_F(AttributedFaceTest, ASegmentThatLeavesTheFaceUnchangedKeepsItsId) {
  struct Case {
    std::string name;
    Point3 start;
    Point3 end;
  };
  const std::vector<Case> cases{
      {"along an edge", {0, 0, 0}, {4, 0, 0}},
      {"along an edge backwards", {4, 4, 0}, {4, 0, 0}},
      {"from a corner out of the plane", {4, 4, 0}, {4, 4, 2}},
      {"from a corner away in the plane", {4, 4, 0}, {6, 5, 0}},
      {"inside without touching an edge", {1, 1, 0}, {2, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    SetUp();
    const auto result = Insert(c.start, c.end);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_FALSE(result->faces_added);
    EXPECT_EQ(Root().faces, detail::IdList{Face()});
    // The whole record is compared, loops included, which is stricter than ExpectAttributesOf.
    EXPECT_EQ(Read<FaceRecord>(Face()), original_);
  }
}

TEST_F(FaceSplitTest, AcrossTwoNeighbouringFacesBothAreSplit) {
  Mesh grid;
  Write([&](MutationWriter& writer) {
    grid = WriteMesh(writer, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
                     {{{0, 1, 4, 5}}, {{1, 2, 3, 4}}});
  });
  // The line y = x - 0.5 meets the shared edge x = 1 at y = 0.5. That gives two pieces, one in
  // each unit square, and each piece cuts its square in two, hence four faces with a total area of
  // 2.
  const auto result = Insert({0.5, 0, 0}, {1.5, 1, 0});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->faces_added);
  EXPECT_EQ(result->segment_edges.size(), 2u);
  EXPECT_EQ(Root().faces.size(), 4u);
  EXPECT_TRUE(Record(grid.Edge(1, 4)).deleted);
  double total = 0.0;
  for (const EntityId face : Root().faces) total += AreaOf(face);
  EXPECT_DOUBLE_EQ(total, 2.0);
  EXPECT_TRUE(EdgesAreDistinct());
}

// A floor and a wall meeting at a right angle along their shared edge from (0, 0, 0) to (2, 0, 0).
TEST_F(FaceSplitTest, FacesMeetingAtAnAngleAreSplitOrPatchedEachInItsPlane) {
  const std::vector<Point3> corners{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 2}, {0, 0, 2}};
  // The wall runs the shared edge from corner 1 to corner 0, the floor from 0 to 1, so the two
  // faces use that edge in opposite directions.
  const std::vector<MeshFace> faces{{{0, 1, 2, 3}}, {{1, 0, 5, 4}}};

  Write([&](MutationWriter& writer) { WriteMesh(writer, corners, faces); });
  StateSnapshot before = Snapshot(State());
  ASSERT_TRUE(Insert({2, 0, 0}, {0, 0, 0}).has_value());
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "") << "along the shared edge";

  model_ = Model();
  Mesh mesh;
  Write([&](MutationWriter& writer) { mesh = WriteMesh(writer, corners, faces); });
  // Starts in the middle of the shared edge, so one insertion has two effects: the floor is split
  // into halves of 1 * 2, and the wall, which lies in another plane, keeps its area of 4 but
  // exchanges its bottom edge for two pieces.
  const auto across_floor = Insert({1, 0, 0}, {1, 2, 0});
  ASSERT_TRUE(across_floor.has_value()) << across_floor.error().message;
  EXPECT_TRUE(across_floor->faces_added);
  ASSERT_EQ(Root().faces.size(), 3u);
  size_t floors = 0;
  for (const EntityId face : Root().faces) {
    EXPECT_NE(face, mesh.faces[1]);  // the wall lost its edge to two pieces
    // The wall's normal has no z part, while the floor's points along z, either way up. The
    // absolute value keeps the check independent of the facing.
    const bool floor = std::abs(NormalZOf(face)) > 0.5;
    floors += floor ? 1 : 0;
    EXPECT_DOUBLE_EQ(AreaOf(face), floor ? 2.0 : 4.0);
    if (!floor) {
      EXPECT_EQ(LoopsOf(face)[0].edges.size(), 5u);
    }
  }
  EXPECT_EQ(floors, 2u);
}

TEST_F(FaceSplitTest, RetracedCollinearAndOverlappingSegmentsMergeWithTheEdgeThere) {
  struct Case {
    std::string name;
    Point3 start;
    Point3 end;
    std::vector<std::pair<Point3, Point3>> segment;  // the pieces on the segment, in order
    bool first_new;
    bool last_new;
    std::vector<Point3> crossings;
    size_t edges;
  };
  // All cases lie on the x axis over one existing edge from 0 to 4. A piece counts as new when no
  // old edge lay under it: 2 to 6 gives 2 to 4 from the old edge and 4 to 6 as new. The edge total
  // includes what remains outside the segment, so 1 to 3 leaves three edges: 0 to 1, 1 to 3 and 3
  // to 4.
  const std::vector<Case> cases{
      {"retraced", {0, 0, 0}, {4, 0, 0}, {{{0, 0, 0}, {4, 0, 0}}}, false, false, {}, 1},
      {"retraced backwards", {4, 0, 0}, {0, 0, 0}, {{{0, 0, 0}, {4, 0, 0}}}, false, false, {}, 1},
      {"inside", {1, 0, 0}, {3, 0, 0}, {{{1, 0, 0}, {3, 0, 0}}}, false, false, {{1, 0, 0}, {3, 0, 0}}, 3},
      {"overlapping the end",
       {2, 0, 0},
       {6, 0, 0},
       {{{2, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {6, 0, 0}}},
       false,
       true,
       {{2, 0, 0}, {4, 0, 0}},
       3},
      {"covering",
       {-2, 0, 0},
       {6, 0, 0},
       {{{-2, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {6, 0, 0}}},
       true,
       true,
       {{0, 0, 0}, {4, 0, 0}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    EntityId existing;
    Write([&](MutationWriter& writer) {
      existing = WritePath(writer, {{0, 0, 0}, {4, 0, 0}}, false).edges[0];
      // Marks the existing edge, so that its pieces can be told from new ones at the end of the
      // case.
      writer.Edit(existing).payload.Get<detail::EdgeRecord>().soft = true;
    });
    const auto result = Insert(c.start, c.end);
    ASSERT_TRUE(result.has_value()) << result.error().message;

    std::vector<std::pair<Point3, Point3>> pieces;
    for (const EntityId edge : result->segment_edges) {
      const std::pair<Point3, Point3> ends{PositionOf(EdgeOf(edge).start), PositionOf(EdgeOf(edge).end)};
      // A piece of the old edge may run against the segment, so the ends are put in order of
      // rising x before comparing.
      pieces.push_back(ends.first.x <= ends.second.x ? ends : std::pair(ends.second, ends.first));
    }
    // The table is written in rising x, while the pieces of a backward segment are listed from its
    // start, at the larger x.
    if (c.start.x > c.end.x) std::ranges::reverse(pieces);
    EXPECT_EQ(pieces, c.segment);
    EXPECT_EQ(result->first_piece_new, c.first_new);
    EXPECT_EQ(result->last_piece_new, c.last_new);
    EXPECT_EQ(PositionsOf(result->crossing_vertices), c.crossings);
    EXPECT_EQ(Root().edges.size(), c.edges);
    EXPECT_TRUE(EdgesAreDistinct());
    // Pieces of the existing edge keep its attributes; new pieces get the inserted ones.
    for (const EntityId edge : Root().edges) {
      // Both ends must lie within 0 to 4, and each is checked against both limits because an edge
      // may run either way. The piece from 4 to 6 touches the old edge at 4 but fails on its other
      // end.
      const bool on_existing = PositionOf(EdgeOf(edge).start).x >= 0 && PositionOf(EdgeOf(edge).end).x <= 4 &&
                               PositionOf(EdgeOf(edge).start).x <= 4 && PositionOf(EdgeOf(edge).end).x >= 0;
      EXPECT_EQ(EdgeOf(edge).soft, on_existing);
    }
  }
}

TEST_F(FaceSplitTest, RetracingAnExistingEdgeWritesNothing) {
  Write([&](MutationWriter& writer) { WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}); });
  const StateSnapshot before = Snapshot(State());
  // Runs against the existing edge between two existing corners, so no vertex, edge or face needs
  // to be made or replaced.
  const auto result = Insert({1, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  EXPECT_EQ(model_.GetUndoName(), std::optional<std::string>("Write"));  // the empty operation left no entry
}

// A retraced edge is not new, so by default it does not start a search for loops to fill, and a
// loop left open on purpose stays open. With fill_reused_edges set, the same insertion fills the
// square. The edge count stays at 4 both ways, since the edge is reused in either case.
TEST_F(FaceSplitTest, ReinsertingAnEdgeOfAFreeLoopFillsItOnlyWhenReusedEdgesAreSeeds) {
  for (const bool reused_seed : {false, true}) {
    SCOPED_TRACE(reused_seed);
    model_ = Model();
    DrawPolygon(Rectangle(0, 0, 1, 1), FaceFillPolicy{});
    const auto result =
        Insert({0, 0, 0}, {1, 0, 0}, {.fill_faces = true, .accept_loop = {}, .fill_reused_edges = reused_seed});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->faces_added, reused_seed);
    EXPECT_EQ(Root().faces.size(), reused_seed ? 1u : 0u);
    EXPECT_EQ(Root().edges.size(), 4u);
  }
}

TEST_F(FaceSplitTest, ASegmentThroughAnExistingVertexIsSplitThere) {
  EntityId post;
  Write([&](MutationWriter& writer) { post = WritePath(writer, {{2, 2, 0}, {2, 5, 0}}, false).vertices[0]; });
  const auto result = Insert({0, 2, 0}, {4, 2, 0});
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->segment_edges.size(), 2u);
  EXPECT_EQ(EdgeOf(result->segment_edges[0]).end, post);
  EXPECT_EQ(EdgeOf(result->segment_edges[1]).start, post);
  EXPECT_EQ(result->crossing_vertices, std::vector<EntityId>{post});
  EXPECT_EQ(Root().vertices.size(), 4u);

  // An end within the tolerance of a vertex uses that vertex.
  const auto near = Insert({2, 5 + 1e-10, 0}, {3, 6, 0});
  ASSERT_TRUE(near.has_value());
  EXPECT_EQ(PositionOf(EdgeOf(near->segment_edges[0]).start), (Point3{2, 5, 0}));
  EXPECT_EQ(Root().vertices.size(), 5u);
}

TEST_F(FaceSplitTest, ContactsWithinTheToleranceMeetAndOthersDoNot) {
  struct Case {
    std::string name;
    std::vector<std::pair<Point3, Point3>> existing;
    size_t pieces;
    size_t vertices;  // afterwards
  };
  // Contacts count up to 1e-9. The parallel edge at 0.5e-9 lends its two ends to the segment,
  // giving the pieces 0 to 1, 1 to 3 and 3 to 4. In the third case the slanted edge meets y = 0 a
  // third of the way up, about 0.33e-9 from the other crossing, so one vertex serves both: four
  // old ends, two new ends and one crossing make 7. In the last case a separate contact vertex
  // beside the segment's end would make 5.
  const std::vector<Case> cases{
      {"parallel 2e-9 away", {{{0, 2e-9, 0}, {4, 2e-9, 0}}}, 1, 4},
      {"parallel 0.5e-9 away", {{{1, 0.5e-9, 0}, {3, 0.5e-9, 0}}}, 3, 4},
      {"two crossings 0.5e-9 apart share one vertex",
       {{{1, -1, 0}, {1, 1, 0}}, {{1 + 0.5e-9, -1, 0}, {1, 2, 0}}},
       2,
       7},
      {"an end 1e-10 short of an edge", {{{4 + 1e-10, -1, 0}, {4 + 1e-10, 1, 0}}}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    Write([&](MutationWriter& writer) {
      for (const auto& [a, b] : c.existing) WritePath(writer, {a, b}, false);
    });
    const auto result = Insert({0, 0, 0}, {4, 0, 0});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->segment_edges.size(), c.pieces);
    EXPECT_EQ(Root().vertices.size(), c.vertices);
  }
}

// Contrast this with a vertex that ends an edge, which does split a segment passing through it. A
// lone vertex in the middle leaves the segment in one piece.
TEST_F(FaceSplitTest, AVertexWithoutEdgesDoesNotSplitASegment) {
  Write([&](MutationWriter& writer) { WriteVertex(writer, {2, 0, 0}); });
  const auto result = Insert({0, 0, 0}, {4, 0, 0});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->segment_edges.size(), 1u);
}

TEST_F(FaceSplitTest, CurvesKeepTheirSplitEdgesAndASplitArcBecomesAPlainCurve) {
  Path plain;
  Path arc;
  EntityId plain_curve;
  EntityId arc_curve;
  Write([&](MutationWriter& writer) {
    plain = WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
    arc = WritePath(writer, {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}}, false);
    plain_curve = WriteCurve(writer, plain.edges);
    arc_curve = WriteCurve(writer, arc.edges, true);
  });
  // Crosses the middle edge of both paths at x = 1.5, so each curve goes from three edges to four.
  const auto result = Insert({1.5, -1, 0}, {1.5, 3, 0});
  ASSERT_TRUE(result.has_value()) << result.error().message;

  // Finds the curve through the path's first edge, which the segment does not touch; the middle
  // edge is the one that gets split. Just the start points are collected, so the path's end at x =
  // 3 does not appear in the expected lists. Each edge must also point back to the curve that
  // lists it.
  const auto pieces_of = [&](const Path& path) {
    std::vector<Point3> points;
    for (const EntityId edge : Read<detail::CurveRecord>(*CurveOf(path.edges[0])).edges) {
      points.push_back(PositionOf(EdgeOf(edge).start));
      EXPECT_EQ(CurveOf(edge), CurveOf(path.edges[0]));
    }
    return points;
  };
  EXPECT_EQ(CurveOf(plain.edges[0]), plain_curve);
  EXPECT_EQ(pieces_of(plain), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}, {2, 0, 0}}));

  EXPECT_TRUE(Record(arc_curve).deleted);
  ASSERT_TRUE(CurveOf(arc.edges[0]).has_value());
  EXPECT_EQ(Record(*CurveOf(arc.edges[0])).type, EntityType::kCurve);
  // The larger id shows that the curve was created after the arc: the arc was replaced, not
  // changed in place, whereas the plain curve above keeps its id.
  EXPECT_GT(*CurveOf(arc.edges[0]), arc_curve);
  EXPECT_EQ(pieces_of(arc), (std::vector<Point3>{{0, 2, 0}, {1, 2, 0}, {1.5, 2, 0}, {2, 2, 0}}));
}

TEST_F(FaceSplitTest, FacesInheritTheFacingOfTheFaceTheyReplace) {
  for (const bool facing_down : {false, true}) {
    SCOPED_TRACE(facing_down);
    model_ = Model();
    Write([&](MutationWriter& writer) {
      // The same square wound in either direction. The pieces must take their facing from this
      // face and not from the direction of the segment, which is the same in both runs.
      WriteMesh(writer, Rectangle(0, 0, 2, 2), {facing_down ? MeshFace{{3, 2, 1, 0}} : MeshFace{{0, 1, 2, 3}}});
    });
    ASSERT_TRUE(Insert({1, 0, 0}, {1, 2, 0}).has_value());
    ASSERT_EQ(Root().faces.size(), 2u);
    for (const EntityId face : Root().faces) EXPECT_EQ(NormalZOf(face) < 0, facing_down);
  }
}

// Faces of one plane that a segment crosses together: those that only touch, whether a side of one parts them or
// they interlock, are split; those that share some area fail.
TEST_F(FaceSplitTest, CoplanarFacesAcrossOneSegmentFailOnlyWhenTheyShareArea) {
  // The L uses points 0 to 5 and the notch square points 3, 2, 6 and 4, so they share the two
  // edges that meet at (1, 1). Their bounding boxes overlap although their areas do not, so a test
  // by boxes alone would refuse this pair wrongly.
  const std::vector<Point3> l_and_notch{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {2, 2, 0}};
  // Two squares of side 2 that share the region from (1, 1) to (2, 2), an area of 1 out of 4.
  const std::vector<Point3> two_squares{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                        {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
  struct Case {
    const char* name;
    std::vector<Point3> points;
    std::vector<MeshFace> faces;
    bool overlap;
  };
  const Case cases[] = {
      {"two halves of a square", Rectangle(0, 0, 2, 2), {{{0, 1, 2}}, {{0, 2, 3}}}, false},
      {"an L with a square in its notch", l_and_notch, {{{0, 1, 2, 3, 4, 5}}, {{3, 2, 6, 4}}}, false},
      {"squares overlapping by a quarter", two_squares, {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    Mesh mesh;
    Write([&](MutationWriter& writer) { mesh = WriteMesh(writer, c.points, c.faces); });
    // Long enough to cross every case from below to above. At x = 1.5 it passes through both faces
    // of each pair, so in the accepted cases each is cut in two, giving four.
    const auto result = Insert({1.5, -1, 0}, {1.5, 4, 0});
    if (c.overlap) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message, "affected coplanar faces have overlapping interiors");
      EXPECT_EQ(Root().faces.size(), 2u);
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(Root().faces.size(), 4u);
    }
    ExpectValidModel(model_);
  }
}

TEST_F(FaceSplitTest, OverlappingCoplanarFacesFailAndLeaveTheModelAsItWas) {
  Mesh first;
  EntityId second;
  Write([&](MutationWriter& writer) {
    // A second face on the same loop: both hold every point inside it.
    first = WriteMesh(writer, Rectangle(0, 0, 2, 2), {{{0, 1, 2, 3}}});
    second = WriteFace(writer, LoopsOf(first.faces[0]));
  });
  const StateSnapshot before = Snapshot(State());

  // Calls the split directly inside an open operation, so that the state can be compared before
  // the abort. The comparison then shows that the failing call itself left nothing behind, and not
  // merely that the abort undid it.
  auto operation = model_.BeginOperation("Insert");
  ASSERT_TRUE(operation.has_value());
  const auto result = detail::SplitFacesByEdges(State(), 0, {1, -1, 0}, {1, 3, 0}, std::nullopt, false, false, false,
                                                std::nullopt, kFillFaces);
  ASSERT_FALSE(result.has_value());
  // The error must name both overlapping faces by id, so that a caller can point to them.
  EXPECT_EQ(result.error(), ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors",
                                       {first.faces[0].GetValue(), second.GetValue()}, {0}));
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  operation->Abort();
  ExpectValidModel(model_);
}

}  // namespace
}  // namespace model::test
