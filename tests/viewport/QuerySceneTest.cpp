// Tests of the query geometry and the query scene: items and trees per context, occurrences with their global
// numbers, sharing of geometry between occurrences and scenes, resolving hit records and camera-facing turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "QueryFixtures.h"
#include "detail/QueryScene.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "model/ComponentInstance.h"
#include "model/ContextGeometry.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/ModelOperation.h"

namespace viewport::test {
namespace {

using detail::BuildQueryScene;
using detail::QueryScene;

// Without `previous` and `changes` the model is read whole; with both, the new scene may take
// geometry over from `previous`, which the tests detect by comparing geometry pointers. EXPECT is
// used because gtest's ASSERT macros need a function that returns void.
std::unique_ptr<QueryScene> SceneOf(const model::Model& model, const QueryScene* previous = nullptr,
                                    const model::ModelChangeSet* changes = nullptr) {
  auto scene = BuildQueryScene(model, previous, changes);
  EXPECT_TRUE(scene.has_value()) << (scene ? "" : scene.error().message);
  return std::move(*scene);
}

// Items keep the order in which the elements were added: the square's four edges are items 0 to 3,
// so the loose edge is item 4.
TEST(QueryGeometryTest, ItemsBoxesAndTreesFollowTheContext) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 2);
  AddLooseEdge(builder, root, {5, 0, 0}, {5, 0, 3});
  const model::ComponentDefinition wires = builder.AddComponentDefinition("wires");
  AddLooseEdge(builder, wires.GetEntities(), {0, 0, 0}, {1, 1, 1});
  const model::Model model = BuildModel(builder);

  const auto geometry = detail::BuildQueryGeometry(model.GetRootEntities());
  ASSERT_EQ(geometry->edges.size(), 5u);
  ASSERT_EQ(geometry->faces.size(), 1u);
  EXPECT_EQ(geometry->edges[4].start_point, (P3{5, 0, 0}));
  EXPECT_EQ(geometry->edges[4].end_point, (P3{5, 0, 3}));
  // The union of the square, 0 to 2 in x and y, with the edge at x 5 that rises to z 3. The face
  // bounds leave the loose edge out and stop at (2, 2, 0).
  EXPECT_EQ(geometry->edge_bounds, (cgmath::BBox3<double>{{0, 0, 0}, {5, 2, 3}}));
  EXPECT_EQ(geometry->face_bounds, (cgmath::BBox3<double>{{0, 0, 0}, {2, 2, 0}}));
  // The point is halfway up the loose edge, whose box has no width in x or y. A radius of 0 must
  // still find it, so points on a box's border count as inside.
  EXPECT_EQ(geometry->edge_tree.FindNear({5, 0, 1.5}, 0), std::vector<size_t>{4});
  EXPECT_EQ(geometry->faces[0].loops.size(), 1u);
  // Items name their elements by id; the handles made from them reach the same records.
  const model::Edge loose = detail::EdgeOf(*geometry, geometry->edges[4]);
  EXPECT_EQ(loose.GetStart().GetId(), geometry->edges[4].start_vertex);
  EXPECT_EQ(detail::EndVertexOf(*geometry, geometry->edges[4]).GetPosition(), (P3{5, 0, 3}));
  EXPECT_EQ(detail::FaceOf(*geometry, geometry->faces[0]).GetId(), model.GetRootEntities().GetFaces()[0].GetId());

  const auto edges_only = detail::BuildQueryGeometry(model.GetDefinitions().front().GetEntities());
  EXPECT_EQ(edges_only->edges.size(), 1u);
  EXPECT_TRUE(edges_only->faces.empty());
  EXPECT_EQ(edges_only->face_tree.TreeSize(), 0u);
  EXPECT_TRUE(edges_only->face_bounds.IsEmpty());
}

// Both counts must reach 65,536 by themselves; a large sum is not enough, as 70,000 edges with 10
// faces show. The last two rows fix the limit as inclusive: 65,536 passes and 65,535 does not.
TEST(QueryGeometryTest, TheTwoTreesShareThreadsOnlyForLargeContexts) {
  struct Row {
    const char* name;
    size_t edges;
    size_t faces;
    bool side_by_side;
  };
  const Row rows[] = {
      {"70,000 edges and 70,000 faces build side by side", 70000, 70000, true},
      {"70,000 edges and 10 faces stay on the calling thread", 70000, 10, false},
      {"10 edges and 70,000 faces stay on the calling thread", 10, 70000, false},
      {"both lists exactly at the threshold build side by side", 65536, 65536, true},
      {"one box below the threshold stays on the calling thread", 65535, 65536, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::BuildsTreesSideBySide(row.edges, row.faces), row.side_by_side);
  }
}

TEST(QueryGeometryTest, LargeContextsBuildBothTreesCompletely) {
  // Enough boxes of each kind to build the two trees side by side on the shared pool.
  const model::Model model;
  // The context is empty because only the trees matter here: BuildQueryTrees takes its boxes
  // straight from the test, so no model with 70,000 edges has to be built.
  detail::QueryGeometry geometry(model.GetRootEntities());
  std::vector<cgmath::BBox3<double>> edge_boxes, face_boxes;
  for (int i = 0; i < 70000; ++i) {
    // Box i covers i to i + 0.5 along its axis and leaves a gap before the next one. A point at i
    // + 0.25 therefore lies in one box only, and the answer names it: 600.25 gives item 600.
    edge_boxes.push_back({{double(i), 0, 0}, {double(i) + 0.5, 0, 0}});
    face_boxes.push_back({{0, double(i), 0}, {0.5, double(i) + 0.5, 0}});
  }
  detail::BuildQueryTrees(geometry, edge_boxes, face_boxes);
  EXPECT_EQ(geometry.edge_tree.TreeSize(), edge_boxes.size());
  EXPECT_EQ(geometry.face_tree.TreeSize(), face_boxes.size());
  EXPECT_EQ(geometry.edge_tree.FindNear({600.25, 0, 0}, 0), std::vector<size_t>{600});
  // Asks for the last box, so that a tree cut short at its end would show.
  EXPECT_EQ(geometry.face_tree.FindNear({0.25, 69999.25, 0}, 0), std::vector<size_t>{69999});
}

// A context with lists long enough to be read chunk by chunk on several threads: its items, in order, must be
// those of reading its edges and faces whole on one thread.
TEST(QueryGeometryTest, LargeContextsReadTheirItemsInChunksAsAWholeReadGivesThem) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // A grid of 200 columns and 85 rows. Side 1 at a spacing of 2 keeps the squares from sharing
  // edges, which gives 17,000 faces and 68,000 edges.
  for (int i = 0; i < 17000; ++i) AddSquareFace(builder, root, {2.0 * (i % 200), 2.0 * (i / 200), 0.5 * (i % 7)}, 1);
  const model::Model model = BuildModel(builder);
  std::vector<model::EdgeEnds> ends;
  model::ForEachEdgeEnds(model.GetRootEntities(), [&](const model::EdgeEnds& edge) { ends.push_back(edge); });
  std::vector<model::FacePolygons> polygons;
  model::ForEachFacePolygons(model.GetRootEntities(),
                             [&](model::FacePolygons&& face) { polygons.push_back(std::move(face)); });

  const auto geometry = detail::BuildQueryGeometry(model.GetRootEntities());
  ASSERT_EQ(geometry->edges.size(), ends.size());
  ASSERT_EQ(geometry->faces.size(), polygons.size());
  cgmath::BBox3<double> edge_bounds;
  // Comparing position by position catches chunks joined in the wrong order as well as lost items.
  // ASSERT stops at the first mismatch, where EXPECT could report tens of thousands.
  for (size_t k = 0; k < ends.size(); ++k) {
    const detail::EdgeItem& item = geometry->edges[k];
    ASSERT_TRUE(item.element == ends[k].edge && item.start_vertex == ends[k].start && item.end_vertex == ends[k].end &&
                item.start_point == ends[k].start_point && item.end_point == ends[k].end_point)
        << "edge item " << k;
    edge_bounds.Grow(ends[k].start_point);
    edge_bounds.Grow(ends[k].end_point);
  }
  for (size_t k = 0; k < polygons.size(); ++k) {
    ASSERT_TRUE(geometry->faces[k].element == polygons[k].face && geometry->faces[k].loops == polygons[k].loops)
        << "face item " << k;
  }
  EXPECT_EQ(geometry->edge_bounds, edge_bounds);
  // The last column starts at 2 * 199 = 398 and the last row at 2 * 84 = 168; each square adds 1.
  // The highest level is 0.5 * 6 = 3.
  EXPECT_EQ(geometry->face_bounds, (cgmath::BBox3<double>{{0, 0, 0}, {399, 169, 3}}));
  // Both probes aim at the last square, number 16,999, in column 199 and row 84 at height 0.5 * 3
  // = 1.5. The first is the middle of its lower edge, the second the middle of its face, so each
  // has one answer.
  EXPECT_EQ(geometry->edge_tree.FindNear({398.5, 168, 1.5}, 0).size(), 1u);
  EXPECT_EQ(geometry->face_tree.FindNear({398.5, 168.5, 0.5 * (16999 % 7)}, 0).size(), 1u);
}

// The root holds a square face; a definition holding a unit square is placed twice, once shifted and once turned;
// a group holds only a guide line.
struct PlacedSquares {
  model::Model model;
  // The handle received from the builder. Tests use it after the build to reach the definition's
  // contents and so edit both instances at once.
  model::ComponentDefinition definition;
};

PlacedSquares BuildPlacedSquares(bool facing = false) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  const model::ComponentDefinition definition = AddSquareDefinition(builder, "square");
  if (facing) builder.SetDefinitionFacingCamera(definition, true);
  // The order of the placements fixes the numbers used in the tests: occurrence 0 is the root, 1
  // the shifted instance, 2 the turned one and 3 the guide group. Placing something with edges or
  // faces before them would also shift the expected item numbers.
  builder.AddComponentInstance(root, "shifted", definition, Transform::Translation({10, 0, 0}), std::nullopt, false);
  builder.AddComponentInstance(root, "turned", definition, QuarterTurnAt({20, 0, 0}), std::nullopt, false);
  const model::ComponentDefinition guides = builder.AddComponentDefinition("guides");
  builder.AddGuide(guides.GetEntities(), {0, 0, 0}, {1, 0, 0}, false);
  builder.AddGroup(root, "guide group", guides, Transform::Translation({0, 5, 0}), std::nullopt, false);
  model::Model model = BuildModel(builder);
  return {std::move(model), definition};
}

// Global numbers run through the occurrences in order, one block for each. The root's edges take 0
// to 3, the shifted instance's 4 to 7 and the turned one's 8 to 11, although both instances read
// the same four stored edges. The faces are 0, 1 and 2 in the same way.
TEST(QuerySceneTest, OccurrencesShareGeometryAndNumberTheirItemsInBlocks) {
  const PlacedSquares fixture = BuildPlacedSquares();
  const auto scene = SceneOf(fixture.model);
  ASSERT_EQ(scene->occurrences.size(), 4u);
  const auto& occurrences = scene->occurrences;
  EXPECT_TRUE(occurrences[0].path.IsRoot());
  EXPECT_EQ(occurrences[1].geometry, occurrences[2].geometry) << "instances share one geometry";
  const auto& numbers = scene->item_numbers;
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[1].first_edge, 4u);
  EXPECT_EQ(numbers[2].first_edge, numbers[1].first_edge + 4);
  EXPECT_EQ(numbers[2].first_face, 2u);
  EXPECT_EQ(scene->edge_count, 12u);
  EXPECT_EQ(scene->face_count, 3u);
  EXPECT_TRUE(std::ranges::equal(scene->edge_index.MemberOccurrences(), std::vector<uint64_t>{0, 1, 2}))
      << "the guide group has no edges";
  EXPECT_EQ(scene->revision, fixture.model.GetRevision());
  ASSERT_EQ(scene->guides.size(), 1u);
  // The guide starts at its definition's origin, and the group's shift of (0, 5, 0) moves the
  // point but must leave the direction alone.
  EXPECT_EQ(scene->guides[0].world_point, (P3{0, 5, 0}));
  EXPECT_EQ(scene->guides[0].world_direction, (V3{1, 0, 0}));
  EXPECT_TRUE(scene->guides[0].path.HasLeaf());
}

TEST(QuerySceneTest, AnEmptyModelHasTheRootOccurrenceAndEmptyIndices) {
  const model::Model model;
  const auto scene = SceneOf(model);
  ASSERT_EQ(scene->occurrences.size(), 1u);
  EXPECT_EQ(scene->edge_count, 0u);
  EXPECT_TRUE(scene->edge_index.MemberOccurrences().empty());
  EXPECT_TRUE(scene->face_index.MemberOccurrences().empty());
  EXPECT_TRUE(scene->edge_index.FindNear({{0, 0, 0}, 1e9}).empty());
}

TEST(QuerySceneTest, ResolvedRecordsCarryWorldPointsAndLeafPaths) {
  const PlacedSquares fixture = BuildPlacedSquares();
  const auto scene = SceneOf(fixture.model);
  // The turned instance's first edge runs from (0,0,0) to (1,0,0) in the definition.
  const detail::EdgeHitRecord edge = scene->ResolveEdge(8);
  // Number 8 is the first after the blocks of the root and the shifted instance. The quarter turn
  // takes (1, 0, 0) to (0, 1, 0), and the shift then adds 20 to x.
  EXPECT_EQ(edge.world_start, (P3{20, 0, 0}));
  EXPECT_EQ(edge.world_end, (P3{20, 1, 0}));
  // The one step is the instance; the edge itself is the path's leaf and does not count as a step.
  ASSERT_EQ(edge.path.GetSteps().size(), 1u);
  EXPECT_EQ(edge.path.GetLeaf(), std::optional<model::DrawingElement>(edge.element));

  const detail::FaceHitRecord face = scene->ResolveFace(1);
  ASSERT_EQ(face.world_loops.size(), 1u);
  // Face 1 belongs to the shifted instance, since the root's only face is 0. Corner 2 of its loop
  // is (1, 1, 0) in the definition, and the shift adds 10 to x.
  EXPECT_EQ(face.world_loops[0][2], (P3{11, 1, 0}));
  EXPECT_TRUE(face.clip_planes.empty());
}

TEST(QuerySceneTest, AGlobalNumberAfterOccurrencesWithoutItemsResolvesToItsOwner) {
  // The root has no edges, the first definition none either; only the last one has.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition empty = builder.AddComponentDefinition("empty");
  builder.AddGuide(empty.GetEntities(), {0, 0, 0}, {0, 0, 0}, false);
  const model::ComponentDefinition wire = builder.AddComponentDefinition("wire");
  AddLooseEdge(builder, wire.GetEntities(), {0, 0, 0}, {1, 0, 0});
  builder.AddComponentInstance(root, "empty", empty, {}, std::nullopt, false);
  builder.AddComponentInstance(root, "wire", wire, Transform::Translation({0, 0, 7}), std::nullopt, false);
  const model::Model model = BuildModel(builder);
  const auto scene = SceneOf(model);
  ASSERT_EQ(scene->occurrences.size(), 3u);
  // All three occurrences start at edge number 0, because none before the wire holds an edge.
  // Number 0 must go to the last of them, the only one that has an edge; the height of 7 shows
  // that its transform was used.
  EXPECT_EQ(scene->item_numbers[1].first_edge, 0u);
  EXPECT_EQ(scene->ResolveEdge(0).world_start, (P3{0, 0, 7}));
}

// Commits the move as one operation and returns its change set. In the square definition the first
// vertex is the corner at the origin, where the first edge starts. Offsets belong to vertices by
// position, so both lists need the same length.
model::ModelChangeSet MoveFirstVertex(model::Model& model, const model::Entities& context, const V3& offset) {
  auto operation = model.BeginOperation("move");
  EXPECT_TRUE(operation.has_value());
  const std::vector<model::Vertex> vertices{context.GetVertices().front()};
  const std::vector<V3> offsets{offset};
  EXPECT_TRUE(context.MoveVertices(*operation, vertices, offsets).has_value());
  auto changes = operation->Commit();
  EXPECT_TRUE(changes.has_value()) << (changes ? "" : changes.error().message);
  return std::move(*changes);
}

TEST(QuerySceneTest, ANextSceneSharesTheGeometryOfUnchangedContexts) {
  PlacedSquares fixture = BuildPlacedSquares();
  const auto first = SceneOf(fixture.model);
  const model::ModelChangeSet moved = MoveFirstVertex(fixture.model, fixture.definition.GetEntities(), {0, 0, 0.5});
  // The change set leads from the revision of `first` to the model's current one. That unbroken
  // step is what allows geometry to be carried over.
  const auto second = SceneOf(fixture.model, first.get(), &moved);
  ASSERT_EQ(second->occurrences.size(), first->occurrences.size());
  EXPECT_EQ(second->occurrences[0].geometry, first->occurrences[0].geometry) << "the root did not change";
  EXPECT_NE(second->occurrences[1].geometry, first->occurrences[1].geometry) << "the edited definition";
  EXPECT_EQ(second->occurrences[1].geometry, second->occurrences[2].geometry);
  EXPECT_EQ(second->ResolveEdge(4).world_start, (P3{10, 0, 0.5}));
  EXPECT_EQ(second->guides.size(), 1u);

  // Undo yields a change set too, so `second` can be carried forward in turn. The root and the
  // guide group then pass through two updates and must still have the geometry objects of the
  // first scene, while the definition's corner is back at z 0.
  auto undone = fixture.model.Undo();
  ASSERT_TRUE(undone.has_value());
  const auto third = SceneOf(fixture.model, second.get(), &*undone);
  EXPECT_EQ(third->occurrences[0].geometry, first->occurrences[0].geometry);
  EXPECT_EQ(third->occurrences[3].geometry, first->occurrences[3].geometry);
  EXPECT_EQ(third->ResolveEdge(4).world_start, (P3{10, 0, 0}));
}

TEST(QuerySceneTest, AnActiveSectionPlaneKeepsEveryNextSceneOnTheFullWalk) {
  // Carrying occurrences over would drop their clip planes; the full walk collects them again.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  builder.AddSectionPlane(root, {0, 0, 0.5}, {0, 0, -1}, "cut", "A", true, false);
  const model::ComponentDefinition definition = AddSquareDefinition(builder, "square");
  builder.AddComponentInstance(root, "placed", definition, {}, std::nullopt, false);
  model::Model model = BuildModel(builder);
  const auto first = SceneOf(model);
  ASSERT_EQ(first->occurrences.size(), 2u);
  // The plane belongs to the root but also applies to what is placed in it, so the instance's
  // occurrence has to hold the clip plane.
  ASSERT_EQ(first->occurrences[1].clip_planes.size(), 1u);
  const model::ModelChangeSet moved = MoveFirstVertex(model, definition.GetEntities(), {0, 0, 0.25});
  const auto second = SceneOf(model, first.get(), &moved);
  EXPECT_EQ(second->occurrences[1].clip_planes, first->occurrences[1].clip_planes);
  EXPECT_EQ(second->section_planes.size(), 1u);
}

TEST(QuerySceneTest, ChangeSetsThatDoNotChainRebuildEverything) {
  PlacedSquares fixture = BuildPlacedSquares();
  PlacedSquares other = BuildPlacedSquares();
  const auto first = SceneOf(fixture.model);
  const model::ModelChangeSet foreign = MoveFirstVertex(other.model, other.definition.GetEntities(), {0, 0, 1});
  // The order matters: `own` is taken first, and the edit after it takes the model one revision
  // further. `foreign` describes the same kind of move, but in another model.
  const model::ModelChangeSet own = MoveFirstVertex(fixture.model, fixture.definition.GetEntities(), {0, 0, 1});
  // A later edit, after which `own` no longer leads to the model's current revision.
  MoveFirstVertex(fixture.model, fixture.definition.GetEntities(), {0, 0, 1});
  for (const model::ModelChangeSet* changes : {&foreign, &own}) {
    const auto next = SceneOf(fixture.model, first.get(), changes);
    // No edit touched the root, so a chained change set would have let its geometry be shared; a
    // different pointer shows that nothing was carried. `first` is still alive, so the new
    // geometry cannot have been given the old address.
    EXPECT_NE(next->occurrences[0].geometry, first->occurrences[0].geometry);
  }
}

TEST(QuerySceneTest, FacingOccurrencesAndTheirGuidesTurnUnlessEditedInside) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition board = builder.AddComponentDefinition("board");
  builder.SetDefinitionFacingCamera(board, true);
  AddLooseEdge(builder, board.GetEntities(), {0, 0, 0}, {1, 0, 0});
  // The guide sits away from the board's origin, so that the turn shows in its position.
  builder.AddGuide(board.GetEntities(), {1, 0, 0}, {0, 0, 0}, false);
  builder.AddComponentInstance(root, "board", board, Transform::Translation({3, 0, 0}), std::nullopt, false);
  const model::Model model = BuildModel(builder);
  const auto scene = SceneOf(model);
  ASSERT_TRUE(scene->any_facing);
  ASSERT_EQ(scene->guides.size(), 1u);
  const auto root_path = model::InstancePath::Root(model);
  ASSERT_TRUE(root_path.has_value());

  // Looking along -x from far away: the board turns its front toward the eye, and its guide point with it.
  const camera::Camera camera = camera::Camera::MakeCamera({53, 0, 0}, {3, 0, 0}, {0, 0, 1}, true, 45);
  scene->UpdateFacing(camera, *root_path);
  const cgmath::Affine3<double> turn = camera::FaceCameraTransform(Transform::Translation({3, 0, 0}), camera);
  EXPECT_EQ(scene->occurrences[1].transform, turn.Compose(Transform::Translation({3, 0, 0})));
  EXPECT_EQ(scene->guides[0].world_point, scene->occurrences[1].transform.TransformPoint({1, 0, 0}));
  const auto turned = scene->occurrences[1].transform;
  // Guards the checks above: if the turn changed nothing, they would also pass for a scene that
  // never turns anything.
  EXPECT_NE(turned, Transform::Translation({3, 0, 0}));

  // The same camera and path again change nothing; editing inside the instance takes the turn away.
  scene->UpdateFacing(camera, *root_path);
  EXPECT_EQ(scene->occurrences[1].transform, turned);
  const auto inside = scene->occurrences[1].path;
  // The active path is now the instance itself. Its transform must return to the stored shift,
  // which puts the guide point at x 3 + 1 = 4.
  scene->UpdateFacing(camera, inside);
  EXPECT_EQ(scene->occurrences[1].transform, Transform::Translation({3, 0, 0}));
  EXPECT_EQ(scene->guides[0].world_point, (P3{4, 0, 0}));
}

}  // namespace
}  // namespace viewport::test

namespace viewport::test {
namespace {

// A context moved whole by a rigid motion has its geometry carried rather than read again: it must hold what a
// fresh read holds, point for point, and its trees must find exactly the live items.
TEST(QuerySceneTest, AContextMovedWholeCarriesItsGeometryToWhatAFreshReadGives) {
  struct Row {
    const char* name;
    Transform motion;
    bool erase_face_first;
  };
  // Offsets such as 0.1 and 0.7 have no exact binary form, so the equal points required below also
  // show that carrying rounds as the model's own move does.
  const Row rows[] = {
      {"translation", Transform::Translation({0.1, 0.2, 7}), false},
      {"rotation", Transform::Translation({3, 0, 0}).Compose(QuarterTurnAt({0.3, 0.7, 0})), false},
      {"translation over an erased item", Transform::Translation({0.1, 0.2, 7}), true},
      {"rotation over an erased item", QuarterTurnAt({0.3, 0.7, 0}), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlacedSquares fixture = BuildPlacedSquares();
    const model::Entities contents = fixture.definition.GetEntities();
    auto scene = SceneOf(fixture.model);
    if (row.erase_face_first) {
      auto operation = fixture.model.BeginOperation("erase");
      ASSERT_TRUE(operation.has_value());
      const std::vector<model::DrawingElement> face{contents.GetFaces().front()};
      ASSERT_TRUE(contents.EraseElements(*operation, face).has_value());
      const auto erased = operation->Commit();
      ASSERT_TRUE(erased.has_value());
      // The old scene is still owned by `scene` while the next one is built from it, and is
      // released only by the assignment.
      scene = SceneOf(fixture.model, scene.get(), &*erased);
    }
    auto operation = fixture.model.BeginOperation("move");
    ASSERT_TRUE(operation.has_value());
    // The edges are enough to move everything: the face lies on them and each vertex is an end of
    // one. The same list therefore serves the rows where the face is already erased.
    const std::vector<model::Edge> edges = contents.GetEdges();
    const std::vector<model::DrawingElement> elements(edges.begin(), edges.end());
    ASSERT_TRUE(contents.TransformEntities(*operation, elements, row.motion).has_value());
    const auto moved = operation->Commit();
    ASSERT_TRUE(moved.has_value());
    // If no motion were reported for the context, the comparison below would say nothing about
    // carried geometry.
    ASSERT_TRUE(moved->GetContextMotion(contents.GetContext()).has_value());
    const auto next = SceneOf(fixture.model, scene.get(), &*moved);

    const auto fresh = detail::BuildQueryGeometry(contents);
    const detail::QueryGeometry& carried = *next->occurrences[1].geometry;
    ASSERT_EQ(carried.live_edges, fresh->edges.size());
    ASSERT_EQ(carried.live_faces, fresh->faces.size());
    EXPECT_EQ(carried.edge_bounds, fresh->edge_bounds);
    EXPECT_EQ(carried.face_bounds, fresh->face_bounds);
    std::vector<size_t> live_edges;
    // A carried list may keep erased items in their slots, while a fresh read holds live ones
    // only. So k counts slots, and f moves on only at a live slot. The slot numbers are gathered
    // because the trees answer with them.
    for (size_t k = 0, f = 0; k < carried.edges.size(); ++k) {
      if (carried.edges[k].erased) continue;
      live_edges.push_back(k);
      const detail::EdgeItem& read = fresh->edges[f++];
      EXPECT_EQ(carried.edges[k].element, read.element);
      EXPECT_EQ(carried.edges[k].start_point, read.start_point);
      EXPECT_EQ(carried.edges[k].end_point, read.end_point);
    }
    std::vector<size_t> live_faces;
    for (size_t k = 0, f = 0; k < carried.faces.size(); ++k) {
      if (carried.faces[k].erased) continue;
      live_faces.push_back(k);
      EXPECT_EQ(carried.faces[k].loops, fresh->faces[f++].loops);
    }
    // A radius of 10 around the centre of the moved square takes in all of it, so each live slot
    // must come back in ascending order. Where the face was erased, the expected face list is
    // empty.
    const P3 centre = row.motion.TransformPoint({0.5, 0.5, 0});
    EXPECT_EQ(carried.edge_tree.FindNear(centre, 10), live_edges);
    EXPECT_EQ(carried.face_tree.FindNear(centre, 10), live_faces);
    EXPECT_TRUE(carried.edge_tree.FindNear(P3{0.5, 0.5, 0} + V3{0, 0, -50}, 1).empty());
  }
}

}  // namespace
}  // namespace viewport::test
