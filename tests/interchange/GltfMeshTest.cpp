// glTF meshes: Y-up vertex data, primitives per material, texture coordinates, baked transforms, the mesh and face
// caches, and the buffer views and accessors they are written through.
#include <gtest/gtest.h>

#include "GltfTestSupport.h"
#include "detail/GltfExportContext.h"
#include "foundation/image/PngEncode.h"

namespace interchange::test {
namespace {

using Affine3 = cgmath::Affine3<double>;
using model::test::AddPolygonFace;
using model::test::AddPolygonLoop;
using model::test::Square;

// Encoded PNG bytes for one opaque pixel (width, height, then RGBA). The mesh tests look only at
// whether coordinates are written and at their values, so the pixel's colour has no effect on
// them.
std::vector<uint8_t> OnePixelPng() {
  return *image::EncodePng({1, 1, {10, 20, 30, 255}});
}

// Z-up model coordinates become Y-up ones as (x, y, z) -> (x, z, -y). The corner (1, 3, 3) is
// therefore written as (1, 3, -3), and the face's upward normal (0, 0, 1) as (0, 1, 0).
TEST(GltfMeshTest, PositionsAndNormalsAreWrittenYUpWithTheirBounds) {
  model::ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), {{{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}});
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  const Json& attributes = gltf.Primitive(0)["attributes"];
  std::vector<float> positions = gltf.Floats(attributes["POSITION"]);
  ASSERT_EQ(positions.size(), 9u);
  // Vertices in the triangulation's order, whichever corner it starts at.
  std::vector<std::array<float, 3>> corners;
  for (size_t i = 0; i < 9; i += 3) corners.push_back({positions[i], positions[i + 1], positions[i + 2]});
  // Sorting makes the comparison independent of the starting corner. x and y tie between two of
  // the corners, so the one with z = -3 comes first.
  std::sort(corners.begin(), corners.end());
  EXPECT_EQ(corners, (std::vector<std::array<float, 3>>{{1, 3, -3}, {1, 3, -2}, {2, 3, -2}}));
  EXPECT_EQ(gltf.Floats(attributes["NORMAL"]), (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
  // The bounds must be taken after the change of axes: the largest model y, 3, becomes the
  // smallest written z, -3. Bounds taken before it and merely reordered would have min and max
  // swapped on that axis.
  const Json& accessor = gltf.json["accessors"][attributes["POSITION"].get<uint64_t>()];
  EXPECT_EQ(accessor["min"], Json::parse("[1,3,-3]"));
  EXPECT_EQ(accessor["max"], Json::parse("[2,3,-2]"));
  EXPECT_EQ(accessor["count"], 3);
  // glTF reads a primitive without a mode as a triangle list, so leaving the member out is the
  // expected form.
  EXPECT_FALSE(gltf.Primitive(0).contains("mode"));
  const Json& indices = gltf.json["accessors"][gltf.Primitive(0)["indices"].get<uint64_t>()];
  // Indices are stored as 32-bit unsigned integers, and the Indices() helper copies the view as
  // such. A narrower component type would make that helper misread the view in the other tests
  // too.
  EXPECT_EQ(indices["componentType"], 5125);
  EXPECT_EQ(indices["type"], "SCALAR");
  EXPECT_EQ(gltf.json["bufferViews"][indices["bufferView"].get<uint64_t>()]["target"], 34963);
}

TEST(GltfMeshTest, PrimitivesFollowTheFirstUseOfEachMaterialAndOnlyTexturedOnesHaveCoordinates) {
  model::ModelBuilder builder;
  const model::Material blue = builder.AddMaterial("Blue", {0, 0, 1, 1});
  const model::Material bumpy = builder.AddMaterial("Bumpy", {1, 1, 1, 1});
  // This material has a map but no image texture, so its faces need coordinates although no
  // texture size is given for them.
  ASSERT_TRUE(builder.SetMaterialMap(bumpy, 2, OnePixelPng()).has_value());
  const model::Material tiled = builder.AddMaterial("Tiled", {1, 1, 1, 1}, model::ImageTexture{OnePixelPng(), 2, 4});
  const model::Entities root = builder.RootEntities();
  // Blue is used by the first and third faces with an unpainted face between them. Its primitive
  // must collect both squares and keep the place of its first use, ahead of the default material.
  AddPolygonFace(builder, root, {Square(0, 0, 1)}, blue);
  AddPolygonFace(builder, root, {Square(2, 0, 1)});
  AddPolygonFace(builder, root, {Square(4, 0, 1)}, blue);
  AddPolygonFace(builder, root, {Square(6, 0, 1)}, bumpy);
  AddPolygonFace(builder, root, {Square(0, 0, 1, 1)}, tiled);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));

  // A square gives two triangles, hence 6 indices; the two blue squares share one primitive with
  // 12. The order of the rows is the order expected in the file.
  const struct {
    const char* material;
    size_t indices;
    bool coordinates;
  } expected[] = {{"Blue", 12, false}, {"Default", 6, false}, {"Bumpy", 6, true}, {"Tiled", 6, true}};
  // The count is asserted before the loop because indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(gltf.json["meshes"][0]["primitives"].size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Json& primitive = gltf.Primitive(0, i);
    EXPECT_EQ(gltf.json["materials"][primitive["material"].get<uint64_t>()]["name"], expected[i].material);
    EXPECT_EQ(gltf.Indices(primitive["indices"]).size(), expected[i].indices) << expected[i].material;
    EXPECT_EQ(primitive["attributes"].contains("TEXCOORD_0"), expected[i].coordinates) << expected[i].material;
  }
  // Coordinates in repeats of the texture (2 x 4 m, or 1 x 1 for maps only), v turned over: u = x / w, 1 - y / h.
  const auto coordinates_at = [&gltf](size_t primitive) {
    // Positions are read back from the file and turned into model axes again (model y is the
    // negated z), so the expected coordinates can be worked out per vertex without knowing the
    // order of the vertices.
    const std::vector<float> positions = gltf.Floats(gltf.Primitive(0, primitive)["attributes"]["POSITION"]);
    const std::vector<float> uvs = gltf.Floats(gltf.Primitive(0, primitive)["attributes"]["TEXCOORD_0"]);
    std::vector<std::array<float, 4>> rows;  // x, model y, u, v
    for (size_t i = 0; i * 2 < uvs.size(); ++i)
      rows.push_back({positions[i * 3], -positions[i * 3 + 2], uvs[i * 2], uvs[i * 2 + 1]});
    return rows;
  };
  // With a texture of 2 x 4, a vertex at x = 1, y = 1 gets u = 0.5 and v = 1 - 0.25 = 0.75.
  for (const auto& [x, y, u, v] : coordinates_at(3)) {
    EXPECT_FLOAT_EQ(u, x / 2) << x << "," << y;
    EXPECT_FLOAT_EQ(v, 1 - y / 4) << x << "," << y;
  }
  // For maps only, one repeat covers one unit, so a vertex at x = 6 has u = 6. Coordinates follow
  // the position in the model and are not brought back into 0..1.
  for (const auto& [x, y, u, v] : coordinates_at(2)) {
    EXPECT_FLOAT_EQ(u, x) << x << "," << y;
    EXPECT_FLOAT_EQ(v, 1 - y) << x << "," << y;
  }
}

// One pentagon is placed three times. The two skewed placements hold a shear, which a glTF node
// cannot express because its matrix must split into translation, rotation and scale. Their
// vertices are therefore transformed and written as meshes of their own, giving three in all.
TEST(GltfMeshTest, AMirroringBakedTransformTurnsEveryTriangleAround) {
  model::ModelBuilder builder;
  const model::ComponentDefinition definition = builder.AddComponentDefinition("Shape");
  AddPolygonFace(builder, definition.GetEntities(), {{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {0, 1, 0}}});
  const model::Entities root = builder.RootEntities();
  builder.AddComponentInstance(root, "Plain", definition, {}, std::nullopt, false);
  builder.AddComponentInstance(root, "Skewed", definition, Affine3({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {}), std::nullopt,
                               false);
  // The determinant is -1 here and +1 for "Skewed", so this placement alone reverses the
  // orientation of its triangles.
  builder.AddComponentInstance(root, "Mirrored", definition, Affine3({-1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {}),
                               std::nullopt, false);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  ASSERT_EQ(gltf.json["meshes"].size(), 3u);
  const std::vector<uint32_t> plain = gltf.Indices(gltf.Primitive(0)["indices"]);
  EXPECT_EQ(gltf.Indices(gltf.Primitive(1)["indices"]), plain);
  std::vector<uint32_t> turned = plain;
  // Swapping the last two corners, (0, 1, 2) to (0, 2, 1), reverses a triangle and keeps its first
  // corner. The comparison pins this exact form, not just any reversed order.
  for (size_t t = 0; t < turned.size(); t += 3) std::swap(turned[t + 1], turned[t + 2]);
  EXPECT_EQ(gltf.Indices(gltf.Primitive(2)["indices"]), turned);
  // The mirrored face still faces up: its normals went through the inverse transpose and the winding follows.
  for (const uint64_t mesh : {0, 1, 2}) {
    const std::vector<float> normals = gltf.Floats(gltf.Primitive(mesh)["attributes"]["NORMAL"]);
    for (size_t i = 0; i < normals.size(); i += 3) {
      // Index i + 1 is the written Y component, which is the model's Z axis. All three transforms
      // keep the face in its plane, so the normal has to stay on that axis with unit length.
      EXPECT_NEAR(std::abs(normals[i + 1]), 1.0f, 1e-6) << mesh;
    }
  }
}

// Calls the mesh encoder directly on a context made by the test, so that the caches and the JSON
// arrays can be inspected between calls. The optionals are filled in the constructor body because
// their values come from the builder, and the model is built last, once both definitions have
// their faces.
class GltfMeshCacheTest : public ::testing::Test {
 protected:
  GltfMeshCacheTest() {
    material_ = builder_.AddMaterial("M", {1, 1, 1, 1});
    definition_ = builder_.AddComponentDefinition("D");
    AddPolygonFace(builder_, definition_->GetEntities(), {Square(0, 0, 1)});
    hidden_only_ = builder_.AddComponentDefinition("H");
    const model::Loop loop = AddPolygonLoop(builder_, hidden_only_->GetEntities(), Square(0, 0, 1));
    // The one face of this definition is hidden, which leaves the encoder nothing to write for it.
    builder_.AddFace(hidden_only_->GetEntities(), std::vector{loop}, std::nullopt, true, std::nullopt);
    model_ = BuildModel(builder_);
  }

  model::ModelBuilder builder_;
  std::optional<model::Material> material_;
  std::optional<model::ComponentDefinition> definition_;
  std::optional<model::ComponentDefinition> hidden_only_;
  std::optional<model::Model> model_;
};

// A mesh is found again by its entities, the material passed in and the transform. The name is no
// part of that key: the call for "second" gets mesh 0, which keeps the name "first". The three
// meshes differ in material or transform but share one entry in the face cache.
TEST_F(GltfMeshCacheTest, OneMeshPerContextMaterialAndTransformFromOneTriangulation) {
  detail::GltfExportContext context(*model_);
  const model::Entities entities = definition_->GetEntities();
  const Affine3 skew({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {});
  EXPECT_EQ(detail::EncodeGltfMesh(context, entities, "first", std::nullopt, std::nullopt), 0u);
  EXPECT_EQ(detail::EncodeGltfMesh(context, entities, "second", std::nullopt, std::nullopt), 0u);
  EXPECT_EQ(detail::EncodeGltfMesh(context, entities, "painted", material_, std::nullopt), 1u);
  EXPECT_EQ(detail::EncodeGltfMesh(context, entities, "skewed", std::nullopt, skew), 2u);
  EXPECT_EQ(detail::EncodeGltfMesh(context, entities, "again", material_, std::nullopt), 1u);
  EXPECT_EQ(context.meshes[0]["name"], "first");
  EXPECT_EQ(context.meshes.size(), 3u);
  EXPECT_EQ(context.face_cache.size(), 1u);

  // No visible face: no mesh, remembered as such.
  for (int i = 0; i < 2; ++i) {
    const auto mesh = detail::EncodeGltfMesh(context, hidden_only_->GetEntities(), "h", std::nullopt, std::nullopt);
    // The result has two layers: the outer one tells success from failure, the inner one is empty
    // when there is nothing to draw. An empty mesh is a success.
    ASSERT_TRUE(mesh.has_value());
    EXPECT_FALSE(mesh->has_value());
  }
  // Three meshes plus one entry for the hidden-only definition. The second pass of the loop finds
  // that entry and adds none.
  EXPECT_EQ(context.mesh_cache.size(), 4u);
  EXPECT_EQ(context.meshes.size(), 3u);
}

TEST_F(GltfMeshCacheTest, APrimitiveThatWouldOverflowItsIndicesFailsAndIsNotCached) {
  // The square has four vertices, and a limit of 4 is already refused: the count must stay below
  // the limit.
  const struct {
    uint64_t limit;
    bool fits;
  } cases[] = {{4, false}, {5, true}};
  for (const auto& [limit, fits] : cases) {
    // A new context for each case keeps the failed attempt from affecting the one that fits.
    detail::GltfExportContext context(*model_);
    context.max_primitive_vertices = limit;
    const auto mesh = detail::EncodeGltfMesh(context, definition_->GetEntities(), "D", std::nullopt, std::nullopt);
    if (fits) {
      EXPECT_EQ(mesh, 0u);
    } else {
      EXPECT_EQ(mesh, std::unexpected("A mesh has too many vertices for glTF's 32-bit indices."));
      // A failure leaves neither a cache entry nor a partly written mesh, so a later call with the
      // same key cannot mistake it for a mesh or for an empty result.
      EXPECT_TRUE(context.mesh_cache.empty());
      EXPECT_TRUE(context.meshes.empty());
    }
  }
}

TEST(GltfBufferTest, ViewsStartOnMultiplesOfFourAndAccessorsCountElements) {
  model::ModelBuilder builder;
  const model::Model model = BuildModel(builder);
  detail::GltfExportContext context(model);
  const std::vector<uint8_t> five{1, 2, 3, 4, 5};
  // Five bytes end at offset 5, so the next view starts at 8. The padding belongs to no view: this
  // one keeps the length 5.
  EXPECT_EQ(detail::AddGltfBufferView(context, five, std::nullopt), 0u);
  // An empty view still takes an index and an aligned offset but does not advance the buffer, so
  // the view after it starts at 8 as well.
  EXPECT_EQ(detail::AddGltfBufferView(context, {}, 34963u), 1u);
  const std::vector<float> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Accessors are numbered apart from views. This call returns accessor 0 yet adds view 2 for its
  // 36 bytes, which is why the next view is 3, at 8 + 36 = 44.
  EXPECT_EQ(detail::AddGltfAccessor(context, nine, "VEC3", 3), 0u);
  EXPECT_EQ(detail::AddGltfBufferView(context, std::vector<uint8_t>{7, 7}, std::nullopt), 3u);

  EXPECT_EQ(context.buffer_views, Json::parse(R"([
      {"buffer":0,"byteOffset":0,"byteLength":5},
      {"buffer":0,"byteOffset":8,"byteLength":0,"target":34963},
      {"buffer":0,"byteOffset":8,"byteLength":36,"target":34962},
      {"buffer":0,"byteOffset":44,"byteLength":2}])"));
  // The count is in elements, so nine floats of type VEC3 make 3.
  EXPECT_EQ(context.accessors, Json::parse(R"([{"bufferView":2,"componentType":5126,"count":3,"type":"VEC3"}])"));
  // Padding bytes are zero; the buffer ends where its last view ends.
  const std::vector<uint8_t> buffer = detail::GltfBufferBytes(context);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(buffer.size(), 46u);
  EXPECT_EQ(context.buffer_size, 46u);
  float third = 0;
  // Offset 16 is the view's start at 8 plus two floats of four bytes.
  std::memcpy(&third, buffer.data() + 16, 4);
  EXPECT_EQ(third, 3.0f);
  EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 2, buffer.end()), (std::vector<uint8_t>{7, 7}));
}

}  // namespace
}  // namespace interchange::test
