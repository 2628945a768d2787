// The instanced scene: node names and flags, layers, matrices, shared meshes and their keys, images, bounds.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "openskp/InstancedScene.h"

namespace openskp {
namespace {

using scenetest::AddDefinition;
using scenetest::AddFace;
using scenetest::AddMaterial;
using scenetest::Placement;
using scenetest::Rectangle;
using scenetest::Translation;

TEST(InstancedScene, NodeNamesAndTheGeneratedFlag) {
  struct Case {
    std::string definition;
    std::string instance;
    std::optional<int64_t> definition_id;
    std::string expected;
    bool generated;
  };
  // The instance's own name wins, then the definition's, unless that is Group or Component with
  // optional digits, a # and digits up to the end. "Component#12a" fails on its last letter,
  // "Group#" for want of digits and "MyGroup#1" on its start, so these three are kept. A generated
  // name is built from the placement's definition id, with 0 standing in for none.
  const std::vector<Case> cases{
      {"Group#3", "", 17, "Component_17", true},         {"Component12#4", "", 17, "Component_17", true},
      {"Component#12a", "", 17, "Component#12a", false}, {"Group#", "", 17, "Group#", false},
      {"MyGroup#1", "", 17, "MyGroup#1", false},         {"Group#3", "Door", 17, "Door", false},
      {"", "", std::nullopt, "Component_0", true},       {"", "", 99, "Component_99", true},
  };
  for (const Case& c : cases) {
    RawParsed parsed;
    // The definition is registered as 17 in every case, so the placements with no id or with 99
    // find none. They must still yield a node.
    AddDefinition(parsed, 17, c.definition);
    parsed.root.contents.instances.push_back(Placement(c.definition_id, {}, c.instance));
    const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
    ASSERT_EQ(scene.nodes.size(), 1U);
    EXPECT_EQ(scene.nodes[0].name, c.expected) << c.definition;
    EXPECT_EQ(scene.nodes[0].name_is_generated, c.generated) << c.definition;
  }
}

TEST(InstancedScene, AttributeNamesSkipInternalDictionaries) {
  const ParsedAttribute named{.kind = ParsedAttribute::kText, .text = "Named"};
  const ParsedAttribute empty{.kind = ParsedAttribute::kText};
  struct Case {
    AttributeDictionaries attributes;
    std::string expected;
  };
  // A name found in the attributes beats the instance's own "Door". In the fourth case the empty
  // "name" is passed over for "code"; in the fifth, dictionary "a" offers nothing, so the search
  // moves on to the "label" in "b". The first two cases hold a usable name, but in dictionaries
  // that do not count.
  const std::vector<Case> cases{
      {{{"dynamic_attributes", {{"name", named}}}}, "Door"},
      {{{"SU_InstanceSet", {{"name", named}}}}, "Door"},
      {{{"info", {{"name", named}}}}, "Named"},
      {{{"a", {{"name", empty}, {"code", named}}}}, "Named"},
      {{{"a", {{"name", empty}}}, {"b", {{"label", named}}}}, "Named"},
  };
  for (const Case& c : cases) {
    RawParsed parsed;
    RawInstance instance = Placement(std::nullopt, {}, "Door");
    instance.attributes = c.attributes;
    parsed.root.contents.instances.push_back(instance);
    const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
    EXPECT_EQ(scene.nodes[0].name, c.expected);
    // The two internal dictionaries are not just ignored for naming; they are also left out of the
    // node's attributes.
    EXPECT_FALSE(scene.nodes[0].attributes.contains("dynamic_attributes"));
    EXPECT_FALSE(scene.nodes[0].attributes.contains("SU_InstanceSet"));
  }
}

TEST(InstancedScene, LayerTextsBecomeTheLayerWhenTheyHoldNoNumber) {
  struct Case {
    std::string text;
    std::string layer;
    bool logged;
  };
  // "12abc" is read as its leading number 12 and finds a layer. "abc" has no number, so the text
  // itself becomes the layer, with a warning. "99" is a number that no layer has, so the node
  // takes its parent's layer silently.
  const std::vector<Case> cases{{"12abc", "Twelve", false}, {"abc", "abc", true}, {"99", "Inherited", false}};
  for (const Case& c : cases) {
    RawParsed parsed;
    parsed.layers[12] = "Twelve";
    parsed.layers[1] = "Inherited";
    auto& outer = AddDefinition(parsed, 5, "Outer");
    RawInstance inner = Placement(std::nullopt);
    inner.layer = c.text;
    outer.contents.instances.push_back(inner);
    RawInstance placed = Placement(5);
    // The outer placement needs a layer of its own, or the inherited result of the "99" case could
    // not be told from having no layer.
    placed.layer = "1";
    parsed.root.contents.instances.push_back(placed);
    int logged = 0;
    // The callback holds a reference to the counter, which therefore has to outlive the build.
    ParseOptions options{.log_callback = [&logged](LogLevel level, std::string_view) {
      EXPECT_EQ(level, LogLevel::Warning);
      ++logged;
    }};
    const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), options);
    EXPECT_EQ(scene.nodes[0].children[0].layer, c.layer) << c.text;
    EXPECT_EQ(logged, c.logged ? 1 : 0) << c.text;
  }
}

TEST(InstancedScene, MatricesAndWorldPositions) {
  RawParsed parsed;
  auto& inner = AddDefinition(parsed, 2, "Inner");
  inner.contents.instances.push_back(Placement(std::nullopt, Translation(1, 2, 3)));
  parsed.root.contents.instances.push_back(Placement(2, Translation(1, 2, 3)));
  // Eight values do not fill the nine of the linear part, so this placement falls back to the
  // identity, as checked below.
  parsed.root.contents.instances.push_back(Placement(std::nullopt, {1, 0, 0, 0, 1, 0, 0, 0}));      // too short
  // The nine values are read as rows: the first gives x' = -y and the second y' = x. The missing
  // translation counts as zero.
  parsed.root.contents.instances.push_back(Placement(std::nullopt, {0, -1, 0, 1, 0, 0, 0, 0, 1}));  // no translation
  const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
  const Matrix4& moved = scene.nodes[0].matrix;
  // Inches become metres and (x, y, z) becomes (x, z, -y), so the file's (1, 2, 3) arrives as (1,
  // 3, -2) times 0.0254.
  EXPECT_EQ((std::array<double, 4>{moved[12], moved[13], moved[14], moved[15]}),
            (std::array<double, 4>{0.0254, 3 * 0.0254, -2 * 0.0254, 1.0}));
  EXPECT_EQ((std::vector<double>(moved.begin(), moved.begin() + 12)),
            (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  // World positions keep the file's axes and are in millimetres: 25.4, 50.8 and 76.2 for the outer
  // node. The child adds the same offset again and so has twice these values.
  for (size_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(scene.nodes[0].world_position_mm[axis], 25.4 * static_cast<double>(axis + 1), 1e-12);
    EXPECT_NEAR(scene.nodes[0].children[0].world_position_mm[axis], 50.8 * static_cast<double>(axis + 1), 1e-12);
  }
  EXPECT_EQ(scene.nodes[1].matrix, kIdentityMatrix);
  EXPECT_EQ(scene.nodes[1].world_position_mm, (std::array<double, 3>{}));
  // A quarter turn about z in the file is a quarter turn about y, Y up: file x → file y is Y-up x → −z.
  const Matrix4& turned = scene.nodes[2].matrix;
  EXPECT_EQ((std::array<double, 3>{turned[0], turned[1], turned[2]}), (std::array<double, 3>{0, 0, -1}));
  // Negative zero equals zero here, so the sign of a zero translation is not tested.
  EXPECT_EQ((std::array<double, 4>{turned[12], turned[13], turned[14], turned[15]}),
            (std::array<double, 4>{0, 0, -0.0, 1}));
}

TEST(InstancedScene, MeshesAreSharedByDefinitionAndColour) {
  RawParsed parsed;
  AddMaterial(parsed, 1, "Red", {255, 0, 0, 255});
  auto& door = AddDefinition(parsed, 42, "Door");
  AddFace(door.contents, {Rectangle(0, 0, 1, 2)});
  AddDefinition(parsed, 43, "Empty");
  // Moving a placement does not split its mesh: position belongs to the node, while the mesh
  // depends on definition and colour.
  for (int i = 0; i < 2; ++i) parsed.root.contents.instances.push_back(Placement(42, Translation(i, 0, 0)));
  RawInstance painted = Placement(42);
  painted.material_id = 1;
  parsed.root.contents.instances.push_back(painted);
  parsed.root.contents.instances.push_back(Placement(43));
  // This face is added last, yet its mesh must come out as mesh_0, which shows that the root is
  // built before the placements.
  AddFace(parsed.root.contents, {Rectangle(0, 0, 5, 5)});
  const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
  ASSERT_EQ(scene.meshes.size(), 3U);
  EXPECT_EQ(scene.root_mesh, "mesh_0");
  EXPECT_EQ(scene.meshes[0].key, "ROOT|136,136,136,255");
  EXPECT_EQ(scene.meshes[1].key, "42|136,136,136,255");
  EXPECT_EQ(scene.meshes[2].key, "42|255,0,0,255");
  EXPECT_EQ(scene.meshes[2].definition_id, 42);
  EXPECT_EQ(scene.nodes[0].mesh, "mesh_1");
  EXPECT_EQ(scene.nodes[1].mesh, "mesh_1");
  EXPECT_EQ(scene.nodes[2].mesh, "mesh_2");
  EXPECT_EQ(scene.nodes[3].mesh, std::nullopt);
  EXPECT_EQ(scene.nodes[3].definition_name, "Empty");
  EXPECT_EQ(scene.materials.size(), 2U);  // grey and red, both double-sided
  // The primitive: metres, Y up; normals up.
  const MeshPrimitive& primitive = scene.meshes[1].primitives.at(0);
  // Four corners of three values: the two triangles of the rectangle share their vertices.
  EXPECT_EQ(primitive.positions.size(), 12U);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(
        (std::array<float, 3>{primitive.normals[3 * i], primitive.normals[3 * i + 1], primitive.normals[3 * i + 2]}),
        (std::array<float, 3>{0, 1, 0}));
  }
}

TEST(InstancedScene, ColoursPassDownUntilAnInstanceIsPaintedItself) {
  RawParsed parsed;
  AddMaterial(parsed, 1, "Blue", {0, 0, 255, 255});
  // The colour's alpha and the opacity multiply, so 128 times 0.5 gives the 64 in the key expected
  // below.
  AddMaterial(parsed, 2, "Green", {0, 255, 0, 128}, 0.5);
  AddFace(AddDefinition(parsed, 30, "Leaf").contents, {Rectangle(0, 0, 1, 1)});
  auto& middle = AddDefinition(parsed, 20, "Middle");
  middle.contents.instances.push_back(Placement(30));
  RawInstance green = Placement(30);
  green.material_id = 2;
  middle.contents.instances.push_back(green);
  RawInstance blue = Placement(20);
  blue.material_id = 1;
  // The same leaf is placed inside the blue instance and beside it. The outer one must stay grey,
  // so a colour passed down must not leak to siblings.
  parsed.root.contents.instances = {blue, Placement(30)};
  const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
  // Meant for nodes that have a mesh, since the optional is dereferenced at once. The first node
  // has none and is therefore checked by itself.
  const auto key_of = [&scene](const InstancedNode& node) {
    return std::ranges::find(scene.meshes, *node.mesh, &InstancedMesh::name)->key;
  };
  EXPECT_EQ(scene.nodes[0].mesh, std::nullopt);  // Middle has no faces of its own
  EXPECT_EQ(key_of(scene.nodes[0].children[0]), "30|0,0,255,255");
  EXPECT_EQ(key_of(scene.nodes[0].children[1]), "30|0,255,0,64");
  EXPECT_EQ(key_of(scene.nodes[1]), "30|136,136,136,255");
}

TEST(InstancedScene, ProgressEveryFiveHundredNodesAtAnyDepth) {
  RawParsed parsed;
  AddDefinition(parsed, 1, "Leaf");
  auto& group = AddDefinition(parsed, 2, "Ten");
  for (int i = 0; i < 9; ++i) group.contents.instances.push_back(Placement(1));
  // A hundred placements, each bringing itself and nine leaves, make 1,000 nodes. The root alone
  // has 100, so a count of top-level nodes would never reach 500.
  for (int i = 0; i < 100; ++i) parsed.root.contents.instances.push_back(Placement(2));
  std::vector<size_t> reports;
  ParseOptions options{.progress_callback = [&reports](ParseStage stage, size_t done, size_t total) {
    EXPECT_EQ(stage, ParseStage::build_scene);
    // The running count is passed as the total too, so a listener cannot work out a percentage
    // from it.
    EXPECT_EQ(done, total);
    reports.push_back(done);
  }};
  build_instanced_scene_raw(std::move(parsed), options);
  EXPECT_EQ(reports, (std::vector<size_t>{500, 1000}));
}

// Two PNG textures of one size share their first sixteen bytes; only equal bytes share an image.
TEST(InstancedScene, ImagesAreSharedOnlyByEqualBytes) {
  RawParsed parsed;
  const std::vector<uint8_t> first = scenetest::PngLike(4096, 1);
  std::vector<uint8_t> second = first;
  // Changing the last byte leaves length and opening bytes alike, so sharing decided by either of
  // these would wrongly merge the two textures.
  second.back() = 2;
  const std::array<std::vector<uint8_t>, 4> textures{first, second, first, {'n', 'o', 't', 'a', 'n', 'i', 'm', 'g'}};
  auto& definition = AddDefinition(parsed, 1, "Swatches");
  for (size_t i = 0; i < textures.size(); ++i) {
    // The red value differs per material, which keeps the four apart even where the texture is the
    // same.
    const auto material = AddMaterial(parsed, static_cast<int64_t>(10 + i), "M" + std::to_string(i),
                                      {static_cast<int32_t>(i), 0, 0, 255});
    scenetest::SetTexture(*material, textures[i], "t" + std::to_string(i) + ".png");
    // Front and back get the same material, so a face is drawn in one pass and the scene ends with
    // four materials, not more.
    AddFace(definition.contents, {Rectangle(static_cast<double>(i), 0, static_cast<double>(i) + 1, 1)}, {0, 0, 1},
            10 + static_cast<int64_t>(i), 10 + static_cast<int64_t>(i));
  }
  parsed.root.contents.instances.push_back(Placement(1));
  const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
  ASSERT_EQ(scene.images.size(), 2U);
  EXPECT_EQ(scene.images[0].data, first);
  EXPECT_EQ(scene.images[1].data, second);
  EXPECT_EQ(scene.images[1].name, "t1.png");
  EXPECT_EQ(scene.images[0].mime_type, "image/png");
  std::vector<std::optional<uint64_t>> images;
  for (const SceneMaterial& material : scene.materials) images.push_back(material.image);
  // The third texture repeats the first and points to image 0 again. The last one is not
  // recognised as an image, so its material stays without a texture.
  EXPECT_EQ(images, (std::vector<std::optional<uint64_t>>{0, 1, 0, std::nullopt}));
}

TEST(InstancedScene, BoundsOfARotatedCube) {
  RawParsed parsed;
  auto& cube = AddDefinition(parsed, 1, "Cube");
  const double inch = 1.0 / 0.0254;  // one metre
  // Two opposite faces are enough, since together they reach all six limits of the cube.
  AddFace(cube.contents, {Rectangle(0, -inch, inch, 0, 0)});
  AddFace(cube.contents, {Rectangle(0, -inch, inch, 0, inch)});
  // The Y-up cube from (0, 0, 0) to (1, 1, 1) (file y runs from −1 to 0), turned a quarter about Y-up y: x goes to
  // −z and z to x, which in the file takes x to y.
  parsed.root.contents.instances.push_back(Placement(1, {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
  RawInstance empty = Placement(std::nullopt);
  parsed.root.contents.instances.push_back(empty);
  const InstancedScene scene = build_instanced_scene_raw(std::move(parsed), {});
  ASSERT_TRUE(scene.bounds);
  const SceneBounds& b = *scene.bounds;
  EXPECT_NEAR(b.min[0], 0.0, 1e-6);
  EXPECT_NEAR(b.max[0], 1.0, 1e-6);
  EXPECT_NEAR(b.min[1], 0.0, 1e-6);
  EXPECT_NEAR(b.max[1], 1.0, 1e-6);
  // Unturned, the cube would span 0 to 1 in z. The turn carries x from 0 to 1 into z from 0 to -1,
  // so this axis shows that the matrix was applied.
  EXPECT_NEAR(b.min[2], -1.0, 1e-6);
  EXPECT_NEAR(b.max[2], 0.0, 1e-6);
  // A scene without geometry has no bounds at all, rather than an empty or infinite box.
  EXPECT_EQ(build_instanced_scene_raw(RawParsed{}, {}).bounds, std::nullopt);
}

}  // namespace
}  // namespace openskp
