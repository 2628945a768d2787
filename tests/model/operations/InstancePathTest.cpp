// Tests of instance paths: building, validity, parent, context and placement, equality, and path visibility.
#include <gtest/gtest.h>

#include <vector>

#include "ContainerTree.h"
#include "EditTestSupport.h"
#include "model/InstancePath.h"

namespace model::instance_path_test {

using Affine = cgmath::Affine3<double>;

// Expects a refused path with code 0, the exact message and the ids in the given order. The first
// check is an ASSERT because error() may not be read from a result that holds a path; it leaves
// only this helper, and the calling test goes on.
void ExpectPathError(const std::expected<InstancePath, ModelError>& path, const std::string& message,
                     std::vector<uint64_t> entity_ids) {
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error().code, 0);
  EXPECT_EQ(path.error().message, message);
  EXPECT_EQ(path.error().entity_ids, entity_ids);
}

// The path through the outer and inner groups, with the face as leaf when asked.
InstancePath DeepPath(const test::ContainerTree& t, bool with_face) {
  // The outermost group comes first, since each step has to lie in the context that the step
  // before it opens.
  std::vector<DrawingElement> elements = {t.outer, t.inner};
  if (with_face) elements.push_back(t.face);
  auto path = InstancePath::FromElements(t.model, elements);
  EXPECT_TRUE(path.has_value()) << path.error().message;
  return *path;
}

TEST(InstancePathTest, RootPointsIntoContextZeroWhileTheModelLives) {
  // Declared outside the block so that the path outlives the model it points into.
  std::optional<InstancePath> root;
  {
    Model model;
    root = *InstancePath::Root(model);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_EQ(root->GetEntities().GetContext(), 0u);
    EXPECT_TRUE(root->GetEntities().IsValid());
    EXPECT_EQ(root->GetModelRevision(), 0u);
    EXPECT_FALSE(root->GetParent().has_value());
    // The state goes over to moved, so a root can no longer be taken from model. At the end of the
    // block moved is destroyed too, which leaves the path without a model for the reads below.
    Model moved = std::move(model);
    ExpectPathError(InstancePath::Root(model), "model is not valid", {});
  }
  EXPECT_FALSE(root->IsValid());
  EXPECT_FALSE(root->IsRoot());
  // The revision has to be empty and not 0, because 0 is what a new model reports above.
  EXPECT_FALSE(root->GetModelRevision().has_value());
  EXPECT_FALSE(root->HasActiveOperation());
}

TEST(InstancePathTest, StepsAndLeavesMustLiveInThePathsContext) {
  const test::ContainerTree t = test::MakeContainerTree();
  const test::ContainerTree other = test::MakeContainerTree();
  const InstancePath root = *InstancePath::Root(t.model);
  const uint64_t face = t.face.GetId().GetValue();
  const uint64_t inner = t.inner.GetId().GetValue();
  // The face also lies outside the root context, as the AttachLeaf refusal below shows. Getting
  // this message proves that the container check comes before the context check.
  ExpectPathError(root.Append(t.face), "path step must be a valid container from the same model", {face});
  ExpectPathError(root.Append(other.outer), "path step must be a valid container from the same model",
                  {other.outer.GetId().GetValue()});
  // The inner group is a container of this model, but it lies in the outer group's definition, so
  // only the context check can refuse it.
  ExpectPathError(root.Append(t.inner), "container does not belong to the current drawing context", {inner});
  ExpectPathError(root.AttachLeaf(t.face), "path leaf does not belong to the current drawing context", {face});
  ExpectPathError(root.AttachLeaf(other.chairs[0]), "path leaf must be valid and belong to the same model",
                  {other.chairs[0].GetId().GetValue()});

  const InstancePath leafed = DeepPath(t, true);
  ExpectPathError(leafed.Append(t.inner), "cannot append to an invalid or leaf path", {inner});
  ExpectPathError(leafed.AttachLeaf(t.face), "cannot attach a leaf to an invalid or complete path", {face});

  // An element that is not last has to be a step, so the face fails here although it may end a
  // path. The error names the face alone, not the group after it.
  ExpectPathError(InstancePath::FromElements(t.model, std::vector<DrawingElement>{t.face, t.outer}),
                  "path step must be a valid container from the same model", {face});
  const auto empty = InstancePath::FromElements(t.model, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->IsRoot());
  // A container in last place becomes a further step and not a leaf, so two groups give two steps
  // and the path points into the inner definition.
  const auto groups = InstancePath::FromElements(t.model, std::vector<DrawingElement>{t.outer, t.inner});
  ASSERT_TRUE(groups.has_value());
  EXPECT_EQ(groups->GetSteps().size(), 2u);
  EXPECT_FALSE(groups->HasLeaf());
  EXPECT_EQ(groups->GetEntities().GetContext(), t.inner_definition.GetEntities().GetContext());
  const auto group_and_face = InstancePath::FromElements(t.model, std::vector<DrawingElement>{t.outer});
  ASSERT_TRUE(group_and_face.has_value());
  // AttachLeaf is how a path ends at a group itself instead of going into it. The same two groups
  // now give one step and a leaf.
  const auto with_leaf = group_and_face->AttachLeaf(t.inner);
  ASSERT_TRUE(with_leaf.has_value());
  EXPECT_EQ(with_leaf->GetSteps().size(), 1u);
  EXPECT_EQ(with_leaf->GetLeaf(), std::optional<DrawingElement>(t.inner));
  // A path with a leaf points into no context.
  EXPECT_FALSE(with_leaf->GetEntities().IsValid());
}

TEST(InstancePathTest, ParentDropsTheLeafThenTheLastStep) {
  const test::ContainerTree t = test::MakeContainerTree();
  const InstancePath leafed = DeepPath(t, true);
  // The path has two steps and a leaf, so four parts of the chain are seen here: with the leaf,
  // with two steps, with one step, and the root.
  const auto without_leaf = leafed.GetParent();
  ASSERT_TRUE(without_leaf.has_value());
  EXPECT_EQ(*without_leaf, DeepPath(t, false));
  EXPECT_FALSE(without_leaf->HasLeaf());
  const auto one_step = without_leaf->GetParent();
  ASSERT_TRUE(one_step.has_value());
  EXPECT_EQ(one_step->GetSteps().size(), 1u);
  EXPECT_EQ(one_step->GetEntities().GetContext(), t.outer_definition.GetEntities().GetContext());
  EXPECT_TRUE(one_step->GetParent()->IsRoot());
}

TEST(InstancePathTest, TransformationComposesStepsFromTheRoot) {
  const test::ContainerTree t = test::MakeContainerTree();
  const Affine product = DeepPath(t, true).GetTransformation();
  EXPECT_EQ(product, Affine::Translation({10, 0, 0}).Compose(Affine::Scaling(2, 2, 2)));
  // The scaling acts first: (1, 1, 0) becomes (2, 2, 0) and then moves to (12, 2, 0). The other
  // order would give (22, 2, 0).
  EXPECT_EQ(product.TransformPoint({1, 1, 0}), (cgmath::Point3<double>{12, 2, 0}));
  EXPECT_EQ(InstancePath::Root(t.model)->GetTransformation(), Affine());
}

TEST(InstancePathTest, ErasingAStepInvalidatesThePath) {
  test::ContainerTree t = test::MakeContainerTree();
  const InstancePath path = DeepPath(t, true);
  // The first GetParent drops the face and the second drops the inner group, which leaves the
  // outer group as the only step.
  const InstancePath outer_only = *path.GetParent()->GetParent();
  auto operation = t.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  EXPECT_TRUE(path.HasActiveOperation());
  {
    detail::MutationWriter writer(*t.model.GetState());
    // Deletes the first step, not the leaf, so the path can only notice it by checking its steps.
    writer.Delete(t.outer.GetId());
    writer.Finish();
  }
  EXPECT_FALSE(path.IsValid());
  // An invalid path gives the same placement as the root path, so a caller has to ask IsValid to
  // tell them apart.
  EXPECT_EQ(path.GetTransformation(), Affine());
  EXPECT_FALSE(path.GetParent().has_value());
  EXPECT_FALSE(path.GetEntities().IsValid());
  ExpectPathError(outer_only.Append(t.inner), "cannot append to an invalid or leaf path", {t.inner.GetId().GetValue()});
  // Aborting brings the group back, and the same path object is valid again. Validity therefore
  // follows the model's present state and is not remembered from an earlier call.
  operation->Abort();
  EXPECT_TRUE(path.IsValid());
}

TEST(InstancePathTest, EqualityComparesModelStepsAndLeaf) {
  const test::ContainerTree t = test::MakeContainerTree();
  const test::ContainerTree other = test::MakeContainerTree();
  // The two paths are built separately, so they are equal by content and not by being one object.
  EXPECT_EQ(DeepPath(t, true), DeepPath(t, true));
  EXPECT_NE(DeepPath(t, true), DeepPath(t, false));
  EXPECT_NE(DeepPath(t, false), DeepPath(other, false));
  // Root paths have neither steps nor a leaf, so only the model can make them differ.
  EXPECT_NE(*InstancePath::Root(t.model), *InstancePath::Root(other.model));
}

// A face in a group in the root; each may be hidden or on a hidden layer.
struct VisibilityCase {
  const char* name;
  bool group_hidden;
  bool group_layer_hidden;
  bool face_hidden;
  bool face_layer_hidden;
  VisibilityOptions options;
  // The result for the path that ends in the face; the result for the group alone is worked out in
  // the loop.
  bool visible;
};

TEST(InstancePathTest, VisibilityWalksTheStepsAndTheLeaf) {
  const VisibilityOptions none;
  const VisibilityOptions geometry{.show_hidden_geometry = true};
  const VisibilityOptions objects{.show_hidden_objects = true};
  const VisibilityOptions both{true, true};
  // Each option lifts one kind of hiding: show_hidden_geometry that of the face,
  // show_hidden_objects that of the group. The last two rows turn both on to show that neither
  // brings back what lies on a hidden layer.
  const std::vector<VisibilityCase> cases = {
      {"all shown", false, false, false, false, none, true},
      {"hidden face", false, false, true, false, none, false},
      {"hidden face, geometry shown", false, false, true, false, geometry, true},
      {"hidden face, objects shown", false, false, true, false, objects, false},
      {"hidden group", true, false, false, false, none, false},
      {"hidden group, objects shown", true, false, false, false, objects, true},
      {"hidden group, geometry shown", true, false, false, false, geometry, false},
      {"group on a hidden layer", false, true, false, false, both, false},
      {"face on a hidden layer", false, false, false, true, both, false},
  };
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own model, because the hidden flags are given when the face and the
    // group are added.
    ModelBuilder b;
    const Layer hidden_layer = b.AddLayer("off", {}, false);
    const ComponentDefinition definition = b.AddComponentDefinition("d");
    const Loop loop = test::AddPolygonLoop(b, definition.GetEntities(), test::Square(0, 0, 1));
    const Face face = b.AddFace(definition.GetEntities(), std::vector{loop}, std::nullopt, c.face_hidden, std::nullopt);
    const Group group = b.AddGroup(b.RootEntities(), "g", definition, {}, std::nullopt, c.group_hidden);
    if (c.group_layer_hidden) {
      ASSERT_TRUE(b.SetElementLayer(group, hidden_layer).has_value());
    }
    if (c.face_layer_hidden) {
      ASSERT_TRUE(b.SetElementLayer(face, hidden_layer).has_value());
    }
    auto model = b.Build();
    ASSERT_TRUE(model.has_value()) << model.error().message;
    // The handles came from the builder and still resolve in the model it built.
    const auto path = InstancePath::FromElements(*model, std::vector<DrawingElement>{group, face});
    ASSERT_TRUE(path.has_value());
    // IsVisible may return an error, and an error equals neither true nor false, so a refusal
    // fails this line as well.
    EXPECT_EQ(model->IsVisible(*path, c.options), c.visible);
    // Without a leaf only the steps count.
    EXPECT_EQ(model->IsVisible(*path->GetParent(), c.options),
              !c.group_layer_hidden && (!c.group_hidden || c.options.show_hidden_objects));
  }
}

TEST(InstancePathTest, VisibilityNeedsAnElementPathOfThisModel) {
  const test::ContainerTree t = test::MakeContainerTree();
  const test::ContainerTree other = test::MakeContainerTree();
  const auto expect_refused = [&](const InstancePath& path, const std::string& message) {
    const auto visible = t.model.IsVisible(path, {});
    ASSERT_FALSE(visible.has_value());
    EXPECT_EQ(visible.error().code, 0);
    EXPECT_EQ(visible.error().message, message);
    EXPECT_TRUE(visible.error().entity_ids.empty());
  };
  // The root path is valid in itself but names no element, so it gets the same message as a path
  // of another model.
  expect_refused(*InstancePath::Root(t.model), "invalid drawing element path");
  expect_refused(DeepPath(other, true), "invalid drawing element path");
  const Vertex vertex = t.inner_definition.GetEntities().GetVertices().front();
  // A vertex is accepted as a leaf, so the path can be built; it is the visibility query that
  // refuses it.
  expect_refused(*DeepPath(t, false).AttachLeaf(DrawingElement(vertex.GetState(), vertex.GetId(), vertex.GetType())),
                 "path must end in a drawing element");
  EXPECT_EQ(t.model.IsVisible(DeepPath(t, true), {}), true);
}

}  // namespace model::instance_path_test
