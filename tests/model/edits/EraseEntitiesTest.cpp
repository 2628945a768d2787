// Tests of erasing edges, drawing elements and single entities of a context.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "topology/HealingTestSupport.h"

namespace model::test {
namespace {

using EraseResult = std::expected<void, ModelError>;
using EraseCall = std::function<EraseResult(const Entities&, const ModelOperation&)>;

// Each test builds a small model with the Write helpers, then sends its erasure through Run, which
// opens and commits an operation around the call and has ExpectValidModel check the outcome. Run
// also stores what the operation reported in changed_ and root_kinds_, so a test reads those two
// only after the Run they describe. ExpectRefused adds a snapshot comparison to Run for calls that
// must fail.
class EraseEntitiesTest : public TopologyTest {
 public:
  // These three are public because the first test's table calls them through an
  // EraseEntitiesTest&; a class derived by TEST_F may not reach protected members through a
  // reference to its base. The type comes from the stored record, so the id must already be
  // written when a handle is made.
  DrawingElement Element(EntityId id) { return DrawingElement(model_.GetState(), id, Record(id).type); }
  Entity Handle(EntityId id) { return Entity(model_.GetState(), id, Record(id).type); }
  model::Edge EdgeHandle(EntityId id) { return model::Edge(model_.GetState(), id); }

 protected:
  // Runs `call` on the root context in an operation of its own; the change set is absent when nothing changed.
  EraseResult Run(const EraseCall& call) {
    auto operation = model_.BeginOperation("Erase");
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and would not
    // compile in a function that returns EraseResult.
    EXPECT_TRUE(operation.has_value());
    EraseResult result = call(model_.GetRootEntities(), *operation);
    // Asked while the operation is still open. Commit follows even when the call failed, so
    // anything a refused erasure left behind would reach the model and show up in the callers'
    // snapshot comparisons.
    changed_ = operation->HasChanges();
    auto committed = operation->Commit();
    EXPECT_TRUE(committed.has_value());
    // Without changes root_kinds_ keeps the value of an earlier Run, so it says something about
    // the latest call only when changed_ is true.
    if (committed && changed_) root_kinds_ = committed->GetContextChangeKinds(0);
    ExpectValidModel(model_);
    return result;
  }

  // Runs `call` and expects it to fail with `expected`, leaving every record as it was.
  void ExpectRefused(const EraseCall& call, const ModelError& expected) {
    const StateSnapshot before = Snapshot(State());
    const EraseResult result = Run(call);
    // Guards result.error() below. The ASSERT leaves only this helper, so a table loop that calls
    // it still goes on to its next row.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  }

  // Two unit squares side by side in z = 0 sharing the edge from (1, 0) to (1, 1).
  Mesh WriteSplitRectangle() {
    // Vertices 0 to 2 run along y = 0 and 3 to 5 come back along y = 1. The faces 0-1-4-5 and
    // 1-2-3-4 have 8 edge uses but only 7 edges, because both use edge 1-4. Tests below count from
    // 6 vertices, 7 edges and 8 uses.
    Mesh mesh;
    Write([&](MutationWriter& writer) {
      mesh = WriteMesh(writer, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
                       {{{0, 1, 4, 5}}, {{1, 2, 3, 4}}});
    });
    return mesh;
  }

  // A group in the root whose definition holds a triangle; returns the group.
  EntityId WriteGroup() {
    EntityId group;
    // The order matters: the definition needs the inner context, and the container record needs
    // the definition's id before it is written.
    Write([&](MutationWriter& writer) {
      const uint64_t inner = writer.AddContext();
      WriteTriangle(writer, inner);
      detail::ContainerRecord container;
      container.definition = WriteDefinition(writer, inner);
      group = WriteContainer(writer, EntityType::kGroup, std::move(container));
    });
    return group;
  }

  // A guide along x that is listed in context 0, the root; its other fields keep their defaults.
  EntityId WriteGuide() {
    EntityId guide;
    Write([&](MutationWriter& writer) {
      detail::GuideRecord record;
      record.direction = {1, 0, 0};
      guide = writer.Create(EntityType::kGuide, std::move(record));
      writer.AddToContext(0, guide);
    });
    return guide;
  }

  // Whether the operation of the latest Run held changes when the call returned.
  bool changed_ = false;
  // Change kinds the latest changing commit reported for context 0, the root.
  ChangeCategory root_kinds_ = ChangeCategory::kNone;
};

// Erasing the line across a face, by each entry point that takes edges.
TEST_F(EraseEntitiesTest, ALineAcrossAFaceHealsItIntoOneFaceWithJoinedSides) {
  // The rows hold factories rather than finished calls, because each row writes a fresh mesh and
  // the edge id is known only then. Each inner lambda keeps its own copy of the handle, so the
  // span over it stays valid for as long as the call exists.
  const std::vector<std::pair<std::string, std::function<EraseCall(EraseEntitiesTest&, EntityId)>>> rows = {
      {"edges",
       [](EraseEntitiesTest& t, EntityId edge) {
         return [handle = t.EdgeHandle(edge)](const Entities& root, const ModelOperation& op) {
           return root.EraseEdges(op, std::span(&handle, 1));
         };
       }},
      {"elements",
       [](EraseEntitiesTest& t, EntityId edge) {
         return [handle = t.Element(edge)](const Entities& root, const ModelOperation& op) {
           return root.EraseElements(op, std::span(&handle, 1));
         };
       }},
      {"entity",
       [](EraseEntitiesTest& t, EntityId edge) {
         return [handle = t.Handle(edge)](const Entities& root, const ModelOperation& op) {
           return root.EraseEntity(op, handle);
         };
       }},
  };
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    // The erasure uses up the mesh, so every row starts from an empty model. Handles are made from
    // the state of model_ and therefore have to be created after this assignment.
    model_ = Model();
    const Mesh mesh = WriteSplitRectangle();
    const EraseResult result = Run(make(*this, mesh.Edge(1, 4)));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // Without edge 1-4 the two faces become one. Vertices 1 and 4 are then left in the middle of
    // straight sides, so 0-1-2 and 3-4-5 each join into one edge: 7 - 1 - 2 = 4 edges and 6 - 2 =
    // 4 vertices.
    EXPECT_EQ(Root().faces.size(), 1u);
    EXPECT_EQ(Root().edges.size(), 4u);
    EXPECT_EQ(Root().vertices.size(), 4u);
    EXPECT_TRUE(Record(mesh.vertices[1]).deleted);
    EXPECT_TRUE(Record(mesh.vertices[4]).deleted);
    EXPECT_EQ(Root().edge_uses.size(), 4u);
    // The mask lets other kinds be reported too; only these two must be present.
    EXPECT_EQ(root_kinds_ & (ChangeCategory::kGeometry | ChangeCategory::kTopology),
              ChangeCategory::kGeometry | ChangeCategory::kTopology);
  }
}

// Two edges meet at loose.vertices[1] and the first is erased. Its far end, vertices[0], has no
// edge left and goes with it, while vertices[1] still carries the second edge and stays. The list
// names the same edge three times, which must neither fail nor erase anything more.
TEST_F(EraseEntitiesTest, OnlyEndsThatNoEdgeReachesAreDeletedAndRepeatsCountOnce) {
  Path loose;
  Write([&](MutationWriter& writer) {
    loose = WritePath(writer, {{0, 0, 0}, {1, 0, 0}}, false);
    WriteEdge(writer, loose.vertices[1], WriteVertex(writer, {1, 1, 0}));
  });
  const std::vector<model::Edge> repeats(3, EdgeHandle(loose.edges[0]));
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseEdges(op, repeats); }));
  EXPECT_TRUE(Record(loose.edges[0]).deleted);
  EXPECT_TRUE(Record(loose.vertices[0]).deleted);
  EXPECT_FALSE(Record(loose.vertices[1]).deleted);
  EXPECT_EQ(Root().edges.size(), 1u);
}

// Only path.edges[1] is handed over, yet the other edges, all vertices and the curve record go as
// well. Erasing the curve itself through EraseEntity is different: there the edges stay, as the
// last test shows.
TEST_F(EraseEntitiesTest, ErasingOneEdgeOfACurveErasesTheWholeCurve) {
  Path path;
  EntityId curve;
  Write([&](MutationWriter& writer) {
    path = WritePath(writer, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}}, false);
    curve = WriteCurve(writer, path.edges);
  });
  const model::Edge middle = EdgeHandle(path.edges[1]);
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseEdges(op, {&middle, 1}); }));
  EXPECT_TRUE(Root().edges.empty());
  EXPECT_TRUE(Root().vertices.empty());
  EXPECT_TRUE(Record(curve).deleted);
}

TEST_F(EraseEntitiesTest, NothingToEraseWritesNothing) {
  const Mesh mesh = WriteSplitRectangle();
  const StateSnapshot before = Snapshot(State());
  // An empty list counts as success, not as an error. EraseEntity has no row because it takes a
  // single handle.
  const std::vector<EraseCall> calls = {
      [](const Entities& root, const ModelOperation& op) { return root.EraseEdges(op, {}); },
      [](const Entities& root, const ModelOperation& op) { return root.EraseElements(op, {}); },
  };
  for (const EraseCall& call : calls) {
    ASSERT_TRUE(Run(call).has_value());
    EXPECT_FALSE(changed_);
    EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  }
}

// Every refusal names what it concerns and changes nothing, whatever came before it in the list.
TEST_F(EraseEntitiesTest, RefusalsChangeNothing) {
  const Mesh mesh = WriteSplitRectangle();
  uint64_t inner = 0;
  EntityId inner_edge;
  EntityId erased_edge;
  EntityId material;
  Write([&](MutationWriter& writer) {
    inner = writer.AddContext();
    inner_edge = WriteTriangle(writer, inner)[3];
    erased_edge = WritePath(writer, {{5, 5, 0}, {6, 5, 0}}, false).edges[0];
    // The material is entered in the root's own material list, and still EraseEntity must answer
    // that it does not belong to the context.
    material = writer.Create(EntityType::kMaterial, detail::MaterialRecord{});
    writer.SetMember(0, ListNumber::kMaterials, material, true);
  });
  // Deleted in a second Write, so that the edge is first a normal record and its id then names a
  // deleted one.
  Write([&](MutationWriter& writer) { writer.Delete(erased_edge); });
  Model other;
  // The id is that of a real edge in model_, so the refusal has to come from the handle's model
  // and not from a failed lookup.
  const model::Edge foreign(other.GetState(), mesh.Edge(0, 1));
  const EntityId face = mesh.faces[0];
  const EntityId loop = Read<detail::FaceRecord>(face).loops[0];
  const EntityId use = Read<detail::LoopRecord>(loop).edge_uses[0];
  const EntityId corner = mesh.vertices[0];

  // These helpers capture the list or handle by value, since the returned call runs long after the
  // helper's argument is gone.
  const auto edges = [](std::vector<model::Edge> list) {
    return [list](const Entities& root, const ModelOperation& op) { return root.EraseEdges(op, list); };
  };
  const auto elements = [](std::vector<DrawingElement> list) {
    return [list](const Entities& root, const ModelOperation& op) { return root.EraseElements(op, list); };
  };
  const auto entity = [](Entity handle) {
    return [handle](const Entities& root, const ModelOperation& op) { return root.EraseEntity(op, handle); };
  };
  const std::string foreign_edge = "edge does not belong to this drawing context";
  const std::string foreign_element = "element does not belong to this drawing context";
  const std::string foreign_entity = "entity does not belong to this drawing context";
  // Code 0 goes with handles that are not accepted as part of the context, code 1 with those that
  // are but cannot be erased this way. Where a good handle precedes the bad one, the error names
  // only the bad one. For the used vertex it also names one edge: vertex 0 lies on edges 0-1 and
  // 0-5, and the one with the lower id is expected.
  const struct {
    std::string name;
    EraseCall call;
    ModelError error;
  } rows[] = {
      {"edge of another context", edges({EdgeHandle(mesh.Edge(0, 1)), EdgeHandle(inner_edge)}),
       ModelError(0, foreign_edge, {inner_edge.GetValue()}, {0})},
      {"deleted edge", edges({EdgeHandle(erased_edge)}), ModelError(0, foreign_edge, {erased_edge.GetValue()}, {0})},
      {"edge of another model", edges({foreign}), ModelError(0, foreign_edge, {foreign.GetId().GetValue()}, {0})},
      {"element of another context", elements({Element(face), Element(inner_edge)}),
       ModelError(0, foreign_element, {inner_edge.GetValue()}, {0})},
      {"vertex after a face", elements({Element(face), Element(corner)}),
       ModelError(1, "element kind cannot be erased as drawing geometry", {corner.GetValue()}, {0})},
      {"used vertex", entity(Handle(corner)),
       ModelError(1, "cannot erase a vertex referenced by an edge",
                  {corner.GetValue(), std::min(mesh.Edge(0, 1), mesh.Edge(0, 5)).GetValue()}, {0})},
      {"loop", entity(Handle(loop)),
       ModelError(1, "loops and edge uses must be erased through their face", {loop.GetValue()}, {0})},
      {"edge use", entity(Handle(use)),
       ModelError(1, "loops and edge uses must be erased through their face", {use.GetValue()}, {0})},
      {"material", entity(Handle(material)), ModelError(0, foreign_entity, {material.GetValue()}, {0})},
      {"entity of another context", entity(Handle(inner_edge)),
       ModelError(0, foreign_entity, {inner_edge.GetValue()}, {0})},
  };
  // All rows share one model. That works because a refusal leaves every record as it was, so the
  // ids stay good for the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectRefused(row.call, row.error);
  }
}

// The handles are valid here and only the operation is wrong, so the error can come from nothing
// else. Run is not used, as it would pass an open operation.
TEST_F(EraseEntitiesTest, EveryEraseNeedsTheActiveOperation) {
  const Mesh mesh = WriteSplitRectangle();
  const model::Edge edge = EdgeHandle(mesh.Edge(1, 4));
  const DrawingElement element = Element(mesh.faces[0]);
  const struct {
    std::function<EraseResult(const Entities&, const ModelOperation&)> call;
    std::string message;
  } rows[] = {
      {[&](const Entities& root, const ModelOperation& op) {
         return root.EraseEdges(op, {&edge, 1});
       },
       "edge erasure requires the active operation for this model"},
      {[&](const Entities& root, const ModelOperation& op) {
         return root.EraseElements(op, {&element, 1});
       },
       "element erasure requires the active operation for this model"},
      {[&](const Entities& root, const ModelOperation& op) { return root.EraseEntity(op, element); },
       "entity erasure requires the active operation for this model"},
  };
  const StateSnapshot before = Snapshot(State());
  for (const auto& row : rows) {
    auto operation = model_.BeginOperation("Ended");
    ASSERT_TRUE(operation.has_value());
    // The operation object is still alive after Commit but no longer active, which is the
    // condition each entry point must detect.
    ASSERT_TRUE(operation->Commit().has_value());
    const EraseResult result = row.call(model_.GetRootEntities(), *operation);
    ASSERT_FALSE(result.has_value());
    // The code is shared by the three entry points; the message tells which one refused.
    EXPECT_EQ(result.error().code, ModelError::kInvalidState);
    EXPECT_EQ(result.error().message, row.message);
  }
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

// Erasing a face takes its loop and that loop's 4 edge uses, leaving 4 of 8. All 7 edges and 6
// vertices stay, even those that bounded only this face.
TEST_F(EraseEntitiesTest, AFaceGoesWithoutItsEdges) {
  const Mesh mesh = WriteSplitRectangle();
  const DrawingElement face = Element(mesh.faces[0]);
  const EntityId loop = Read<detail::FaceRecord>(mesh.faces[0]).loops[0];
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseElements(op, {&face, 1}); }));
  EXPECT_EQ(Root().faces.size(), 1u);
  EXPECT_TRUE(Root().faces.Contains(mesh.faces[1]));
  EXPECT_EQ(Root().edges.size(), 7u);
  EXPECT_EQ(Root().vertices.size(), 6u);
  EXPECT_TRUE(Record(loop).deleted);
  EXPECT_EQ(Root().edge_uses.size(), 4u);
}

TEST_F(EraseEntitiesTest, ErasedElementsNoteWhatTheyChanged) {
  const EntityId group = WriteGroup();
  const EntityId guide = WriteGuide();
  // Read before the loop erases the group, for the checks after it.
  const EntityId definition = Read<detail::ContainerRecord>(group).definition;
  const struct {
    std::string name;
    EntityId element;
    ChangeCategory kinds;
  } rows[] = {
      {"group", group, ChangeCategory::kContents | ChangeCategory::kTopology},
      {"guide", guide, ChangeCategory::kGeometry | ChangeCategory::kTopology},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const DrawingElement element = Element(row.element);
    ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) {
      return root.EraseElements(op, {&element, 1});
    }));
    EXPECT_TRUE(Record(row.element).deleted);
    // Compared exactly, without a mask: a group reports contents where a guide reports geometry,
    // and neither may report more.
    EXPECT_EQ(root_kinds_, row.kinds);
  }
  // The group was the only container written for this definition, and the definition still
  // outlives it.
  EXPECT_FALSE(Record(definition).deleted);
  EXPECT_TRUE(State().definitions.Contains(definition));
}

// The nested edge erasure fails on faces that overlap once healed; the face and group erased before it are back.
TEST_F(EraseEntitiesTest, AFailingEdgeErasureTakesBackTheWholeElementErasure) {
  const EntityId group = WriteGroup();
  Mesh overlap;
  Mesh square;
  Write([&](MutationWriter& writer) {
    // The first face is the 3 by 3 square and the second the unit square in its corner, so the
    // second lies wholly inside the first and both use edge 0-1. The edge added next runs from (0,
    // 0.5) to (1, 0.5), across the unit square.
    overlap = WriteMesh(
        writer, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 1, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {1, 1, 0}},
        {{{0, 1, 2, 3, 4, 5, 6}}, {{0, 1, 7, 8, 5, 6}}});
    WriteEdge(writer, overlap.vertices[6], overlap.vertices[7]);
    square = WriteMesh(writer, Rectangle(5, 5, 6, 6), {{{0, 1, 2, 3}}});
  });
  // The square's face and the group could be erased without trouble; the edge that makes the call
  // fail comes last.
  const std::vector<DrawingElement> list = {Element(square.faces[0]), Element(group), Element(overlap.Edge(0, 1))};
  const StateSnapshot before = Snapshot(State());
  const EraseResult result =
      Run([&](const Entities& root, const ModelOperation& op) { return root.EraseElements(op, list); });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "affected coplanar faces have overlapping interiors");
  // Run has committed by now, so equal snapshots show that neither the face nor the group was lost
  // through the commit.
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

TEST_F(EraseEntitiesTest, SingleEntitiesGoByTheRulesOfTheirKind) {
  Path arc_path;
  EntityId arc;
  EntityId lone;
  Write([&](MutationWriter& writer) {
    // Three points of the unit circle at 0, 45 and 90 degrees; 0.7071... is the cosine and sine of
    // 45 degrees.
    arc_path = WritePath(writer, {{1, 0, 0}, {0.7071067811865476, 0.7071067811865476, 0}, {0, 1, 0}}, false);
    arc = WriteCurve(writer, arc_path.edges, true);
    lone = WriteVertex(writer, {5, 5, 5});
  });
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseEntity(op, Handle(arc)); }));
  EXPECT_TRUE(Record(arc).deleted);
  // The edges outlive their curve and no longer refer to one.
  for (const EntityId edge : arc_path.edges) {
    EXPECT_FALSE(Record(edge).deleted);
    EXPECT_FALSE(CurveOf(edge).has_value());
  }
  EXPECT_EQ(root_kinds_, ChangeCategory::kGeometry | ChangeCategory::kTopology);

  // A vertex without edges may be erased singly, unlike the used vertex among the refusals.
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseEntity(op, Handle(lone)); }));
  EXPECT_TRUE(Record(lone).deleted);

  // Written only now, so it is the root's one group and the list must be empty after the erasure.
  const EntityId group = WriteGroup();
  ASSERT_TRUE(Run([&](const Entities& root, const ModelOperation& op) { return root.EraseEntity(op, Handle(group)); }));
  EXPECT_TRUE(Root().groups.empty());
  EXPECT_EQ(root_kinds_, ChangeCategory::kContents | ChangeCategory::kTopology);
}

}  // namespace
}  // namespace model::test
