// Tests of the solid booleans on boxes: results, the faces they keep and turn, and refusals that change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "SolidScenes.h"
#include "core/detail/ModelState.h"
#include "model/Edge.h"
#include "model/SolidBooleans.h"
#include "model/Vertex.h"
#include "solids/detail/SolidCombination.h"

namespace model {
namespace {

using test::Affine;
using test::P3;
using test::V3;

// Runs the solid calls (union, subtract, intersect, split, outer shell, trim, modify) on small
// axis-parallel boxes and checks what they leave in the model. A test adds boxes as groups to a
// scene, builds the Model, opens an operation and hands it to the call with the group handles
// taken while building. Those handles still refer to the built model, so IsValid tells consumed
// operands from surviving ones. Results are judged by volumes, counts and normals worked out by
// hand, and refusals by snapshots of the model state. Volumes and plane positions are compared
// within this tolerance, since they come from floating-point sums.
constexpr double kTolerance = 1e-9;

// The faces of a context whose interior lies in the plane coordinate[axis] = value, with their normals.
std::vector<V3> NormalsInPlane(const Entities& context, int axis, double value) {
  // One entry is collected per matching face, so comparing the list with a single normal checks
  // both that the plane holds exactly one face and which way that face points.
  std::vector<V3> normals;
  for (const Face& face : context.GetFaces()) {
    const auto loops = face.LoopPolygons({});
    // Only the first loop is tested: a planar face with all of that loop in the plane has its
    // holes there too. A face that merely touches the plane along an edge fails, because its other
    // points lie off it.
    const bool in_plane = std::ranges::all_of(loops.front(), [&](const P3& p) {
      const double c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
      return std::abs(c - value) <= kTolerance;
    });
    if (in_plane) normals.push_back(*face.GetNormal());
  }
  return normals;
}

// Counts the groups placed directly in the root context, not those nested in another group's
// definition. A call that consumes its operands and gives one result therefore brings the count to
// 1 in a scene that held nothing else.
size_t GroupCount(const Model& model) {
  return model.GetRootEntities().GetGroups().size();
}

// The cubes meet in the plane x = 1. Dropping just the shared face would leave 5 + 5 = 10 faces,
// 20 edges and 12 vertices, with a seam round the middle. Merging the four pairs of coplanar sides
// removes the seam's 4 edges and 4 vertices and leaves a plain box's 6, 12 and 8.
TEST(SolidBooleansTest, CubesSharingAFaceUniteWithoutSeams) {
  test::SolidSceneBuilder scene;
  const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
  const Group b = scene.AddBox({1, 0, 0}, {2, 1, 1});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Union");
  const std::vector<DrawingElement> solids{a, b};
  auto united = UnionSolids(model.GetRootEntities(), *operation, solids);
  ASSERT_TRUE(united.has_value()) << united.error().message;
  test::ExpectValidModel(model);
  const Entities contents = test::ContentsOf(*united);
  EXPECT_NEAR(test::VolumeOf(*united), 2.0, kTolerance);
  // One box: the shared face is gone and the long sides are single faces.
  EXPECT_EQ(contents.GetFaces().size(), 6u);
  EXPECT_EQ(contents.GetEdges().size(), 12u);
  EXPECT_EQ(contents.GetVertices().size(), 8u);
  // The operands are already gone while the operation is still open; their erasure does not wait
  // for the commit below.
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(GroupCount(model), 1u);
  EXPECT_TRUE(operation->Commit().has_value());
}

TEST(SolidBooleansTest, ResultsOfEachModeOnOverlappingCubes) {
  // The second cube overlaps the first's corner by half its side on every axis.
  struct Row {
    const char* name;
    SolidBooleanMode mode;
    // The shared corner measures 0.5 * 0.5 * 0.5 = 0.125. The union counts it once instead of
    // twice (1 + 1 - 0.125), the subtraction takes it from the first cube, and the intersection is
    // that corner alone.
    double volume;
  };
  const Row rows[] = {
      {"union", SolidBooleanMode::kUnion, 2.0 - 0.125},
      {"subtract", SolidBooleanMode::kSubtract, 1.0 - 0.125},
      {"intersect", SolidBooleanMode::kIntersect, 0.125},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::SolidSceneBuilder scene;
    const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
    const Group b = scene.AddBox({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    Model model = scene.Build();
    auto operation = model.BeginOperation("Boolean");
    const std::vector<DrawingElement> solids{a, b};
    // Union takes a list of any length, while the other two modes take an ordered pair. The order
    // matters for subtract, where a is the solid that is kept and b the one cut away.
    const std::expected<Group, ModelError> result =
        row.mode == SolidBooleanMode::kUnion
            ? UnionSolids(model.GetRootEntities(), *operation, solids)
            : IntersectOrSubtractSolids(model.GetRootEntities(), *operation, a, b, row.mode);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    test::ExpectValidModel(model);
    EXPECT_TRUE(IsClosedSolid(test::ContentsOf(*result)));
    EXPECT_NEAR(test::VolumeOf(*result), row.volume, kTolerance);
    // A single closed surface without a tunnel has characteristic 2, so a leftover inner shell or
    // a second separate piece would show here even if the volume happened to agree.
    EXPECT_EQ(test::EulerCharacteristic(test::ContentsOf(*result)), 2);
    EXPECT_EQ(GroupCount(model), 1u);
  }
}

TEST(SolidBooleansTest, ManySolidsUniteIntoOneClosedResult) {
  struct Box {
    P3 low;
    P3 high;
  };
  struct Row {
    const char* name;
    std::vector<Box> boxes;
    double volume;
    size_t faces;
    // A separate box gives 8 - 12 + 6 = 2, so three boxes apart give 6 although they end up in one
    // group. In the case with the square hole, 16 vertices, 24 edges and 11 faces make 3, and the
    // pierced face's one inner loop brings that down to 2.
    int euler;
  };
  const Row rows[] = {
      {"a row sharing faces", {{{0, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {2, 1, 1}}, {{2, 0, 0}, {3, 1, 1}}}, 3.0, 6, 2},
      // 8 + 8 + 8 less the pairs' overlaps 1, 3.375 and 0.125, plus the three's 0.125; six faces from each cube, the
      // middle one's all notched.
      {"each overlapping the next",
       {{{0, 0, 0}, {2, 2, 2}}, {{1, 1, 1}, {3, 3, 3}}, {{1.5, 1.5, 1.5}, {3.5, 3.5, 3.5}}},
       19.625,
       18,
       2},
      // The inner cube leaves no face; the third sticks out of the outer one's side through a square hole.
      {"one inside another, a third crossing the outer",
       {{{0, 0, 0}, {3, 3, 3}}, {{1, 1, 1}, {2, 2, 2}}, {{2.5, 1, 1}, {4, 2, 2}}},
       28.0,
       11,
       2},
      {"apart", {{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {3, 1, 1}}, {{4, 0, 0}, {5, 1, 1}}}, 3.0, 18, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::SolidSceneBuilder scene;
    std::vector<DrawingElement> solids;
    for (const Box& box : row.boxes) solids.push_back(scene.AddBox(box.low, box.high));
    Model model = scene.Build();
    auto operation = model.BeginOperation("Union");
    auto united = UnionSolids(model.GetRootEntities(), *operation, solids);
    ASSERT_TRUE(united.has_value()) << united.error().message;
    test::ExpectValidModel(model);
    const Entities contents = test::ContentsOf(*united);
    EXPECT_TRUE(IsClosedSolid(contents));
    // For the case with a box inside another, the outer cube gives 27, the inner one adds nothing,
    // and the third adds 1.5 less the 0.5 of it that lies within the outer cube: 27 + 1.5 - 0.5 =
    // 28.
    EXPECT_NEAR(test::VolumeOf(*united), row.volume, kTolerance);
    EXPECT_EQ(contents.GetFaces().size(), row.faces);
    EXPECT_EQ(test::EulerCharacteristic(contents), row.euler);
    // Solids that do not meet are still gathered into one group, so this holds for the boxes apart
    // as well.
    EXPECT_EQ(GroupCount(model), 1u);
  }
}

TEST(SolidBooleansTest, ACornerNotchFacesOutOfTheResult) {
  test::SolidSceneBuilder scene;
  const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
  const Group cutter = scene.AddBox({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Subtract");
  // The cutter reaches past the first cube on all three axes, so just its low corner bites into
  // the material. Its three low faces become the walls of the notch.
  auto result = IntersectOrSubtractSolids(model.GetRootEntities(), *operation, a, cutter, SolidBooleanMode::kSubtract);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const Entities contents = test::ContentsOf(*result);
  // The notch's three faces come from the cutter, turned round to face out of the material into the notch.
  EXPECT_EQ(NormalsInPlane(contents, 0, 0.5), (std::vector<V3>{V3{1, 0, 0}}));
  // On the cutter this face points to -y, away from the cutter's own interior. In the result the
  // material lies on the low side of y = 0.5, so the normal has to be +y.
  EXPECT_EQ(NormalsInPlane(contents, 1, 0.5), (std::vector<V3>{V3{0, 1, 0}}));
  EXPECT_EQ(NormalsInPlane(contents, 2, 0.5), (std::vector<V3>{V3{0, 0, 1}}));
}

TEST(SolidBooleansTest, AMirroredOperandFacesOutwardAndKeepsItsTexture) {
  test::SolidSceneBuilder scene;
  const Material wood = scene.Builder().AddMaterial("Wood", {1, 1, 1, 1}, ImageTexture{{1, 2, 3, 4}, 0.5, 0.25});
  const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
  // Mirrored on x, the box covers x from 0.5 to 1.5.
  const Group mirrored = scene.AddBox({-1.5, 0.25, 0.25}, {-0.5, 0.75, 0.75}, Affine::Scaling(-1, 1, 1));
  Model model = scene.Build();
  // The mirrored box's top face (z = 0.75) gets the textured material and a placement of its own.
  const Face top = test::ContentsOf(mirrored).GetFaces()[1];
  // The entries differ from those of an identity transform and from each other, so a placement
  // that was lost or mixed up between the two directions would change the coordinates compared at
  // the end.
  const UvTransform placement{2, 0, 0.3, 0, 3, 0.1, 0, 0, 1};
  // The group's mirroring carries x = -1.2 to 1.2, so this is the same world point as the probe
  // used on the result. It has to lie beyond x = 1: the part of the box below that is inside the
  // first cube and its faces do not survive the union.
  const P3 probe_local{-1.2, 0.4, 0.75};
  {
    // The painting is committed before the union begins, since the solid tools accept only the
    // operation that is active for the model.
    auto paint = model.BeginOperation("Paint");
    ASSERT_TRUE(top.SetMaterial(*paint, wood).has_value());
    ASSERT_TRUE(top.SetUvTransform(*paint, placement).has_value());
    ASSERT_TRUE(paint->Commit().has_value());
  }
  // Read before the union, which erases the mirrored group and with it this face.
  const cgmath::Point2<double> before = top.GetTextureCoordinates(probe_local);

  auto operation = model.BeginOperation("Union");
  const std::vector<DrawingElement> solids{a, mirrored};
  auto united = UnionSolids(model.GetRootEntities(), *operation, solids);
  ASSERT_TRUE(united.has_value()) << united.error().message;
  test::ExpectValidModel(model);
  const Entities contents = test::ContentsOf(*united);
  // The part of the mirrored box that sticks out runs from x = 1 to 1.5 with a cross-section of
  // 0.5 by 0.5, which adds 0.125 to the unit cube.
  EXPECT_NEAR(test::VolumeOf(*united), 1.0 + 0.25 * 0.5, kTolerance);
  const P3 probe{1.2, 0.4, 0.75};
  std::optional<Face> textured;
  for (const Face& face : contents.GetFaces()) {
    // One face alone was painted, so the material identifies its descendant in the result without
    // relying on the order of the faces.
    if (face.GetMaterial() == wood) textured = face;
  }
  ASSERT_TRUE(textured.has_value());
  // A reflection reverses the winding of each loop. A face carried over without making up for that
  // would point down into the material instead of up.
  EXPECT_EQ(textured->GetNormal(), (V3{0, 0, 1}));
  const cgmath::Point2<double> after = textured->GetTextureCoordinates(probe);
  EXPECT_NEAR(after.x, before.x, kTolerance);
  EXPECT_NEAR(after.y, before.y, kTolerance);
}

TEST(SolidBooleansTest, SplitGivesTheFirstsPartTheSharedPartAndTheSecondsPart) {
  test::SolidSceneBuilder scene;
  const Group a = scene.AddBox({0, 0, 0}, {2, 1, 1});
  const Group b = scene.AddBox({1, 0, 0}, {4, 1, 1});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Split");
  auto parts = SplitSolids(model.GetRootEntities(), *operation, a, b);
  ASSERT_TRUE(parts.has_value()) << parts.error().message;
  test::ExpectValidModel(model);
  ASSERT_EQ(parts->size(), 3u);
  // The first box covers x from 0 to 2 and the second from 1 to 4. The parts therefore span 0 to
  // 1, 1 to 2 and 2 to 4, with volumes 1, 1 and 2, in the order first's own, shared, second's own.
  EXPECT_NEAR(test::VolumeOf((*parts)[0]), 1.0, kTolerance);
  EXPECT_NEAR(test::VolumeOf((*parts)[1]), 1.0, kTolerance);
  EXPECT_NEAR(test::VolumeOf((*parts)[2]), 2.0, kTolerance);
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
}

TEST(SolidBooleansTest, SplitOfASolidInsideAnotherGivesTheSharedPartAndAHollow) {
  test::SolidSceneBuilder scene;
  const Group inner = scene.AddBox({1, 1, 1}, {2, 2, 2});
  const Group outer = scene.AddBox({0, 0, 0}, {3, 3, 3});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Split");
  auto parts = SplitSolids(model.GetRootEntities(), *operation, inner, outer);
  ASSERT_TRUE(parts.has_value()) << parts.error().message;
  test::ExpectValidModel(model);
  // The first solid has nothing outside the second, and an empty part is left out rather than
  // returned as an empty group. The shared part moves up to index 0, so a caller cannot rely on
  // fixed positions without checking the size.
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_NEAR(test::VolumeOf((*parts)[0]), 1.0, kTolerance);
  EXPECT_NEAR(test::VolumeOf((*parts)[1]), 26.0, kTolerance);
  // Six faces on the outside and six around the cavity, where the inner cube was taken out: 27 - 1
  // = 26.
  EXPECT_EQ(test::ContentsOf((*parts)[1]).GetFaces().size(), 12u);
}

TEST(SolidBooleansTest, OuterShellDropsACavity) {
  test::SolidSceneBuilder scene;
  const Group hollow = scene.AddHollowBox({0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {3, 3, 3});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Outer Shell");
  const std::vector<DrawingElement> solids{hollow};
  auto shell = OuterShell(model.GetRootEntities(), *operation, solids);
  ASSERT_TRUE(shell.has_value()) << shell.error().message;
  test::ExpectValidModel(model);
  EXPECT_EQ(test::ContentsOf(*shell).GetFaces().size(), 6u);
  EXPECT_EQ(test::ContentsOf(*shell).GetVertices().size(), 8u);
  // The hollow box holds 64 - 8 = 56 before the call. Filling the cavity gives the full 64, and a
  // single solid is enough for this tool to have work to do.
  EXPECT_NEAR(test::VolumeOf(*shell), 64.0, kTolerance);
  EXPECT_FALSE(hollow.IsValid());
}

TEST(SolidBooleansTest, TrimKeepsTheCutterAndModifyKeepsTheTargetsContainer) {
  test::SolidSceneBuilder scene;
  const Group target = scene.AddBox({0, 0, 0}, {2, 1, 1}, Affine(), "Target");
  const Group cutter = scene.AddBox({1, 0, 0}, {3, 1, 1}, Affine(), "Cutter");
  // Placed by a move, so that the modifier is read in the target's definition coordinates.
  const Group moved = scene.AddBox({0, 0, 0}, {2, 1, 1}, Affine::Translation({0, 5, 0}), "Moved");
  const Group modifier = scene.AddBox({1, 5, 0}, {3, 6, 1});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Trim");
  auto trimmed = TrimSolids(model.GetRootEntities(), *operation, target, cutter);
  ASSERT_TRUE(trimmed.has_value()) << trimmed.error().message;
  // The result has two layers: the outer one says whether the trim succeeded, the inner one
  // whether any of the target is left. Here the piece from x = 0 to 1 remains.
  ASSERT_TRUE(trimmed->has_value());
  EXPECT_NEAR(test::VolumeOf(**trimmed), 1.0, kTolerance);
  EXPECT_FALSE(target.IsValid());
  EXPECT_TRUE(cutter.IsValid());

  // This runs in the same open operation as the trim, so one operation can hold several solid
  // edits. Unlike trim, the call returns no group, because the target's own container takes the
  // new contents.
  ASSERT_TRUE(ModifySolid(model.GetRootEntities(), *operation, moved, modifier, SolidBooleanMode::kSubtract));
  test::ExpectValidModel(model);
  EXPECT_TRUE(moved.IsValid());
  EXPECT_TRUE(modifier.IsValid());
  EXPECT_EQ(moved.GetName(), "Moved");
  EXPECT_NEAR(test::VolumeOf(moved), 1.0, kTolerance);
  // The vertex positions are in the definition's coordinates, without the move by 5 on y. The
  // modifier's y range of 5 to 6 must be brought back to 0 to 1 first; read as it stands it would
  // miss the contents, and the box would still reach x = 2.
  cgmath::BBox3<double> extent;
  for (const Vertex& vertex : test::ContentsOf(moved).GetVertices()) extent.Grow(vertex.GetPosition());
  EXPECT_EQ(extent, (cgmath::BBox3<double>{{0, 0, 0}, {1, 1, 1}}));
}

TEST(SolidBooleansTest, ResultsTakeTheOperandsCommonLayer) {
  test::SolidSceneBuilder scene;
  const Layer walls = scene.Builder().AddLayer("Walls", {1, 0, 0, 1}, true);
  const Layer roofs = scene.Builder().AddLayer("Roofs", {0, 1, 0, 1}, true);
  const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
  const Group b = scene.AddBox({0.5, 0, 0}, {1.5, 1, 1});
  // This pair stands 3 away on y from the first, so the two unions in the shared operation do not
  // affect each other.
  const Group c = scene.AddBox({0, 3, 0}, {1, 4, 1});
  const Group d = scene.AddBox({0.5, 3, 0}, {1.5, 4, 1});
  ASSERT_TRUE(scene.Builder().SetElementLayer(a, walls).has_value());
  ASSERT_TRUE(scene.Builder().SetElementLayer(b, walls).has_value());
  ASSERT_TRUE(scene.Builder().SetElementLayer(c, walls).has_value());
  ASSERT_TRUE(scene.Builder().SetElementLayer(d, roofs).has_value());
  Model model = scene.Build();
  auto operation = model.BeginOperation("Union");
  const std::vector<DrawingElement> same{a, b};
  const std::vector<DrawingElement> different{c, d};
  auto on_walls = UnionSolids(model.GetRootEntities(), *operation, same);
  auto on_none = UnionSolids(model.GetRootEntities(), *operation, different);
  ASSERT_TRUE(on_walls.has_value() && on_none.has_value());
  EXPECT_EQ(on_walls->GetLayer(), walls);
  // With one operand on Walls and the other on Roofs there is no common layer, and the result gets
  // none rather than that of the first operand.
  EXPECT_EQ(on_none->GetLayer(), std::nullopt);
}

TEST(SolidBooleansTest, AUnionWhosePreviousResultCannotBeErasedLeavesNoStrayGroup) {
  test::SolidSceneBuilder scene;
  const Group big = scene.AddBox({0, 0, 0}, {2, 2, 2});
  const Group first = scene.AddBox({1, 1, 1}, {3, 2, 2});
  const Group second = scene.AddBox({1, 1, 1}, {2, 3, 2});
  Model model = scene.Build();
  auto operation = model.BeginOperation("Union");
  const Entities root = model.GetRootEntities();
  // The lower-level union below takes the model state directly, so the check and set-up that the
  // public call relies on is done here by hand.
  auto state = detail::BeginSolidOperation(root, *operation);
  ASSERT_TRUE(state.has_value());
  int erasures = 0;
  // The first erasure of a replaced result fails, as an erasure refused for any reason would.
  const detail::EraseReplacedResult erase = [&](const Group& replaced) -> std::expected<void, ModelError> {
    // The counter is raised after the comparison, so just the call that sees 0 is refused. Later
    // calls go on to the real erasure, which lets the union recover and finish.
    if (erasures++ == 0) return std::unexpected(ModelError::Geometry("erasure refused"));
    // EraseElements takes a span of drawing elements, so the group is first copied into a named
    // element that the span can point to for the length of the call.
    const DrawingElement element = replaced;
    return root.EraseElements(*operation, std::span(&element, 1));
  };
  const std::vector<DrawingElement> solids{first, second, big};
  auto united = detail::UniteSolids(root, *state, *operation, solids, erase);
  ASSERT_TRUE(united.has_value()) << united.error().message;
  test::ExpectValidModel(model);
  // The three inputs and the final result: neither the refused attempt's group nor an intermediate one remains.
  EXPECT_EQ(GroupCount(model), 4u);
  // The big cube gives 8. Each bar has volume 2, half of it inside the cube, and the halves that
  // stick out, on x and on y, do not overlap: 8 + 1 + 1 = 10.
  EXPECT_NEAR(test::VolumeOf(*united), 8.0 + 1.0 + 1.0, kTolerance);
}

TEST(SolidBooleansTest, EveryRefusalLeavesTheModelAsItWas) {
  test::SolidSceneBuilder scene;
  const Group a = scene.AddBox({0, 0, 0}, {1, 1, 1});
  const Group far = scene.AddBox({5, 0, 0}, {6, 1, 1});
  const Group around = scene.AddBox({-1, -1, -1}, {2, 2, 2});
  const ComponentDefinition open_definition = scene.Builder().AddComponentDefinition("");
  test::SolidShapes(scene.Builder(), open_definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1}, 2);
  const Group open =
      scene.Builder().AddGroup(scene.Builder().RootEntities(), "Open", open_definition, Affine(), std::nullopt, false);
  // A solid one level down, inside another group's definition.
  const ComponentDefinition holder = scene.Builder().AddComponentDefinition("");
  const ComponentDefinition nested_definition = scene.Builder().AddComponentDefinition("");
  test::SolidShapes(scene.Builder(), nested_definition.GetEntities()).AddBox({0, 0, 0}, {1, 1, 1});
  const Group nested =
      scene.Builder().AddGroup(holder.GetEntities(), "", nested_definition, Affine(), std::nullopt, false);
  // The holder is placed in the root, so the nested solid is part of the model. Its own context is
  // the holder's definition, though, and that is what makes it unusable as an operand of a call on
  // the root.
  scene.Builder().AddGroup(scene.Builder().RootEntities(), "", holder, Affine::Translation({0, 9, 0}), std::nullopt,
                           false);
  Model model = scene.Build();
  const Entities root = model.GetRootEntities();

  using Attempt = std::function<std::optional<ModelError>(const ModelOperation&)>;
  // The tools return different success types, such as a group, a list of groups or nothing.
  // Keeping just the error lets all attempts share one signature; a success becomes an empty
  // optional, which does not equal any row's expected error.
  const auto error_of = [](const auto& result) -> std::optional<ModelError> {
    if (result) return std::nullopt;
    return result.error();
  };
  struct Row {
    const char* name;
    Attempt attempt;
    ModelError expected;
  };
  const std::vector<DrawingElement> none;
  const Row rows[] = {
      {"union of nothing", [&](const ModelOperation& op) { return error_of(UnionSolids(root, op, none)); },
       ModelError::Geometry("a union needs at least one solid")},
      {"the same solid twice",
       [&](const ModelOperation& op) {
         return error_of(IntersectOrSubtractSolids(root, op, a, a, SolidBooleanMode::kSubtract));
       },
       ModelError::Geometry("a solid boolean needs two different solids", {a.GetId().GetValue()})},
      {"a solid of another context",
       [&](const ModelOperation& op) {
         return error_of(IntersectOrSubtractSolids(root, op, a, nested, SolidBooleanMode::kIntersect));
       },
       ModelError::InvalidEntity("a solid lies outside the drawing context", nested.GetId())},
      {"an open operand",
       [&](const ModelOperation& op) {
         const std::vector<DrawingElement> solids{a, open};
         return error_of(UnionSolids(root, op, solids));
       },
       ModelError::Geometry("\"Open\" is not a closed solid; each of its edges must join exactly two faces",
                            {open.GetId().GetValue()})},
      {"intersecting solids apart",
       [&](const ModelOperation& op) {
         return error_of(IntersectOrSubtractSolids(root, op, a, far, SolidBooleanMode::kIntersect));
       },
       ModelError::Geometry("the result would be empty")},
      {"subtracting an enclosing cutter",
       [&](const ModelOperation& op) {
         return error_of(IntersectOrSubtractSolids(root, op, a, around, SolidBooleanMode::kSubtract));
       },
       ModelError::Geometry("the result would be empty")},
      {"splitting solids apart", [&](const ModelOperation& op) { return error_of(SplitSolids(root, op, a, far)); },
       ModelError::Geometry("the solids do not overlap, so there is nothing to split")},
      {"modifying into nothing",
       [&](const ModelOperation& op) {
         // Modify has to leave something in the target's container, so an empty result is refused.
         // Trim with the same two solids succeeds further down, because it may erase the target
         // altogether.
         return error_of(ModifySolid(root, op, a, around, SolidBooleanMode::kSubtract));
       },
       ModelError::Geometry("the result would be empty")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one model and its handles, so a refusal that left something behind would also
    // disturb the rows after it.
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto operation = model.BeginOperation("Refused");
    ASSERT_TRUE(operation.has_value());
    EXPECT_EQ(row.attempt(*operation), row.expected);
    // Records and contexts a refused call created are deleted again, and every earlier one is as it was.
    test::ExpectSameModelAs(test::Snapshot(*model.GetState()), before, false);
    // Both checks come before Abort on purpose. Aborting undoes the operation's changes and would
    // hide anything the refused call had failed to clean up itself.
    EXPECT_FALSE(operation->HasChanges());
    operation->Abort();
  }
  {
    // Trimming with an enclosing cutter erases the target and gives no group.
    auto operation = model.BeginOperation("Trim");
    // This comes after the table because it consumes the solid that most rows use as their first
    // operand.
    auto trimmed = TrimSolids(root, *operation, a, around);
    ASSERT_TRUE(trimmed.has_value()) << trimmed.error().message;
    EXPECT_FALSE(trimmed->has_value());
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(around.IsValid());
  }
  auto stale = model.BeginOperation("Stale");
  stale->Abort();
  // The empty list would be refused on its own account, as the first row shows. Getting the state
  // error instead proves that the operation is checked before the solids are.
  EXPECT_EQ(error_of(UnionSolids(root, *stale, none)),
            ModelError(ModelError::kInvalidState, "solid tools require the active operation for this model"));
}

}  // namespace
}  // namespace model
