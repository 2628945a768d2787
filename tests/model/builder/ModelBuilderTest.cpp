// Tests of the model builder: settings, materials, layers, definitions, plugin data, foreign handles and Build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "HandleExpectations.h"
#include "core/detail/ModelState.h"

namespace model {
namespace {

using test::ExpectError;
using test::P3;
using test::V3;

// Drives ModelBuilder through its public steps and reads the records it made straight from the
// shared model state. Two kinds of failure are told apart: a refused value is returned by the step
// and leaves the state as it was, while a handle from another model, or an unusable texture, is
// also remembered, and the first such problem comes back from NormalizeFaces and Build. The later
// tests follow the state through Build, where the model takes it over, handles made earlier keep
// working, and the builder can no longer be used.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Handles do not keep the model alive, so the builder, or the model built from it, must outlive
// the returned reference.
detail::ModelState& StateOf(const Entity& handle) {
  return *handle.GetState().lock();
}

// Payload must be the type the record holds. The result refers to the live record, so a test that
// compares before and after has to copy it first.
template <typename Payload>
const Payload& PayloadOf(const Entity& handle) {
  return StateOf(handle).entities[handle.GetId()].payload.Get<Payload>();
}

TEST(ModelBuilderTest, NewDocumentBuildsIntoAnEmptyModelWithDefaultSettings) {
  ModelBuilder builder;
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const detail::ModelState& state = *model->GetState();
  EXPECT_EQ(state.contexts.size(), 1u);
  // The root context exists and is live from the start, before a step has added anything.
  EXPECT_TRUE(state.contexts[0].live);
  EXPECT_EQ(state.entities.Count(), 0u);
  EXPECT_EQ(state.units, units::UnitSettings{});
  EXPECT_EQ(state.sun, SunSettings{});
  // Building is not counted as an edit: a new model starts at revision 0 and edit stamp 0.
  EXPECT_EQ(state.revision, 0u);
  EXPECT_EQ(state.edit_stamp, 0u);
}

TEST(ModelBuilderTest, RefusedSettingsLeaveTheModelAsItWas) {
  // The argument sets the length unit, so the refused unit settings below must leave it at 2.
  ModelBuilder builder(2);
  Scene good;
  good.name = "Front";
  good.camera = {{0, -10, 1}, {0, 0, 1}, {0, 0, 1}, true, 35};
  Scene cameraless;
  cameraless.name = "Broken";
  SunSettings bad_sun;
  bad_sun.hour = 24;

  ExpectError(builder.SetUnitSettings({9, 3, true}), 4, "Invalid unit settings");
  // The list is taken whole or not at all: the first scene is valid, yet the scene list must stay
  // empty.
  ExpectError(builder.SetScenes({good, cameraless}), 4, "Invalid scene");
  ExpectError(builder.SetSceneTransition({2, 1, 1}), 4, "Invalid scene transition");
  ExpectError(builder.SetSceneTransition({0, kNan, 1}), 4, "Invalid scene transition");
  ExpectError(builder.SetSun(bad_sun), 4, "Invalid sun");
  ExpectError(builder.SetPluginData("", "x"), 4, "Plugin data needs a plugin id");

  const Entities root = builder.RootEntities();
  // The setters change this state in place, so the same reference shows the refused calls having
  // no effect and the accepted ones further down taking hold.
  const detail::ModelState& state = *root.GetState().lock();
  EXPECT_EQ(state.units.lengthUnit, 2u);
  EXPECT_TRUE(state.scenes.empty());
  EXPECT_EQ(state.scene_transition, SceneTransition{});
  EXPECT_EQ(state.sun, SunSettings{});
  EXPECT_TRUE(state.document_data.empty());

  SunSettings sun;
  sun.location = "Lisbon";
  ASSERT_TRUE(builder.SetSun(sun).has_value());
  ASSERT_TRUE(builder.SetScenes({good}).has_value());
  ASSERT_TRUE(builder.SetPluginData("p", "one").has_value());
  // A second value under the same plugin id replaces the first.
  ASSERT_TRUE(builder.SetPluginData("p", "two").has_value());
  EXPECT_EQ(state.sun.location, "Lisbon");
  ASSERT_EQ(state.scenes.size(), 1u);
  EXPECT_EQ(state.scenes[0].name, "Front");
  EXPECT_EQ(state.document_data.at("p"), "two");
}

TEST(ModelBuilderTest, MaterialFinishAcceptsTheUnitRangeOnly) {
  ModelBuilder builder;
  const Material material = builder.AddMaterial("Brick", {0.5f, 0.2f, 0.1f, 1.0f});
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).metallic, 0.0);
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).roughness, 0.7);
  struct Row {
    double metallic;
    double roughness;
    bool accepted;
  };
  // Both ends of the range are accepted, and -0.0 too, as it compares equal to 0. NaN fails every
  // ordered comparison, so a check that merely looked for values below 0 or above 1 would let it
  // in. The rows just outside, 1.0000001 and -1e-12, show that there is no tolerance.
  const Row rows[] = {{1.0, 0.0, true},   {-0.0, 0.5, true},    {1.0000001, 0.5, false},
                      {0.5, kNan, false}, {-1e-12, 0.5, false}, {0.25, 0.75, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.metallic << " " << row.roughness);
    // A copy, since auto drops the reference; a reference would follow the record and the
    // comparison for refused rows would always hold.
    const auto before = PayloadOf<detail::MaterialRecord>(material);
    const auto result = builder.SetMaterialFinish(material, row.metallic, row.roughness);
    if (row.accepted) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).metallic, row.metallic);
      EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).roughness, row.roughness);
    } else {
      ExpectError(result, 4, "material metallic and roughness must be 0 to 1");
      EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material), before);
    }
  }
}

TEST(ModelBuilderTest, MaterialMapsAreLimitedToTheirKindsAndSize) {
  ModelBuilder builder;
  const Material material = builder.AddMaterial("Steel", {});
  // 32 MiB, 32 * 1024 * 1024 bytes: an image of exactly this size is accepted, one byte more is
  // not.
  const size_t limit = 33554432;
  ASSERT_TRUE(builder.SetMaterialMap(material, 2, std::vector<uint8_t>(limit, 7)).has_value());
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).maps[2]->image.size(), limit);
  ExpectError(builder.SetMaterialMap(material, 1, std::vector<uint8_t>(limit + 1, 7)), 4, "invalid material map image");
  ExpectError(builder.SetMaterialMap(material, 1, std::vector<uint8_t>{}), 4, "invalid material map image");
  // One byte is an acceptable size, so this refusal is due to the kind 4 alone.
  ExpectError(builder.SetMaterialMap(material, 4, std::vector<uint8_t>{1}), 4, "invalid material map image");
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).maps[1], nullptr);
  // No value removes the map, whereas the empty image above is an error.
  ASSERT_TRUE(builder.SetMaterialMap(material, 2, std::nullopt).has_value());
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(material).maps[2], nullptr);
}

TEST(ModelBuilderTest, ForeignMaterialIsRefusedAndReportedAtBuild) {
  ModelBuilder other;
  // This material and the one named Here are each the first record of their builder, so their ids
  // are equal and an id alone cannot tell them apart.
  const Material foreign = other.AddMaterial("Elsewhere", {});
  ModelBuilder builder;
  builder.AddMaterial("Here", {});
  ExpectError(builder.SetMaterialFinish(foreign, 0.5, 0.5), 0, "material must belong to this builder");
  ExpectError(builder.SetMaterialMap(foreign, 0, std::nullopt), 0, "material must belong to this builder");
  auto model = builder.Build();
  ASSERT_FALSE(model.has_value());
  EXPECT_EQ(model.error().code, 0);
  // Both refused steps were remembered, but the message names the finish because that step came
  // first.
  EXPECT_EQ(model.error().message, "material finish uses an entity from another model");
  EXPECT_EQ(model.error().entity_ids, std::vector<uint64_t>{foreign.GetId().GetValue()});
  EXPECT_EQ(PayloadOf<detail::MaterialRecord>(foreign).metallic, 0.0);
}

// A texture is kept only with one to 32 MiB of image and a positive, finite repeat size; anything else would put
// the image at infinite or undefined texture coordinates, so the first such material is reported at the end.
TEST(ModelBuilderTest, MaterialTextureMustBeUsable) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<uint8_t> png(16, 1);
  struct Row {
    const char* name;
    ImageTexture texture;
    bool usable;
  };
  const std::vector<Row> rows = {
      {"metre repeat", {png, 1, 1}, true},
      {"tiny repeat", {png, std::numeric_limits<double>::denorm_min(), 0.5}, true},
      {"largest image", {std::vector<uint8_t>(33554432, 1), 2, 3}, true},
      {"zero width", {png, 0, 1}, false},
      {"zero height", {png, 1, 0}, false},
      {"negative width", {png, -1, 1}, false},
      {"infinite height", {png, 1, inf}, false},
      {"width not a number", {png, kNan, 1}, false},
      {"empty image", {{}, 1, 1}, false},
      {"image beyond 32 MiB", {std::vector<uint8_t>(33554433, 1), 1, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ModelBuilder builder;
    // Comes first so that the reported entity id has to be picked out: it must be the textured
    // material's, not simply the first record's.
    const Material plain = builder.AddMaterial("plain", {});
    // This step returns a handle and has no way to return an error, so a bad texture can come to
    // light only in a later step.
    const Material textured = builder.AddMaterial("textured", {}, row.texture);
    // A later problem does not replace the first.
    ModelBuilder other;
    // In a usable row this is the one problem and Build reports it. In the other rows the
    // texture's problem is already held, and the checks below expect that one.
    ASSERT_FALSE(builder.SetMaterialFinish(other.AddMaterial("x", {}), 0, 0).has_value());
    const auto normalized = builder.NormalizeFaces();
    const auto built = builder.Build();
    if (row.usable) {
      ASSERT_FALSE(built.has_value());
      EXPECT_EQ(built.error().message, "material finish uses an entity from another model");
      continue;
    }
    ASSERT_FALSE(normalized.has_value());
    ASSERT_FALSE(built.has_value());
    for (const ModelError& error : {normalized.error(), built.error()}) {
      EXPECT_EQ(error.code, 4);
      EXPECT_EQ(error.message, "invalid material texture");
      EXPECT_EQ(error.entity_ids, std::vector<uint64_t>{textured.GetId().GetValue()});
    }
    // The step still made the material, with the texture as given.
    ASSERT_NE(PayloadOf<detail::MaterialRecord>(textured).texture, nullptr);
    EXPECT_EQ(PayloadOf<detail::MaterialRecord>(textured).texture->image, row.texture.image);
    EXPECT_EQ(PayloadOf<detail::MaterialRecord>(plain).texture, nullptr);
  }
}

TEST(ModelBuilderTest, DefinitionsOwnNewContextsInOrder) {
  ModelBuilder builder;
  const ComponentDefinition first = builder.AddComponentDefinition("Chair", {4, 4, 0, 0, 0, 0, 0, 0});
  const ComponentDefinition second = builder.AddComponentDefinition("Table");
  // Context 0 is the root, so the definitions get 1 and 2 in the order they are added.
  EXPECT_EQ(PayloadOf<detail::ComponentDefinitionRecord>(first).context, 1u);
  EXPECT_EQ(PayloadOf<detail::ComponentDefinitionRecord>(second).context, 2u);
  EXPECT_FALSE(PayloadOf<detail::ComponentDefinitionRecord>(first).facing_camera);
  builder.SetDefinitionFacingCamera(first, true);
  EXPECT_TRUE(PayloadOf<detail::ComponentDefinitionRecord>(first).facing_camera);
  const detail::ModelState& state = StateOf(first);
  EXPECT_EQ(state.contexts.size(), 3u);
  EXPECT_TRUE(state.contexts[2].live);
  // The model lists its definitions by id, in the order they were made.
  EXPECT_EQ(state.definitions, (detail::IdList{first.GetId(), second.GetId()}));
}

TEST(ModelBuilderTest, PluginDataGoesToEntitiesThatHoldIt) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Face face = test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)});
  const ComponentDefinition definition = builder.AddComponentDefinition("Box");
  const Group group = builder.AddGroup(root, "g", definition, {}, std::nullopt, false);
  const Material material = builder.AddMaterial("m", {});
  const Vertex vertex = builder.AddVertex(root, {5, 5, 5});

  // A vertex is refused for its kind, and the refusal is not held back for later: Build succeeds
  // at the end of this test.
  ExpectError(builder.SetMaterialPluginData(vertex, "p", "x"), 4,
              "Only faces, edges, groups, components, definitions and materials hold plugin data");
  ASSERT_TRUE(builder.SetContainerPluginData(group, "p", "first").has_value());
  ASSERT_TRUE(builder.SetContainerPluginData(group, "p", "second").has_value());
  ASSERT_TRUE(builder.SetDefinitionPluginData(definition, "p", "12345").has_value());
  ASSERT_TRUE(builder.SetMaterialPluginData(material, "q", "abc").has_value());
  ASSERT_TRUE(builder.SetContainerPluginData(face, "p", "f").has_value());
  EXPECT_EQ(PayloadOf<detail::ContainerRecord>(group).plugin_data.at("p"), "second");

  // A face's map is shared and replaced whole: an earlier holder keeps what it had.
  const detail::SharedPluginData earlier = PayloadOf<detail::FaceRecord>(face).attributes->plugin_data;
  ASSERT_TRUE(builder.SetContainerPluginData(face, "q", "g").has_value());
  EXPECT_EQ(earlier->size(), 1u);
  EXPECT_EQ(PayloadOf<detail::FaceRecord>(face).attributes->plugin_data->size(), 2u);

  // An empty plugin id is refused before the owner check, so it leaves no pending error behind.
  ModelBuilder other;
  const Material foreign = other.AddMaterial("x", {});
  ExpectError(builder.SetMaterialPluginData(foreign, "", "x"), 4, "Plugin data needs a plugin id");
  ASSERT_TRUE(builder.SetPluginData("q", "doc").has_value());

  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  const auto& tally = model->GetState()->plugin_data_tally;
  // The tally adds up the lengths of the values now stored under an id: second, 12345 and f give 6
  // + 5 + 1. The replaced value first no longer counts.
  EXPECT_EQ(tally.at("p"), 6u + 5u + 1u);
  // Here abc on the material, g on the face and doc on the document give 3 + 1 + 3, so document
  // data is counted together with the entities' data.
  EXPECT_EQ(tally.at("q"), 3u + 1u + 3u);
}

TEST(ModelBuilderTest, FirstForeignHandleIsKeptAndReturnedByBuild) {
  ModelBuilder other;
  const Entities other_root = other.RootEntities();
  // The first record of its builder, as a is below, so both have the same id; the builder has to
  // compare the models the handles belong to.
  const Vertex foreign_vertex = other.AddVertex(other_root, {0, 0, 0});
  const Material foreign_material = other.AddMaterial("m", {});

  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Vertex a = builder.AddVertex(root, {0, 0, 0});
  const Vertex b = builder.AddVertex(root, {1, 0, 0});
  // A none id counts as foreign too, but only the first problem is kept.
  const Edge edge = builder.AddEdge(root, a, foreign_vertex, std::nullopt, false, false, false);
  builder.AddEdge(root, Vertex(root.GetState(), EntityId::None()), b, foreign_material, false, false, false);
  // The step still made its record.
  EXPECT_EQ(PayloadOf<detail::EdgeRecord>(edge).end, foreign_vertex.GetId());

  // Asking does not clear the problem: NormalizeFaces returns it first and Build must return the
  // same one again.
  const auto normalized = builder.NormalizeFaces();
  ASSERT_FALSE(normalized.has_value());
  const auto built = builder.Build();
  ASSERT_FALSE(built.has_value());
  for (const ModelError& error : {normalized.error(), built.error()}) {
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message, "edge end uses an entity from another model");
    EXPECT_EQ(error.entity_ids, std::vector<uint64_t>{foreign_vertex.GetId().GetValue()});
  }
}

// A foreign handle's id may name a record of this model too; that record is left alone.
TEST(ModelBuilderTest, ForeignHandlesFillNoBackReferences) {
  ModelBuilder other;
  const Entities other_root = other.RootEntities();
  // C++ leaves the order of the two AddVertex calls open, but either way they take ids 0 and 1 and
  // the edge takes 2.
  const Edge foreign = other.AddEdge(other_root, other.AddVertex(other_root, {0, 0, 0}),
                                     other.AddVertex(other_root, {1, 0, 0}), std::nullopt, false, false, false);
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Edge own = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}),
                                   std::nullopt, false, false, false);
  // The test depends on this. With different ids, a builder that followed the foreign id would not
  // reach the edge checked below.
  ASSERT_EQ(own.GetId(), foreign.GetId());
  const std::vector<Edge> edges = {foreign};
  builder.AddCurve(root, edges);
  EXPECT_FALSE(PayloadOf<detail::EdgeRecord>(own).curve.has_value());
  auto model = builder.Build();
  ASSERT_FALSE(model.has_value());
  EXPECT_EQ(model.error().message, "curve uses an entity from another model");
}

TEST(ModelBuilderTest, ForeignContextCreatesTheRecordOutsideEveryList) {
  ModelBuilder other;
  other.AddComponentDefinition("d");
  // Context 1 exists in the other model, while the builder below has just its root, context 0.
  const Entities foreign_context(other.RootEntities().GetState(), 1);
  ModelBuilder builder;
  const Vertex vertex = builder.AddVertex(foreign_context, {1, 2, 3});
  EXPECT_EQ(StateOf(vertex).entities.Count(), 1u);
  EXPECT_TRUE(StateOf(vertex).contexts[0].vertices.empty());
  // A context index beyond the table is refused the same way.
  ModelBuilder beyond;
  // This handle belongs to the right model, so the index 7 alone makes it wrong.
  beyond.AddVertex(Entities(beyond.RootEntities().GetState(), 7), {0, 0, 0});
  for (ModelBuilder* b : {&builder, &beyond}) {
    auto model = b->Build();
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().code, 0);
    EXPECT_EQ(model.error().message, "drawing context does not belong to this model builder");
    // The problem is about a context, so its number goes into the context ids and the entity ids
    // stay empty.
    EXPECT_TRUE(model.error().entity_ids.empty());
    EXPECT_EQ(model.error().context_ids, std::vector<uint64_t>{b == &builder ? 1u : 7u});
  }
}

TEST(ModelBuilderTest, ContentStepsFillListsAndBackReferences) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Vertex a = builder.AddVertex(root, {0, 0, 0});
  const Vertex b = builder.AddVertex(root, {1, 0, 0});
  const Vertex c = builder.AddVertex(root, {1, 1, 0});
  const Edge ab = builder.AddEdge(root, a, b, std::nullopt, true, false, true);
  const Edge bc = builder.AddEdge(root, b, c, std::nullopt, false, true, false);
  const Edge ca = builder.AddEdge(root, c, a, std::nullopt, false, false, false);
  // Refers into the context table, so it follows the steps below up to the point where a new
  // definition makes that table grow.
  const detail::ContextContents& contents = StateOf(a).contexts[0];
  EXPECT_EQ(contents.edges, (detail::IdList{ab.GetId(), bc.GetId(), ca.GetId()}));
  // Edges go into the element list as well as their own; vertices do not, though three were added
  // before them.
  EXPECT_EQ(contents.elements, contents.edges);
  EXPECT_TRUE(PayloadOf<detail::EdgeRecord>(ab).soft);
  EXPECT_TRUE(PayloadOf<detail::EdgeRecord>(ab).hidden);
  EXPECT_TRUE(PayloadOf<detail::EdgeRecord>(bc).smooth);

  const std::vector<Edge> chain = {ab, bc, ca};
  const Curve curve = builder.AddCurve(root, chain);
  for (const Edge& e : chain) EXPECT_EQ(PayloadOf<detail::EdgeRecord>(e).curve, curve.GetId());
  const std::vector<Edge> last = {ca};
  // The edge ca already belongs to the first curve. The later step takes over its back-reference,
  // while ab keeps the first curve.
  const ArcCurve arc = builder.AddArcCurve(root, last, {0, 0, 0}, 1, {0, 0, 1}, {1, 0, 0}, 0, 1, false);
  EXPECT_EQ(PayloadOf<detail::EdgeRecord>(ca).curve, arc.GetId());
  EXPECT_EQ(PayloadOf<detail::EdgeRecord>(ab).curve, curve.GetId());
  EXPECT_EQ(contents.curves, (detail::IdList{curve.GetId(), arc.GetId()}));

  const std::vector<EdgeUse> uses = {builder.AddEdgeUse(root, ab, false), builder.AddEdgeUse(root, bc, false),
                                     builder.AddEdgeUse(root, ca, false)};
  const Loop loop = builder.AddLoop(root, uses);
  for (const EdgeUse& use : uses) EXPECT_EQ(PayloadOf<detail::EdgeUseRecord>(use).loop, loop.GetId());
  const std::vector<Loop> loops = {loop};
  const Face face = builder.AddFace(root, loops, std::nullopt, true, UvTransform{2, 0, 0, 0, 2, 0, 0, 0, 1});
  EXPECT_EQ(PayloadOf<detail::LoopRecord>(loop).face, face.GetId());
  // A face reaches its edge uses through its loops: the uses were made and joined to the loop
  // before the face existed, and are filled in now.
  for (const EdgeUse& use : uses) EXPECT_EQ(PayloadOf<detail::EdgeUseRecord>(use).face, face.GetId());
  EXPECT_TRUE(PayloadOf<detail::FaceRecord>(face).hidden);
  EXPECT_EQ(contents.elements.back(), face.GetId());

  // An edge use made afterwards has neither loop nor face.
  const EdgeUse late = builder.AddEdgeUse(root, ab, true);
  EXPECT_TRUE(PayloadOf<detail::EdgeUseRecord>(late).loop.IsNone());
  EXPECT_TRUE(PayloadOf<detail::EdgeUseRecord>(late).face.IsNone());
  // A face listing an edge use where a loop belongs leaves that record alone.
  const std::vector<Loop> wrong = {Loop(late.GetState(), late.GetId())};
  builder.AddFace(root, wrong, std::nullopt, false, std::nullopt);
  EXPECT_TRUE(PayloadOf<detail::EdgeUseRecord>(late).face.IsNone());

  const Text text =
      builder.AddText(root, "hi", {1, 2, 3}, {0, 0, 1}, cgmath::Point2<double>{0.5, 0.25}, false, {"Sans", 20, {}});
  const LinearDimension dimension = builder.AddLinearDimension(root, {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, "<> m", false);
  // The third point (1, 2, 0) lies off the line from (0, 0, 0) to (1, 0, 0) by (0, 2, 0), and the
  // record keeps that offset, not the point.
  EXPECT_EQ(PayloadOf<detail::DimensionRecord>(dimension).offset, (V3{0, 2, 0}));
  const SectionPlane plane = builder.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "Cut", "A", true, false);
  const Guide guide = builder.AddGuide(root, {0, 0, 0}, {1, 0, 0}, true);
  // Texts, dimensions and section planes share one list in the order they were made, while guides
  // have a list of their own.
  EXPECT_EQ(contents.annotations, (detail::IdList{text.GetId(), dimension.GetId(), plane.GetId()}));
  EXPECT_EQ(contents.guides, detail::IdList{guide.GetId()});
  EXPECT_EQ(PayloadOf<detail::TextRecord>(text).style.size, 20);

  const ComponentDefinition definition = builder.AddComponentDefinition("Box");
  const ComponentInstance instance = builder.AddComponentInstance(root, "i", definition, {}, std::nullopt, true);
  EXPECT_FALSE(PayloadOf<detail::ContainerRecord>(instance).layer.has_value());
  EXPECT_TRUE(PayloadOf<detail::ContainerRecord>(instance).plugin_data.empty());
  EXPECT_TRUE(PayloadOf<detail::ContainerRecord>(instance).hidden);
  // Adding a definition grew the context table: read the root anew.
  const detail::ContextContents& grown = StateOf(a).contexts[0];
  EXPECT_EQ(grown.instances, detail::IdList{instance.GetId()});
  // Each new element gets a higher id and goes to the end, so the list stays sorted by id across
  // the different kinds.
  EXPECT_TRUE(std::is_sorted(grown.elements.begin(), grown.elements.end()));
}

TEST(ModelBuilderTest, ElementLayerNeedsADrawingElementOfThisBuilder) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Layer layer = builder.AddLayer("Walls", {1, 0, 0, 1}, false);
  const Guide guide = builder.AddGuide(root, {0, 0, 0}, {0, 0, 0}, false);
  const Vertex vertex = builder.AddVertex(root, {0, 0, 0});
  ASSERT_TRUE(builder.SetElementLayer(guide, layer).has_value());
  EXPECT_EQ(PayloadOf<detail::GuideRecord>(guide).layer, layer.GetId());
  // Refused for the kind of entity and not remembered; otherwise Build would report this instead
  // of the foreign layer that follows.
  ExpectError(builder.SetElementLayer(vertex, layer), 4, "only drawing elements can be on a layer");

  ModelBuilder other;
  // Also the first record of its builder, so it has the same id as the layer above and must be
  // told apart by its model.
  const Layer foreign = other.AddLayer("x", {}, true);
  ExpectError(builder.SetElementLayer(guide, foreign), 0, "layer and element must belong to this builder");
  EXPECT_EQ(PayloadOf<detail::GuideRecord>(guide).layer, layer.GetId());
  auto model = builder.Build();
  ASSERT_FALSE(model.has_value());
  EXPECT_EQ(model.error().message, "element layer uses an entity from another model");
}

TEST(ModelBuilderTest, BuildValidatesAndHandsTheSameRecordsOver) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Vertex a = builder.AddVertex(root, {0, 0, 0});
  // The step accepts an edge from a vertex to itself; the fault is left for the validation in
  // Build to find.
  const Edge loose = builder.AddEdge(root, a, a, std::nullopt, false, false, false);
  // The validator's error leaves the builder building; a second Build validates again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto model = builder.Build();
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().code, 1);
    EXPECT_EQ(model.error().message, "entity " + std::to_string(loose.GetId().GetValue()) + " has identical endpoints");
  }
  const Vertex b = builder.AddVertex(root, {2, 0, 0});
  // Written straight into the record, so that the same builder can be built again after its two
  // refusals.
  StateOf(loose).entities[loose.GetId()].payload.Get<detail::EdgeRecord>().end = b.GetId();
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  // The handle was made by the builder and now reads from the built model, which holds the very
  // same state.
  EXPECT_TRUE(loose.IsValid());
  EXPECT_EQ(loose.GetEnd().GetPosition(), (P3{2, 0, 0}));
  EXPECT_EQ(model->GetState()->FindOwnerContext(b.GetId()), 0u);
  EXPECT_EQ(loose.GetLength({}), 2.0);
}

// Build takes the owner of every record from the validator, which found it while checking the lists.
TEST(ModelBuilderTest, BuiltOwnerTableIsTheOneARebuildGives) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // Two definitions, one placed inside the other, give three contexts with contents, so a table
  // that put everything in the root would differ.
  const ComponentDefinition definition = builder.AddComponentDefinition("Part");
  const ComponentDefinition nested = builder.AddComponentDefinition("Inner");
  test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)}, std::nullopt);
  test::AddPolygonFace(builder, definition.GetEntities(), {test::Square(0, 0, 2), test::Square(0.5, 0.5, 1)},
                       std::nullopt);
  test::AddPolygonFace(builder, nested.GetEntities(), {test::Square(3, 0, 1)}, std::nullopt);
  builder.AddComponentInstance(root, "", definition, cgmath::Affine3<double>{}, std::nullopt, false);
  builder.AddGroup(definition.GetEntities(), "", nested, cgmath::Affine3<double>{}, std::nullopt, false);
  builder.AddGuide(nested.GetEntities(), {0, 0, 0}, {1, 0, 0}, false);
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  detail::ModelState& state = *model->GetState();
  // A copy, because RebuildOwnerTable on the next line overwrites the table in the state.
  const detail::OwnerTable built = state.owner_contexts;
  state.RebuildOwnerTable();
  // The loop indexes both tables by the size of the first, so a difference in size has to end the
  // test here.
  ASSERT_EQ(built.size(), state.owner_contexts.size());
  for (uint64_t id = 0; id < built.size(); ++id) EXPECT_EQ(built[id], state.owner_contexts[id]) << "entity " << id;
}

TEST(ModelBuilderTest, DroppedBuilderTakesItsModelAlong) {
  // Declared outside the block so that the handle outlives the builder that made it.
  std::optional<Vertex> vertex;
  {
    ModelBuilder builder;
    vertex = builder.AddVertex(builder.RootEntities(), {0, 0, 0});
    EXPECT_TRUE(vertex->IsValid());
  }
  // The handle does not own the model, so it can tell that the model is gone.
  EXPECT_FALSE(vertex->IsValid());
}

// A builder that handed its model over, or was moved from, has nothing to build on.
TEST(ModelBuilderDeathTest, StepsAfterTheModelWasHandedOverEndTheProcess) {
  // EXPECT_DEATH matches its text against what the dying process writes to stderr, so the failed
  // check has to be logged there.
  test::LogChecksToStderr();
  const char* const kHandedOver = "model builder has handed its model over";
  ModelBuilder built;
  const Vertex vertex = built.AddVertex(built.RootEntities(), {1, 2, 3});
  auto model = built.Build();
  ASSERT_TRUE(model.has_value()) << model.error().message;
  EXPECT_EQ(vertex.GetPosition(), (P3{1, 2, 3}));
  // The context is taken from the built model and is valid in it, so the process ends because of
  // the builder's state and not because of a bad handle. Each death runs in a child process, and
  // the test itself goes on with the same objects.
  EXPECT_DEATH(built.AddVertex(Entities(model->GetState(), 0), {0, 0, 0}), kHandedOver);
  EXPECT_DEATH(built.RootEntities(), kHandedOver);
  EXPECT_DEATH((void)built.Build(), kHandedOver);
  EXPECT_DEATH((void)built.SetSun({}), kHandedOver);

  // Moving takes the state along: the source then behaves like a builder that was already built,
  // and the target still builds.
  ModelBuilder source;
  ModelBuilder taken(std::move(source));
  EXPECT_DEATH(source.AddLayer("l", {}, true), kHandedOver);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(taken.Build().has_value());
}

}  // namespace
}  // namespace model
