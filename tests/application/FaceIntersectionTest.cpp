// Intersect Faces on the selection: the crossing edges it draws and selects, what it leaves alone, and the
// contexts it refuses before beginning anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HandlerFixture.h"
#include "SolidGroups.h"
#include "application/edits/FaceIntersection.h"
#include "model/Edge.h"

namespace application::test {
namespace {

using model::test::AddBoxGroup;
using V3 = cgmath::Vector3<double>;

// Two unit cubes in groups of the root, the second moved by `offset`; and, nested in two groups each scaled by a
// thousandth, a small cube whose context together is scaled too far to be inverted.
struct IntersectScene {
  // Placeholders until Build assigns the real groups. Members are initialised in declaration
  // order, so these must stay above model: Build runs in model's initialiser and writes to them,
  // and if they came later their own initialisers would overwrite the result. root comes last
  // because it is made from the finished model.
  model::Group first{{}, model::EntityId()}, second = first, outer = first, inner = first;
  model::Model model;
  model::InstancePath root;

  explicit IntersectScene(const V3& offset) : model(Build(offset)), root(*model::InstancePath::Root(model)) {}

 private:
  model::Model Build(const V3& offset) {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    first = AddBoxGroup(builder, root, {0, 0, 0}, {1, 1, 1});
    second = AddBoxGroup(builder, root, {0, 0, 0}, {1, 1, 1}, cgmath::Affine3<double>::Translation(offset));
    const auto thousandth = cgmath::Affine3<double>::Scaling(1e-3, 1e-3, 1e-3);
    const model::ComponentDefinition outer_contents = builder.AddComponentDefinition("");
    // The cube is scaled by 0.001 here and its parent by 0.001 again, so lengths inside shrink to
    // 1e-6 and volumes to 1e-18.
    inner = AddBoxGroup(builder, outer_contents.GetEntities(), {0, 0, 0}, {1, 1, 1}, thousandth);
    outer = builder.AddGroup(root, "", outer_contents,
                             cgmath::Affine3<double>::Translation({9, 9, 0}).Compose(thousandth), std::nullopt, false);
    return *builder.Build();
  }
};

class FaceIntersectionTest : public ::testing::Test {
 protected:
  // Moves the model into the document, so tests must reach it through Model() afterwards; the
  // scene's groups and root go on naming its contents. Call this before the other helpers, which
  // dereference document.
  void Open(const V3& offset) {
    scene.emplace(offset);
    document.emplace(std::move(scene->model), scene->root, std::filesystem::path{});
  }
  void Select(const std::vector<model::DrawingElement>& elements) {
    ASSERT_TRUE(document->context.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
  model::Model& Model() { return document->GetModel(); }
  const std::vector<model::DrawingElement>& Selected() { return document->context.selection.GetElements(); }
  std::expected<void, document::DocumentError> Intersect(IntersectScope scope) {
    // Copied because GetElements returns a reference and an intersection can replace the
    // selection.
    const std::vector<model::DrawingElement> elements = Selected();
    return IntersectSelectedFaces(Model(), document->context, elements, static_cast<uint32_t>(scope));
  }

  std::optional<IntersectScene> scene;
  std::optional<OpenDocumentState> document;
};

size_t FaceCount(const model::Group& group) {
  return group.GetDefinition().GetEntities().GetFaces().size();
}

TEST_F(FaceIntersectionTest, TwoOverlappingGroupsGainTheirCrossingEdgesInTheContext) {
  Open({0.5, 0.5, 0.5});
  const std::vector<model::DrawingElement> groups{scene->first, scene->second};
  Select(groups);
  ASSERT_TRUE(Intersect(IntersectScope::kSelection).has_value());

  EXPECT_EQ(Model().GetUndoName(), "Intersect Faces");
  // The cubes sit inside groups, so the edges found in the root are new. The cubes share the box
  // from 0.5 to 1 on each axis; of its twelve edges, three belong to each cube's own corner, which
  // leaves 12 - 3 - 3 = 6 crossings of length 0.5.
  const std::vector<model::Edge> edges = Model().GetRootEntities().GetEdges();
  // Where the half-offset cubes' surfaces cross: two corner paths of three unit halves each.
  EXPECT_EQ(edges.size(), 6u);
  // Equal counts, and each edge found in the selection, together show that the new edges have
  // replaced the groups there.
  ASSERT_EQ(Selected().size(), edges.size());
  EXPECT_TRUE(std::ranges::all_of(edges, [&](const model::Edge& edge) {
    return std::ranges::find(Selected(), model::DrawingElement(edge)) != Selected().end();
  }));
  for (const model::Edge& edge : edges) EXPECT_NEAR(edge.GetLength({}), 0.5, 1e-9);
  EXPECT_EQ(FaceCount(scene->first), 6u);
  EXPECT_EQ(FaceCount(scene->second), 6u);
}

TEST_F(FaceIntersectionTest, GroupsThatDoNotCrossLeaveNoHistoryAndTheSelection) {
  // The first cube ends at x = 1 and the second starts at x = 3, so nothing crosses; that is a
  // success with nothing done, not an error.
  Open({3, 0, 0});
  const std::vector<model::DrawingElement> groups{scene->first, scene->second};
  Select(groups);
  const uint64_t undo_count = Model().GetUndoCount();
  ASSERT_TRUE(Intersect(IntersectScope::kSelection).has_value());
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
  EXPECT_EQ(Selected(), groups);
  EXPECT_TRUE(Model().GetRootEntities().GetEdges().empty());
}

TEST_F(FaceIntersectionTest, AContextThatCannotBeInvertedIsRefusedBeforeAnyOperation) {
  Open({0.5, 0.5, 0.5});
  const model::InstancePath nested = *scene->root.Append(scene->outer)->Append(scene->inner);
  // The path and the selection's context are moved together, before selecting, so the refusal
  // comes from the scaling and not from a mismatch between the two.
  document->context.path = nested;
  ASSERT_TRUE(document->context.selection.SetContext(nested).has_value());
  Select({model::DrawingElement(scene->inner.GetDefinition().GetEntities().GetFaces().front())});
  const uint64_t revision = Model().GetRevision();
  EXPECT_EQ(Intersect(IntersectScope::kContext),
            std::unexpected(Error(5, "Could not intersect faces: the editing context cannot be inverted")));
  // An unchanged revision shows that the model was not touched before the refusal.
  EXPECT_EQ(Model().GetRevision(), revision);
  EXPECT_FALSE(nested.HasActiveOperation());
}

}  // namespace
}  // namespace application::test
