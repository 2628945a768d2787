// Tests of the drawing-context handle and the element cursor.
#include <gtest/gtest.h>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"

namespace model {
namespace {

using test::Ids;
using test::P3;

// Takes the cursor by value, so the caller's own cursor does not move. AtEnd is asked before each
// Current because reading a cursor at its end stops the process, as the death test below shows.
std::vector<uint64_t> Walk(ElementCursor cursor) {
  std::vector<uint64_t> ids;
  for (; !cursor.AtEnd(); cursor.Next()) ids.push_back(cursor.Current().GetId().GetValue());
  return ids;
}

// A root context with instances and groups interleaved by id, annotations of all three kinds, and a definition
// whose own context holds a face.
struct Layout {
  // Owns the state that the handles below look into. They do not keep it alive, so the model has
  // to travel with them for as long as a test reads through them.
  Model model;
  Entities root;
  // Context 1, the contents of the definition. The instances and groups in the root all place this
  // same definition.
  Entities inner;
  ComponentDefinition definition;
  Face inner_face;
  Face root_face;
  Material material;
  // Ids in the order of creation: instance, group, group, instance.
  std::vector<uint64_t> containers;
  // Both section planes in the order of creation; the second is the active one.
  std::vector<EntityId> planes;
  Text text;
  LinearDimension dimension;
  Guide guide;
};

// Builds the shared scene. The order of the calls is part of the fixture: it fixes the ids, and
// the tests compare lists and cursor walks against that order.
Layout MakeLayout() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Material material = b.AddMaterial("m", {});
  const ComponentDefinition definition = b.AddComponentDefinition("d");
  // The root is context 0 and the first definition gets context 1, so this handle must be made
  // after the definition is added and before another one could shift the number.
  const Entities inner(root.GetState(), 1);
  const Face inner_face = test::AddPolygonFace(b, inner, {test::Square(0, 0, 1)});
  std::vector<uint64_t> containers;
  // The two kinds are mixed on purpose: with instance, group, group, instance, a walk that gave
  // all instances and then all groups would come out in a different order.
  containers.push_back(b.AddComponentInstance(root, "i1", definition, {}, std::nullopt, false).GetId().GetValue());
  containers.push_back(b.AddGroup(root, "g1", definition, {}, std::nullopt, false).GetId().GetValue());
  // A loose vertex that belongs to no face. It brings the root's vertices to five, four corners of
  // the square plus this one, while the edges stay at four.
  b.AddVertex(root, {9, 9, 9});
  containers.push_back(b.AddGroup(root, "g2", definition, {}, std::nullopt, false).GetId().GetValue());
  containers.push_back(b.AddComponentInstance(root, "i2", definition, {}, std::nullopt, false).GetId().GetValue());
  const Face root_face = test::AddPolygonFace(b, root, {test::Square(0, 0, 1)});
  const Text text = b.AddText(root, "label", {0, 0, 0}, {0, 0, 1}, std::nullopt, false, {});
  // Text, plane, dimension, plane, guide: the annotations alternate in kind, so a getter that took
  // a neighbouring record by mistake would return a wrong id.
  const SectionPlane first = b.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "A", "A", false, false);
  const LinearDimension dimension = b.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "", false);
  const SectionPlane second = b.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "B", "B", true, false);
  const Guide guide = b.AddGuide(root, {0, 0, 0}, {1, 0, 0}, false);
  auto model = b.Build();
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(model.has_value()) << model.error().message;
  // Filled by position, so the order must match the fields of Layout. Root and inner share a type,
  // as do the two faces, and a swap of either pair would still compile.
  return {std::move(*model),
          root,
          inner,
          definition,
          inner_face,
          root_face,
          material,
          containers,
          {first.GetId(), second.GetId()},
          text,
          dimension,
          guide};
}

// The expected list is the creation order, which is also the id order. The inner context holds
// only a face, so its cursor is at the end from the start.
TEST(EntitiesTest, CursorMergesInstancesAndGroupsInIdOrder) {
  const Layout s = MakeLayout();
  EXPECT_EQ(Walk(s.root.GetContainers()), s.containers);
  EXPECT_TRUE(s.inner.GetContainers().AtEnd());
  // A container that was erased is stepped over.
  s.model.GetState()->entities[EntityId(s.containers[1])].deleted = true;
  // Only the flag of the first group was set and no list was edited, so the cursor itself has to
  // look at the flag. Ids 0, 2 and 3 of the list remain.
  EXPECT_EQ(Walk(s.root.GetContainers()), (std::vector<uint64_t>{s.containers[0], s.containers[2], s.containers[3]}));
}

TEST(EntitiesDeathTest, CursorReadPastItsEndEndsTheProcess) {
  const Layout s = MakeLayout();
  // EXPECT_DEATH matches its pattern against stderr, so the check's message has to be sent there
  // first.
  test::LogChecksToStderr();
  ElementCursor cursor = s.root.GetContainers();
  while (!cursor.AtEnd()) cursor.Next();
  // Two ways to stand at the end: a cursor that walked past four containers, and one over a
  // context that never had any.
  EXPECT_DEATH(cursor.Current(), "element cursor read past its end");
  EXPECT_DEATH(s.inner.GetContainers().Current(), "element cursor read past its end");
}

TEST(EntitiesTest, ListsKeepTheirKindsApart) {
  const Layout s = MakeLayout();
  EXPECT_EQ(Ids(s.root.GetTexts()), std::vector<uint64_t>{s.text.GetId().GetValue()});
  EXPECT_EQ(Ids(s.root.GetDimensions()), std::vector<uint64_t>{s.dimension.GetId().GetValue()});
  EXPECT_EQ(Ids(s.root.GetSectionPlanes()), (std::vector<uint64_t>{s.planes[0].GetValue(), s.planes[1].GetValue()}));
  // Two planes are listed but only the second was added as active, so returning the first plane
  // found would fail here.
  EXPECT_EQ(s.root.GetActiveSectionPlane()->GetId(), s.planes[1]);
  EXPECT_EQ(Ids(s.root.GetGuides()), std::vector<uint64_t>{s.guide.GetId().GetValue()});
  EXPECT_EQ(s.root.GetFaces().size(), 1u);
  EXPECT_EQ(s.root.GetEdges().size(), 4u);
  EXPECT_EQ(s.root.GetLoops().size(), 1u);
  EXPECT_EQ(s.root.GetVertices().size(), 5u);
  EXPECT_EQ(s.root.GetInstances().size(), 2u);
  EXPECT_EQ(s.root.GetGroups().size(), 2u);
  const std::vector<DrawingElement> elements = s.root.GetElements();
  // Four containers, four edges and one face. Loops, vertices and annotations are in the root as
  // well but do not count as elements.
  ASSERT_EQ(elements.size(), 4u + 4u + 1u);
  // The containers come first, led by the instance i1, and the face closes the list.
  EXPECT_EQ(elements.front().GetType(), EntityType::kComponentInstance);
  EXPECT_EQ(elements.back().GetType(), EntityType::kFace);
  EXPECT_FALSE(s.inner.GetActiveSectionPlane().has_value());
  EXPECT_TRUE(s.root.GetBounds().has_value());
}

// Lists long enough that their records are read side by side: each kind still comes out alone, in list order.
TEST(EntitiesTest, LongListsKeepTheirKindsApartInTheirOrder) {
  // Expected ids are collected while building, one list per kind, and compared in full afterwards,
  // so a lost, doubled or misplaced record shows up.
  ModelBuilder b;
  const Entities root = b.RootEntities();
  std::vector<uint64_t> texts;
  std::vector<uint64_t> dimensions;
  std::vector<uint64_t> vertices;
  // 76,667 annotations of two kinds interleaved.
  for (int i = 0; i < 50000; ++i) {
    const double x = i;
    // Gives 16,667 dimensions before a text and, further down, 10,000 after one. Step 0 yields
    // dimension, text, dimension, step 1 only a text; the mix repeats every 15 steps, so a kind
    // cannot be told from a simple alternation.
    if (i % 3 == 0) {
      dimensions.push_back(
          b.AddLinearDimension(root, {x, 0, 0}, {x + 1, 0, 0}, {0, 1, 0}, "", false).GetId().GetValue());
    }
    texts.push_back(b.AddText(root, "t", {x, 0, 0}, {0, 0, 1}, std::nullopt, false, {}).GetId().GetValue());
    if (i % 5 == 0) {
      dimensions.push_back(
          b.AddLinearDimension(root, {x, 1, 0}, {x + 1, 1, 0}, {0, 1, 0}, "", false).GetId().GetValue());
    }
  }
  // The vertices form a long list of a single kind, where nothing has to be filtered out but the
  // order must still hold.
  for (int i = 0; i < 70000; ++i) vertices.push_back(b.AddVertex(root, {double(i), 5, 0}).GetId().GetValue());
  auto model = b.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  EXPECT_EQ(Ids(root.GetTexts()), texts);
  EXPECT_EQ(Ids(root.GetDimensions()), dimensions);
  EXPECT_EQ(Ids(root.GetVertices()), vertices);
}

TEST(EntitiesTest, ContainsOnlyWhatLivesDirectlyInTheContext) {
  const Layout s = MakeLayout();
  ModelBuilder other_builder;
  // Comes from a second builder. An id is just a number within its model, so Contains has to tell
  // the models apart as well.
  const Vertex foreign = other_builder.AddVertex(other_builder.RootEntities(), {0, 0, 0});
  struct Row {
    const char* name;
    // Every typed handle is stored as a plain Entity, so the answer must come from the base handle
    // alone.
    Entity entity;
    bool in_root;
  };
  // Parts reached through the face count as living in the root. Materials and definitions belong
  // to no drawing context, even when the root holds instances of that definition.
  const std::vector<Row> rows = {
      {"face", s.root_face, true},
      {"its loop", s.root_face.GetOuterLoop(), true},
      {"its edge", s.root_face.GetOuterLoop().GetEdgeUses()[0].GetEdge(), true},
      {"its edge use", s.root_face.GetOuterLoop().GetEdgeUses()[0], true},
      {"its vertex", s.root_face.GetOuterLoop().GetEdgeUses()[0].GetStart(), true},
      {"text", s.text, true},
      {"dimension", s.dimension, true},
      {"section plane", SectionPlane(s.root.GetState(), s.planes[0]), true},
      {"guide", s.guide, true},
      {"group", Group(s.root.GetState(), EntityId(s.containers[1])), true},
      {"instance", ComponentInstance(s.root.GetState(), EntityId(s.containers[0])), true},
      {"face of a nested context", s.inner_face, false},
      {"material", s.material, false},
      {"definition", s.definition, false},
      {"entity of another model", foreign, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(s.root.Contains(row.entity), row.in_root);
  }
  // The same face was refused by the root, which shows that the refusal is about the context and
  // not about the face.
  EXPECT_TRUE(s.inner.Contains(s.inner_face));
  // An erased entity is not contained any more.
  s.model.GetState()->entities[s.text.GetId()].deleted = true;
  EXPECT_FALSE(s.root.Contains(s.text));
  EXPECT_TRUE(s.root.GetTexts().empty());
}

TEST(EntitiesTest, EmptyRetiredAndOrphanedContextsYieldNothing) {
  // Declared outside the block so that the handle outlives the Layout that owns its model.
  std::optional<Entities> orphan;
  {
    const Layout s = MakeLayout();
    // The size is one past the last context index, so this handle names a context that does not
    // exist.
    const Entities empty(s.root.GetState(), s.model.GetState()->contexts.size());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.GetVertices().empty());
    EXPECT_TRUE(empty.GetContainers().AtEnd());
    EXPECT_FALSE(empty.GetBounds().has_value());

    ModelBuilder fresh;
    auto model = fresh.Build();
    ASSERT_TRUE(model.has_value());
    // Context 0 exists even when nothing was added: valid but empty, unlike the out-of-range
    // handle above, though both yield nothing.
    const Entities blank(model->GetState(), 0);
    EXPECT_TRUE(blank.IsValid());
    EXPECT_TRUE(blank.GetElements().empty());
    EXPECT_TRUE(blank.GetContainers().AtEnd());
    EXPECT_FALSE(blank.GetBounds().has_value());
    EXPECT_FALSE(blank.GetActiveSectionPlane().has_value());

    // A retired context keeps its lists but shows no elements, bounds or members.
    s.model.GetState()->contexts[1].live = false;
    EXPECT_FALSE(s.inner.IsValid());
    EXPECT_TRUE(s.inner.GetElements().empty());
    EXPECT_FALSE(s.inner.GetBounds().has_value());
    EXPECT_FALSE(s.inner.Contains(s.inner_face));
    // The face list is read without asking whether the context is live, while GetElements,
    // GetBounds and Contains do ask.
    EXPECT_EQ(s.inner.GetFaces().size(), 1u);
    orphan = s.root;
  }
  // The model went away with the block, so a handle that was valid on leaving it now reads as
  // invalid and empty instead of failing.
  EXPECT_FALSE(orphan->IsValid());
  EXPECT_TRUE(orphan->GetFaces().empty());
  EXPECT_TRUE(orphan->GetContainers().AtEnd());
}

TEST(EntitiesTest, ContextFollowsUndoAndRedoOfItsCreation) {
  Model model;
  auto operation = model.BeginOperation("Make component");
  ASSERT_TRUE(operation.has_value());
  uint64_t context = 0;
  {
    // The writer lives in its own block: it is finished and destroyed before the operation is
    // committed.
    detail::MutationWriter writer(*model.GetState());
    context = writer.AddContext();
    test::WriteDefinition(writer, context);
    writer.Finish();
  }
  ASSERT_TRUE(operation->Commit().has_value());
  // One handle is kept through undo and redo. It turns valid again only if redo revives the
  // context under the same index.
  const Entities contents(model.GetState(), context);
  EXPECT_TRUE(contents.IsValid());
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_FALSE(contents.IsValid());
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_TRUE(contents.IsValid());
}

}  // namespace
}  // namespace model
