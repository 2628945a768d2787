// Tests of publication: planned faces become records that reuse what is there, neighbours carrying a new point are
// rebuilt, and results that would not be manifold are refused with nothing changed.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "HealingTestSupport.h"
#include "core/detail/FaceLoops.h"
#include "model/Face.h"
#include "topology/detail/Publication.h"

namespace model::test {
namespace {

using detail::PlannedFace;
using detail::PlannedSegment;
using detail::PublishOptions;

PublishOptions ExtrusionOptions() {
  PublishOptions options;
  options.tolerance = 1e-9;
  options.nonmanifold_message = "extrusion would create a nonmanifold boundary";
  options.connectivity_message = "extrusion publication would break closed oriented connectivity";
  return options;
}

PublishOptions SweepOptions() {
  PublishOptions options;
  options.tolerance = 1e-8;
  options.nonmanifold_message = "The sweep would create a nonmanifold boundary.";
  options.connectivity_message = "The sweep would break closed oriented connectivity.";
  return options;
}

PlannedFace Plan(std::vector<Point3> outer) {
  return PlannedFace{{std::move(outer)}, {}};
}

// The six faces of the unit cube at `origin`, each wound counter-clockwise seen from outside.
std::vector<PlannedFace> CubePlans(const Point3& origin, double side = 1.0) {
  auto p = [&](double x, double y, double z) { return origin + cgmath::Vector3<double>{x * side, y * side, z * side}; };
  return {
      Plan({p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)}),  // bottom, facing -z
      Plan({p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)}),  // top
      Plan({p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)}),  // front, facing -y
      Plan({p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)}),  // back
      Plan({p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)}),  // left, facing -x
      Plan({p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)}),  // right
  };
}

class PublicationTest : public TopologyTest {
 protected:
  // Publishes in an operation of its own, committed and validated on success.
  std::expected<std::vector<EntityId>, ModelError> Publish(const std::vector<PlannedFace>& plans,
                                                           const std::set<EntityId>& replaced = {},
                                                           const PublishOptions& options = ExtrusionOptions()) {
    auto operation = model_.BeginOperation("Publish");
    EXPECT_TRUE(operation.has_value());
    auto result = detail::PublishTopology(model_.GetState(), operation->GetToken(), 0, plans, replaced, options);
    if (result) {
      EXPECT_TRUE(operation->Commit().has_value());
      ExpectValidModel(model_);
    }
    return result;
  }

  std::vector<EntityId> PublishOk(const std::vector<PlannedFace>& plans, const std::set<EntityId>& replaced = {},
                                  const PublishOptions& options = ExtrusionOptions()) {
    auto result = Publish(plans, replaced, options);
    EXPECT_TRUE(result.has_value()) << result.error().message;
    return result.value_or(std::vector<EntityId>{});
  }

  const Point3& PositionOf(EntityId vertex) { return Read<detail::VertexRecord>(vertex).position; }
  // The live edges of the root joining the two points, either way round.
  std::vector<EntityId> EdgesJoining(const Point3& a, const Point3& b) {
    std::vector<EntityId> found;
    for (const EntityId edge : Root().edges) {
      const Point3& s = PositionOf(EdgeOf(edge).start);
      const Point3& e = PositionOf(EdgeOf(edge).end);
      if ((s == a && e == b) || (s == b && e == a)) found.push_back(edge);
    }
    return found;
  }
  std::vector<const detail::EdgeUseRecord*> UsesOf(EntityId edge) {
    std::vector<const detail::EdgeUseRecord*> uses;
    for (const EntityId use : Root().edge_uses) {
      if (Read<detail::EdgeUseRecord>(use).edge == edge) uses.push_back(&Read<detail::EdgeUseRecord>(use));
    }
    return uses;
  }
  std::vector<Point3> OuterPolygonOf(EntityId face) { return Face(model_.GetState(), face).LoopPolygons({})[0]; }
};

TEST_F(PublicationTest, AdjacentPlansShareTheirEdgeWhichTheSecondRunsReversed) {
  const std::vector<EntityId> first = PublishOk({Plan(Rectangle(0, 0, 1, 1))});
  const std::vector<EntityId> second = PublishOk({Plan(Rectangle(1, 0, 2, 1))});
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);

  EXPECT_EQ(Root().vertices.size(), 6u);
  EXPECT_EQ(Root().edges.size(), 7u);
  const std::vector<EntityId> shared = EdgesJoining({1, 0, 0}, {1, 1, 0});
  ASSERT_EQ(shared.size(), 1u);
  const auto uses = UsesOf(shared[0]);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_NE(uses[0]->reversed, uses[1]->reversed);
  EXPECT_EQ(uses[1]->face, second[0]);
}

TEST_F(PublicationTest, APlannedPointInsideANeighboursEdgeRebuildsTheNeighbourWithItsAttributes) {
  EntityId material;
  EntityId layer;
  Write([&](MutationWriter& writer) {
    material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
    layer = writer.Create(EntityType::kLayer, detail::LayerRecord{});
    writer.SetMember(0, ListNumber::kLayers, layer, true);
  });
  PlannedFace big = Plan(Rectangle(0, 0, 2, 2));
  big.attributes = {material, true, UvTransform{1, 0, 2, 0, 1, 0, 0, 0, 1},
                    detail::SharedPluginData::Make(detail::PluginDataMap{{"plugin", "data"}}), layer};
  const EntityId neighbour = PublishOk({big})[0];
  const detail::FaceRecord before = Read<detail::FaceRecord>(neighbour);

  // The plan's corner (2, 1) lies in the middle of the neighbour's right edge; the plan's own face comes first in
  // the result although the neighbour is built before it.
  const std::vector<EntityId> built = PublishOk({Plan(Rectangle(2, 1, 3, 2))});
  ASSERT_EQ(built.size(), 1u);
  EXPECT_TRUE(Record(neighbour).deleted);
  ASSERT_EQ(Root().faces.size(), 2u);
  const EntityId rebuilt = Root().faces[0] == built[0] ? Root().faces[1] : Root().faces[0];
  EXPECT_EQ(OuterPolygonOf(rebuilt).size(), 5u);
  const detail::FaceRecord& after = Read<detail::FaceRecord>(rebuilt);
  EXPECT_EQ(after.attributes->material, before.attributes->material);
  EXPECT_EQ(after.hidden, before.hidden);
  EXPECT_EQ(after.attributes->uv_transform, before.attributes->uv_transform);
  EXPECT_EQ(after.attributes->plugin_data, before.attributes->plugin_data);  // the same shared map
  EXPECT_EQ(after.attributes->layer, before.attributes->layer);
  // The old right edge is gone; its two halves join at the new point, the upper one shared by both faces.
  EXPECT_TRUE(EdgesJoining({2, 0, 0}, {2, 2, 0}).empty());
  ASSERT_EQ(EdgesJoining({2, 1, 0}, {2, 2, 0}).size(), 1u);
  EXPECT_EQ(UsesOf(EdgesJoining({2, 1, 0}, {2, 2, 0})[0]).size(), 2u);
}

// A loose edge ending inside a face's edge was there before; a publication whose planned faces are far from it
// leaves that face as it was, since it reads only the planned faces' neighbourhood.
TEST_F(PublicationTest, AnOldVertexInsideAFarFacesEdgeLeavesThatFaceAlone) {
  const EntityId face = PublishOk({Plan(Rectangle(0, 0, 2, 2))})[0];
  Write([&](MutationWriter& writer) {
    detail::EdgeRecord edge;
    edge.start = writer.Create(EntityType::kVertex, detail::VertexRecord{{2, 1, 0}});
    edge.end = writer.Create(EntityType::kVertex, detail::VertexRecord{{3, 1, 0}});
    writer.AddToContext(0, edge.start);
    writer.AddToContext(0, edge.end);
    writer.AddToContext(0, writer.Create(EntityType::kEdge, edge));
  });

  PublishOk({Plan(Rectangle(10, 10, 11, 11))});
  EXPECT_FALSE(Record(face).deleted);
  EXPECT_EQ(OuterPolygonOf(face).size(), 4u);
}

TEST_F(PublicationTest, PointsReuseTheOldestVertexWithinTheTolerance) {
  struct Case {
    const char* name;
    PublishOptions options;
    double offset;
    bool reused;
  };
  const Case cases[] = {
      {"extrusion, within 1e-9", ExtrusionOptions(), 0.9e-9, true},
      {"extrusion, beyond 1e-9", ExtrusionOptions(), 5e-9, false},
      {"sweep, within 1e-8", SweepOptions(), 9e-9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    EntityId older;
    Write([&](MutationWriter& writer) {
      older = WriteVertex(writer, {5, 5, 0});
      WriteVertex(writer, {5 + 0.5e-9, 5, 0});
    });
    // The corner lands off (5, 5) by the offset, along x + y so that it splits no segment.
    const double d = c.offset / 1.5;
    PublishOk({Plan({{5 + d, 5 + d, 0}, {6, 5, 0}, {6, 6, 0}})}, {}, c.options);
    const std::vector<EntityId> corners = detail::FaceLoopVertices(State(), Root().faces[0])[0];
    EXPECT_EQ(corners[0] == older, c.reused);
  }
}

TEST_F(PublicationTest, NewEdgesAlongOldEdgesTakeTheirAttributesButNotTheirCurve) {
  EntityId layer;
  EntityId old_edge;
  Write([&](MutationWriter& writer) {
    layer = writer.Create(EntityType::kLayer, detail::LayerRecord{});
    writer.SetMember(0, ListNumber::kLayers, layer, true);
    const Path path = WritePath(writer, {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}}, false);
    old_edge = path.edges[0];
    WriteCurve(writer, path.edges);
    detail::EdgeRecord& edge = writer.Edit(old_edge).payload.Get<detail::EdgeRecord>();
    edge.soft = true;
    edge.hidden = true;
    edge.attributes.Set(&detail::EdgeAttributes::layer, layer);
    edge.attributes.Set(&detail::EdgeAttributes::plugin_data,
                        detail::SharedPluginData::Make(detail::PluginDataMap{{"plugin", "edge"}}));
  });
  PublishOk({Plan(Rectangle(1, 0, 2, 1))});
  const std::vector<EntityId> along = EdgesJoining({1, 0, 0}, {2, 0, 0});
  ASSERT_EQ(along.size(), 1u);
  const detail::EdgeRecord& made = EdgeOf(along[0]);
  EXPECT_TRUE(made.soft);
  EXPECT_TRUE(made.hidden);
  EXPECT_EQ(made.attributes->layer, layer);
  EXPECT_EQ(made.attributes->plugin_data, EdgeOf(old_edge).attributes->plugin_data);
  EXPECT_FALSE(made.curve.has_value());
  // The old edge itself is left as it was: the plan's points only split planned segments and faces.
  EXPECT_FALSE(Record(old_edge).deleted);
}

TEST_F(PublicationTest, EdgesAndVerticesTheReplacedFacesLeaveUnusedGoAndTakeTheirCurves) {
  const EntityId square = PublishOk({Plan(Rectangle(0, 0, 2, 2))})[0];
  std::vector<EntityId> old_edges = Root().edges.ToVector();
  EntityId curve;
  Write([&](MutationWriter& writer) { curve = WriteCurve(writer, std::vector{old_edges[0], old_edges[1]}); });

  // A smaller square over the left half replaces it: the old bottom, right and top edges lose their face.
  const EntityId smaller = PublishOk({Plan(Rectangle(0, 0, 1, 2))}, {square})[0];
  EXPECT_TRUE(Record(square).deleted);
  EXPECT_TRUE(Record(curve).deleted);
  for (const EntityId edge : Root().edges) EXPECT_FALSE(EdgeOf(edge).curve.has_value());
  EXPECT_EQ(Root().faces, detail::IdList{smaller});
  EXPECT_EQ(Root().edges.size(), 4u);
  EXPECT_EQ(Root().vertices.size(), 4u);
  EXPECT_EQ(EdgesJoining({0, 0, 0}, {0, 2, 0}).size(), 1u);  // the left edge was kept
}

TEST_F(PublicationTest, ExtrudingAFaceOutOfAClosedBoxKeepsItClosedAndOriented) {
  PublishOptions closed = ExtrusionOptions();
  closed.check_connectivity = true;
  const std::vector<EntityId> cube = PublishOk(CubePlans({0, 0, 0}), {}, closed);
  ASSERT_EQ(cube.size(), 6u);

  // The top pushed up by one: a new top and four walls in its place.
  std::vector<PlannedFace> walls = CubePlans({0, 0, 1});
  walls.erase(walls.begin());  // the bottom of the upper box is the old top, which goes
  const std::vector<EntityId> built = PublishOk(walls, {cube[1]}, closed);
  EXPECT_EQ(built.size(), 5u);
  EXPECT_EQ(Root().faces.size(), 10u);
  for (const EntityId edge : Root().edges) {
    const auto uses = UsesOf(edge);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_NE(uses[0]->reversed, uses[1]->reversed);
  }
}

// Four faces around the edge from (0, 0, 0) to (0, 0, 1): two in the plane y = 0, two in the plane x = 0.
std::vector<PlannedFace> CrossingSheets(bool balanced) {
  std::vector<PlannedFace> sheets{
      Plan({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}),
      Plan({{0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}}),
      Plan({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}),
      Plan({{0, 0, 0}, {0, -1, 0}, {0, -1, 1}, {0, 0, 1}}),
  };
  if (!balanced) std::ranges::reverse(sheets[3].loops[0]);
  return sheets;
}

TEST_F(PublicationTest, TwoCrossingSheetsAreAcceptedWhenBalanced) {
  EXPECT_EQ(PublishOk(CrossingSheets(true)).size(), 4u);
  const std::vector<EntityId> axis = EdgesJoining({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(axis.size(), 1u);
  EXPECT_EQ(UsesOf(axis[0]).size(), 4u);
}

TEST_F(PublicationTest, AnUnbalancedCrossingIsAcceptedWhereAnOldEdgeAlreadyHadAsManyUses) {
  // The same four faces written directly, then published again in their place.
  Mesh mesh;
  Write([&](MutationWriter& writer) {
    mesh = WriteMesh(writer,
                     {{0, 0, 0},
                      {0, 0, 1},
                      {1, 0, 0},
                      {1, 0, 1},
                      {-1, 0, 0},
                      {-1, 0, 1},
                      {0, 1, 0},
                      {0, 1, 1},
                      {0, -1, 0},
                      {0, -1, 1}},
                     {{{0, 2, 3, 1}}, {{0, 1, 5, 4}}, {{0, 1, 7, 6}}, {{0, 1, 9, 8}}});
  });
  const std::set<EntityId> replaced(mesh.faces.begin(), mesh.faces.end());
  EXPECT_EQ(PublishOk(CrossingSheets(false), replaced).size(), 4u);
}

TEST_F(PublicationTest, AZeroLengthSegmentMakesNoEdge) {
  // At the sweep's tolerance the corner (1, 5e-9) resolves to the vertex of (1, 0).
  const EntityId face =
      PublishOk({Plan({{0, 0, 0}, {1, 0, 0}, {1, 5e-9, 0}, {1, 1, 0}, {0, 1, 0}})}, {}, SweepOptions())[0];
  for (const EntityId edge : Root().edges) EXPECT_NE(EdgeOf(edge).start, EdgeOf(edge).end);
  EXPECT_EQ(Root().edges.size(), 4u);
  EXPECT_EQ(OuterPolygonOf(face).size(), 4u);
}

TEST_F(PublicationTest, RefusedResultsChangeNothing) {
  // An existing face whose outer loop passes the vertex at (1, 1) twice, and a T of three faces' worth of room.
  Write([&](MutationWriter& writer) {
    WriteMesh(writer, {{10, 0, 0}, {12, 0, 0}, {11, 1, 0}, {12, 2, 0}, {10, 2, 0}}, {{{0, 1, 2, 3, 4, 2}}});
  });
  const std::vector<PlannedFace> sheet{Plan({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}),
                                       Plan({{0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}})};
  PublishOk(sheet);
  const PlannedFace branch = Plan({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}});
  PublishOptions closed = ExtrusionOptions();
  closed.check_connectivity = true;
  const PublishOptions sweep = SweepOptions();

  struct Case {
    const char* name;
    std::vector<PlannedFace> plans;
    PublishOptions options;
    ModelError error;
  };
  const Case cases[] = {
      {"a branch off a sheet",
       {branch},
       ExtrusionOptions(),
       ModelError::Geometry("extrusion would create a nonmanifold boundary")},
      {"an open face where closed orientation is required",
       {Plan(Rectangle(5, 0, 6, 1))},
       closed,
       ModelError::Geometry("extrusion publication would break closed oriented connectivity")},
      {"a loop that collapses below three edges",
       {Plan({{5, 5, 0}, {5 + 4e-9, 5, 0}, {5, 5 + 4e-9, 0}})},
       sweep,
       ModelError::Geometry("The sweep would create a nonmanifold boundary.")},
      {"a neighbour to rebuild that passes a vertex twice",
       {Plan(Rectangle(11, -1, 12, 0))},
       ExtrusionOptions(),
       ModelError(ModelError::kGeometry, "face boundary revisits a vertex", {Root().faces[0].GetValue()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StateSnapshot before = Snapshot(State());
    const auto result = Publish(c.plans, {}, c.options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  }
}

TEST_F(PublicationTest, ABranchIsAcceptedWhereAllowed) {
  const std::vector<PlannedFace> sheet{Plan({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}),
                                       Plan({{0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, {-1, 0, 0}})};
  const PlannedFace branch = Plan({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}});
  const PlannedSegment along_the_edge{{0, 0, -1}, {0, 0, 2}};
  PublishOptions anywhere = ExtrusionOptions();
  anywhere.allow_nonmanifold = true;
  PublishOptions on_segment = ExtrusionOptions();
  on_segment.allowed_edges = std::span(&along_the_edge, 1);
  for (const PublishOptions& options : {anywhere, on_segment}) {
    model_ = Model();
    PublishOk(sheet);
    EXPECT_EQ(PublishOk({branch}, {}, options).size(), 1u);
  }
}

}  // namespace
}  // namespace model::test
