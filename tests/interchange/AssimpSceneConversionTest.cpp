// Scenes converted into models: materials, the node walk with shared definitions, the root's scale, failures, notes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ModelBounds.h"
#include "TestScene.h"
#include "ValidModel.h"
#include "interchange/AssimpSceneConversion.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/project/EncodeProject.h"

namespace interchange {
namespace {

using test::TestMesh;
using test::TestScene;
using test::UnitSquareMesh;
using Affine = cgmath::Affine3<double>;

// Converts small hand-built Assimp scenes and inspects the resulting model. Each test fills a
// TestScene with materials, meshes and nodes, passes it through this helper with default import
// options and usually an identity conversion, and then reads the model's root entities,
// definitions and placements. A component name wraps everything in one instance, while an empty
// name puts the content straight into the root. A mesh counts only once some node lists it, so the
// tests give their meshes to the root or to added nodes before converting.
std::expected<interchange::ImportedModel, interchange::ImportError> Convert(const TestScene& scene,
                                                                            std::string_view component = "",
                                                                            const Affine& conversion = {}) {
  return ConvertAssimpScene(scene.Get(), conversion, MeshImportOptions{}, true, component);
}

aiMatrix4x4 Translation(float x, float y, float z) {
  // A new aiMatrix4x4 is the identity, and its fourth column holds the translation, so three
  // entries are enough.
  aiMatrix4x4 m;
  m.a4 = x;
  m.b4 = y;
  m.c4 = z;
  return m;
}

TEST(AssimpSceneConversion, MaterialsKeepUniqueNamesColoursAndFinish) {
  TestScene scene;
  scene.AddMaterial("Wood");
  scene.AddMaterial("Wood");
  // An empty name becomes "Material", and it does not disturb the numbering: the third "Wood"
  // after it still becomes "Wood (3)".
  scene.AddMaterial("");
  scene.AddMaterial("Wood");
  // Assimp gives this name to the material it makes up when a file has none, so the conversion
  // treats its faces as unpainted.
  scene.AddMaterial("DefaultMaterial");
  // The alpha of 0.5 must not reach the model: "diffuse" comes out with alpha 1, and "translucent"
  // takes 0.3 from its opacity property.
  const aiColor4D diffuse(0.2f, 0.4f, 0.6f, 0.5f);
  // Each channel is bad in its own way: 1.5 is cut to 1, -0.2 is raised to 0 and NaN becomes 1.
  const aiColor4D wild(1.5f, -0.2f, NAN, 1.0f);
  const float opacity = 0.3f, one = 1.0f, metallic = 2.0f, roughness = 0.25f;
  scene.AddMaterial("diffuse").AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  aiMaterial& translucent = scene.AddMaterial("translucent");
  translucent.AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  translucent.AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
  aiMaterial& opaque = scene.AddMaterial("opaque");
  opaque.AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  // An explicit opacity of 1 also wins over the colour's alpha of 0.5.
  opaque.AddProperty(&one, 1, AI_MATKEY_OPACITY);
  aiMaterial& clamped = scene.AddMaterial("clamped");
  clamped.AddProperty(&wild, 1, AI_MATKEY_BASE_COLOR);
  // The metallic factor of 2 is held at 1 in the expected finish.
  clamped.AddProperty(&metallic, 1, AI_MATKEY_METALLIC_FACTOR);
  // A roughness without a metallic factor leaves the finish at its default, so 0.25 does not show
  // up in the expected values.
  scene.AddMaterial("rough").AddProperty(&roughness, 1, AI_MATKEY_ROUGHNESS_FACTOR);
  for (unsigned material = 0; material < 10; ++material) {
    TestMesh square = UnitSquareMesh("m", material);
    // Unit squares placed 2 apart leave a gap of 1, so no two faces share an edge or a corner.
    for (aiVector3D& p : square.positions) p.x += 2.0f * static_cast<float>(material);
    scene.AddMesh(square);
  }
  TestScene::GiveMeshes(scene.Root(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

  auto converted = Convert(scene);
  ASSERT_TRUE(converted) << converted.error().message;
  struct Expected {
    std::string name;
    model::Color color;
    model::MaterialFinish finish;
  };
  const model::MaterialFinish plain;
  // Nine entries for ten materials, in scene order, because "DefaultMaterial" yields none.
  const std::vector<Expected> expected = {
      {"Wood", {0.8f, 0.8f, 0.8f, 1.0f}, plain},     {"Wood (2)", {0.8f, 0.8f, 0.8f, 1.0f}, plain},
      {"Material", {0.8f, 0.8f, 0.8f, 1.0f}, plain}, {"Wood (3)", {0.8f, 0.8f, 0.8f, 1.0f}, plain},
      {"diffuse", {0.2f, 0.4f, 0.6f, 1.0f}, plain},  {"translucent", {0.2f, 0.4f, 0.6f, 0.3f}, plain},
      {"opaque", {0.2f, 0.4f, 0.6f, 1.0f}, plain},   {"clamped", {1.0f, 0.0f, 1.0f, 1.0f}, {1.0, 1.0}},
      {"rough", {0.8f, 0.8f, 0.8f, 1.0f}, plain},
  };
  const std::vector<model::Material> materials = converted->model.GetMaterials();
  // Has to stop the test on a mismatch, since the loop below indexes both lists.
  ASSERT_EQ(materials.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(materials[i].GetName(), expected[i].name);
    EXPECT_EQ(materials[i].GetColor(), expected[i].color);
    EXPECT_EQ(materials[i].GetFinish(), expected[i].finish);
  }
  // The faces of the mesh using "DefaultMaterial" have none.
  size_t without = 0;
  // The negation adds 1 for a face without a material and 0 otherwise.
  for (const model::Face& face : converted->model.GetRootEntities().GetFaces()) without += !face.GetMaterial();
  EXPECT_EQ(without, 1u);
}

TEST(AssimpSceneConversion, TheRootsMeshesGoIntoTheWrappingComponent) {
  TestScene scene;
  scene.AddMesh(UnitSquareMesh("a"));
  TestMesh shifted = UnitSquareMesh("b");
  // Moved 5 along x so that the two squares stay separate faces.
  for (aiVector3D& p : shifted.positions) p.x += 5;
  scene.AddMesh(shifted);
  // Mesh 1 is listed twice and out of order. Two faces are expected below, so the repeated entry
  // adds no second copy of its face.
  TestScene::GiveMeshes(scene.Root(), {1, 0, 1});
  auto converted = Convert(scene, "part");
  ASSERT_TRUE(converted) << converted.error().message;
  const model::Entities root = converted->model.GetRootEntities();
  // With a component name the root holds just the one instance, and both faces sit in its
  // definition.
  EXPECT_TRUE(root.GetFaces().empty());
  ASSERT_EQ(root.GetInstances().size(), 1u);
  const model::ComponentDefinition wrapper = root.GetInstances()[0].GetDefinition();
  EXPECT_EQ(wrapper.GetName(), "part");
  EXPECT_EQ(wrapper.GetEntities().GetFaces().size(), 2u);
  model::test::ExpectValidModel(converted->model);

  // Without a component name the faces land in the root context itself.
  auto bare = Convert(scene, "");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->model.GetRootEntities().GetFaces().size(), 2u);
  EXPECT_TRUE(bare->model.GetRootEntities().GetInstances().empty());
}

TEST(AssimpSceneConversion, SharedMeshListsBecomeOneDefinitionInstancedPerNode) {
  TestScene scene;
  const unsigned mesh = scene.AddMesh(UnitSquareMesh("tile"));
  // This mesh has no name, to show the fallback "Mesh" for its definition.
  const unsigned unnamed = scene.AddMesh(UnitSquareMesh(""));
  TestScene::AddNode(scene.Root(), "left", {mesh}, Translation(-2, 0, 0));
  TestScene::AddNode(scene.Root(), "right", {mesh}, Translation(2, 0, 0));
  // Parent and child list the same mesh, so that list is shared although one of the nodes has
  // children.
  aiNode& parent = TestScene::AddNode(scene.Root(), "parent", {unnamed});
  TestScene::AddNode(parent, "child", {unnamed});
  TestScene::AddNode(scene.Root(), "empty");  // no geometry below: no group
  auto converted = Convert(scene);
  ASSERT_TRUE(converted) << converted.error().message;
  const model::Entities root = converted->model.GetRootEntities();

  const std::vector<model::ComponentInstance> instances = root.GetInstances();
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].GetName(), "left");
  EXPECT_EQ(instances[1].GetName(), "right");
  // Both nodes point at one definition, so editing it changes both tiles. The definition takes the
  // mesh's name and the instances take the nodes' names.
  EXPECT_EQ(instances[0].GetDefinition(), instances[1].GetDefinition());
  EXPECT_EQ(instances[0].GetDefinition().GetName(), "tile");
  // The node's shift stays on the instance, which leaves the shared geometry where it was.
  EXPECT_EQ(instances[0].GetTransformation().Translation(), (cgmath::Vector3<double>{-2, 0, 0}));

  // A node with children whose list is shared: a group holding an unnamed instance and the child's instance.
  const std::vector<model::Group> groups = root.GetGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].GetName(), "parent");
  const std::vector<model::ComponentInstance> inside = groups[0].GetDefinition().GetEntities().GetInstances();
  ASSERT_EQ(inside.size(), 2u);
  // The group already carries the node's name, so the instance that holds the node's own mesh gets
  // none.
  EXPECT_EQ(inside[0].GetName(), "");
  EXPECT_EQ(inside[1].GetName(), "child");
  EXPECT_EQ(inside[0].GetDefinition().GetName(), "Mesh");
  EXPECT_EQ(inside[0].GetDefinition(), inside[1].GetDefinition());
  EXPECT_EQ(inside[0].GetDefinition().GetEntities().GetFaces().size(), 1u);
  model::test::ExpectValidModel(converted->model);
}

TEST(AssimpSceneConversion, AUniformRootScaleMovesIntoTheGeometry) {
  // Scaled by 0.01 and turned a quarter about Z, then moved.
  aiMatrix4x4 uniform(0, -0.01f, 0, 3, 0.01f, 0, 0, 4, 0, 0, 0.01f, 5, 0, 0, 0, 1);
  // Here y is scaled twice as much as x and z, so no single factor could move into the geometry.
  aiMatrix4x4 stretched(0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1);
  for (const bool is_uniform : {true, false}) {
    SCOPED_TRACE(is_uniform ? "uniform" : "not uniform");
    TestScene scene;
    scene.Root().mTransformation = is_uniform ? uniform : stretched;
    TestMesh big = UnitSquareMesh("big");
    // The square measures 100 in the file, so the scale of 0.01 brings it to 1.
    for (aiVector3D& p : big.positions) p *= 100.0f;
    TestScene::AddNode(scene.Root(), "node", {scene.AddMesh(big)}, Translation(100, 0, 0));
    auto converted = Convert(scene);
    ASSERT_TRUE(converted) << converted.error().message;
    const model::Group group = converted->model.GetRootEntities().GetGroups().at(0);
    const Affine placement = group.GetTransformation();
    // These bounds are in the definition's own coordinates, before the placement applies, and so
    // show whether the geometry itself was scaled.
    const std::optional<cgmath::BBox3<double>> bounds = test::BoundsOf(group.GetDefinition().GetEntities());
    if (is_uniform) {
      EXPECT_NEAR(bounds->max.x, 1.0, 1e-6);
      // An axis of length 1 shows that the scale has left the placement; otherwise it would apply
      // twice.
      EXPECT_NEAR(cgmath::Length(placement.XAxis()), 1.0, 1e-6);
      // The root's shift, divided by its scale, then scaled back by the conversion: 3, 4, 5 in the file; the
      // child's 100 along x is turned onto y and scaled to 1.
      EXPECT_NEAR(placement.Translation().x, 3.0, 1e-5);
      // The root's 4 plus the child's 100 x 0.01 = 1 gives 5.
      EXPECT_NEAR(placement.Translation().y, 5.0, 1e-5);
      EXPECT_NEAR(placement.Translation().z, 5.0, 1e-5);
    } else {
      // A stretched root leaves the geometry at 100 and keeps its scale in the placement. The y
      // axis is the telling one, since 0.02 differs from the other two.
      EXPECT_NEAR(bounds->max.x, 100.0, 1e-6);
      EXPECT_NEAR(cgmath::Length(placement.YAxis()), 0.02, 1e-7);
    }
  }
}

TEST(AssimpSceneConversion, RefusesScenesWithoutFacesAndNotesDroppedOnes) {
  struct Case {
    std::string name;
    std::vector<std::vector<unsigned>> faces;
    bool give_root;
    // An empty error text marks a case that must convert, and the note is then its expected
    // warning.
    std::string error;
    std::string note;
  };
  // A face such as 0, 0, 1 repeats a corner and so has no area. The first two cases tell apart a
  // scene whose mesh no node uses from one whose faces all vanish.
  const std::vector<Case> cases = {
      {"no node names a mesh", {{0, 1, 2}}, false, "the file holds no faces", ""},
      {"all faces degenerate", {{0, 0, 1}, {1, 1, 2}}, true, "the file holds no faces with an area", ""},
      {"three degenerate among good ones",
       {{0, 1, 2}, {0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {0, 2, 3}},
       true,
       "",
       "3 face(s) too thin or small to keep were left out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScene scene;
    TestMesh mesh = UnitSquareMesh();
    mesh.faces = c.faces;
    const unsigned index = scene.AddMesh(mesh);
    if (c.give_root) TestScene::GiveMeshes(scene.Root(), {index});
    auto converted = Convert(scene, "x");
    if (!c.error.empty()) {
      ASSERT_FALSE(converted);
      EXPECT_EQ(converted.error(), (interchange::ImportError{1, c.error}));
      continue;
    }
    ASSERT_TRUE(converted) << converted.error().message;
    // The three dropped faces are counted in a single warning, not reported one by one.
    ASSERT_EQ(converted->warnings.size(), 1u);
    EXPECT_EQ(converted->warnings[0], (interchange::ImportWarning{2, c.note}));
  }
}

// Each node on the way to the mesh becomes a group inside the wrapping component: a chain as long as a model holds
// converts and saves; one more level, or a hundred thousand (walked without exhausting the stack), is refused.
TEST(AssimpSceneConversion, NodesNestedDeeperThanAModelHoldsAreRefused) {
  const std::string too_deep = "components are nested more than 256 levels deep, more than Quarvel supports";
  // The wrapping component adds one level: 255 nodes make 256 levels and fit, while 256 nodes make
  // 257 and do not.
  for (const int nodes : {255, 256, 100000}) {
    SCOPED_TRACE(nodes);
    TestScene scene;
    const unsigned mesh = scene.AddMesh(UnitSquareMesh());
    aiNode* tip = &scene.Root();
    for (int depth = 0; depth < nodes; ++depth) tip = &TestScene::AddNode(*tip, "", {});
    // Only the last node has a mesh, so every node above it is kept just because geometry lies
    // below.
    TestScene::GiveMeshes(*tip, {mesh});
    auto converted = Convert(scene, "deep");
    if (nodes + 1 > 256) {
      ASSERT_FALSE(converted);
      EXPECT_EQ(converted.error().message, too_deep);
      continue;
    }
    ASSERT_TRUE(converted) << converted.error().message;
    // Each of the 255 groups has its own definition, and the wrapping component adds one more.
    EXPECT_EQ(converted->model.GetDefinitions().size(), 256u);
    // The deepest model accepted on import must also be one that can be saved, or the user could
    // load work that cannot be stored.
    EXPECT_TRUE(model::project::EncodeProject(converted->model, std::nullopt));
  }
}

}  // namespace
}  // namespace interchange
