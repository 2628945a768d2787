// The flat scene: mesh names and origins, world positions and normals, winding, node names, layers, colours,
// progress.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "openskp/FlatScene.h"

namespace openskp {
namespace {

using scenetest::AddDefinition;
using scenetest::AddFace;
using scenetest::AddMaterial;
using scenetest::Placement;
using scenetest::Rectangle;
using scenetest::Translation;

// Keeps the order of the scene's mesh list, so comparing the result checks the order of the meshes
// as well as their names.
std::vector<std::string> MeshNames(const Scene& scene) {
  std::vector<std::string> names;
  for (const SceneMesh& mesh : scene.meshes) names.push_back(mesh.name);
  return names;
}

// The meshes come out root first, then instance by instance in the order they were added. A
// definition placed twice gives a mesh for each placement, as Table does here, with the number in
// front keeping the names apart.
TEST(FlatScene, MeshNamesAndOrigins) {
  RawParsed parsed;
  parsed.layers[5] = "Layer0";
  AddMaterial(parsed, 1, "Red", {255, 0, 0, 255});
  auto& table = AddDefinition(parsed, 10, "Table");
  AddFace(table.contents, {Rectangle(0, 0, 1, 1)});
  auto& two_keys = AddDefinition(parsed, 11, "Two");
  AddFace(two_keys.contents, {Rectangle(0, 0, 1, 1)}, {0, 0, 1}, 1);  // a red front and a grey back
  AddFace(two_keys.contents, {{{0, 0, 0}, {1, 0, 0}}});               // its own key, no triangles
  AddFace(parsed.root.contents, {Rectangle(0, 0, 1, 1)});
  RawInstance table_here = Placement(10, Translation(1, 2, 3));
  // The layer is held as text and names a key of parsed.layers, so "5" ends up as "Layer0" in both
  // the mesh name and the origin.
  table_here.layer = "5";
  parsed.root.contents.instances.push_back(table_here);
  parsed.root.contents.instances.push_back(Placement(11, {}, "B C"));
  parsed.root.contents.instances.push_back(Placement(10, {}, std::string(100, 'x')));
  const Scene scene = build_scene_raw(std::move(parsed), {});
  // A name is the mesh's index, the path with its other characters turned into underscores, an
  // underscore and the layer, which may be empty. Colour and sidedness are added only where a
  // definition yields more than one mesh, as "B C" does with its red front and grey back. The path
  // part is cut at 80 characters: "ROOT__" takes 6, so 74 of the 100 x's remain.
  EXPECT_EQ(MeshNames(scene), (std::vector<std::string>{
                                  "mesh_0_ROOT_",
                                  "mesh_1_ROOT__Table_Layer0",
                                  "mesh_2_ROOT__B_C__136_136_136_255_ss",
                                  "mesh_3_ROOT__B_C__255_0_0_255_ss",
                                  "mesh_4_" + ("ROOT__" + std::string(74, 'x')) + "_",
                              }));
  EXPECT_EQ(scene.mesh_origins.at("mesh_0_ROOT_"),
            (MeshOrigin{.label = "ROOT", .definition_name = "ROOT_MODEL", .path = "ROOT"}));
  // A copy, so that the position can be checked with a tolerance and then zeroed, leaving the
  // other fields to one exact comparison. The origin is in millimetres with the file's axes
  // unswapped: 1, 2 and 3 inches become 25.4, 50.8 and 76.2.
  MeshOrigin table_origin = scene.mesh_origins.at("mesh_1_ROOT__Table_Layer0");
  EXPECT_NEAR(table_origin.world_position_mm[0], 25.4, 1e-12);
  EXPECT_NEAR(table_origin.world_position_mm[1], 50.8, 1e-12);
  EXPECT_NEAR(table_origin.world_position_mm[2], 76.2, 1e-12);
  table_origin.world_position_mm = {};
  EXPECT_EQ(table_origin,
            (MeshOrigin{.label = "Table", .definition_name = "Table", .layer = "Layer0", .path = "ROOT / Table"}));
  EXPECT_EQ(scene.materials.size(), 3U);  // grey double-sided, red and grey single-sided
}

// Positions go from inches to metres and from z up to y up: (x, y, z) becomes (x, z, -y) times
// 0.0254. So (100, 20, 50) gives (2.54, 1.27, -0.508).
TEST(FlatScene, PositionsNormalsAndWinding) {
  struct Case {
    const char* name;
    // Empty means identity. Otherwise there are 13 values: nine for the 3x3 part, three for the
    // translation and a last one that multiplies the whole result, so 2 there doubles 2.54 to
    // 5.08.
    std::vector<double> transform;
    std::array<float, 3> position;  // of the vertex (100, 20, 50)
    // True only for the mirror, whose determinant is negative. The flattened case has determinant
    // 0 and must not be taken for a mirror.
    bool reversed;
  };
  const std::vector<Case> cases{
      {"identity", {}, {2.54F, 1.27F, -0.508F}, false},
      {"mirrored in x", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {-2.54F, 1.27F, -0.508F}, true},
      {"singular keeps the order", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {2.54F, 0.0F, -0.508F}, false},
      {"scale 2 in position 12", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2}, {5.08F, 2.54F, -1.016F}, false},
  };
  for (const Case& c : cases) {
    RawParsed parsed;
    auto& definition = AddDefinition(parsed, 1, "D");
    AddFace(definition.contents, {{{100, 20, 50}, {101, 20, 50}, {100, 21, 50}}});
    // Overwrites the normal set by AddFace, so the expected up vector can't simply have been
    // copied from the face.
    definition.contents.faces.begin()->second.normal = {0, 0, 0};  // a zero sum: up, (0, 1, 0) after the swap
    parsed.root.contents.instances.push_back(Placement(1, c.transform));
    const Scene scene = build_scene_raw(std::move(parsed), {});
    ASSERT_EQ(scene.meshes.size(), 1U) << c.name;
    const SceneMesh& mesh = scene.meshes[0];
    // One triangle: three vertices of three coordinates, and two texture coordinates each. These
    // are assertions because the loop and the normal check below index into the arrays.
    ASSERT_EQ(mesh.positions.size(), 9U);
    ASSERT_EQ(mesh.texcoords.size(), 6U);
    for (size_t axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(mesh.positions[axis], c.position[axis]) << c.name;
    // A mirror turns a triangle inside out, so the last two indices swap to keep its front
    // outside. The vertices stay where they were, which is why the position check can use the
    // first vertex in every case.
    EXPECT_EQ(mesh.indices, c.reversed ? (std::vector<uint32_t>{0, 2, 1}) : (std::vector<uint32_t>{0, 1, 2})) << c.name;
    // Up in the file stays up: a mirror in x or a flattened axis leaves a z normal alone.
    EXPECT_EQ((std::array<float, 3>{mesh.normals[0], mesh.normals[1], mesh.normals[2]}),
              (std::array<float, 3>{0.0F, 1.0F, 0.0F}))
        << c.name;
  }
}

// The order of preference is a non-empty attribute text, the instance's name, the definition's
// name unless it looks generated, and last "Component_" with the definition id.
TEST(FlatScene, NodeNames) {
  struct Case {
    const char* name;
    std::string definition;
    std::string instance;
    AttributeDictionaries attributes;
    // Only definition 17 is ever added. So 99 stands for an id that leads nowhere, and nullopt for
    // an instance without one, which leaves nothing after "Component_".
    std::optional<int64_t> definition_id;
    std::string expected;
  };
  const ParsedAttribute named{.kind = ParsedAttribute::kText, .text = "From attributes"};
  const ParsedAttribute empty{.kind = ParsedAttribute::kText, .text = ""};
  const std::vector<Case> cases{
      {"generated definition name", "Group#2", "", {}, 17, "Component_17"},
      {"definition name", "Table", "", {}, 17, "Table"},
      {"instance name first", "Table", "Left leg", {}, 17, "Left leg"},
      {"no definition id", "", "", {}, std::nullopt, "Component_"},
      {"missing definition", "", "", {}, 99, "Component_99"},
      {"attribute name overrides", "Table", "Left leg", {{"info", {{"name", named}}}}, 17, "From attributes"},
      {"internal dictionaries are skipped", "Table", "", {{"dynamic_attributes", {{"name", named}}}}, 17, "Table"},
      {"empty text falls through to label",
       "Table",
       "",
       {{"a", {{"name", empty}, {"label", named}}}},
       17,
       "From attributes"},
  };
  for (const Case& c : cases) {
    RawParsed parsed;
    AddDefinition(parsed, 17, c.definition);
    RawInstance instance = Placement(c.definition_id, {}, c.instance);
    instance.attributes = c.attributes;
    parsed.root.contents.instances.push_back(instance);
    const Scene scene = build_scene_raw(std::move(parsed), {});
    ASSERT_EQ(scene.nodes.size(), 1U);
    EXPECT_EQ(scene.nodes[0].name, c.expected) << c.name;
    // The metadata is keyed by the path built from the final name, so an attribute that overrides
    // the name changes the key too.
    EXPECT_TRUE(scene.node_metadata.contains("ROOT / " + c.expected)) << c.name;
  }
}

// The instances sit directly under the root, so the inherited layer is the empty one.
TEST(FlatScene, LayerTextsKeepTheInheritedLayer) {
  struct Case {
    std::string text;
    std::string layer;
    bool logged;
  };
  // The number is read from the front of the text: leading blanks and a sign are accepted, and
  // trailing letters ignored. Only text without a number is logged. A number with no layer, such
  // as 99, and an empty text both leave the layer as it was without a message.
  const std::vector<Case> cases{
      {"12abc", "Twelve", false}, {" -3", "Minus three", false}, {"abc", "", true}, {"99", "", false}, {"", "", false}};
  for (const Case& c : cases) {
    RawParsed parsed;
    parsed.layers[12] = "Twelve";
    parsed.layers[-3] = "Minus three";
    RawInstance instance = Placement(std::nullopt);
    instance.layer = c.text;
    parsed.root.contents.instances.push_back(instance);
    std::vector<std::string> log;
    ParseOptions options{.log_callback = [&log](LogLevel, std::string_view text) { log.emplace_back(text); }};
    const Scene scene = build_scene_raw(std::move(parsed), options);
    EXPECT_EQ(scene.nodes[0].layer, c.layer) << c.text;
    // The whole log is compared, so an extra message in a quiet case fails as well.
    EXPECT_EQ(log, c.logged ? std::vector<std::string>{"Failed to resolve layer id '" + c.text + "' to a name"}
                            : std::vector<std::string>{})
        << c.text;
  }
}

TEST(FlatScene, UnpaintedFacesTakeTheNearestPaintOrTheLayerColour) {
  RawParsed parsed;
  parsed.layers[4] = "Walls";
  parsed.layer_colors["Walls"] = {200, 180, 150};
  AddMaterial(parsed, 1, "Blue", {0, 0, 255, 255});
  AddMaterial(parsed, 2, "Green", {0, 255, 0, 255});
  auto& leaf = AddDefinition(parsed, 30, "Leaf");
  AddFace(leaf.contents, {Rectangle(0, 0, 1, 1)});
  auto& middle = AddDefinition(parsed, 20, "Middle");
  middle.contents.instances.push_back(Placement(30));
  // Painted green inside the blue Middle: the paint nearest to the face wins, so this leaf is
  // green while its unpainted sibling takes the blue from above.
  RawInstance green_leaf = Placement(30);
  green_leaf.material_id = 2;
  middle.contents.instances.push_back(green_leaf);
  AddFace(parsed.root.contents, {Rectangle(0, 0, 1, 1)});
  RawInstance blue = Placement(20);
  blue.material_id = 1;
  parsed.root.contents.instances.push_back(blue);
  // Nothing on the way to this leaf is painted, so its faces take the colour of the layer the
  // instance is on.
  RawInstance on_walls = Placement(30);
  on_walls.layer = "4";
  parsed.root.contents.instances.push_back(on_walls);
  const Scene scene = build_scene_raw(std::move(parsed), {});
  std::vector<std::array<double, 4>> colours;
  // Each mesh holds an index into scene.materials. Reading the colours through it checks that link
  // too, in mesh order: root, blue leaf, green leaf, leaf on Walls. Middle has no faces and adds
  // no mesh.
  for (const SceneMesh& mesh : scene.meshes) colours.push_back(scene.materials[mesh.material].base_color);
  EXPECT_EQ(colours, (std::vector<std::array<double, 4>>{{136 / 255.0, 136 / 255.0, 136 / 255.0, 1.0},
                                                         {0.0, 0.0, 1.0, 1.0},
                                                         {0.0, 1.0, 0.0, 1.0},
                                                         {200 / 255.0, 180 / 255.0, 150 / 255.0, 1.0}}));
}

// Each of the 100 groups counts as one node plus its nine leaves, which makes 1,000. None of the
// definitions has a face, so it is nodes and not meshes that are counted.
TEST(FlatScene, ProgressEveryFiveHundredNodes) {
  RawParsed parsed;
  AddDefinition(parsed, 1, "Leaf");
  auto& group = AddDefinition(parsed, 2, "Ten");
  for (int i = 0; i < 9; ++i) group.contents.instances.push_back(Placement(1));
  for (int i = 0; i < 100; ++i) parsed.root.contents.instances.push_back(Placement(2));
  std::vector<std::pair<size_t, size_t>> reports;
  ParseOptions options{.progress_callback = [&reports](ParseStage stage, size_t done, size_t total) {
    EXPECT_EQ(stage, ParseStage::build_scene);
    reports.emplace_back(done, total);
  }};
  build_scene_raw(std::move(parsed), options);
  // The total isn't known while the tree is walked, so each report gives the count so far as both
  // numbers.
  EXPECT_EQ(reports, (std::vector<std::pair<size_t, size_t>>{{500, 500}, {1000, 1000}}));
}

}  // namespace
}  // namespace openskp
