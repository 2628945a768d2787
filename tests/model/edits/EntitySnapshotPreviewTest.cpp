// Tests of a snapshot's preview: the segments of each kind of element, which definition an instance shows, runs
// of instances that face the camera, whether anything is drawable at all, and a large preview's limit and boxes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/EntitySnapshot.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"

namespace model::snapshot_preview_test {

using test::P3;
using Affine = cgmath::Affine3<double>;
using Points = std::vector<P3>;

// Builds models with a `ModelBuilder`, captures part of them and checks the preview a snapshot
// gives for a destination model and a placement. Preview points come in pairs, one pair for each
// segment, and a run marks the half-open range of points that belongs to a camera-facing instance.
// The small scenes compare against points worked out by hand. The larger ones have no such list:
// there the points serve as the reference for the boxes, which the snapshot computes by a separate
// call. The point limit is checked against the unlimited result in the same way.
const Affine kAside = Affine::Translation({10, 0, 0});

// Makes two new vertices for each call, so segments that meet at a position still share no vertex.
Edge AddSegment(ModelBuilder& builder, const Entities& context, const P3& start, const P3& end) {
  return builder.AddEdge(context, builder.AddVertex(context, start), builder.AddVertex(context, end), std::nullopt,
                         false, false, false);
}

Text AddScreenText(ModelBuilder& builder, const Entities& context) {
  // The 2D point is what makes this a text on the screen; texts with a leader pass `std::nullopt`
  // in that place. The preview gives no points for it.
  return builder.AddText(context, "Title", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{0.1, 0.1}, false, TextStyle{});
}

EntitySnapshot CaptureFrom(const Model& model, const std::vector<DrawingElement>& selection) {
  auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), selection);
  EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
  return *snapshot;
}

// One element of each kind in the root, and containers whose contents draw nothing.
struct Elements {
  // The model is kept beside the handles because an `Entities` does not keep its model alive: its
  // state has to be locked, and one test previews into a model that is gone.
  Model model;
  Edge edge;
  Face face;
  Guide guide;
  Text text;
  Text screen_text;
  LinearDimension dimension;
  SectionPlane plane;
  Group group_of_screen_text;
  ComponentInstance instance_of_screen_text;
};

Elements MakeElements() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // The group and the instance get a definition each, both holding nothing but a screen text, so
  // that neither container has anything to draw.
  const ComponentDefinition titled = builder.AddComponentDefinition("Titled");
  AddScreenText(builder, titled.GetEntities());
  const ComponentDefinition titled_group = builder.AddComponentDefinition("Titled group");
  AddScreenText(builder, titled_group.GetEntities());
  // Placed at z = 5, clear of the face at z = 0, so the edge does not share a position with the
  // face's own edges.
  const Edge edge = AddSegment(builder, root, {0, 0, 5}, {1, 0, 5});
  const Face face = test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)});
  const Guide guide = builder.AddGuide(root, {2, 2, 0}, {1, 0, 0}, false);
  const Text text = builder.AddText(root, "Note", {3, 0, 0}, {0, 1, 0}, std::nullopt, false, TextStyle{});
  const Text screen_text = AddScreenText(builder, root);
  const LinearDimension dimension = builder.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, "", false);
  const SectionPlane plane = builder.AddSectionPlane(root, {0, 0, 4}, {0, 0, 1}, "Cut", "A", false, false);
  const Group group = builder.AddGroup(root, "Titled", titled_group, Affine(), std::nullopt, false);
  const ComponentInstance instance =
      builder.AddComponentInstance(root, "Titled", titled, Affine(), std::nullopt, false);
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  // The handles were made by the builder before `Build`; the tests use them for capturing from the
  // finished model, even after it has been moved into this struct.
  return {std::move(*model), edge, face, guide, text, screen_text, dimension, plane, group, instance};
}

TEST(SnapshotPreview, EachKindOfElementGivesItsSegmentsUnderThePlacement) {
  const Elements scene = MakeElements();
  // Each expected list is the element's own geometry with x raised by 10. The face gives its four
  // edges as 8 points, corners repeated. A guide or section plane gives one position twice, a
  // segment of no length. The dimension gives 6 points: the measured ends 0 and 1, each joined to
  // the line at y = -1, and then that line itself.
  const struct {
    std::string name;
    DrawingElement element;
    Points expected;
  } rows[] = {
      {"an edge", scene.edge, {{10, 0, 5}, {11, 0, 5}}},
      {"a face by its edges",
       scene.face,
       {{10, 0, 0}, {11, 0, 0}, {11, 0, 0}, {11, 1, 0}, {11, 1, 0}, {10, 1, 0}, {10, 1, 0}, {10, 0, 0}}},
      {"a guide as a point", scene.guide, {{12, 2, 0}, {12, 2, 0}}},
      {"a text along its leader", scene.text, {{13, 0, 0}, {13, 1, 0}}},
      {"a text on the screen", scene.screen_text, {}},
      {"a dimension's extension and dimension lines",
       scene.dimension,
       {{10, 0, 0}, {10, -1, 0}, {11, 0, 0}, {11, -1, 0}, {10, -1, 0}, {11, -1, 0}}},
      {"a section plane as a point", scene.plane, {{10, 0, 4}, {10, 0, 4}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Capturing one element at a time ties the whole point list to that element, so a stray
    // segment from anywhere else would show up.
    const EntitySnapshot snapshot = CaptureFrom(scene.model, {row.element});
    EXPECT_EQ(snapshot.GetPreviewPoints(scene.model.GetRootEntities(), kAside), row.expected);
  }
}

TEST(SnapshotPreview, AnythingDrawableIsEnoughAndScreenTextsAreNothing) {
  const Elements scene = MakeElements();
  // One drawable element is enough for true, whatever else is selected. Containers are judged by
  // their contents, so a group and an instance that hold just screen texts count as nothing.
  const struct {
    std::string name;
    std::vector<DrawingElement> selection;
    bool drawable;
  } rows[] = {
      {"screen text only", {scene.screen_text}, false},
      {"containers of screen text", {scene.group_of_screen_text, scene.instance_of_screen_text}, false},
      {"screen text and an edge", {scene.screen_text, scene.edge}, true},
      {"a guide", {scene.guide}, true},
      {"a dimension", {scene.dimension}, true},
      {"a section plane", {scene.plane}, true},
      {"a text with a leader", {scene.text}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const EntitySnapshot snapshot = CaptureFrom(scene.model, row.selection);
    EXPECT_EQ(snapshot.HasPreviewGeometry(scene.model.GetRootEntities()), row.drawable);
  }
}

// An instance shows its definition as the destination model has it when a paste there would reuse it, else as
// it was captured.
TEST(SnapshotPreview, AnInstanceShowsTheDefinitionAPasteWouldUse) {
  ModelBuilder builder;
  const ComponentDefinition part = builder.AddComponentDefinition("Part");
  AddSegment(builder, part.GetEntities(), {0, 0, 0}, {1, 0, 0});
  const ComponentInstance instance = builder.AddComponentInstance(builder.RootEntities(), "Part", part,
                                                                  Affine::Translation({5, 0, 0}), std::nullopt, false);
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value()) << source.error().message;
  // The capture happens before the second segment is drawn, so the snapshot itself knows a single
  // segment. Moving this below `add_segment` would make the captured and the live definition equal
  // and the test meaningless.
  const EntitySnapshot snapshot = CaptureFrom(*source, {instance});

  // A second segment, drawn after the capture, in the definition itself and in the copy another model got.
  const auto add_segment = [](Model& model, uint64_t context) {
    test::CommitEdit(model, "Draw", [&](test::MutationWriter& writer) {
      test::WriteEdge(writer, test::WriteVertex(writer, {0, 1, 0}, context),
                      test::WriteVertex(writer, {0, 2, 0}, context), context);
    });
    test::ExpectValidModel(model);
  };
  add_segment(*source, part.GetEntities().GetContext());
  Model pasted_into;
  {
    // The inner block ends the life of the operation before `add_segment` makes its own edit of
    // the same model.
    auto operation = pasted_into.BeginOperation("Paste");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(pasted_into.GetRootEntities().PasteEntities(*operation, snapshot, Affine()).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }
  ASSERT_EQ(snapshot.GetPastedContexts(pasted_into).size(), 1u);
  // The second half of a pasted pair is the context in the destination, so this draws in the copy
  // the paste made and leaves the source's definition alone.
  add_segment(pasted_into, snapshot.GetPastedContexts(pasted_into)[0].second);
  Model never_pasted_into;
  // The temporary model dies when the lambda returns, leaving an `Entities` whose model no longer
  // exists. The preview must then fall back to the captured content.
  const Entities gone = [] { return Model().GetRootEntities(); }();

  const Points captured{{15, 0, 0}, {16, 0, 0}};
  // The first pair is the captured segment and the second the one drawn later, so a preview with 4
  // points proves that the live definition was used, and one with 2 that the captured one was.
  const Points current{{15, 0, 0}, {16, 0, 0}, {15, 1, 0}, {15, 2, 0}};
  const struct {
    std::string name;
    Entities destination;
    Points expected;
  } rows[] = {
      {"the source model", source->GetRootEntities(), current},
      {"a model with a remembered copy", pasted_into.GetRootEntities(), current},
      {"a model never pasted into", never_pasted_into.GetRootEntities(), captured},
      {"a model that is gone", gone, captured},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(snapshot.GetPreviewPoints(row.destination, kAside), row.expected);
  }
}

// A top-level instance that faces the camera is one run, with an instance inside it that faces the camera too;
// an instance inside a group is a run of its own.
TEST(SnapshotPreview, InstancesFacingTheCameraBecomeRuns) {
  ModelBuilder builder;
  const ComponentDefinition inner = builder.AddComponentDefinition("Inner");
  builder.SetDefinitionFacingCamera(inner, true);
  AddSegment(builder, inner.GetEntities(), {0, 0, 0}, {0, 1, 0});
  const ComponentDefinition facing = builder.AddComponentDefinition("Facing");
  builder.SetDefinitionFacingCamera(facing, true);
  AddSegment(builder, facing.GetEntities(), {0, 0, 0}, {1, 0, 0});
  // "Inner" faces the camera too, but each time it sits inside a "Facing" instance, so its two
  // points fall into the enclosing run and it opens none of its own.
  builder.AddComponentInstance(facing.GetEntities(), "Inner", inner, Affine::Translation({0, 0, 3}), std::nullopt,
                               false);
  const ComponentDefinition holder = builder.AddComponentDefinition("Holder");
  builder.AddComponentInstance(holder.GetEntities(), "Facing", facing, Affine::Translation({0, 2, 0}), std::nullopt,
                               false);
  const Entities root = builder.RootEntities();
  const ComponentInstance top =
      builder.AddComponentInstance(root, "Facing", facing, Affine::Translation({1, 0, 0}), std::nullopt, false);
  const Group group = builder.AddGroup(root, "Holder", holder, Affine::Translation({0, 0, 7}), std::nullopt, false);
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value()) << source.error().message;
  const EntitySnapshot snapshot = CaptureFrom(*source, {top, group});

  // The first four points come from the top instance at x = 10 + 1, with the inner segment raised
  // by 3. The other four go through the group at z = 7 and the instance at y = 2, with the inner
  // segment at z = 7 + 3 = 10.
  const Points expected{{11, 0, 0}, {12, 0, 0}, {11, 0, 3},  {11, 1, 3},
                        {10, 2, 7}, {11, 2, 7}, {10, 2, 10}, {10, 3, 10}};
  Model other;
  // Over the source model the instances show their live definitions, over another model the captured ones.
  for (const Entities& destination : {source->GetRootEntities(), other.GetRootEntities()}) {
    SCOPED_TRACE(destination.GetState().lock() == source->GetState() ? "source model" : "other model");
    // Declared inside the loop so that each destination starts with an empty list.
    std::vector<EntitySnapshot::FacingRun> runs;
    EXPECT_EQ(snapshot.GetPreviewPoints(destination, kAside, &runs), expected);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].begin, 0u);
    EXPECT_EQ(runs[0].end, 4u);
    // A run carries the full placement of its outermost facing instance: the aside of 10 combined
    // with the instance's own 1.
    EXPECT_EQ(runs[0].transform, Affine::Translation({11, 0, 0}));
    EXPECT_EQ(runs[1].begin, 4u);
    EXPECT_EQ(runs[1].end, 8u);
    // Here the group's placement is part of the transform as well: 10 from the aside, 2 from the
    // instance and 7 from the group.
    EXPECT_EQ(runs[1].transform, Affine::Translation({10, 2, 7}));
    // Asking for runs is optional and must not change the points or their order.
    EXPECT_EQ(snapshot.GetPreviewPoints(destination, kAside), expected);
  }
}

// Two instances that face the camera, one holding nothing drawable, beside a loose edge and a guide.
struct FacingScene {
  Model model;
  std::vector<DrawingElement> selection;
};

// Gives 12 preview points: 2 for the edge, 4 for each of the two signs, none for the title and 2
// for the guide. The limit test depends on this total, so adding an element here changes its
// numbers.
FacingScene MakeFacingScene() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition sign = builder.AddComponentDefinition("Sign");
  builder.SetDefinitionFacingCamera(sign, true);
  AddSegment(builder, sign.GetEntities(), {0, 0, 0}, {1, 0, 2});
  AddSegment(builder, sign.GetEntities(), {0, 0, 0}, {-1, 0, 1});
  const ComponentDefinition title = builder.AddComponentDefinition("Title");
  builder.SetDefinitionFacingCamera(title, true);
  AddScreenText(builder, title.GetEntities());
  std::vector<DrawingElement> selection;
  selection.push_back(AddSegment(builder, root, {-3, 1, 0}, {4, 2, 1}));
  selection.push_back(
      builder.AddComponentInstance(root, "Sign", sign, Affine::Translation({2, 5, 0}), std::nullopt, false));
  selection.push_back(
      builder.AddComponentInstance(root, "Title", title, Affine::Translation({9, 9, 9}), std::nullopt, false));
  selection.push_back(
      builder.AddComponentInstance(root, "Sign", sign, Affine::Translation({-4, 0, 3}), std::nullopt, false));
  selection.push_back(builder.AddGuide(root, {0, -6, 0}, {1, 0, 0}, false));
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), std::move(selection)};
}

cgmath::BBox3<double> BoxOf(const Points& points, uint64_t begin, uint64_t end) {
  // `end` is exclusive, and an empty range gives a box that was never grown.
  cgmath::BBox3<double> box;
  for (uint64_t i = begin; i < end; ++i) box.Grow(points[i]);
  return box;
}

// `segments` segments in a definition placed at the root, by a camera-facing instance or with camera-facing signs
// among its segments: a member list long enough to be walked in parts side by side.
FacingScene MakeLongScene(int segments, bool facing_holder) {
  ModelBuilder builder;
  const ComponentDefinition sign = builder.AddComponentDefinition("Sign");
  builder.SetDefinitionFacingCamera(sign, true);
  AddSegment(builder, sign.GetEntities(), {0, 0, 0}, {1, 0, 2});
  const ComponentDefinition yard = builder.AddComponentDefinition("Yard");
  // With a facing holder the whole yard is one run. Otherwise the yard belongs to no run and the
  // signs placed inside it are the runs.
  builder.SetDefinitionFacingCamera(yard, facing_holder);
  const Entities contents = yard.GetEntities();
  for (int i = 0; i < segments; ++i) {
    // Rises from 0 towards 1 without reaching it, so the segments drift steadily and the extremes
    // of the box do not all lie in one stretch of the list.
    const double t = static_cast<double>(i) / segments;
    AddSegment(builder, contents, {t * 7, -t * 3, t * t}, {t * 7 + 0.5, 2 - t, -t});
    // Spreads the signs over the list. For 70,000 segments the test is i % 23333 == 11666, true at
    // 11666, 34999 and 58332, hence the 3 runs expected later. `segments` must be at least 3 here,
    // or the remainder would be taken by zero.
    if (!facing_holder && i % (segments / 3) == segments / 6) {
      builder.AddComponentInstance(contents, "Sign", sign, Affine::Translation({t * 9, t * 4 - 5, 1}), std::nullopt,
                                   false);
    }
  }
  std::vector<DrawingElement> selection;
  selection.push_back(builder.AddComponentInstance(builder.RootEntities(), "Yard", yard, Affine::Translation({1, 2, 3}),
                                                   std::nullopt, false));
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), std::move(selection)};
}

// Definitions placed many times, each through several paths, so that boxes come from each definition's contents
// visited once: a solid of segments with points inside it and annotations, and a flat grid, placed directly, nested
// two and three levels deep, rotated, scaled unevenly and mirrored, and inside camera-facing signs.
FacingScene MakeRepeatedScene() {
  // Rotated and unevenly scaled placements matter because a box cannot simply be carried along: a
  // segment from (0, 0) to (1, 1) turned by 45 degrees has no width, while its turned box is about
  // 1.41 wide. Boxes must therefore follow from the points themselves.
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const ComponentDefinition post = builder.AddComponentDefinition("Post");
  const Entities post_contents = post.GetEntities();
  const P3 corners[] = {{0, 0, 0}, {2, 0.3, 0.1}, {0.4, 1.7, -0.2}, {0.3, 0.2, 3}, {1.9, 1.6, 2.2}};
  // The remainder joins the last corner back to the first, so five corners give a closed ring of
  // five segments.
  for (size_t i = 0; i < std::size(corners); ++i) {
    AddSegment(builder, post_contents, corners[i], corners[(i + 1) % std::size(corners)]);
  }
  AddSegment(builder, post_contents, {0.7, 0.6, 0.8}, {1.1, 0.8, 1.3});
  // The leader ends at x = 0.5 - 1.5 = -1, beyond the corners, whose smallest x is 0. The
  // dimension below likewise reaches y = -0.8. A box made from the edges alone would be too small.
  builder.AddText(post_contents, "Tag", {0.5, 0.5, 0.5}, {-1.5, 0.2, 0.7}, std::nullopt, false, TextStyle{});
  builder.AddLinearDimension(post_contents, {0, 0, 0}, {2, 0.3, 0.1}, {0.1, -0.8, 0.2}, "", false);
  const ComponentDefinition grid = builder.AddComponentDefinition("Grid");
  // Five lines in each direction, 0.5 apart, cover a 2 x 2 square with every point at z = 0, so
  // the box of the grid's own contents has no height.
  for (int i = 0; i <= 4; ++i) {
    AddSegment(builder, grid.GetEntities(), {i * 0.5, 0, 0}, {i * 0.5, 2, 0});
    AddSegment(builder, grid.GetEntities(), {0, i * 0.5, 0}, {2, i * 0.5, 0});
  }
  const ComponentDefinition sign = builder.AddComponentDefinition("Sign");
  builder.SetDefinitionFacingCamera(sign, true);
  // The sign has no segment of its own: what its runs enclose comes wholly from this nested post.
  builder.AddComponentInstance(sign.GetEntities(), "Post", post,
                               Affine::Rotation({0, 0, 0}, {1, 0, 0}, 35).Compose(Affine::Scaling(0.5, 0.5, 0.5)),
                               std::nullopt, false);
  const ComponentDefinition bay = builder.AddComponentDefinition("Bay");
  const Entities bay_contents = bay.GetEntities();
  builder.AddComponentInstance(bay_contents, "Post", post,
                               Affine::Translation({3, 1, 0})
                                   .Compose(Affine::Rotation({0, 0, 0}, {0, 0, 1}, 30))
                                   .Compose(Affine::Scaling(2, 0.5, 1.5)),
                               std::nullopt, false);
  builder.AddComponentInstance(bay_contents, "Post", post,
                               Affine::Rotation({1, 1, 0}, {1, 2, 3}, -50).Compose(Affine::Scaling(-1, 1, 1)),
                               std::nullopt, false);
  builder.AddComponentInstance(bay_contents, "Grid", grid, Affine::Rotation({0, 0, 0}, {0, 1, 1}, 20), std::nullopt,
                               false);
  builder.AddComponentInstance(bay_contents, "Sign", sign, Affine::Translation({-2, 4, 1}), std::nullopt, false);
  AddSegment(builder, bay_contents, {-1, -1, 0}, {5, 3, 0.5});
  const ComponentDefinition block = builder.AddComponentDefinition("Block");
  // Adds a further level: the sign's post is reached here through block, bay and sign, under a
  // placement that also mirrors y and doubles it.
  builder.AddComponentInstance(block.GetEntities(), "Bay", bay,
                               Affine::Rotation({0, 0, 0}, {0, 0, 1}, 75).Compose(Affine::Scaling(1, -2, 1)),
                               std::nullopt, false);
  std::vector<DrawingElement> selection;
  selection.push_back(builder.AddComponentInstance(root, "Post", post, Affine::Rotation({0, 0, 0}, {1, 1, 1}, 40),
                                                   std::nullopt, false));
  // With signs inside camera-facing runs, this scene yields 4 of them: one in each of the two
  // bays, the sign placed directly, and the one in the block's bay.
  selection.push_back(
      builder.AddComponentInstance(root, "Bay", bay, Affine::Translation({20, 0, 0}), std::nullopt, false));
  selection.push_back(builder.AddComponentInstance(
      root, "Bay", bay, Affine::Rotation({5, 5, 5}, {0, 1, 0}, 110).Compose(Affine::Scaling(1, 1, -1)), std::nullopt,
      false));
  selection.push_back(
      builder.AddComponentInstance(root, "Sign", sign, Affine::Translation({0, -9, 2}), std::nullopt, false));
  selection.push_back(builder.AddGroup(
      root, "Block", block, Affine::Translation({-30, 4, 0}).Compose(Affine::Rotation({0, 0, 0}, {1, 0, 1}, 15)),
      std::nullopt, false));
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return {std::move(*model), std::move(selection)};
}

// A large preview is drawn as boxes: each run's box, the box of the points outside the runs, and the box of every
// point with the runs turned must be those of the points the preview would give, however the walk splits.
TEST(SnapshotPreview, PreviewBoxesAreTheBoxesOfItsPoints) {
  const Affine quarter_turn = Affine::Rotation({0, 0, 0}, {0, 0, 1}, 90);
  // The turn is built from each run's own placement, so runs placed differently turn differently.
  // Passing the wrong transform to one of them would show in `turned_all`.
  const EntitySnapshot::RunTurn turn = [&](const Affine& placed) {
    return placed.Compose(quarter_turn).Compose(placed.Inverse());
  };
  const FacingScene small = MakeFacingScene();
  const FacingScene signs_in_parts = MakeLongScene(70'000, false);
  const FacingScene parts_in_a_run = MakeLongScene(70'000, true);
  const FacingScene repeated = MakeRepeatedScene();
  const struct {
    std::string name;
    // A reference, so rows share the scenes built above, two of which hold 70,000 segments. The
    // scenes must outlive the table.
    const FacingScene& scene;
    EntitySnapshot::RunTurn turn;
    size_t runs;
    // Rows that leave this false preview into an empty model, which makes the snapshot use its
    // captured definitions.
    bool over_source = false;  // instances show the source model's live definitions
  } rows[] = {
      {"runs turned", small, turn, 2},
      {"no runs", small, {}, 0},
      {"runs inside a list walked in parts", signs_in_parts, turn, 3},
      {"a list walked in parts inside a run", parts_in_a_run, turn, 1},
      {"definitions placed through many paths", repeated, turn, 4},
      {"definitions placed through many paths, no runs", repeated, {}, 0},
      {"live definitions placed through many paths", repeated, turn, 4, true},
      {"live definitions placed through many paths, no runs", repeated, {}, 0, true},
  };
  const Model elsewhere;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Entities destination = (row.over_source ? row.scene.model : elsewhere).GetRootEntities();
    const EntitySnapshot snapshot = CaptureFrom(row.scene.model, row.scene.selection);
    std::vector<EntitySnapshot::FacingRun> runs;
    // Without a turn no runs are requested, so `runs` stays empty and every point below counts as
    // lying outside them.
    const Points points = snapshot.GetPreviewPoints(destination, kAside, row.turn ? &runs : nullptr);
    const EntitySnapshot::PreviewBoxes boxes = snapshot.GetPreviewBoxes(destination, kAside, row.turn);

    std::vector<bool> in_run(points.size(), false);
    cgmath::BBox3<double> turned_all;
    std::vector<EntitySnapshot::PreviewBoxes::Run> expected_runs;
    for (const EntitySnapshot::FacingRun& run : runs) {
      const Affine run_turn = row.turn(run.transform);
      for (uint64_t i = run.begin; i < run.end; ++i) {
        in_run[i] = true;
        // Points in a run enter this box turned, while points outside enter it as they are in the
        // second loop. With no runs it ends up equal to `rest`.
        turned_all.Grow(run_turn.TransformPoint(points[i]));
      }
      // A run without points, such as an instance holding nothing but a screen text would give,
      // must have no counterpart among the boxes.
      if (run.begin < run.end) expected_runs.push_back({BoxOf(points, run.begin, run.end), run.transform});
    }
    cgmath::BBox3<double> rest;
    bool any_rest = false;
    for (size_t i = 0; i < points.size(); ++i) {
      if (in_run[i]) continue;
      rest.Grow(points[i]);
      turned_all.Grow(points[i]);
      any_rest = true;
    }
    // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(boxes.runs.size(), expected_runs.size());
    EXPECT_EQ(boxes.runs.size(), row.runs) << "an instance of nothing drawable makes no run";
    for (size_t i = 0; i < expected_runs.size(); ++i) {
      EXPECT_EQ(boxes.runs[i].box, expected_runs[i].box);
      EXPECT_EQ(boxes.runs[i].transform, expected_runs[i].transform);
    }
    // Without any point outside the runs there must be no box at all, not an empty one; this is
    // the case when the facing yard is the whole selection.
    ASSERT_EQ(boxes.rest.has_value(), any_rest);
    if (any_rest) {
      EXPECT_EQ(*boxes.rest, rest);
    }
    EXPECT_EQ(boxes.turned_all, turned_all);
  }
}

TEST(SnapshotPreview, PointsUpToALimitAreAllThePointsOrNone) {
  const FacingScene scene = MakeFacingScene();
  const EntitySnapshot snapshot = CaptureFrom(scene.model, scene.selection);
  const Entities destination = scene.model.GetRootEntities();
  std::vector<EntitySnapshot::FacingRun> all_runs;
  const Points all = snapshot.GetPreviewPoints(destination, kAside, &all_runs);
  // Fixes the total the table's limits are chosen around. It counts points, not segments, of which
  // there are 6.
  ASSERT_EQ(all.size(), 12u);
  const struct {
    std::string name;
    // The limit is inclusive: 12 still gives the preview, and 11 gives nothing at all, not the
    // first 11 points.
    uint64_t limit;
    bool given;
  } rows[] = {
      {"well above", 100, true},
      {"at the limit", 12, true},
      {"one short", 11, false},
      {"none allowed", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<EntitySnapshot::FacingRun> runs;
    const std::optional<Points> points = snapshot.GetPreviewPointsUpTo(destination, kAside, row.limit, &runs);
    ASSERT_EQ(points.has_value(), row.given);
    // A refused row ends here; points and runs are compared just when the points were given.
    if (!points) continue;
    EXPECT_EQ(*points, all);
    // The runs must match those of the unlimited call too, as their ranges index into the same
    // points.
    ASSERT_EQ(runs.size(), all_runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].begin, all_runs[i].begin);
      EXPECT_EQ(runs[i].end, all_runs[i].end);
    }
  }
}

}  // namespace model::snapshot_preview_test
