/*
 * Builds models in memory, runs BuildRenderScene on them and checks the meshes, placements, bounds
 * and counts that come out. Tests of edits build a first scene, commit an operation, and hand the
 * first scene and the change set to a second build. Meshes and materials are held by pointer, so
 * an equal pointer shows reuse and a different one shows a rebuild. Several tests also compare
 * with a build made from the model alone, because an incremental build has to give the same
 * picture. A change set has to start at the revision of the scene it is passed with, or the build
 * starts over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <span>
#include <vector>

#include "BuilderShapes.h"
#include "StoppedAfter.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/ComponentInstance.h"
#include "model/ContextOccurrence.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace {

using model::test::AddPolygonFace;
using model::test::Comb;
using model::test::Square;
using Affine = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;

// With the default null arguments there is nothing to reuse, so the result can serve as the
// reference for an incremental build. The check is an EXPECT because ASSERT needs a function that
// returns void; after a failure the test goes on with an empty scene.
drawing::RenderScene BuildOrFail(const model::Model& model, const drawing::RenderScene* previous = nullptr,
                                 const model::ModelChangeSet* changes = nullptr,
                                 const drawing::PreparedMeshes* prepared = nullptr) {
  auto scene = drawing::BuildRenderScene(model, previous, changes, prepared);
  // The streamed message is evaluated only when the check fails, so error() is not read on a scene
  // that was built.
  EXPECT_TRUE(scene.has_value()) << scene.error().message;
  return std::move(scene).value_or(drawing::RenderScene{});
}

// The path is asked of the instance list, so an instance has to be paired with the scene it came
// from.
std::vector<uint64_t> PathOf(const drawing::RenderScene& scene, const drawing::SceneInstance& instance) {
  return scene.instances.PathOf(instance);
}

model::Model Finish(model::ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return std::move(model).value();
}

// Moves one face of `context` by `offset` in its own operation and returns the change set.
model::ModelChangeSet MoveFace(model::Model& model, const model::Entities& context, const model::Face& face,
                               const cgmath::Vector3<double>& offset) {
  // One operation gives one change set, so the result leads from a scene built just before this
  // call to one built just after it. Calling twice without a build between leaves a step the next
  // build has not seen.
  auto operation = model.BeginOperation("move");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(
      context.TransformEntities(*operation, std::vector<model::DrawingElement>{face}, Affine::Translation(offset))
          .has_value());
  auto changes = operation->Commit();
  EXPECT_TRUE(changes.has_value());
  return std::move(changes).value();
}

TEST(SceneBuildTest, EmptyModelHasTheRootsEmptyMeshAndNothingElse) {
  const model::Model model;
  const drawing::RenderScene scene = BuildOrFail(model);
  ASSERT_EQ(scene.meshes.size(), 1u);
  EXPECT_FALSE(scene.meshes[0]->HasGeometry());
  // Context 0 is the root, and an empty chunk number means that the context is held in one mesh.
  // The mesh exists even without geometry, while a placement does not, so mesh_count is 1 and the
  // instance list is empty.
  EXPECT_EQ(scene.mesh_keys, (std::vector<drawing::MeshKey>{{0, std::nullopt}}));
  EXPECT_TRUE(scene.instances.empty());
  EXPECT_FALSE(scene.bounds.has_value());
  EXPECT_EQ(scene.stats, (drawing::RenderSceneStats{.mesh_count = 1}));
  EXPECT_TRUE(scene.section_cut_lines.empty());
  EXPECT_EQ(scene.model_serial, model.GetSerial());
  EXPECT_EQ(scene.model_revision, model.GetRevision());
}

// A root square, a component with one square placed three ways, a group on a hidden layer and an empty component.
struct PlacedModel {
  // The order of the definitions matters: it gives the tile mesh index 1, the group contents 2 and
  // the empty component 3, after the root at 0. Tests below use these numbers directly. The
  // placements lie apart so that each one's effect on the bounds can be told from the others'.
  PlacedModel() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    AddPolygonFace(builder, root, {Square(0, 0, 1)});
    const model::Material bricks =
        builder.AddMaterial("bricks", {1, 0, 0, 1}, model::ImageTexture{{1, 2, 3}, 1.0, 1.0});
    const model::ComponentDefinition tile = builder.AddComponentDefinition("tile");
    AddPolygonFace(builder, tile.GetEntities(), {Square(0, 0, 1)});
    painted = builder.AddComponentInstance(root, "a", tile, Affine::Translation({10, 0, 0}), bricks, false);
    hidden = builder.AddComponentInstance(root, "b", tile, Affine::Translation({20, 0, 0}), bricks, true);
    plain = builder.AddComponentInstance(root, "c", tile, Affine::Translation({0, 5, 0}), std::nullopt, false);
    // The group gets a definition of its own. Its mesh is built although its placement, on the
    // hidden layer, is left out of the scene.
    const model::ComponentDefinition group_contents = builder.AddComponentDefinition("");
    AddPolygonFace(builder, group_contents.GetEntities(), {Square(0, 0, 1)});
    const model::Group off =
        builder.AddGroup(root, "", group_contents, Affine::Translation({50, 50, 50}), std::nullopt, false);
    EXPECT_TRUE(builder.SetElementLayer(off, builder.AddLayer("off", {1, 1, 1, 1}, false)).has_value());
    const model::ComponentDefinition empty = builder.AddComponentDefinition("empty");
    builder.AddComponentInstance(root, "d", empty, Affine{}, std::nullopt, false);
    // Kept as a number because mesh keys and prepared meshes are looked up by context.
    tile_context = tile.GetEntities().GetContext();
    model = Finish(builder);
  }

  // The member has the same name as the namespace. Lookup of a name before :: skips variables, so
  // model:: still means the namespace in here.
  model::Model model;
  // These handles start with an empty state and a default id, and the constructor replaces them
  // with the real placements.
  model::ComponentInstance painted{{}, model::EntityId{}};
  model::ComponentInstance hidden{{}, model::EntityId{}};
  model::ComponentInstance plain{{}, model::EntityId{}};
  uint64_t tile_context = 0;
};

TEST(SceneBuildTest, OccurrencesArePlacedWithTheirPathsPaintAndVisibility) {
  const PlacedModel placed;
  const drawing::RenderScene scene = BuildOrFail(placed.model);

  // Root, tile, group contents, empty: one mesh each; only the empty one has no geometry.
  ASSERT_EQ(scene.meshes.size(), 4u);
  EXPECT_EQ(scene.mesh_keys[1], (drawing::MeshKey{placed.tile_context, std::nullopt}));
  EXPECT_FALSE(scene.meshes[3]->HasGeometry());

  // One row for each expected placement, in the order in which the scene lists them.
  struct Expected {
    uint64_t mesh_index;
    std::vector<uint64_t> path;
    bool hidden;
    bool painted;
    double x;
  };
  // Row 0 is the root's own geometry, with an empty path. The hidden placement has a row and
  // carries a flag, whereas the group on the hidden layer has none: hiding an element and hiding
  // its layer are treated differently.
  const Expected expected[] = {
      {0, {}, false, false, 0},
      {1, {placed.painted.GetId().GetValue()}, false, true, 10},
      {1, {placed.hidden.GetId().GetValue()}, true, true, 20},
      {1, {placed.plain.GetId().GetValue()}, false, false, 0},
  };
  ASSERT_EQ(scene.instances.size(), std::size(expected));
  for (size_t i = 0; i < scene.instances.size(); ++i) {
    SCOPED_TRACE(i);
    const drawing::SceneInstance& instance = scene.instances[i];
    EXPECT_EQ(instance.mesh_index, expected[i].mesh_index);
    EXPECT_EQ(PathOf(scene, instance), expected[i].path);
    EXPECT_EQ(instance.hidden, expected[i].hidden);
    EXPECT_EQ(instance.color.has_value(), expected[i].painted);
    EXPECT_EQ(instance.material != nullptr, expected[i].painted);
    EXPECT_EQ(instance.transform.Translation().x, expected[i].x);
    EXPECT_TRUE(instance.clip_planes.empty());
  }
  EXPECT_EQ(scene.instances[1].color, (std::array<float, 4>{1, 0, 0, 1}));
  // Both placements inherit the same paint, so they share one material object instead of getting
  // one each.
  EXPECT_EQ(scene.instances[1].material, scene.instances[2].material);
  // The hidden placement at x 20 and the group on the hidden layer stay out of the bounds.
  EXPECT_EQ(scene.bounds, (Box{{0, 0, 0}, {11, 6, 0}}));
  // Each square has 2 triangles and 4 edges. Three meshes hold a square, giving 6 and 12; four
  // placements draw one, giving 8 and 16. The hidden placement is counted, and the unplaced group
  // mesh adds to the first pair of numbers only.
  EXPECT_EQ(scene.stats, (drawing::RenderSceneStats{.mesh_count = 4,
                                                    .instance_count = 4,
                                                    .triangle_count = 6,
                                                    .instanced_triangle_count = 8,
                                                    .edge_count = 12,
                                                    .instanced_edge_count = 16}));
}

// The build carries each step's hidden flag and layer down the walk instead of asking every step of every path: a
// tree three levels deep whose hidden steps and steps on a hidden layer sit at each depth, between siblings that are
// not, must give every placement what its own steps say.
TEST(SceneBuildTest, HiddenStepsAndHiddenLayersAtAnyDepthReachOnlyWhatTheyHold) {
  // The nesting is root, top, middle, leaf, so a full path has three steps. Only the leaf holds
  // geometry, so drawn paths are exactly that long.
  model::ModelBuilder builder;
  const model::Layer off = builder.AddLayer("off", {1, 1, 1, 1}, false);
  const model::ComponentDefinition leaf = builder.AddComponentDefinition("leaf");
  AddPolygonFace(builder, leaf.GetEntities(), {Square(0, 0, 1)});
  const model::ComponentDefinition middle = builder.AddComponentDefinition("middle");
  const model::ComponentDefinition top = builder.AddComponentDefinition("top");
  // In each definition: a plain placement, a hidden one, one on the hidden layer, and a plain one after them.
  const auto place_four = [&](const model::Entities& in, const model::ComponentDefinition& what, double step) {
    // The index picks the case: 1 is hidden, 2 goes on the hidden layer, 0 and 3 are plain. The
    // plain one after the special ones would show a flag that leaks from a sibling to the next.
    for (int i = 0; i < 4; ++i) {
      const model::ComponentInstance placed =
          builder.AddComponentInstance(in, "", what, Affine::Translation({step * i, 0, 0}), std::nullopt, i == 1);
      if (i == 2) EXPECT_TRUE(builder.SetElementLayer(placed, off).has_value());
    }
  };
  place_four(middle.GetEntities(), leaf, 2);
  place_four(top.GetEntities(), middle, 10);
  place_four(builder.RootEntities(), top, 100);
  const model::Model model = Finish(builder);

  const drawing::RenderScene scene = BuildOrFail(model);
  // The reference set comes from a separate walk that asks each step for its layer. It leaves the
  // hidden flag out, because hidden placements stay in the scene.
  std::set<std::vector<uint64_t>> expected;
  const auto root = model::InstancePath::Root(model);
  ASSERT_TRUE(root.has_value());
  const auto walked = model::VisitContextOccurrences(*root, [&](const model::ContextOccurrence& occurrence) {
    const auto steps = occurrence.path.GetSteps();
    // Shorter paths end at the root, top or middle, which have no geometry and so no placement.
    if (steps.size() == 3 && std::ranges::all_of(steps, [](const auto& step) { return step.IsLayerVisible(); })) {
      std::vector<uint64_t> ids;
      for (const model::DrawingElement& step : steps) ids.push_back(step.GetId().GetValue());
      expected.insert(ids);
    }
  });
  ASSERT_TRUE(walked.has_value());
  ASSERT_EQ(expected.size(), 27u);  // three of four placements at each of three levels are on a visible layer
  std::set<std::vector<uint64_t>> drawn;
  size_t hidden = 0;
  for (const drawing::SceneInstance& instance : scene.instances) {
    const std::vector<uint64_t> path = PathOf(scene, instance);
    drawn.insert(path);
    // The flag is worked out again from the model for each step; a single hidden step is enough to
    // hide the whole path.
    const bool any_hidden = std::ranges::any_of(
        path, [&](uint64_t id) { return model::ComponentInstance(model.GetState(), model::EntityId(id)).IsHidden(); });
    EXPECT_EQ(instance.hidden, any_hidden);
    hidden += any_hidden ? 1 : 0;
  }
  // Comparing sets shows both that no path is missing and that none under the hidden layer slipped
  // in.
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(hidden, 27u - 8u);  // the paths with no hidden step take one of two plain placements at each level
}

// A pure geometry change touches one mesh and leaves the occurrence tree as it was, so the build
// can replace that mesh and hand on the rest.
TEST(SceneBuildTest, GeometryEditKeepsUntouchedMeshesAndCopiesPlacements) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Entities tile = placed.painted.GetDefinition().GetEntities();
  const model::ModelChangeSet changes = MoveFace(placed.model, tile, tile.GetFaces().front(), {0, 0, 1});
  const drawing::RenderScene second = BuildOrFail(placed.model, &first, &changes);

  EXPECT_EQ(second.mesh_keys, first.mesh_keys);
  // Pointer comparison: root and group contents are the very same objects, and the tile is a new
  // one.
  EXPECT_EQ(second.meshes[0], first.meshes[0]);
  EXPECT_NE(second.meshes[1], first.meshes[1]);
  EXPECT_EQ(second.meshes[2], first.meshes[2]);
  // The placement list is handed on whole; what it adds up to is measured again where the tile changed.
  EXPECT_TRUE(second.instances.SharesListWith(first.instances));
  // Lifting the tile by 1 raises the top of the bounds from z 0 to z 1. The root square stays at z
  // 0 and keeps the lower side.
  EXPECT_EQ(second.bounds, (Box{{0, 0, 0}, {11, 6, 1}}));
  EXPECT_EQ(second.model_revision, placed.model.GetRevision());
  // The reference build has no previous scene, so measures carried over wrongly would differ from
  // it.
  const drawing::RenderScene fresh = BuildOrFail(placed.model);
  EXPECT_EQ(second.bounds, fresh.bounds);
  EXPECT_EQ(second.stats, fresh.stats);
  EXPECT_EQ(second.mesh_placements, fresh.mesh_placements);
}

// Covers an edit that rebuilds a mesh without changing its extent. The measures taken from the
// previous scene must still match a build from nothing, even though the edge counts have changed.
TEST(SceneBuildTest, AnEditThatKeepsAMeshsBoundsKeepsItsPlacementMeasures) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Entities tile = placed.painted.GetDefinition().GetEntities();
  auto operation = placed.model.BeginOperation("diagonal");
  ASSERT_TRUE(operation.has_value());
  // The line runs between opposite corners of the unit square, so it splits the face and adds an
  // edge but stays inside the old box.
  ASSERT_TRUE(tile.AddEdge(*operation, {0, 0, 0}, {1, 1, 0}, std::nullopt, model::FaceFill{}).has_value());
  auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  const drawing::RenderScene second = BuildOrFail(placed.model, &first, &*changes);

  EXPECT_NE(second.meshes[1], first.meshes[1]);
  EXPECT_EQ(second.meshes[1]->bounds, first.meshes[1]->bounds);
  EXPECT_TRUE(second.instances.SharesListWith(first.instances));
  const drawing::RenderScene fresh = BuildOrFail(placed.model);
  EXPECT_EQ(second.bounds, fresh.bounds);
  EXPECT_EQ(second.stats, fresh.stats);
  EXPECT_EQ(second.mesh_placements, fresh.mesh_placements);
}

// Reuse is right only when the change set explains the whole difference between the previous scene
// and the model. Each case breaks one condition for that, and the outcome has to be a full
// rebuild.
TEST(SceneBuildTest, ChangesThatDoNotLeadFromThePreviousSceneRebuildEverything) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Entities tile = placed.painted.GetDefinition().GetEntities();
  // A change the next build never hears of.
  MoveFace(placed.model, tile, tile.GetFaces().front(), {0, 0, 1});
  // This set starts one revision after the first scene, since the move above it came between.
  const model::ModelChangeSet skipped_one = MoveFace(placed.model, tile, tile.GetFaces().front(), {0, 0, 1});
  // Built after both moves, so its revision equals the start of the flagged set below. That leaves
  // the flag as the one reason to rebuild.
  const drawing::RenderScene current = BuildOrFail(placed.model);
  const uint64_t revision = placed.model.GetRevision();
  const model::ModelChangeSet flagged(placed.model.GetRootEntities().GetState(), revision, revision, true,
                                      model::ChangeCategory::kGeometry, {}, {}, std::nullopt);
  const model::Model other;
  // The revision numbers fit the first scene and the present model; the state belongs to another
  // model. Matching numbers alone must not be enough.
  const model::ModelChangeSet foreign(other.GetRootEntities().GetState(), first.model_revision, revision, false,
                                      model::ChangeCategory::kGeometry, {}, {}, std::nullopt);
  struct Case {
    const char* name;
    const drawing::RenderScene* previous;
    const model::ModelChangeSet* changes;
  };
  const Case cases[] = {
      {"base revision is not the previous scene's", &first, &skipped_one},
      {"flag set", &current, &flagged},
      {"another model's change set", &first, &foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const drawing::RenderScene rebuilt = BuildOrFail(placed.model, c.previous, c.changes);
    // Untouched meshes are compared too. A single shared pointer would mean that something was
    // carried over.
    for (size_t i = 0; i < rebuilt.meshes.size(); ++i) EXPECT_NE(rebuilt.meshes[i], c.previous->meshes[i]) << i;
  }
}

// Meshes prepared ahead for a context replace the ones the build would have made for it.
TEST(SceneBuildTest, PreparedMeshesAreTakenAsTheyAre) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Entities tile = placed.painted.GetDefinition().GetEntities();
  const model::ModelChangeSet changes = MoveFace(placed.model, tile, tile.GetFaces().front(), {0, 0, 1});
  const auto prepared_tile = drawing::PrepareContextMeshes(tile);
  ASSERT_TRUE(prepared_tile.has_value());
  // The map is keyed by context. The meshes have to be prepared after the move, as here, because
  // the build takes them over unchanged.
  const drawing::PreparedMeshes prepared{{placed.tile_context, *prepared_tile}};
  const drawing::RenderScene scene = BuildOrFail(placed.model, &first, &changes, &prepared);
  // The same pointer, not merely equal contents, shows that the tile was not built a second time.
  EXPECT_EQ(scene.meshes[1], prepared_tile->front());
  EXPECT_EQ(scene.mesh_keys[1], (drawing::MeshKey{placed.tile_context, std::nullopt}));
}

TEST(SceneBuildTest, ActiveSectionPlaneClipsEveryPlacementAndCutsTheModel) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  // An upright face in the plane y 0, reaching from z -1 to z 1, so the horizontal section plane
  // at z 0 passes through its middle.
  AddPolygonFace(builder, root, {{{0, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}}});
  builder.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "cut", "A", true, false);
  const model::Model model = Finish(builder);
  const drawing::RenderScene scene = BuildOrFail(model);
  ASSERT_EQ(scene.instances.size(), 1u);
  // The clip plane is stored as a point and a normal, the same values that the section plane was
  // given.
  EXPECT_EQ(scene.instances[0].clip_planes, (std::vector<drawing::ClipPlane>{{{0, 0, 0}, {0, 0, 1}}}));
  // The plane meets the face in one segment, from x 0 to x 1 at z 0, and that segment takes two
  // entries.
  EXPECT_EQ(scene.section_cut_lines.size(), 2u);
}

// Squares of 14 records each (4 vertices, 4 edges, 4 edge uses, a loop and the face) in a row.
model::Model GridModel(size_t faces) {
  model::ModelBuilder builder;
  // Unit squares start 2 apart, so neighbours share no vertices or edges and each face keeps its
  // 14 records to itself. The tests that work with chunks of ids rely on this.
  for (size_t i = 0; i < faces; ++i) AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * i, 0, 1)});
  return Finish(builder);
}

// The two sizes sit on either side of the limit: 4096 faces still make one mesh, and one face more
// splits the context into chunks.
TEST(SceneBuildTest, LargeContextsAreBuiltByChunkOfIds) {
  const drawing::RenderScene single = BuildOrFail(GridModel(4096));
  EXPECT_EQ(single.mesh_keys, (std::vector<drawing::MeshKey>{{0, std::nullopt}}));

  const drawing::RenderScene chunked = BuildOrFail(GridModel(4097));
  std::vector<drawing::MeshKey> expected;
  // A record's chunk is its id shifted right by kChunkShift. The grid has 4097 * 14 = 57358
  // records, so the chunk of that number is the last one expected.
  for (uint64_t chunk = 0; chunk <= (4097 * 14) >> drawing::kChunkShift; ++chunk) expected.push_back({0, chunk});
  EXPECT_EQ(chunked.mesh_keys, expected);
  // Two triangles for each square, 8194 in all: a face falls in exactly one chunk, with none lost
  // or drawn twice.
  EXPECT_EQ(chunked.stats.triangle_count, 2u * 4097);
  // The root is placed once for each of its chunks, so a chunked context has several placements
  // with the same path.
  EXPECT_EQ(chunked.instances.size(), expected.size());

  // Prepared ahead, the same chunks come without their numbers.
  const model::Model model = GridModel(4097);
  const auto prepared_root = drawing::PrepareContextMeshes(model.GetRootEntities());
  ASSERT_TRUE(prepared_root.has_value());
  ASSERT_EQ(prepared_root->size(), expected.size());
  const drawing::PreparedMeshes prepared{{0, *prepared_root}};
  const drawing::RenderScene scene = BuildOrFail(model, nullptr, nullptr, &prepared);
  EXPECT_EQ(scene.meshes, *prepared_root);
  // The keys of prepared chunks are therefore all alike, and a chunk cannot be found again by its
  // key in such a scene.
  EXPECT_EQ(scene.mesh_keys, std::vector<drawing::MeshKey>(expected.size(), {0, std::nullopt}));
}

TEST(SceneBuildTest, EditInALargeContextRebuildsOnlyTheChunksItReaches) {
  model::Model model = GridModel(4097);
  const drawing::RenderScene first = BuildOrFail(model);
  // A face well inside chunk 1, whose records all lie in that chunk.
  const model::Entities root = model.GetRootEntities();
  const std::vector<model::Face> faces = root.GetFaces();
  // The number of ids in one chunk.
  constexpr uint64_t kChunkIds = uint64_t{1} << drawing::kChunkShift;
  // Looks for an id past the middle of chunk 1. A square's records lie within 14 ids of each
  // other, so the face, its edges and its vertices are all clear of the chunk's lower border.
  const auto moved = std::ranges::find_if(
      faces, [](const model::Face& f) { return f.GetId().GetValue() > kChunkIds + kChunkIds / 2; });
  ASSERT_NE(moved, faces.end());
  const model::ModelChangeSet changes = MoveFace(model, root, *moved, {0, 0, 1});
  // The changed ids are what lets the build narrow the work to a chunk; without them the check
  // below would fail for another reason.
  ASSERT_TRUE(changes.GetChangedEntityIds().has_value());

  const drawing::RenderScene second = BuildOrFail(model, &first, &changes);
  ASSERT_EQ(second.mesh_keys, first.mesh_keys);
  for (size_t i = 0; i < second.meshes.size(); ++i) {
    SCOPED_TRACE(i);
    // Reads both ways: chunk 1 must be a new object, and the others must be the old ones.
    EXPECT_EQ(second.meshes[i] == first.meshes[i], second.mesh_keys[i].chunk != 1u);
  }

  // Without the changed ids every chunk is rebuilt.
  const model::ModelChangeSet blind(root.GetState(), changes.GetRevisionBefore(), changes.GetRevisionAfter(), false,
                                    changes.GetChangeKinds(), {0}, {{0, model::ChangeCategory::kGeometry}},
                                    std::nullopt);
  const drawing::RenderScene third = BuildOrFail(model, &first, &blind);
  for (size_t i = 0; i < third.meshes.size(); ++i) EXPECT_NE(third.meshes[i], first.meshes[i]) << i;
}

// Paint can change both the surface kind of a mesh and what placements inherit, so the context is
// built again and the placements are not copied.
TEST(SceneBuildTest, AppearanceEditRebuildsItsContextAndWalksAgain) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Face tile_face = placed.painted.GetDefinition().GetEntities().GetFaces().front();
  auto operation = placed.model.BeginOperation("paint");
  ASSERT_TRUE(operation.has_value());
  // Alpha 0.5 makes the face translucent, which shows in the kind of the rebuilt mesh's first
  // range.
  ASSERT_TRUE(tile_face.Paint(*operation, model::Color{0, 0, 1, 0.5f}).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());

  const drawing::RenderScene second = BuildOrFail(placed.model, &first, &*changes);
  EXPECT_EQ(second.meshes[0], first.meshes[0]);
  EXPECT_NE(second.meshes[1], first.meshes[1]);
  EXPECT_EQ(second.meshes[1]->ranges.front().kind, drawing::kSurfaceTranslucent);
  // Walked again: inherited materials are made anew.
  ASSERT_EQ(second.instances.size(), first.instances.size());
  EXPECT_NE(second.instances[1].material, first.instances[1].material);
  // Sharing survives the new walk: the two painted placements again point to one material object
  // between them.
  EXPECT_EQ(second.instances[1].material, second.instances[2].material);
}

// A component that faces the camera has no fixed extent, so its placement records the frame it
// turns in and the bounds have to leave room for the turn.
TEST(SceneBuildTest, CameraFacingContentsRecordTheirFrameAndMayTurnWithinTheBounds) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition sign = builder.AddComponentDefinition("sign");
  builder.SetDefinitionFacingCamera(sign, true);
  AddPolygonFace(builder, sign.GetEntities(), {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}});
  const model::ComponentDefinition post = builder.AddComponentDefinition("post");
  // The sign is placed inside the post, which makes the path two steps long and puts two
  // translations into the frame.
  const model::ComponentInstance inner = builder.AddComponentInstance(
      post.GetEntities(), "sign", sign, Affine::Translation({0, 0, 2}), std::nullopt, false);
  const model::ComponentInstance outer =
      builder.AddComponentInstance(root, "post", post, Affine::Translation({5, 0, 0}), std::nullopt, false);
  const model::Model model = Finish(builder);
  const drawing::RenderScene scene = BuildOrFail(model);

  // The root and the post hold no geometry of their own, so the sign is the single placement.
  ASSERT_EQ(scene.instances.size(), 1u);
  const drawing::SceneInstance& instance = scene.instances[0];
  EXPECT_EQ(PathOf(scene, instance), (std::vector<uint64_t>{outer.GetId().GetValue(), inner.GetId().GetValue()}));
  ASSERT_TRUE(instance.facing.has_value());
  // The second step of the path is the one that faces the camera, hence a length of 2.
  EXPECT_EQ(instance.facing->path_length, 2u);
  // The outer offset (5, 0, 0) and the inner offset (0, 0, 2) combine to (5, 0, 2).
  EXPECT_EQ(instance.facing->frame.Translation(), (cgmath::Vector3<double>{5, 0, 2}));
  // The unit-wide sign may turn about the vertical through x 5, y 0.
  ASSERT_TRUE(scene.bounds.has_value());
  // The sign reaches 1 from its axis at x 5, y 0, so a turn can take it to x 4 or to y 1, although
  // it was drawn in the plane y 0. Its height does not change: 2 + 1 = 3.
  EXPECT_NEAR(scene.bounds->min.x, 4, 1e-9);
  EXPECT_NEAR(scene.bounds->max.y, 1, 1e-9);
  EXPECT_NEAR(scene.bounds->max.z, 3, 1e-9);
}

TEST(SceneBuildTest, NewContainerForcesTheOccurrenceWalk) {
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  auto operation = placed.model.BeginOperation("group");
  ASSERT_TRUE(operation.has_value());
  // The new group adds no drawn placement, so the counts below stay the same. A build that looked
  // at the counts alone would miss that the tree has changed.
  ASSERT_TRUE(placed.model.GetRootEntities().AddGroup(*operation).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());

  const drawing::RenderScene second = BuildOrFail(placed.model, &first, &*changes);
  EXPECT_EQ(second.meshes[1], first.meshes[1]);
  EXPECT_FALSE(second.instances.SharesListWith(first.instances));
  ASSERT_EQ(second.instances.size(), first.instances.size());
  // A different material object shows that the placement was walked again and not copied.
  EXPECT_NE(second.instances[1].material, first.instances[1].material);
}

TEST(SceneBuildTest, ContextGrownPastOneMeshIsRebuiltChunkByChunk) {
  model::ModelBuilder builder;
  // Exactly the largest number of faces that still goes into one mesh.
  for (int i = 0; i < 4096; ++i) AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * i, 0, 1)});
  model::Model model = Finish(builder);
  const drawing::RenderScene first = BuildOrFail(model);
  ASSERT_EQ(first.mesh_keys, (std::vector<drawing::MeshKey>{{0, std::nullopt}}));

  auto operation = model.BeginOperation("square");
  ASSERT_TRUE(operation.has_value());
  // Spans x -2 to -1, clear of the first square at x 0, so drawing it adds one face and leaves the
  // others alone.
  const std::vector<cgmath::Point3<double>> square = Square(-2, 0, 1);
  model::FaceFill fill;
  fill.fill = true;
  // The remainder closes the ring: the last corner is joined to the first.
  for (size_t i = 0; i < square.size(); ++i) {
    ASSERT_TRUE(model.GetRootEntities()
                    .AddEdge(*operation, square[i], square[(i + 1) % square.size()], std::nullopt, fill)
                    .has_value());
  }
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // Makes sure that the four edges did close into a face; otherwise the context would not have
  // passed the limit.
  ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 4097u);

  const drawing::RenderScene second = BuildOrFail(model, &first, &*changes);
  ASSERT_GT(second.mesh_keys.size(), 1u);
  for (size_t i = 0; i < second.meshes.size(); ++i) {
    EXPECT_TRUE(second.mesh_keys[i].chunk.has_value());
    // The old single mesh may not appear under any chunk, since it draws the whole former context.
    EXPECT_NE(second.meshes[i], first.meshes[0]);
  }
  EXPECT_EQ(second.stats.triangle_count, 2u * 4097);
}

// The root had no geometry and so no placement. Once it has some, its placement goes in front and
// the nested one moves from index 0 to index 1, and mesh indices, transforms and paths must still
// agree.
TEST(SceneBuildTest, RootGeometryAppearingKeepsTheNestedPlacementsAndTheirPaths) {
  model::ModelBuilder builder;
  const model::ComponentDefinition tile = builder.AddComponentDefinition("tile");
  AddPolygonFace(builder, tile.GetEntities(), {Square(0, 0, 1)});
  const model::ComponentInstance outer = builder.AddComponentInstance(
      builder.RootEntities(), "a", tile, Affine::Translation({5, 0, 0}), std::nullopt, false);
  model::Model model = Finish(builder);
  const drawing::RenderScene first = BuildOrFail(model);
  ASSERT_EQ(first.instances.size(), 1u);

  auto operation = model.BeginOperation("square");
  ASSERT_TRUE(operation.has_value());
  // Spans x -3 to -2, well away from the tile placed at x 5.
  const std::vector<cgmath::Point3<double>> square = Square(-3, 0, 1);
  for (size_t i = 0; i < square.size(); ++i) {
    ASSERT_TRUE(model.GetRootEntities()
                    .AddEdge(*operation, square[i], square[(i + 1) % square.size()], std::nullopt, model::FaceFill{})
                    .has_value());
  }
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());

  const drawing::RenderScene second = BuildOrFail(model, &first, &*changes);
  const drawing::RenderScene fresh = BuildOrFail(model);
  ASSERT_EQ(second.instances.size(), 2u);
  ASSERT_EQ(fresh.instances.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(second.instances[i].mesh_index, fresh.instances[i].mesh_index);
    // Each path is read through its own scene's list. A placement copied without its path data
    // would show up here.
    EXPECT_EQ(PathOf(second, second.instances[i]), PathOf(fresh, fresh.instances[i]));
    EXPECT_EQ(second.instances[i].transform, fresh.instances[i].transform);
  }
  EXPECT_EQ(PathOf(second, second.instances[1]), (std::vector<uint64_t>{outer.GetId().GetValue()}));
  EXPECT_EQ(second.bounds, fresh.bounds);
  EXPECT_EQ(second.stats, fresh.stats);
}

// Two groups, each with contents of its own holding a painted tile; a tile instance is added in the first group's
// contents. The second group's placements are copied (with their material objects), the first group's walked again.
TEST(SceneBuildTest, ContentsEditInOneDefinitionWalksOnlyTheRootContainersReachingIt) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddPolygonFace(builder, root, {Square(0, 0, 1)});
  const model::Material bricks = builder.AddMaterial("bricks", {1, 0, 0, 1}, model::ImageTexture{{1, 2, 3}, 1.0, 1.0});
  const model::ComponentDefinition tile = builder.AddComponentDefinition("tile");
  AddPolygonFace(builder, tile.GetEntities(), {Square(0, 0, 1)});
  std::vector<model::ComponentDefinition> contents;
  // Each pass makes separate contents, so an edit in the first group's definition cannot be
  // reached through the second group.
  for (int i = 0; i < 2; ++i) {
    contents.push_back(builder.AddComponentDefinition(""));
    builder.AddComponentInstance(contents.back().GetEntities(), "", tile, Affine{}, bricks, false);
    builder.AddGroup(root, "", contents.back(), Affine::Translation({10.0 * (i + 1), 0, 0}), std::nullopt, false);
  }
  model::Model model = Finish(builder);
  const drawing::RenderScene first = BuildOrFail(model);
  // The root square and one tile in each group. The contents have no geometry of their own and add
  // no placement.
  ASSERT_EQ(first.instances.size(), 3u);

  auto operation = model.BeginOperation("place");
  ASSERT_TRUE(operation.has_value());
  // The new tile goes into the first group, so that group's placements become two and the second
  // group's moves from index 2 to index 3.
  ASSERT_TRUE(contents[0].GetEntities().AddInstance(*operation, tile, Affine::Translation({0, 3, 0})).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());

  const drawing::RenderScene second = BuildOrFail(model, &first, &*changes);
  const drawing::RenderScene fresh = BuildOrFail(model);
  ASSERT_EQ(second.instances.size(), 4u);
  ASSERT_EQ(fresh.instances.size(), 4u);
  for (size_t i = 0; i < fresh.instances.size(); ++i) {
    SCOPED_TRACE(i);
    const drawing::SceneInstance& a = second.instances[i];
    const drawing::SceneInstance& b = fresh.instances[i];
    EXPECT_EQ(a.mesh_index, b.mesh_index);
    EXPECT_EQ(PathOf(second, a), PathOf(fresh, b));
    EXPECT_EQ(a.transform, b.transform);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.hidden, b.hidden);
    // Only presence is compared, because separate builds make separate material objects. The same
    // object is asked for further down, where the placement was copied.
    EXPECT_EQ(a.material != nullptr, b.material != nullptr);
  }
  // The untouched group's placement is the previous one.
  EXPECT_EQ(second.instances[3].material, first.instances[2].material);
  EXPECT_EQ(second.bounds, fresh.bounds);
  EXPECT_EQ(second.stats, fresh.stats);
  EXPECT_EQ(second.mesh_placements, fresh.mesh_placements);
}

TEST(SceneBuildTest, ModelWithoutStateFails) {
  model::Model model;
  // Moving from the model leaves it without state, which is the invalid input this test needs.
  const model::Model taken = std::move(model);
  const auto scene = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
  ASSERT_FALSE(scene.has_value());
  // The failure comes back as an error value with code 0 and a message.
  EXPECT_EQ(scene.error(), (drawing::SceneError{0, "model is not valid"}));
}

}  // namespace

namespace {

// Compares axis by axis and names the axis, so a failure tells which coordinate is off.
void ExpectNearFloats(const std::array<float, 3>& a, const std::array<float, 3>& b, float tolerance) {
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(a[axis], b[axis], tolerance) << "axis " << axis;
}

// The root's meshes moved whole by a rigid motion are carried, not built again: they must draw what a fresh build
// draws, textures staying on their faces.
TEST(SceneBuildTest, AContextMovedWholeCarriesItsMeshesThroughTheMotion) {
  // One rigid motion and how strictly its result can be compared with a fresh build.
  struct Row {
    const char* name;
    Affine motion;
    bool same_triangles;  // a turn may triangulate a square along its other diagonal
  };
  const Row rows[] = {
      {"translation", Affine::Translation({0.5, -3, 2}), true},
      {"rotation", Affine::Rotation({100, 0, 0}, {0, 0, 1}, 30), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    // 4097 faces plus the painted one put the root over the limit for one mesh, so the motion has
    // to be carried through several chunks.
    for (size_t i = 0; i < 4097; ++i) AddPolygonFace(builder, root, {Square(2.0 * i, 0, 1)});
    const model::Material bricks =
        builder.AddMaterial("bricks", {1, 0, 0, 1}, model::ImageTexture{{1, 2, 3}, 0.3, 0.7});
    // The painted square has a texture with unequal sizes and lies off the grid, so a shifted or
    // swapped texture coordinate would show.
    AddPolygonFace(builder, root, {Square(0.25, 5, 1.5)}, bricks);
    model::Model model = Finish(builder);
    const drawing::RenderScene first = BuildOrFail(model);

    auto operation = model.BeginOperation("move");
    ASSERT_TRUE(operation.has_value());
    const std::vector<model::Face> faces = model.GetRootEntities().GetFaces();
    // All faces are handed over in one call, which is what makes this a motion of the whole
    // context.
    const std::vector<model::DrawingElement> elements(faces.begin(), faces.end());
    ASSERT_TRUE(model.GetRootEntities().TransformEntities(*operation, elements, row.motion).has_value());
    const auto changes = operation->Commit();
    ASSERT_TRUE(changes.has_value());
    // Without a recorded motion the build would take its usual route, and the comparison would say
    // nothing about carried meshes.
    ASSERT_TRUE(changes->GetContextMotion(0).has_value());

    const drawing::RenderScene carried = BuildOrFail(model, &first, &*changes);
    const drawing::RenderScene fresh = BuildOrFail(model);
    ASSERT_EQ(carried.mesh_keys, fresh.mesh_keys);
    for (size_t m = 0; m < fresh.meshes.size(); ++m) {
      SCOPED_TRACE(m);
      const drawing::MeshResource& a = *carried.meshes[m];
      const drawing::MeshResource& b = *fresh.meshes[m];
      // Carried still means a new object: the first scene must keep drawing the old position.
      EXPECT_NE(carried.meshes[m], first.meshes[m]);
      ASSERT_EQ(a.vertices.size(), b.vertices.size());
      ASSERT_EQ(a.edge_vertices.size(), b.edge_vertices.size());
      EXPECT_EQ(a.triangle_count, b.triangle_count);
      ASSERT_EQ(a.ranges.size(), b.ranges.size());
      for (size_t r = 0; r < a.ranges.size(); ++r) {
        EXPECT_EQ(a.ranges[r].kind, b.ranges[r].kind);
        EXPECT_EQ(a.ranges[r].index_count, b.ranges[r].index_count);
        EXPECT_NEAR(cgmath::Distance(a.ranges[r].centre, b.ranges[r].centre), 0, 1e-6);
      }
      // After a turn the index order may differ although the surface is the same. The vertices are
      // compared in both cases.
      if (row.same_triangles) {
        EXPECT_EQ(a.indices, b.indices);
      }
      for (size_t v = 0; v < a.vertices.size(); ++v) {
        // The row reaches x 8193, where neighbouring floats are about 0.001 apart. The tolerance
        // of 0.002 allows about two such steps between moving a stored position and building it at
        // the new place. Normals are short, so theirs can be much tighter.
        ExpectNearFloats(a.vertices[v].position, b.vertices[v].position, 2e-3f);
        ExpectNearFloats(a.vertices[v].normal, b.vertices[v].normal, 1e-6f);
        // Texture coordinates are compared only for vertices that have a material.
        if (a.vertices[v].has_material != 0) {
          EXPECT_NEAR(a.vertices[v].u, b.vertices[v].u, 1e-4);
          EXPECT_NEAR(a.vertices[v].v, b.vertices[v].v, 1e-4);
        }
      }
      for (size_t v = 0; v < a.edge_vertices.size(); ++v) {
        ExpectNearFloats(a.edge_vertices[v].position, b.edge_vertices[v].position, 2e-3f);
      }
      ASSERT_EQ(a.has_bounds, b.has_bounds);
      EXPECT_NEAR(cgmath::Distance(a.bounds.min, b.bounds.min), 0, 2e-3);
      EXPECT_NEAR(cgmath::Distance(a.bounds.max, b.bounds.max), 0, 2e-3);
      // The corners and offsets used here are exact in binary, so adding the offset before or
      // after taking the box gives the same numbers. A turn involves rounding and gets the
      // tolerance above.
      if (row.same_triangles) {
        EXPECT_EQ(a.bounds, b.bounds) << "a translation keeps the box exact";
      }
    }
  }
}

TEST(SceneBuildTest, AnUnpaintedDefinitionMovedWholeIsBuiltAgain) {
  // Its bare faces take a painting instance's texture where they now lie, which carried meshes would not show.
  PlacedModel placed;
  const drawing::RenderScene first = BuildOrFail(placed.model);
  const model::Entities tile = placed.painted.GetDefinition().GetEntities();
  // The whole tile is moved, as in the test before it. The difference is that its faces have no
  // paint and two of its placements supply some.
  auto operation = placed.model.BeginOperation("move");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::Face> faces = tile.GetFaces();
  const std::vector<model::DrawingElement> elements(faces.begin(), faces.end());
  ASSERT_TRUE(tile.TransformEntities(*operation, elements, Affine::Translation({0.5, 0.25, 0})).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // Confirms that the motion was recorded, so the build had the choice of carrying the meshes.
  ASSERT_TRUE(changes->GetContextMotion(tile.GetContext()).has_value());
  const drawing::RenderScene carried = BuildOrFail(placed.model, &first, &*changes);
  const drawing::RenderScene fresh = BuildOrFail(placed.model);
  ASSERT_EQ(carried.meshes.size(), fresh.meshes.size());
  for (size_t m = 0; m < fresh.meshes.size(); ++m) {
    // Exact equality, texture coordinates included, with no tolerance for a carried result.
    EXPECT_EQ(carried.meshes[m]->vertices, fresh.meshes[m]->vertices) << m;
    EXPECT_EQ(carried.meshes[m]->edge_vertices, fresh.meshes[m]->edge_vertices) << m;
  }
}

}  // namespace

namespace {

// Compares contents, not pointers, and without tolerance, so both scenes have to come from the
// same construction. The size check returns from this helper only; the calling test goes on after
// it.
void ExpectSameMeshes(const drawing::RenderScene& built, const drawing::RenderScene& fresh) {
  ASSERT_EQ(built.meshes.size(), fresh.meshes.size());
  for (size_t m = 0; m < fresh.meshes.size(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(built.meshes[m]->vertices, fresh.meshes[m]->vertices);
    EXPECT_EQ(built.meshes[m]->indices, fresh.meshes[m]->indices);
    EXPECT_EQ(built.meshes[m]->ranges, fresh.meshes[m]->ranges);
    EXPECT_EQ(built.meshes[m]->edge_vertices, fresh.meshes[m]->edge_vertices);
    EXPECT_EQ(built.meshes[m]->soft_edge_vertices, fresh.meshes[m]->soft_edge_vertices);
  }
}

// Two edits in a row, each built from the scene before, so a wrong result kept from the first edit
// would also spoil the second.
TEST(SceneBuildTest, EditsInASmallContextMatchAFreshBuildWhereTheyReachNeighbours) {
  model::ModelBuilder builder;
  for (int i = 0; i < 4; ++i) AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * i, 0, 1)});
  model::Model model = Finish(builder);
  const model::Entities root = model.GetRootEntities();
  const drawing::RenderScene first = BuildOrFail(model);

  // A diagonal splits the first square; its halves share the diagonal's ends.
  auto operation = model.BeginOperation("Line");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(root.AddEdge(*operation, {0, 0, 0}, {1, 1, 0}, std::nullopt, model::FaceFill{}).has_value());
  const auto split = operation->Commit();
  ASSERT_TRUE(split.has_value());
  const drawing::RenderScene second = BuildOrFail(model, &first, &*split);
  // The four squares have become five faces, one of them split in two. This makes sure that there
  // are halves to lift.
  ASSERT_EQ(root.GetFaces().size(), 5u);
  ExpectSameMeshes(second, BuildOrFail(model));

  // Lifting one half bends the other, which the move did not name.
  const std::vector<model::Face> faces = root.GetFaces();
  // The halves are the only faces with three edges; the untouched squares have four.
  const auto half =
      std::ranges::find_if(faces, [](const model::Face& f) { return f.GetLoops().front().GetEdgeUses().size() == 3; });
  ASSERT_NE(half, faces.end());
  // The shared ends (0, 0, 0) and (1, 1, 0) rise to z 1, while the other half's third corner stays
  // at z 0. That half has to be built again although its id was not the one moved.
  const model::ModelChangeSet lifted = MoveFace(model, root, *half, {0, 0, 1});
  const drawing::RenderScene third = BuildOrFail(model, &second, &lifted);
  ExpectSameMeshes(third, BuildOrFail(model));
}

TEST(SceneBuildTest, ABuildStoppedWhileAFaceTriangulatesFailsAndKeepsNothing) {
  model::ModelBuilder builder;
  // A comb with this many teeth makes one face that takes long to triangulate, so the stop falls
  // within a single face and not between two. The square is a second face that the edit does not
  // touch.
  AddPolygonFace(builder, builder.RootEntities(), {Comb(3000)});
  AddPolygonFace(builder, builder.RootEntities(), {Square(-5, 0, 1)});
  model::Model model = Finish(builder);
  const model::Entities root = model.GetRootEntities();
  const drawing::RenderScene first = BuildOrFail(model);
  const std::vector<model::Face> faces = root.GetFaces();
  // The comb has by far the most edges, so the largest count finds it whatever the order of the
  // faces.
  const auto comb = std::ranges::max_element(
      faces, {}, [](const model::Face& f) { return f.GetLoops().front().GetEdgeUses().size(); });
  const model::ModelChangeSet lifted = MoveFace(model, root, *comb, {0, 0, 1});

  // The limit has to be shorter than the triangulation of the comb on the machine running the
  // test, or the build finishes and the check below fails.
  const auto stopped = model::test::CallStoppedAfter(
      std::chrono::milliseconds(20), [&] { return drawing::BuildRenderScene(model, &first, &lifted, nullptr); });
  ASSERT_FALSE(stopped.has_value()) << "built before its stop: give the comb more teeth";
  // The code tells a stopped build from a failed one, such as the invalid model above with its
  // code 0.
  EXPECT_EQ(stopped.error().code, drawing::SceneError::kStopped);
  // The stopped build left the earlier scene's triangulations as they were: building again from it gives the whole
  // comb, not the part triangulated before the stop.
  ExpectSameMeshes(BuildOrFail(model, &first, &lifted), BuildOrFail(model));
}

}  // namespace
