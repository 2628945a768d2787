// Tests of the occurrence walk and of the camera-facing prefix of instance paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "BuilderShapes.h"
#include "model/ContextOccurrence.h"
#include "model/ModelBuilder.h"

namespace model::context_occurrences_test {

using Affine = cgmath::Affine3<double>;

const Color kTexturedColor{0.5f, 0.25f, 0.125f, 1.0f};
const Color kPlainColor{0.0f, 0.75f, 0.0f, 1.0f};

// Root: a hidden, textured instance `facing` of the camera-facing definition "F" moved by (1, 0, 0), then a group
// on a hidden layer moved by (0, 10, 0) ("D0") that holds an instance of H moved by (0, 0, 7). F holds a square face,
// an instance of the camera-facing definition "H" moved by (0, 0, 5), and a group painted a plain colour and scaled by
// 2 ("D1"), which holds an unpainted group moved by (0, 3, 0) ("D2").
struct PaintTree {
  Model model;
  Material textured;
  Material plain;
  ComponentInstance facing;
  Group plain_group;
  Group unpainted_group;
  Group off;
  ComponentInstance facing_in_off;
};

PaintTree MakePaintTree() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material textured = b.AddMaterial("Bark", kTexturedColor, ImageTexture{{1, 2, 3}, 1.0, 1.0});
  const Material plain = b.AddMaterial("Green", kPlainColor);
  const Layer hidden_layer = b.AddLayer("Off", {}, false);
  const ComponentDefinition f = b.AddComponentDefinition("F");
  const ComponentDefinition h = b.AddComponentDefinition("H");
  const ComponentDefinition d0 = b.AddComponentDefinition("D0");
  const ComponentDefinition d1 = b.AddComponentDefinition("D1");
  const ComponentDefinition d2 = b.AddComponentDefinition("D2");
  b.SetDefinitionFacingCamera(f, true);
  b.SetDefinitionFacingCamera(h, true);
  const ComponentInstance facing =
      b.AddComponentInstance(root, "facing", f, Affine::Translation({1, 0, 0}), textured, true);
  const Group off = b.AddGroup(root, "off", d0, Affine::Translation({0, 10, 0}), std::nullopt, false);
  EXPECT_TRUE(b.SetElementLayer(off, hidden_layer).has_value());
  test::AddPolygonFace(b, f.GetEntities(), {test::Square(0, 0, 1)});
  b.AddComponentInstance(f.GetEntities(), "inner facing", h, Affine::Translation({0, 0, 5}), std::nullopt, false);
  const Group plain_group = b.AddGroup(f.GetEntities(), "plain", d1, Affine::Scaling(2, 2, 2), plain, false);
  const Group unpainted_group =
      b.AddGroup(d1.GetEntities(), "unpainted", d2, Affine::Translation({0, 3, 0}), std::nullopt, false);
  const ComponentInstance facing_in_off =
      b.AddComponentInstance(d0.GetEntities(), "", h, Affine::Translation({0, 0, 7}), std::nullopt, false);
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), textured, plain, facing, plain_group, unpainted_group, off, facing_in_off};
}

// One occurrence reduced to what the walk decides.
struct Seen {
  std::string definition;  // empty for the root context
  size_t steps = 0;
  Affine transform;
  std::optional<Color> color;
  std::optional<std::string> material;
  std::optional<FacingCameraPrefix> facing;
  friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{'" << seen.definition << "', " << seen.steps << " steps, material '" << seen.material.value_or("-")
       << "', facing " << (seen.facing ? std::to_string(seen.facing->step_count) : "-") << "}";
}

std::expected<std::vector<Seen>, ModelError> Walk(const InstancePath& path) {
  std::vector<Seen> seen;
  auto walked = VisitContextOccurrences(path, [&](const ContextOccurrence& o) {
    EXPECT_EQ(o.entities.GetContext(), o.path.GetEntities().GetContext());
    EXPECT_FALSE(o.path.HasLeaf());
    seen.push_back(
        {o.definition ? o.definition->GetName() : "", o.path.GetSteps().size(), o.transform, o.inherited_color,
         o.inherited_material ? std::optional(o.inherited_material->GetName()) : std::nullopt, o.facing_camera});
  });
  if (!walked) return std::unexpected(walked.error());
  return seen;
}

TEST(ContextOccurrencesTest, WalksDepthFirstInstancesBeforeGroupsCarryingPaintAndTheFirstFacingPrefix) {
  const PaintTree t = MakePaintTree();
  const Affine moved = Affine::Translation({1, 0, 0});
  const FacingCameraPrefix outer_prefix{1, moved};
  const Affine in_plain = moved.Compose(Affine::Scaling(2, 2, 2));
  const Affine in_off = Affine::Translation({0, 10, 0}).Compose(Affine::Translation({0, 0, 7}));
  const std::vector<Seen> expected = {
      {"", 0, Affine(), std::nullopt, std::nullopt, std::nullopt},
      {"F", 1, moved, kTexturedColor, "Bark", outer_prefix},
      // A facing instance inside a facing instance keeps the outer prefix.
      {"H", 2, moved.Compose(Affine::Translation({0, 0, 5})), kTexturedColor, "Bark", outer_prefix},
      // A plain colour drops the inherited texture; an unpainted group passes its paint on unchanged.
      {"D1", 2, in_plain, kPlainColor, std::nullopt, outer_prefix},
      {"D2", 3, in_plain.Compose(Affine::Translation({0, 3, 0})), kPlainColor, std::nullopt, outer_prefix},
      // Hidden containers and containers on hidden layers are visited like the others.
      {"D0", 1, Affine::Translation({0, 10, 0}), std::nullopt, std::nullopt, std::nullopt},
      // A group opens no prefix, but counts as a step of the one an instance inside it opens.
      {"H", 2, in_off, std::nullopt, std::nullopt, FacingCameraPrefix{2, in_off}},
  };
  EXPECT_EQ(Walk(*InstancePath::Root(t.model)), expected);
}

TEST(ContextOccurrencesTest, StartsFromThePathsContextWithEverythingItsStepsPassOn) {
  const PaintTree t = MakePaintTree();
  const InstancePath path = *InstancePath::Root(t.model)->Append(t.facing);
  const auto seen = Walk(path);
  ASSERT_TRUE(seen.has_value());
  ASSERT_EQ(seen->size(), 4u);
  EXPECT_EQ(seen->front(), (Seen{"F", 1, Affine::Translation({1, 0, 0}), kTexturedColor, "Bark",
                                 FacingCameraPrefix{1, Affine::Translation({1, 0, 0})}}));
  const InstancePath deep = *path.Append(t.plain_group)->Append(t.unpainted_group);
  const auto deep_seen = Walk(deep);
  ASSERT_TRUE(deep_seen.has_value());
  ASSERT_EQ(deep_seen->size(), 1u);
  EXPECT_EQ(deep_seen->front().color, kPlainColor);
  EXPECT_EQ(deep_seen->front().material, std::nullopt);
  EXPECT_EQ(deep_seen->front().steps, 3u);
}

TEST(ContextOccurrencesTest, ADefinitionPlacedTwiceOccursTwice) {
  ModelBuilder b;
  const ComponentDefinition part = b.AddComponentDefinition("Part");
  for (const double x : {3.0, 7.0}) {
    b.AddComponentInstance(b.RootEntities(), "", part, Affine::Translation({x, 0, 0}), std::nullopt, false);
  }
  const Model model = *b.Build();
  const auto seen = Walk(*InstancePath::Root(model));
  ASSERT_TRUE(seen.has_value());
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ((*seen)[1].transform, Affine::Translation({3, 0, 0}));
  EXPECT_EQ((*seen)[2].transform, Affine::Translation({7, 0, 0}));
}

// The walk makes each path from its parent's without checking the parent's steps again, and its clients take the
// occurrence's transform for the path's own: both must equal what the checked calls give, bit for bit, at any depth.
TEST(ContextOccurrencesTest, EachPathAndTransformEqualWhatTheCheckedCallsGiveForItsSteps) {
  ModelBuilder b;
  const Affine turned = Affine::Rotation({0.3, 0.1, 0}, {0.2, 0.7, 1}, 37).Compose(Affine::Scaling(1.1, 0.9, 1.3));
  std::vector<ComponentDefinition> levels;
  for (int i = 0; i < 5; ++i) levels.push_back(b.AddComponentDefinition("L" + std::to_string(i)));
  test::AddPolygonFace(b, levels.back().GetEntities(), {test::Square(0, 0, 1)});
  b.AddComponentInstance(b.RootEntities(), "", levels[0], turned, std::nullopt, false);
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    // Each level places the next twice, once as an instance and once in a group of its own definition.
    const Entities here = levels[i].GetEntities();
    b.AddComponentInstance(here, "", levels[i + 1], Affine::Translation({0.1 * i, 1.7, 0}).Compose(turned),
                           std::nullopt, false);
    const ComponentDefinition holder = b.AddComponentDefinition("G" + std::to_string(i));
    b.AddGroup(here, "", holder, turned, std::nullopt, false);
    b.AddComponentInstance(holder.GetEntities(), "", levels[i + 1], Affine::Translation({2.3, 0, 0.4}), std::nullopt,
                           false);
  }
  const Model model = *b.Build();
  const PaintTree tree = MakePaintTree();
  for (const Model* walked_model : {&model, &tree.model}) {
    size_t visits = 0;
    const auto walked = VisitContextOccurrences(*InstancePath::Root(*walked_model), [&](const ContextOccurrence& o) {
      ++visits;
      const auto checked = InstancePath::FromElements(*walked_model, o.path.GetSteps());
      ASSERT_TRUE(checked.has_value()) << checked.error().message;
      EXPECT_TRUE(o.path.IsValid());
      EXPECT_EQ(o.path, *checked);
      EXPECT_EQ(o.transform, checked->GetTransformation());
      EXPECT_EQ(o.entities.GetContext(), checked->GetEntities().GetContext());
    });
    ASSERT_TRUE(walked.has_value()) << walked.error().message;
    EXPECT_GT(visits, walked_model == &model ? 40u : 6u);
  }
}

TEST(ContextOccurrencesTest, AContainerWhoseDefinitionIsRefusedIsSkippedWithEverythingInIt) {
  const PaintTree t = MakePaintTree();
  std::vector<std::string> seen;
  const auto walked = VisitContextOccurrences(
      *InstancePath::Root(t.model),
      [&](const ContextOccurrence& o) { seen.push_back(o.definition ? o.definition->GetName() : ""); },
      [](const ComponentDefinition& definition) { return definition.GetName() != "D1"; });
  ASSERT_TRUE(walked.has_value());
  // D1 and the D2 inside it are left out; H is entered twice, from F and from D0.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "F", "H", "D0", "H"}));
}

TEST(ContextOccurrencesTest, ARootWithoutContainersIsOneOccurrence) {
  ModelBuilder b;
  test::AddPolygonFace(b, b.RootEntities(), {test::Square(0, 0, 1)});
  const Model model = *b.Build();
  const auto seen = Walk(*InstancePath::Root(model));
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->size(), 1u);
}

// H is placed in F and in D0, D2 in D1, D1 in F; F and D0 in the root.
TEST(ContextOccurrencesTest, ContextsReachingASetAreTheDefinitionsPlacingItAtAnyDepth) {
  const PaintTree tree = MakePaintTree();
  const auto context_of = [](const auto& container) { return container.GetDefinition().GetEntities().GetContext(); };
  const uint64_t root = tree.model.GetRootEntities().GetContext();
  const uint64_t f = context_of(tree.facing);
  const uint64_t h = context_of(tree.facing_in_off);
  const uint64_t d0 = context_of(tree.off);
  const uint64_t d1 = context_of(tree.plain_group);
  const uint64_t d2 = context_of(tree.unpainted_group);
  struct Case {
    const char* name;
    std::vector<uint64_t> contexts;
    std::unordered_set<uint64_t> reaching;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"the root alone", {root}, {root}},
      {"placed only in the root", {f}, {f}},
      {"nested two deep", {d2}, {d2, d1, f}},
      {"placed in two definitions", {h}, {h, f, d0}},
      {"two seeds sharing a holder", {d2, h, root}, {d2, d1, f, h, d0, root}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ContextsReaching(tree.model, c.contexts), c.reaching);
  }
}

TEST(ContextOccurrencesTest, RefusesALeafPathOrAStalePathWithoutCallingBack) {
  PaintTree t = MakePaintTree();
  const InstancePath root = *InstancePath::Root(t.model);
  const InstancePath leaf = *root.AttachLeaf(t.facing);
  const InstancePath into_facing = *root.Append(t.facing);
  { Model gone = std::move(t.model); }
  for (const InstancePath* path : {&leaf, &into_facing}) {
    bool called = false;
    const auto walked = VisitContextOccurrences(*path, [&](const ContextOccurrence&) { called = true; });
    ASSERT_FALSE(walked.has_value());
    EXPECT_EQ(walked.error().code, 0);
    EXPECT_EQ(walked.error().message, "occurrence traversal requires a valid drawing context");
    EXPECT_FALSE(called);
    EXPECT_EQ(path->GetFacingCameraPrefix(), std::nullopt);
  }
}

TEST(ContextOccurrencesTest, FacingPrefixIsTheFirstFacingInstanceWithTheTransformUpToIt) {
  const PaintTree t = MakePaintTree();
  const InstancePath root = *InstancePath::Root(t.model);
  const InstancePath through_facing = *root.Append(t.facing)->Append(t.plain_group);
  struct Case {
    const char* name;
    InstancePath path;
    std::optional<FacingCameraPrefix> prefix;
  };
  const std::vector<Case> cases = {
      {"root", root, std::nullopt},
      {"under a facing instance", through_facing, FacingCameraPrefix{1, Affine::Translation({1, 0, 0})}},
      {"leaf on a facing step", *through_facing.AttachLeaf(t.unpainted_group),
       FacingCameraPrefix{1, Affine::Translation({1, 0, 0})}},
      {"behind a group", *root.Append(t.off)->Append(t.facing_in_off),
       FacingCameraPrefix{2, Affine::Translation({0, 10, 7})}},
      {"a group alone", *root.Append(t.off), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path.GetFacingCameraPrefix(), c.prefix) << c.name;
}

}  // namespace model::context_occurrences_test
