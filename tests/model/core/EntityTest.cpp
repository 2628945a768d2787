// Tests of entity and drawing-element handles: validity, equality, bounds, visibility and typed access.
#include <gtest/gtest.h>

#include <array>
#include <semaphore>
#include <thread>

#include "CheckLog.h"
#include "TestModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Entity.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/SectionPlane.h"
#include "model/Text.h"

namespace model {
namespace {

using detail::Point3;
using test::TestModel;

// Writes records straight into a model state, without the builder, so each test controls exactly
// what a handle finds. Derived tables are sized but left without boxes, and a test that needs one
// sets it.
class EntityTest : public testing::Test {
 protected:
  // Order matters: the edge needs both vertices, the container record needs the definition, and
  // the tables are sized last so that they cover every entity made here.
  EntityTest() {
    vertex = model.AddVertex({0, 0, 0});
    other_vertex = model.AddVertex({1, 2, 3});
    edge = model.AddEdge(vertex, other_vertex);
    // The last value is the layer's visibility; this layer and the next differ in name and in that
    // flag.
    detail::LayerRecord hidden_layer_record{"Hidden", {}, false};
    hidden_layer = model.Add(EntityType::kLayer, hidden_layer_record);
    visible_layer = model.Add(EntityType::kLayer, detail::LayerRecord{"Shown", {}, true});
    detail::MaterialRecord red;
    red.name = "Red";
    red.color = {1, 0, 0, 1};
    red.texture = texture;
    material = model.Add(EntityType::kMaterial, red);
    definition = model.AddDefinition();
    detail::ContainerRecord container;
    // Group and instance are stored from the same record and differ only in their entity type. The
    // death test relies on this to show that a matching payload is not enough.
    container.definition = definition;
    group = model.Add(EntityType::kGroup, container);
    instance = model.Add(EntityType::kComponentInstance, container);
    // Sized once, for what exists now. Entities that a test adds later lie beyond the end of the
    // table, which the bounds test uses.
    model->element_bounds.Resize(model->entities.Count());
    model->context_derived.resize(model->contexts.size());
  }

  // The type is taken as given and not looked up, so the caller must pass the type the entity was
  // added with.
  DrawingElement Element(EntityId id, EntityType type) const { return DrawingElement(model.state, id, type); }

  // Tests close the model by resetting its state pointer; handles made from it do not keep it
  // open.
  TestModel model;
  // The initializer runs before the constructor body, which stores this pointer in the material.
  // TypedReads then expects to get it back.
  std::shared_ptr<const ImageTexture> texture = std::make_shared<ImageTexture>(ImageTexture{{1, 2, 3}, 0.5, 0.25});
  EntityId vertex, other_vertex, edge, hidden_layer, visible_layer, material, definition, group, instance;
};

// A handle to nothing is neither valid nor deleted: IsDeleted is not the opposite of IsValid.
TEST_F(EntityTest, DefaultHandle) {
  const Entity handle;
  EXPECT_FALSE(handle.IsValid());
  EXPECT_FALSE(handle.IsDeleted());
  EXPECT_FALSE(handle.GetBounds());
  EXPECT_FALSE(handle.AsDrawingElement());
  EXPECT_EQ(handle, Entity());
  EXPECT_EQ(handle, Entity({}, EntityId::None(), EntityType::kFace));
  // Id 0 is a real id, distinct from None. The differing type plays no part, since equality does
  // not look at it.
  EXPECT_NE(handle, Entity({}, EntityId{0}, EntityType::kVertex));
}

// Separates three states: a live entity is valid, an erased one is deleted, and one whose model is
// closed is neither, because no record is left to ask.
TEST_F(EntityTest, DeletedAndClosedModels) {
  const Entity handle(model.state, edge, EntityType::kEdge);
  EXPECT_TRUE(handle.IsValid());
  EXPECT_FALSE(handle.IsDeleted());
  model.Delete(edge);
  EXPECT_FALSE(handle.IsValid());
  EXPECT_TRUE(handle.IsDeleted());

  const Entity kept(model.state, vertex, EntityType::kVertex);
  // Closes the model while the handle still exists; the handle must notice that rather than keep
  // the state alive.
  model.state.reset();
  EXPECT_FALSE(kept.IsValid());
  EXPECT_FALSE(kept.IsDeleted());
  EXPECT_FALSE(kept.GetBounds());
}

// Each thread keeps the last model it read at hand; a model closed elsewhere must still read as closed there,
// and other models closing must not make it so.
TEST_F(EntityTest, AModelClosedOnAnotherThreadReadsClosedOnAThreadThatReadItBefore) {
  // The handle is shared with the second thread, which reads it three times: with the model open,
  // after an unrelated model has closed, and after its own model has closed.
  const Entity kept(model.state, vertex, EntityType::kVertex);
  // Two semaphores pass the turn back and forth, so every read falls at a known point between the
  // steps of the main thread.
  std::binary_semaphore read_now(0);
  std::binary_semaphore was_read(0);
  // Plain bools suffice: each is written before was_read is released, and they are examined only
  // after the join.
  std::array<bool, 3> valid{};
  // One thread makes all three reads, because what it remembers from the first read is what is
  // being tested. It waits for exactly three turns; with fewer calls of read the join would never
  // return.
  std::thread reader([&] {
    for (bool& answer : valid) {
      read_now.acquire();
      answer = kept.IsValid();
      was_read.release();
    }
  });
  // Returns only when the answer has been stored, so the next step cannot overtake the read.
  const auto read = [&] {
    read_now.release();
    was_read.acquire();
  };
  read();
  {
    // Opened and closed entirely on the main thread, between two reads by the other thread.
    TestModel other;
    other.AddVertex({});
  }
  read();
  model.state.reset();
  read();
  reader.join();
  EXPECT_TRUE(valid[0]);
  EXPECT_TRUE(valid[1]) << "another model closing";
  EXPECT_FALSE(valid[2]) << "its own model closed on another thread";
}

// The second comparison uses the same id in both models, so only the model can make the handles
// differ; the third changes only the id.
TEST_F(EntityTest, EqualityIgnoresTypeButNotModel) {
  TestModel other;
  other.AddVertex({});
  EXPECT_EQ(Entity(model.state, vertex, EntityType::kVertex), Entity(model.state, vertex, EntityType::kEdge));
  EXPECT_NE(Entity(model.state, vertex, EntityType::kVertex), Entity(other.state, vertex, EntityType::kVertex));
  EXPECT_NE(Entity(model.state, vertex, EntityType::kVertex), Entity(model.state, edge, EntityType::kVertex));
}

TEST_F(EntityTest, BoundsComeFromTheDerivedEntries) {
  const detail::BBox3 group_box{{0, 0, 0}, {1, 1, 1}};
  const detail::BBox3 contents_box{{-2, -2, -2}, {2, 2, 2}};
  model->element_bounds.SetBox(group, group_box);
  // Index 1 is the context of the definition made by the fixture. A definition's bounds are those
  // of its contents.
  model->context_derived[1].bounds = contents_box;
  // The group places that same definition, yet it reports the box of its own entry and not the
  // larger box of the contents.
  EXPECT_EQ(Entity(model.state, group, EntityType::kGroup).GetBounds(), group_box);
  EXPECT_EQ(ComponentDefinition(model.state, definition).GetBounds(), contents_box);
  // This vertex lies within the table but no box was set for it, which also reads as absent.
  EXPECT_FALSE(Entity(model.state, vertex, EntityType::kVertex).GetBounds());

  // Entries beyond the tables read as absent.
  model->context_derived.clear();
  // Added after the table was sized, so its id has no entry at all.
  const EntityId late = model.AddVertex({});
  EXPECT_FALSE(ComponentDefinition(model.state, definition).GetBounds());
  EXPECT_FALSE(Entity(model.state, late, EntityType::kVertex).GetBounds());
}

// Vertices, materials and layers are entities but not drawing elements; a component definition
// does count as one.
TEST_F(EntityTest, AsDrawingElementByType) {
  struct Case {
    EntityId id;
    EntityType type;
    bool element;
  };
  const Case cases[] = {
      {vertex, EntityType::kVertex, false},
      {edge, EntityType::kEdge, true},
      {material, EntityType::kMaterial, false},
      {hidden_layer, EntityType::kLayer, false},
      {definition, EntityType::kComponentDefinition, true},
      {group, EntityType::kGroup, true},
      {instance, EntityType::kComponentInstance, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.type));
    const auto element = Entity(model.state, c.id, c.type).AsDrawingElement();
    // Stops the test on a mismatch, so the reads below run only when presence agrees with the row.
    ASSERT_EQ(element.has_value(), c.element);
    if (element) {
      EXPECT_EQ(element->GetType(), c.type);
      EXPECT_EQ(element->GetId(), c.id);
    }
  }
  // The type still qualifies, so the refusal after erasing must come from the handle no longer
  // being valid.
  model.Delete(edge);
  EXPECT_FALSE(Entity(model.state, edge, EntityType::kEdge).AsDrawingElement());
}

TEST_F(EntityTest, VisibilityCombinesHiddenFlagAndLayer) {
  struct Case {
    const char* name;
    bool hidden;
    std::optional<EntityId> layer;
    bool visible;
  };
  // Both conditions must hold to be visible: the last row has a visible layer, but its own hidden
  // flag decides. Without a layer only the flag counts.
  const Case cases[] = {
      {"default layer", false, std::nullopt, true},
      {"visible layer", false, visible_layer, true},
      {"hidden layer", false, hidden_layer, false},
      {"hidden on visible layer", true, visible_layer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets both the flag and the layer for every row, so nothing carries over from the row before
    // on the shared edge.
    model.Edit<detail::EdgeRecord>(edge, [&](detail::EdgeRecord& e) {
      e.hidden = c.hidden;
      e.attributes.Set(&detail::EdgeAttributes::layer, c.layer);
    });
    const DrawingElement element = Element(edge, EntityType::kEdge);
    EXPECT_EQ(element.IsHidden(), c.hidden);
    EXPECT_EQ(element.IsVisible(), c.visible);
    // The default layer is stored as no layer at all, so GetLayer gives nothing there rather than
    // a handle.
    EXPECT_EQ(element.GetLayer().has_value(), c.layer.has_value());
    if (c.layer) {
      EXPECT_EQ(element.GetLayer()->GetId(), *c.layer);
    }
  }
  // A definition is accepted as an element: never hidden, never on a layer.
  const DrawingElement definition_element = Element(definition, EntityType::kComponentDefinition);
  EXPECT_FALSE(definition_element.IsHidden());
  EXPECT_FALSE(definition_element.GetLayer());
  EXPECT_TRUE(definition_element.IsVisible());
}

TEST_F(EntityTest, TypedReads) {
  const Material red(model.state, material);
  EXPECT_EQ(red.GetColor(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(red.GetTexture(), texture);
  EXPECT_FALSE(Layer(model.state, hidden_layer).IsVisible());
  EXPECT_TRUE(Layer(model.state, visible_layer).IsVisible());

  detail::SectionPlaneRecord plane;
  plane.active = true;
  const EntityId section = model.Add(EntityType::kSectionPlane, plane);
  EXPECT_TRUE(SectionPlane(model.state, section).IsActive());

  EXPECT_EQ(ComponentInstance(model.state, instance).GetType(), EntityType::kComponentInstance);
  EXPECT_EQ(Group(model.state, group).GetType(), EntityType::kGroup);
}

using EntityDeathTest = EntityTest;

// IsValid asks only whether the id resolves; the typed getters also compare the record's type and
// end the process on a mismatch.
TEST_F(EntityDeathTest, TypedAccessOfAnotherTypeFailsTheCheck) {
  // The pattern is a regular expression, so brackets and backslashes are escaped once for it and
  // once more for C++. It includes the place of the check, so moving that check changes the text
  // expected here.
  const std::string line = "CHECK FAILED: valid  \\[src\\\\model\\\\src\\\\Entity:22\\] entity " +
                           std::to_string(visible_layer.GetValue()) + " does not resolve as its requested type";
  // Resolution succeeds, but the record is a layer.
  const Material not_a_material(model.state, visible_layer);
  EXPECT_TRUE(not_a_material.IsValid());
  // The comma operator puts the log setup inside the tested statement, so it takes effect in the
  // process that is expected to die.
  EXPECT_DEATH((test::LogChecksToStderr(), not_a_material.GetColor()), line);
  // A group handle naming an instance record: same payload kind, other type.
  EXPECT_DEATH((test::LogChecksToStderr(), Group(model.state, instance).IsHidden()),
               "does not resolve as its requested type");
}

// Covers three ways to miss a record: erased after the handle was made, erased but still referred
// to by another record, and never added.
TEST_F(EntityDeathTest, TypedAccessOfAStaleHandleFailsTheCheck) {
  const Layer layer(model.state, hidden_layer);
  model.Delete(hidden_layer);
  EXPECT_DEATH((test::LogChecksToStderr(), layer.IsVisible()), "does not resolve as its requested type");
  // Erasing a layer clears its members' references first; one left behind is a broken invariant.
  model.Edit<detail::EdgeRecord>(
      edge, [&](detail::EdgeRecord& e) { e.attributes.Set(&detail::EdgeAttributes::layer, hidden_layer); });
  // The edge itself is sound; the failure comes from following its layer reference to the erased
  // layer.
  EXPECT_DEATH((test::LogChecksToStderr(), Element(edge, EntityType::kEdge).IsVisible()),
               "does not resolve as its requested type");
  const Text missing(model.state, EntityId{999});
  EXPECT_DEATH((test::LogChecksToStderr(), missing.IsHidden()), "entity 999 does not resolve");
}

}  // namespace
}  // namespace model
