// Tests of pasting an entity snapshot into its own model and into another one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "edits/detail/EntitySnapshotData.h"
#include "model/DrawingElement.h"
#include "model/EdgeInsertionResult.h"
#include "model/EntitySnapshot.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "topology/HealingTestSupport.h"

namespace model::test {
namespace {

using Affine = cgmath::Affine3<double>;
using PasteResult = std::expected<std::vector<DrawingElement>, ModelError>;

// Builds small models through a writer, captures a selection from the root, pastes it and checks
// what the destination gained. `WriteScene` fills the fixture's model, `Capture` turns ids into a
// snapshot, and `Paste` wraps one paste in its own committed operation, followed by a validity
// check. The tests match the returned handles with the selection by position, so the order of
// captured ids matters. Refused pastes open and abort their operation themselves. A derived
// fixture leaves two overlapping coplanar faces in the root and draws lines across them.
const Affine kAside = Affine::Translation({10, 0, 0});

// A material or a layer of the model named `name`.
EntityId WriteNamedMaterial(MutationWriter& writer, std::string name) {
  detail::MaterialRecord material;
  material.name = std::move(name);
  const EntityId id = writer.Create(EntityType::kMaterial, std::move(material));
  // Enters the new record in the material list of owner 0; the tests count that list through the
  // `materials` of the model state.
  writer.SetMember(0, ListNumber::kMaterials, id, true);
  return id;
}

EntityId WriteNamedLayer(MutationWriter& writer, std::string name) {
  detail::LayerRecord layer;
  layer.name = std::move(name);
  const EntityId id = writer.Create(EntityType::kLayer, std::move(layer));
  writer.SetMember(0, ListNumber::kLayers, id, true);
  return id;
}

class EntitySnapshotPasteTest : public TopologyTest {
 protected:
  EntitySnapshot Capture(const std::vector<EntityId>& selection) {
    std::vector<DrawingElement> elements;
    // Each id is wrapped with the type read from its record, in the order of `selection`. Tests
    // depend on that order: after capturing an instance and then a group, index 0 of the paste
    // result is the instance and index 1 the group.
    for (const EntityId id : selection) elements.emplace_back(model_.GetState(), id, Record(id).type);
    auto snapshot = EntitySnapshot::Capture(model_.GetRootEntities(), elements);
    // ASSERT macros need a function returning void, so helpers that return a value use EXPECT.
    EXPECT_TRUE(snapshot.has_value()) << snapshot.error().message;
    return *snapshot;
  }

  // Pastes into the root of `into` in an operation of its own and checks the model afterwards.
  static PasteResult Paste(Model& into, const EntitySnapshot& snapshot, const Affine& transformation = kAside) {
    auto operation = into.BeginOperation("Paste");
    EXPECT_TRUE(operation.has_value());
    // The result goes back unjudged, as callers assert on it themselves. The commit below runs
    // whatever the paste answered, so the test of refused pastes does not use this helper.
    PasteResult result = into.GetRootEntities().PasteEntities(*operation, snapshot, transformation);
    EXPECT_TRUE(operation->Commit().has_value());
    ExpectValidModel(into);
    return result;
  }

  // A component instance, a group and a square face in the root: the instance's definition holds a triangle with
  // the material "Red" on the layer "Walls"; the group's holds a triangle.
  struct Scene {
    EntityId instance;
    EntityId group;
    EntityId face;
    EntityId definition;
    EntityId material;
    EntityId layer;
  };
  // Contents are written before their containers: a context is added and filled, a definition is
  // made for it, and a container then names that definition. The model ends with two definitions
  // and two faces, of which just the square one lies in the root.
  Scene WriteScene() {
    Scene scene;
    Write([&](MutationWriter& writer) {
      scene.material = WriteNamedMaterial(writer, "Red");
      scene.layer = WriteNamedLayer(writer, "Walls");
      const uint64_t component = writer.AddContext();
      const std::vector<EntityId> triangle = WriteTriangle(writer, component);
      const EntityId face = WriteTriangleFace(writer, triangle, component, scene.material);
      // This face is the one thing in the scene that refers to "Walls", so it is what brings the
      // layer into a capture of the instance.
      writer.Edit(face).payload.Get<detail::FaceRecord>().attributes.Set(&detail::FaceAttributes::layer, scene.layer);
      scene.definition = WriteDefinition(writer, component);
      detail::ContainerRecord instance;
      instance.definition = scene.definition;
      scene.instance = WriteContainer(writer, EntityType::kComponentInstance, std::move(instance));
      const uint64_t grouped = writer.AddContext();
      // Edges without a face, so a copy of this definition is expected to hold 3 edges.
      WriteTriangle(writer, grouped);
      detail::ContainerRecord group;
      group.definition = WriteDefinition(writer, grouped);
      scene.group = WriteContainer(writer, EntityType::kGroup, std::move(group));
      scene.face = WriteMesh(writer, Rectangle(0, 0, 1, 1), {{{0, 1, 2, 3}}}).faces[0];
    });
    return scene;
  }

  static EntityId DefinitionOf(const Model& model, const DrawingElement& container) {
    // Instances and groups both store a `ContainerRecord`, so this serves either; the handle must
    // belong to `model`, because its id indexes that model's entities.
    return model.GetState()->entities[container.GetId()].payload.Get<detail::ContainerRecord>().definition;
  }
};

TEST_F(EntitySnapshotPasteTest, AFaceComesFirstThenItsEdgesMovedByTheTransform) {
  const Scene scene = WriteScene();
  const PasteResult pasted = Paste(model_, Capture({scene.face}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  // One face and the four edges of the unit square make 5.
  ASSERT_EQ(pasted->size(), 5u);
  EXPECT_EQ((*pasted)[0].GetType(), EntityType::kFace);
  for (size_t i = 1; i < pasted->size(); ++i) {
    EXPECT_EQ((*pasted)[i].GetType(), EntityType::kEdge);
    const detail::EdgeRecord& edge = Read<detail::EdgeRecord>((*pasted)[i].GetId());
    // The square spans x from 0 to 1 and `kAside` adds 10, so every moved corner has x of 10 or
    // 11. An edge still tied to an original vertex would read 0 or 1 here.
    EXPECT_GE(Read<detail::VertexRecord>(edge.start).position.x, 10.0);
  }
  // The original and its paste; the triangle's face belongs to the component's context and is not
  // counted in the root.
  EXPECT_EQ(Root().faces.size(), 2u);
}

TEST_F(EntitySnapshotPasteTest, InstancesKeepTheirDefinitionAndGroupsGetACopyInTheSameModel) {
  const Scene scene = WriteScene();
  const EntityId group_definition = Read<detail::ContainerRecord>(scene.group).definition;
  const size_t definitions = State().definitions.size();
  const PasteResult pasted = Paste(model_, Capture({scene.instance, scene.group}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  ASSERT_EQ(pasted->size(), 2u);
  EXPECT_EQ(DefinitionOf(model_, (*pasted)[0]), scene.definition);
  const EntityId copy = DefinitionOf(model_, (*pasted)[1]);
  EXPECT_NE(copy, group_definition);
  // The pasted instance points at the existing definition and adds none, while the group brings
  // one copy, so the count grows by exactly one.
  EXPECT_EQ(State().definitions.size(), definitions + 1);
  const uint64_t copied_context = Read<detail::ComponentDefinitionRecord>(copy).context;
  EXPECT_EQ(State().contexts[copied_context].edges.size(), 3u);
}

TEST_F(EntitySnapshotPasteTest, TwoGroupsOfOneDefinitionShareOneCopy) {
  EntityId first;
  EntityId second;
  Write([&](MutationWriter& writer) {
    const uint64_t inner = writer.AddContext();
    WriteTriangle(writer, inner);
    detail::ContainerRecord group;
    group.definition = WriteDefinition(writer, inner);
    // Passed by copy, not moved, because the same record is used again for the second group, which
    // then differs just in its placement.
    first = WriteContainer(writer, EntityType::kGroup, group);
    group.transformation = Affine::Translation({0, 5, 0});
    second = WriteContainer(writer, EntityType::kGroup, group);
  });
  const PasteResult pasted = Paste(model_, Capture({first, second}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  ASSERT_EQ(pasted->size(), 2u);
  EXPECT_EQ(DefinitionOf(model_, (*pasted)[0]), DefinitionOf(model_, (*pasted)[1]));
  // The original definition plus one shared copy. A copy for each group would give 3.
  EXPECT_EQ(State().definitions.size(), 2u);
}

// Across models, the first paste makes materials, layers and the instance's definition and the second reuses them;
// a layer of the same name is used, a material of the same name is not.
TEST_F(EntitySnapshotPasteTest, AnotherModelReceivesDefinitionsMaterialsAndLayersOnce) {
  const Scene scene = WriteScene();
  Model other;
  CommitEdit(other, "Prepare", [&](MutationWriter& writer) {
    WriteNamedMaterial(writer, "Red");
    WriteNamedLayer(writer, "Walls");
  });
  // One reference is read after both pastes, which relies on the model changing its state in place
  // instead of replacing it.
  const detail::ModelState& destination = *other.GetState();
  const EntitySnapshot snapshot = Capture({scene.instance, scene.group});

  const PasteResult first = Paste(other, snapshot);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // The prepared "Red" and the pasted "Red" stay separate, giving 2, while "Walls" is matched by
  // name and stays at 1.
  EXPECT_EQ(destination.materials.size(), 2u);
  EXPECT_EQ(destination.layers.size(), 1u);
  EXPECT_EQ(destination.definitions.size(), 2u);
  EXPECT_EQ(snapshot.GetPastedContexts(other).size(), 2u);

  const PasteResult second = Paste(other, snapshot);
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(destination.materials.size(), 2u);
  EXPECT_EQ(destination.layers.size(), 1u);
  EXPECT_EQ(DefinitionOf(other, (*second)[0]), DefinitionOf(other, (*first)[0]));
  // A group never shares its definition with an earlier paste, so the second paste makes a new
  // copy and the total goes from 2 to 3.
  EXPECT_NE(DefinitionOf(other, (*second)[1]), DefinitionOf(other, (*first)[1]));
  EXPECT_EQ(destination.definitions.size(), 3u);
  // The count follows the definitions each paste had to make: two the first time, then just the
  // group's copy, as the instance's definition was already there.
  EXPECT_EQ(snapshot.GetPastedContexts(other).size(), 1u);
  EXPECT_TRUE(snapshot.GetPastedContexts(model_).empty());
}

TEST_F(EntitySnapshotPasteTest, AnActiveSectionPlaneArrivesInactive) {
  EntityId plane;
  Write([&](MutationWriter& writer) {
    detail::SectionPlaneRecord record;
    record.normal = {0, 0, 1};
    record.active = true;
    plane = writer.Create(EntityType::kSectionPlane, std::move(record));
    writer.AddToContext(0, plane);
  });
  const PasteResult pasted = Paste(model_, Capture({plane}));
  ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
  ASSERT_EQ(pasted->size(), 1u);
  EXPECT_FALSE(Read<detail::SectionPlaneRecord>((*pasted)[0].GetId()).active);
  // The original must stay active, so the flag may be cleared in the paste but not in the source
  // record.
  EXPECT_TRUE(Read<detail::SectionPlaneRecord>(plane).active);
}

TEST_F(EntitySnapshotPasteTest, RefusedPastesLeaveNothingBehind) {
  const Scene scene = WriteScene();
  const EntitySnapshot instance = Capture({scene.instance});
  const uint64_t component = Read<detail::ComponentDefinitionRecord>(scene.definition).context;
  // Scaling y by 0 flattens the content and has no inverse. The second destination is the context
  // of the very definition the instance places, so a paste there would make the definition contain
  // itself. Context 999 does not exist in this small scene.
  const struct {
    std::string name;
    Entities into;
    Affine transformation;
    int32_t code;
    std::string message;
  } rows[] = {
      {"zero scale", model_.GetRootEntities(), Affine::Scaling(1, 0, 1), ModelError::kInvalidArgument,
       "Paste requires a finite invertible transform"},
      {"instance into its own definition", Entities(model_.GetState(), component), kAside, ModelError::kDefinitionCycle,
       ""},
      {"context beyond the table", Entities(model_.GetState(), 999), kAside, ModelError::kInvalidState,
       "Paste requires the active destination operation"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const StateSnapshot before = Snapshot(State());
    auto operation = model_.BeginOperation("Paste");
    ASSERT_TRUE(operation.has_value());
    const PasteResult result = row.into.PasteEntities(*operation, instance, row.transformation);
    // Aborting comes before the assertions, so a failing ASSERT cannot leave the test with the
    // operation still open, and the state compared below is the one after the abort.
    operation->Abort();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, row.code);
    // Rows without a message check the error code alone.
    if (!row.message.empty()) {
      EXPECT_EQ(result.error().message, row.message);
    }
    EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  }
}

// A 2 x 1 face pasted one unit aside overlaps half of itself: the paste does not merge them.
class PastedOverlapTest : public EntitySnapshotPasteTest {
 protected:
  void SetUp() override {
    // Starting from an empty model lets a test call `SetUp` again by hand; without it the faces of
    // the earlier round would still be there.
    model_ = Model();
    Write([&](MutationWriter& writer) {
      original_ = WriteMesh(writer, Rectangle(0, 0, 2, 1), {{{0, 1, 2, 3}}}).faces[0];
    });
    const PasteResult pasted = Paste(model_, Capture({original_}), Affine::Translation({1, 0, 0}));
    ASSERT_TRUE(pasted.has_value()) << pasted.error().message;
    // The pasted face is the first handle, ahead of its edges. The original covers x from 0 to 2
    // and the copy 1 to 3, so they overlap from 1 to 2.
    copy_ = pasted->front().GetId();
  }

  std::expected<EdgeInsertionResult, ModelError> DrawAcross(double x) {
    auto operation = model_.BeginOperation("Line");
    EXPECT_TRUE(operation.has_value());
    // The line runs from y = -1 to 2 and so crosses the faces, which span 0 to 1, completely. A
    // failed edge aborts the operation, a successful one commits it.
    auto drawn =
        model_.GetRootEntities().AddEdge(*operation, {x, -1, 0}, {x, 2, 0}, std::nullopt, FaceFill{.fill = true});
    if (drawn) {
      EXPECT_TRUE(operation->Commit().has_value());
    } else {
      operation->Abort();
    }
    return drawn;
  }

  double RootFaceArea() {
    // Overlapping parts count once for each face, so the two faces add up to 4, although together
    // they cover an area of just 3.
    double area = 0;
    for (const EntityId face : Root().faces) area += Face(model_.GetState(), face).GetArea(Affine());
    return area;
  }

  EntityId original_;
  EntityId copy_;
};

TEST_F(PastedOverlapTest, ALineAcrossBothFacesFailsAndLeavesTheModelAsItWas) {
  const StateSnapshot before = Snapshot(State());
  const auto drawn = DrawAcross(1.5);
  ASSERT_FALSE(drawn.has_value());
  std::vector<uint64_t> faces{original_.GetValue(), copy_.GetValue()};
  // The error is expected to list the face ids in ascending order, and sorting avoids assuming
  // which of the two ids is smaller.
  std::ranges::sort(faces);
  EXPECT_EQ(drawn.error(),
            ModelError(ModelError::kGeometry, "affected coplanar faces have overlapping interiors", faces, {0}));
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

TEST_F(PastedOverlapTest, ALineAcrossOneFaceOutsideTheOverlapSplitsItAndKeepsEveryFace) {
  // 0.5 touches just the original and 2.5 just the copy.
  for (const double x : {0.5, 2.5}) {
    SCOPED_TRACE(x);
    // Each position needs the two unsplit faces again, since the previous round has already
    // divided one.
    SetUp();
    const auto drawn = DrawAcross(x);
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
    ExpectValidModel(model_);
    // Two pieces of the split face and the untouched one. At x = 0.5 the areas are 0.5, 1.5 and 2,
    // which keeps the sum at 4.
    EXPECT_EQ(Root().faces.size(), 3u);
    EXPECT_NEAR(RootFaceArea(), 4.0, 1e-9);
  }
}

}  // namespace
}  // namespace model::test
