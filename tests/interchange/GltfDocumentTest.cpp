// The glTF document: nodes from the walk over groups and component instances, their matrices, the top-level JSON,
// the choice of form, the GLB container and the writing of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <span>

#include "GltfTestSupport.h"
#include "StoppedAfter.h"
#include "detail/GltfExportContext.h"
#include "foundation/hash/Sha256.h"
#include "model/StopCheck.h"

namespace interchange::test {
namespace {

using Affine3 = cgmath::Affine3<double>;
using model::test::AddPolygonFace;
using model::test::AddPolygonLoop;
using model::test::Square;

// Gives the first node of that name, so a fixture needs distinct names for the nodes it looks up.
// A missing name records a failure without ending the test, and the 0 returned then merely lets
// the caller go on.
size_t NodeIndex(const Json& json, std::string_view name) {
  for (size_t i = 0; i < json["nodes"].size(); ++i) {
    if (json["nodes"][i]["name"] == name) return i;
  }
  ADD_FAILURE() << "no node " << name;
  return 0;
}

// Points into the given document, which must outlive the result; a temporary must not be passed.
const Json* FindNode(const Json& json, std::string_view name) {
  return &json["nodes"][NodeIndex(json, name)];
}

model::ComponentDefinition SquareDefinition(model::ModelBuilder& builder, std::string name) {
  const model::ComponentDefinition definition = builder.AddComponentDefinition(std::move(name));
  AddPolygonFace(builder, definition.GetEntities(), {Square(0, 0, 1)});
  return definition;
}

// Goes through the builder directly because the face itself has to be created hidden; the loop is
// the same unit square that SquareDefinition uses.
void AddHiddenSquare(model::ModelBuilder& builder, const model::Entities& context) {
  const model::Loop loop = AddPolygonLoop(builder, context, Square(0, 0, 1));
  builder.AddFace(context, std::vector{loop}, std::nullopt, /*hidden=*/true, std::nullopt);
}

TEST(GltfDocumentTest, FacesOfTheRootMakeOneModelNodeInACompactSortedDocument) {
  model::ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));

  EXPECT_EQ(gltf.json["nodes"], Json::parse(R"([{"mesh":0,"name":"Model"}])"));
  EXPECT_EQ(gltf.json["scenes"], Json::parse(R"([{"name":"Scene","nodes":[0]}])"));
  EXPECT_EQ(gltf.json["scene"], 0);
  EXPECT_EQ(gltf.json["asset"], Json::parse(R"({"generator":"Quarvel","version":"2.0"})"));
  // In the GLB form the buffer entry has a length and no uri, since the bytes follow in the
  // container's second chunk.
  EXPECT_EQ(gltf.json["buffers"], Json::parse(R"([{"byteLength":)" + std::to_string(gltf.buffer.size()) + "}]"));
  for (const char* absent : {"images", "textures", "samplers"}) EXPECT_FALSE(gltf.json.contains(absent)) << absent;

  // Members in ascending byte order, no white space, the GLB's JSON padded with spaces only.
  const uint32_t json_length = ReadUint32(gltf.file, 12);
  // A GLB starts with a 12-byte header, then the first chunk's length at 12 and its type at 16, so
  // the JSON text begins at byte 20.
  std::string text(gltf.file.begin() + 20, gltf.file.begin() + 20 + json_length);
  EXPECT_EQ(json_length % 4, 0u);
  // The text itself ends in a brace, so cutting the trailing spaces removes padding and nothing
  // else.
  text.erase(text.find_last_not_of(' ') + 1);
  EXPECT_EQ(text, gltf.json.dump());
  std::vector<size_t> positions;
  for (const char* key : {"\"accessors\"", "\"asset\"", "\"bufferViews\"", "\"buffers\"", "\"materials\"", "\"meshes\"",
                          "\"nodes\"", "\"scene\"", "\"scenes\""}) {
    // The quotes are part of the search, so "scene" does not match inside "scenes". Byte order
    // puts capitals before small letters, which is why bufferViews comes ahead of buffers.
    positions.push_back(text.find(key));
  }
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_TRUE(text.starts_with(R"({"accessors":[)"));
}

// Each case leaves nothing to draw for another reason: no content, a hidden face, a hidden layer,
// a hidden group above visible faces, and edges without faces. The refusal must come before the
// target path is touched, hence the check that no file exists.
TEST(GltfDocumentTest, ModelsWithoutVisibleFacesAreRefusedAndNothingIsWritten) {
  const struct {
    const char* name;
    std::function<void(model::ModelBuilder&)> fill;
  } cases[] = {
      {"empty", [](model::ModelBuilder&) {}},
      {"only a hidden face", [](model::ModelBuilder& b) { AddHiddenSquare(b, b.RootEntities()); }},
      {"a face on a hidden layer",
       [](model::ModelBuilder& b) {
         const model::Layer layer = b.AddLayer("Off", {}, /*visible=*/false);
         const model::Face face = AddPolygonFace(b, b.RootEntities(), {Square(0, 0, 1)});
         // An ASSERT in here returns from the lambda only, so after a failure the loop below would
         // still build and export the model.
         ASSERT_TRUE(b.SetElementLayer(face, layer).has_value());
       }},
      {"faces only inside a hidden group",
       [](model::ModelBuilder& b) {
         b.AddGroup(b.RootEntities(), "G", SquareDefinition(b, "D"), {}, std::nullopt, /*hidden=*/true);
       }},
      {"a group holding only an edge",
       [](model::ModelBuilder& b) {
         const model::ComponentDefinition definition = b.AddComponentDefinition("Line");
         const model::Entities contents = definition.GetEntities();
         b.AddEdge(contents, b.AddVertex(contents, {0, 0, 0}), b.AddVertex(contents, {1, 0, 0}), std::nullopt, false,
                   false, false);
         b.AddGroup(b.RootEntities(), "G", definition, {}, std::nullopt, false);
       }},
  };
  for (const auto& [name, fill] : cases) {
    model::ModelBuilder builder;
    fill(builder);
    const model::Model model = BuildModel(builder);
    const fs::path path = NextGltfPath(".glb");
    EXPECT_EQ(WriteGltfExport(model, path), std::unexpected("The model has no visible faces to export.")) << name;
    EXPECT_FALSE(fs::exists(path)) << name;
  }
}

// The expected 8 nodes are Inner, Group, Tile, Same, Stretched, Turned, Nested and Skewed. The
// hidden group and the group of an empty definition give none, while the group that merely wraps a
// placement is kept as its parent.
TEST(GltfDocumentTest, TheWalkMakesANodeForEachElementThatHoldsFacesAndCarriesTransformsItCan) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition tile = SquareDefinition(builder, "Tile");
  // A group without faces of its own around a placement, a hidden group, a group of nothing drawable.
  const model::ComponentDefinition around = builder.AddComponentDefinition("Around");
  builder.AddComponentInstance(around.GetEntities(), "Inner", tile, {}, std::nullopt, false);
  // An element without a name gets a fallback: this group appears as "Group", and the unnamed
  // placement further down takes its definition's name, "Tile".
  builder.AddGroup(root, "", around, {}, std::nullopt, false);
  builder.AddGroup(root, "Hidden", SquareDefinition(builder, "Hidden contents"), {}, std::nullopt, true);
  builder.AddGroup(root, "Nothing", builder.AddComponentDefinition("None"), {}, std::nullopt, false);
  // Unsheared placements of one definition share its mesh; only a transform other than the identity is written.
  builder.AddComponentInstance(root, "", tile, Affine3::Translation({1, 2, 3}), std::nullopt, false);
  builder.AddComponentInstance(root, "Same", tile, {}, std::nullopt, false);
  builder.AddComponentInstance(root, "Stretched", tile, Affine3::Scaling(2, 1, 1), std::nullopt, false);
  builder.AddComponentInstance(root, "Turned", tile, Affine3::Rotation({0, 0, 0}, {0, 0, 1}, 90), std::nullopt, false);
  // A skewed placement bakes its transform into a mesh of its own and hands it on to its contents.
  const model::ComponentDefinition holder = SquareDefinition(builder, "Holder");
  builder.AddComponentInstance(holder.GetEntities(), "Nested", tile, {}, std::nullopt, false);
  // The columns are the images of the axes, so y leans towards x: the corner (1,1,0) goes to
  // (2,1,0). A face and a nested placement in the holder show whether the skew reaches both.
  const Affine3 skew({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 0});
  builder.AddComponentInstance(root, "Skewed", holder, skew, std::nullopt, false);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  const Json& json = gltf.json;

  ASSERT_EQ(json["nodes"].size(), 8u);
  // The group's child is numbered first: a node is added once its contents are done, which gives
  // Inner 0 and Group 1.
  EXPECT_EQ(json["nodes"][0], Json::parse(R"({"mesh":0,"name":"Inner"})"));
  EXPECT_EQ(json["nodes"][1], Json::parse(R"({"children":[0],"name":"Group"})"));
  // Matrices are stored column by column with the translation last, and glTF has y up: model
  // (x,y,z) becomes (x,z,-y), so the move by (1,2,3) is written as 1,3,-2.
  EXPECT_EQ(*FindNode(json, "Tile"),
            Json::parse(R"({"mesh":0,"name":"Tile","matrix":[1,0,0,0, 0,1,0,0, 0,0,1,0, 1,3,-2,1]})"));
  EXPECT_EQ(*FindNode(json, "Same"), Json::parse(R"({"mesh":0,"name":"Same"})"));
  EXPECT_EQ((*FindNode(json, "Stretched"))["matrix"], Json::parse("[2,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]"));
  const Json& turned = (*FindNode(json, "Turned"))["matrix"];
  // A quarter turn about the model's z takes x to y, and model y is -z in glTF, so the first
  // column is 0,0,-1. The comparison allows for rounding because the sine and cosine of the turn
  // need not come out exact.
  const std::vector<double> expected_turn{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(turned[i].get<double>(), expected_turn[i], 1e-12) << i;
  EXPECT_EQ((*FindNode(json, "Turned"))["mesh"], 0);

  // The skew lives in the vertices: the holder's square becomes a parallelogram, its contents a mesh of their own.
  const Json& skewed = *FindNode(json, "Skewed");
  const Json& nested = *FindNode(json, "Nested");
  EXPECT_FALSE(skewed.contains("matrix"));
  EXPECT_FALSE(nested.contains("matrix"));
  // Meshes are numbered on the way down and nodes on the way back up: Skewed has the lower mesh
  // index than Nested although its node index is the higher one.
  EXPECT_EQ(skewed["mesh"], 1);
  EXPECT_EQ(nested["mesh"], 2);
  EXPECT_EQ(skewed["children"], Json::array({NodeIndex(json, "Nested")}));
  for (const uint64_t mesh : {1, 2}) {
    const Json& position = json["accessors"][gltf.Primitive(mesh)["attributes"]["POSITION"].get<uint64_t>()];
    // The skewed corner (2,1,0) is (2,0,-1) in glTF axes, so x runs to 2 and z from -1 to 0.
    // Nested must have the same bounds: it has no matrix, so its vertices have to carry the skew
    // themselves.
    EXPECT_EQ(position["min"], Json::parse("[0,0,-1]")) << mesh;
    EXPECT_EQ(position["max"], Json::parse("[2,0,0]")) << mesh;
  }
  EXPECT_EQ(json["meshes"].size(), 3u);
  // The shared mesh is named after the first node that needed it in the walk, not after its
  // definition.
  EXPECT_EQ(json["meshes"][0]["name"], "Inner");

  // The scene lists the walk's top nodes; a child's index is below its parent's.
  EXPECT_EQ(json["scenes"][0]["nodes"].size(), 6u);
  for (size_t parent = 0; parent < json["nodes"].size(); ++parent) {
    for (const Json& child : json["nodes"][parent].value("children", Json::array())) EXPECT_LT(child, parent);
  }
}

// Leaf is placed twice, once without paint and once under blue. A glTF primitive fixes its
// material, so the two placements cannot share a mesh although their definition is the same.
TEST(GltfDocumentTest, AGroupsMaterialReachesUnpaintedFacesBelowItUntilAnotherOverrides) {
  model::ModelBuilder builder;
  const model::Material red = builder.AddMaterial("Red", {1, 0, 0, 1});
  const model::Material blue = builder.AddMaterial("Blue", {0, 0, 1, 1});
  const model::ComponentDefinition leaf = SquareDefinition(builder, "Leaf");
  const model::ComponentDefinition plain = builder.AddComponentDefinition("Plain");
  builder.AddGroup(plain.GetEntities(), "Unpainted", leaf, {}, std::nullopt, false);
  builder.AddGroup(plain.GetEntities(), "Painted", leaf, Affine3::Translation({0, 0, 1}), blue, false);
  AddPolygonFace(builder, plain.GetEntities(), {Square(2, 0, 1)});
  AddPolygonFace(builder, plain.GetEntities(), {Square(4, 0, 1)}, blue);
  builder.AddGroup(builder.RootEntities(), "Outer", plain, {}, red, false);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));

  const auto materials_of = [&gltf](std::string_view node) {
    std::vector<std::string> names;
    for (const Json& primitive :
         gltf.json["meshes"][(*FindNode(gltf.json, node))["mesh"].get<uint64_t>()]["primitives"]) {
      names.push_back(gltf.json["materials"][primitive["material"].get<uint64_t>()]["name"]);
    }
    return names;
  };
  // The outer group's own two faces give one primitive each: the unpainted one takes the group's
  // red, the painted one keeps its blue.
  EXPECT_EQ(materials_of("Outer"), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(materials_of("Unpainted"), std::vector<std::string>{"Red"});
  EXPECT_EQ(materials_of("Painted"), std::vector<std::string>{"Blue"});
  // Red and Blue are each reached by two routes, yet each must be written once.
  EXPECT_EQ(gltf.json["materials"].size(), 2u);
}

// Only the last extension counts, so ".gltf.txt" gets the binary form, as does a path without an
// extension; no name is refused for its ending.
TEST(GltfDocumentTest, OnlyTheGltfExtensionInAnyCaseChoosesTheTextForm) {
  model::ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
  const model::Model model = BuildModel(builder);
  const struct {
    const char* extension;
    bool text;
  } cases[] = {{".gltf", true}, {".GlTF", true}, {".glb", false}, {".GLB", false}, {".gltf.txt", false}, {"", false}};
  for (const auto& [extension, text] : cases) {
    const fs::path path = NextGltfPath(extension);
    EXPECT_EQ(IsGltfTextPath(path), text) << extension;
    ASSERT_TRUE(WriteGltfExport(model, path).has_value()) << extension;
    const ExportedGltf gltf = ReadGltf(ReadFileBytes(path));
    EXPECT_EQ(gltf.file.front() == '{', text) << extension;
    // The text form has no second chunk and so carries the buffer in a uri of its own. Its
    // byteLength must still match the decoded bytes.
    EXPECT_EQ(gltf.json["buffers"][0].contains("uri"), text) << extension;
    EXPECT_EQ(gltf.json["buffers"][0]["byteLength"], gltf.buffer.size()) << extension;
    if (text) {
      EXPECT_EQ(std::string(gltf.file.begin(), gltf.file.end()), gltf.json.dump()) << "no terminator, no spaces";
    }
  }
}

// The cases cover both parts unaligned, both already aligned, an empty buffer and the smallest and
// largest padding. For 401 and 6 the chunks grow to 404 and 8, and the file has 28 + 404 + 8 = 440
// bytes.
TEST(GltfDocumentTest, TheGlbContainerPadsTheTextWithSpacesAndTheBufferWithZeros) {
  const struct {
    size_t json_length;
    size_t buffer_length;
    size_t padded_json;
    size_t padded_buffer;
  } cases[] = {{401, 6, 404, 8}, {404, 8, 404, 8}, {2, 0, 4, 0}, {403, 1, 404, 4}};
  for (const auto& [json_length, buffer_length, padded_json, padded_buffer] : cases) {
    const std::string json(json_length, 'j');
    // The filler differs from zero so that padding bytes cannot be mistaken for content.
    const std::vector<uint8_t> buffer(buffer_length, 0xAB);
    const auto glb = detail::PackGlb(json, buffer.size(), [&buffer](std::span<uint8_t> into) {
      // The callback must get room for the unpadded buffer only; the padding is the packer's own
      // work.
      ASSERT_EQ(into.size(), buffer.size());
      std::ranges::copy(buffer, into.begin());
    });
    ASSERT_TRUE(glb.has_value());
    const std::vector<uint8_t>& bytes = *glb;
    // The 28 bytes are the 12-byte header and two chunk headers of 8 bytes, both present even when
    // the buffer is empty. This stops the test on a wrong size, since the offsets below would
    // otherwise run past the end.
    ASSERT_EQ(bytes.size(), 28 + padded_json + padded_buffer) << json_length;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "glTF");
    EXPECT_EQ(ReadUint32(bytes, 8), bytes.size());
    EXPECT_EQ(ReadUint32(bytes, 12), padded_json);
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.begin() + 20 + padded_json),
              json + std::string(padded_json - json_length, ' '));
    // The second chunk starts right after the padded JSON, so its length field is at 20 plus that
    // padded size. The length stated in a chunk includes its padding.
    EXPECT_EQ(ReadUint32(bytes, 20 + padded_json), padded_buffer);
    std::vector<uint8_t> expected_buffer = buffer;
    expected_buffer.resize(padded_buffer, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(padded_buffer), bytes.end()),
              expected_buffer);
  }
}

TEST(GltfDocumentTest, NamesThatAreNotUtf8AreWrittenWithReplacementCharacters) {
  model::ModelBuilder builder;
  const model::Material material = builder.AddMaterial("Rose", {1, 1, 1, 1});
  const model::ComponentDefinition definition = builder.AddComponentDefinition("Def");
  AddPolygonFace(builder, definition.GetEntities(), {Square(0, 0, 1)}, material);
  const model::Group group = builder.AddGroup(builder.RootEntities(), "Cafe", definition, {}, std::nullopt, false);
  model::Model model = BuildModel(builder);
  // A file never holds such names, but the export does not count on what every edit lets through.
  auto operation = model.BeginOperation("Rename");
  ASSERT_TRUE(operation.has_value());
  // Both bytes open a multi-byte UTF-8 sequence that the end of the name cuts short; each broken
  // sequence becomes one U+FFFD, the bytes EF BF BD. Left as they are they would make the JSON
  // invalid.
  ASSERT_TRUE(material.SetName(*operation, "Ros\xE9").has_value());
  ASSERT_TRUE(group.SetName(*operation, "Caf\xC3").has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  for (const char* extension : {".glb", ".gltf"}) {
    const ExportedGltf gltf = ExportGltf(model, extension);
    EXPECT_EQ(gltf.json["nodes"][0]["name"], "Caf\xEF\xBF\xBD") << extension;
    // The mesh name is taken from the node, so it has to go through the same replacement.
    EXPECT_EQ(gltf.json["meshes"][0]["name"], "Caf\xEF\xBF\xBD") << extension;
    EXPECT_EQ(gltf.json["materials"][0]["name"], "Ros\xEF\xBF\xBD") << extension;
  }
}

// A write that fails keeps the earlier export whole and leaves no temporary file beside it.
TEST(GltfDocumentTest, AFailedWriteKeepsTheEarlierFile) {
  // The process id keeps test runs at the same time apart, and the removal clears what an aborted
  // run with the same id may have left.
  const fs::path folder = fs::temp_directory_path() / ("gltf-write-" + std::to_string(getpid()));
  fs::remove_all(folder);
  // The folder with the target's name is not empty, so neither a rename nor a plain removal can
  // put a file in its place.
  fs::create_directories(folder / "taken.glb" / "inside");
  model::ModelBuilder builder;
  AddPolygonFace(builder, builder.RootEntities(), {Square(0, 0, 1)});
  const model::Model model = BuildModel(builder);
  const fs::path earlier = folder / "earlier.glb";
  ASSERT_TRUE(WriteGltfExport(model, earlier).has_value());
  const std::vector<uint8_t> before = ReadFileBytes(earlier);

  files::FileCalls failing = files::SystemFileCalls();
  // Only the write call is replaced; the other calls reach the real file system, so a temporary
  // file may really be created and has to be removed again.
  failing.write = [](int, std::string_view) { return ENOSPC; };
  EXPECT_EQ(WriteGltfExport(model, earlier, failing), std::unexpected("Could not write earlier.glb."));
  EXPECT_EQ(ReadFileBytes(earlier), before);
  // A folder in the way cannot be replaced by a file.
  EXPECT_EQ(WriteGltfExport(model, folder / "taken.glb"), std::unexpected("Could not write taken.glb."));
  EXPECT_TRUE(fs::is_directory(folder / "taken.glb" / "inside"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory lists its entries in no fixed order. After sorting, a temporary file left by
  // either failed export would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"earlier.glb", "taken.glb"}));
  fs::remove_all(folder);
}

// A fold joined by a smooth edge, a face with a hole, a painted face, a hidden face, a painted group around a
// placement, a turned placement and a skewed one that bakes its transform.
model::Model PinnedFixture() {
  // The digests at the end of the file depend on this model down to the order of the calls, so any
  // change here needs new digests.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::Vertex a = builder.AddVertex(root, {0, 0, 0});
  const model::Vertex b = builder.AddVertex(root, {1, 0, 0});
  // Raised by 0.5 so that the two triangles meeting at the diagonal do not lie in one plane;
  // otherwise the smooth edge would have no bend to smooth.
  const model::Vertex c = builder.AddVertex(root, {1, 1, 0.5});
  const model::Vertex d = builder.AddVertex(root, {0, 1, 0});
  const auto edge = [&](model::Vertex from, model::Vertex to, bool smooth) {
    return builder.AddEdge(root, from, to, std::nullopt, smooth, smooth, false);
  };
  const model::Edge ab = edge(a, b, false);
  const model::Edge bc = edge(b, c, false);
  const model::Edge cd = edge(c, d, false);
  const model::Edge da = edge(d, a, false);
  const model::Edge ac = edge(a, c, true);
  const auto face = [&](std::vector<std::pair<model::Edge, bool>> uses) {
    std::vector<model::EdgeUse> made;
    for (const auto& [used, reversed] : uses) made.push_back(builder.AddEdgeUse(root, used, reversed));
    const model::Loop loop = builder.AddLoop(root, made);
    builder.AddFace(root, std::vector{loop}, std::nullopt, false, std::nullopt);
  };
  // The first triangle runs a, b, c and back along the diagonal in reverse, the second runs a, c,
  // d. Using the shared edge once in each direction gives both faces the same sense of winding.
  face({{ab, false}, {bc, false}, {ac, true}});
  face({{ac, false}, {cd, false}, {da, false}});

  const model::Material blue = builder.AddMaterial("Blue", {0.1f, 0.2f, 0.9f, 1});
  const model::Material red = builder.AddMaterial("Red", {0.9f, 0.1f, 0.1f, 0.5f});
  AddPolygonFace(builder, root, {Square(2, 0, 2), Square(2.5, 0.5, 1)});
  AddPolygonFace(builder, root, {Square(5, 0, 1)}, blue);
  const model::Loop hidden = model::test::AddPolygonLoop(builder, root, Square(7, 0, 1));
  builder.AddFace(root, std::vector{hidden}, std::nullopt, /*hidden=*/true, std::nullopt);

  const model::ComponentDefinition tile = builder.AddComponentDefinition("Tile");
  AddPolygonFace(builder, tile.GetEntities(), {Square(0, 0, 1)});
  const model::ComponentDefinition around = builder.AddComponentDefinition("Around");
  builder.AddComponentInstance(around.GetEntities(), "Inner", tile, Affine3::Translation({0, 3, 0}), std::nullopt,
                               false);
  builder.AddGroup(root, "Painted", around, {}, red, false);
  builder.AddComponentInstance(root, "Turned", tile, Affine3::Rotation({0, 0, 0}, {0, 0, 1}, 30), std::nullopt, false);
  // Besides leaning y towards x this moves the tile by 5 along y, so the corner (1,1,0) lands at
  // (2,6,0) and the baked vertices include a translation too.
  const Affine3 skew({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 5, 0});
  builder.AddComponentInstance(root, "Skewed", tile, skew, std::nullopt, false);
  return BuildModel(builder);
}

TEST(GltfDocumentTest, AnExportStoppedWhileAFaceTriangulatesFailsAndKeepsTheEarlierFile) {
  const fs::path folder = fs::temp_directory_path() / ("gltf-stopped-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "model.glb";
  // A small export has to succeed first, so that there is an earlier file whose bytes the stopped
  // one could damage.
  model::ModelBuilder small;
  AddPolygonFace(small, small.RootEntities(), {Square(0, 0, 1)});
  ASSERT_TRUE(WriteGltfExport(BuildModel(small), path).has_value());
  const std::vector<uint8_t> before = ReadFileBytes(path);

  model::ModelBuilder builder;
  // The comb must take longer to triangulate than the 20 milliseconds given below. On a machine
  // that finishes sooner the export succeeds and the test fails with its hint about more teeth.
  AddPolygonFace(builder, builder.RootEntities(), {model::test::Comb(3000)});
  const model::Model large = BuildModel(builder);
  const auto written =
      model::test::CallStoppedAfter(std::chrono::milliseconds(20), [&] { return WriteGltfExport(large, path); });
  ASSERT_FALSE(written.has_value()) << "written before its stop: give the comb more teeth";
  EXPECT_EQ(written.error(), model::StoppedError().message);
  EXPECT_EQ(ReadFileBytes(path), before);
  // Exactly one entry, the earlier file, may remain, so a stopped export must not leave a
  // temporary file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

// Both forms are pinned because they carry the same content differently, as padded chunks and as
// plain text with a uri. A digest covers the whole file, so even a changed member order or number
// format fails here; a difference that is intended needs new digests.
TEST(GltfDocumentTest, ASmallModelsExportKeepsItsExactBytesInBothForms) {
  const model::Model model = PinnedFixture();
  const struct {
    const char* extension;
    const char* digest;
  } cases[] = {
      {".glb", "9c09757765f97f16b4b4fb813dbbd299ff9689464e84e9419d39574377aa7e53"},
      {".gltf", "1be324d8dfbe4d688bcb867c36040a8105b97a79f1006983849cdce883a6be38"},
  };
  for (const auto& [extension, digest] : cases) {
    const ExportedGltf gltf = ExportGltf(model, extension);
    EXPECT_EQ(hash::Sha256Hex(gltf.file), digest) << extension;
  }
}

}  // namespace
}  // namespace interchange::test
