// The import worker's reply: a scene survives the trip whole, and a reply damaged anywhere is refused, never trusted.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestScene.h"
#include "detail/ImportReply.h"

namespace interchange {
namespace {

using detail::ReadImportReply;
using detail::ReplyOutcome;

// Runs the writer with a sink that appends each piece as it arrives, giving the contiguous bytes
// that the reader takes. How the writer splits its output does not matter to the tests.
std::vector<uint8_t> WrittenReply(const aiScene& scene, const std::vector<std::string>& warnings = {}) {
  std::vector<uint8_t> bytes;
  detail::WriteSceneReply(scene, warnings, [&bytes](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

// Turns a node tree into text, a line per node with its children below it in order, so that
// comparing two strings compares names, nesting, mesh lists and the x translation at once. A node
// "group" at depth 1 without meshes and moved by 7 gives "  group [] 7.000000".
std::string Describe(const aiNode& node, int depth = 0) {
  std::string text = std::string(depth * 2, ' ') + node.mName.C_Str() + " [";
  for (unsigned i = 0; i < node.mNumMeshes; ++i) text += std::to_string(node.mMeshes[i]) + " ";
  text += "] " + std::to_string(node.mTransformation.a4) + "\n";
  for (unsigned i = 0; i < node.mNumChildren; ++i) text += Describe(*node.mChildren[i], depth + 1);
  return text;
}

TEST(ImportReply, CarriesWhatTheConversionReads) {
  test::TestScene scene;
  aiMaterial& red = scene.AddMaterial("Red");
  const aiColor4D colour(1, 0, 0, 0.5f);
  red.AddProperty(&colour, 1, "$clr.base", 0, 0);
  const float metallic = 0.25f;
  red.AddProperty(&metallic, 1, "$mat.metallicFactor", 0, 0);
  // No normals, and faces of three, zero and four corners: the reply has to keep the size of each
  // face, the empty one included.
  const unsigned plain =
      scene.AddMesh({"plain", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}, {{0, 1, 2}, {}, {1, 3, 2, 0}}, 0});
  // This mesh does have normals, and its corners run backwards, so a reader that renumbered or
  // reordered them would be noticed.
  const unsigned shaded =
      scene.AddMesh({"shaded", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {{2, 1, 0}}, 0});
  test::TestScene::GiveMeshes(scene.Root(), {plain});
  aiMatrix4x4 shifted;
  shifted.a4 = 7;
  aiNode& group = test::TestScene::AddNode(scene.Root(), "group", {}, shifted);
  // Mesh "plain" is used here and by the root, and "shaded" by two nodes. Nodes refer to meshes by
  // index, so sharing must not add meshes: two are expected back.
  test::TestScene::AddNode(group, "leaf", {plain, shaded});
  test::TestScene::AddNode(scene.Root(), "second", {shaded});

  auto reply = ReadImportReply(WrittenReply(scene.Get(), {"left out"}));
  ASSERT_TRUE(reply) << reply.error().why;
  ASSERT_EQ(reply->outcome, ReplyOutcome::kScene);
  EXPECT_EQ(reply->warnings, std::vector<std::string>{"left out"});
  const aiScene& got = reply->scene->Get();
  EXPECT_EQ(Describe(*got.mRootNode), Describe(*scene.Get().mRootNode));
  ASSERT_EQ(got.mNumMeshes, 2u);
  for (unsigned m = 0; m < 2; ++m) {
    const aiMesh& want = *scene.Get().mMeshes[m];
    const aiMesh& have = *got.mMeshes[m];
    EXPECT_STREQ(have.mName.C_Str(), want.mName.C_Str());
    ASSERT_EQ(have.mNumVertices, want.mNumVertices);
    // Positions are compared byte for byte, since they are carried as they are and not rounded or
    // converted.
    EXPECT_EQ(std::memcmp(have.mVertices, want.mVertices, want.mNumVertices * sizeof(aiVector3D)), 0);
    EXPECT_EQ(have.mNormals != nullptr, want.mNormals != nullptr);
    ASSERT_EQ(have.mNumFaces, want.mNumFaces);
    for (unsigned f = 0; f < want.mNumFaces; ++f) {
      const aiFace& face = have.mFaces[f];
      ASSERT_EQ(face.mNumIndices, want.mFaces[f].mNumIndices);
      EXPECT_TRUE(std::equal(face.mIndices, face.mIndices + face.mNumIndices, want.mFaces[f].mIndices)) << f;
    }
  }
  ASSERT_EQ(got.mNumMaterials, 1u);
  aiString name;
  EXPECT_EQ(got.mMaterials[0]->Get(AI_MATKEY_NAME, name), aiReturn_SUCCESS);
  EXPECT_STREQ(name.C_Str(), "Red");
  aiColor4D base;
  EXPECT_EQ(got.mMaterials[0]->Get("$clr.base", 0, 0, base), aiReturn_SUCCESS);
  // Exact equality is right here for the same reason: the values are copied, not calculated.
  EXPECT_EQ(base, colour);
  float read_metallic = 0;
  EXPECT_EQ(got.mMaterials[0]->Get("$mat.metallicFactor", 0, 0, read_metallic), aiReturn_SUCCESS);
  EXPECT_EQ(read_metallic, metallic);
}

TEST(ImportReply, FailuresCarryTheirMessage) {
  std::vector<uint8_t> bytes;
  // The byte 0xFF cannot occur in UTF-8. The message comes back with U+FFFD (EF BF BD) in its
  // place, so whoever shows it gets valid text.
  detail::WriteFailureReply(ReplyOutcome::kReadFailure, "no ply \xff header", [&bytes](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  auto reply = ReadImportReply(bytes);
  ASSERT_TRUE(reply) << reply.error().why;
  EXPECT_EQ(reply->outcome, ReplyOutcome::kReadFailure);
  EXPECT_EQ(reply->message, "no ply \xEF\xBF\xBD header");
  EXPECT_EQ(reply->scene, nullptr);
}

// Cuts the reply at each length from 0 to one byte short of the whole, so the cut falls inside
// every field in turn. The opposite case, one byte too many, is refused as well: a reply must end
// exactly where its content does.
TEST(ImportReply, EveryTruncationIsRefused) {
  test::TestScene scene;
  scene.AddMaterial("m");
  test::TestScene::GiveMeshes(scene.Root(), {scene.AddMesh({"t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}})});
  test::TestScene::AddNode(scene.Root(), "child", {0});
  const std::vector<uint8_t> bytes = WrittenReply(scene.Get());
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(ReadImportReply(std::span(bytes).first(size))) << size;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(ReadImportReply(longer).error().why, "bytes follow its end");
}

// A reply of one mesh (three vertices, one face) under the root, written field by field so that each can be spoiled.
struct HandReply {
  // The defaults together make a reply that the reader accepts. A case changes one field and
  // leaves the rest sound, so the refusal can be put down to that field.
  uint8_t outcome = 0;
  // Zero is accepted as a unit; negative values and NaN are not.
  double unit = 0.0;
  uint32_t warnings = 0;
  uint32_t materials = 0;
  uint32_t meshes = 1;
  // Index 0 is accepted even though the reply holds no materials; index 1 is refused.
  uint32_t material_index = 0;
  // Just the number that is written. Bytes() writes three positions whatever it says, so a larger
  // value claims vertices that are not there.
  uint32_t vertices = 3;
  uint8_t normals = 0;
  uint32_t faces = 1;
  // The written corner count follows this vector's size, so a case here spoils the indices and not
  // the count.
  std::vector<uint32_t> corners{0, 1, 2};
  // Like the vertex count, this can disagree with the content: two nodes are written in any case.
  uint32_t nodes = 2;
  uint32_t child_parent = 0;
  uint32_t node_mesh = 0;

  // The order of the calls is the format: header, unit, the counts, the mesh, then the nodes. The
  // reader has no field names to go by, so a change of order or type in the writer has to be
  // repeated here.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out{'Q', 'I', 'R', '1', outcome};
    // Appends the value's bytes as they lie in memory, so the argument's type decides how many are
    // written. That is why the constants are spelled uint32_t{0}.
    auto put = [&out](const auto& value) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
      out.insert(out.end(), bytes, bytes + sizeof(value));
    };
    put(unit);
    put(warnings);
    put(materials);
    put(meshes);
    put(uint32_t{0});  // name
    put(material_index);
    put(vertices);
    put(normals);
    for (float value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(value);
    put(faces);
    put(static_cast<uint32_t>(corners.size()));
    for (uint32_t corner : corners) put(corner);
    put(nodes);
    const aiMatrix4x4 identity;
    for (uint32_t node = 0; node < 2; ++node) {
      // The root, node 0, gives itself as parent. For the child the parent has to be a node that
      // came earlier.
      put(node == 0 ? uint32_t{0} : child_parent);
      put(uint32_t{0});  // name
      put(identity);
      put(uint32_t{1});
      put(node_mesh);
    }
    return out;
  }
};

TEST(ImportReply, RefusesCountsAndIndicesTheBytesCannotHold) {
  // If the unspoiled reply were refused, the cases below would prove nothing, so this is asserted
  // first.
  ASSERT_TRUE(ReadImportReply(HandReply{}.Bytes())) << ReadImportReply(HandReply{}.Bytes()).error().why;
  struct Case {
    std::string what;
    HandReply reply;
    std::string why;
    bool too_large = false;  // over a bound the reader keeps, rather than damaged
  };
  // Some values sit at an edge: corner 3 is one past the last of three vertices, and 1 << 20 nodes
  // pass the limit but then run out of bytes, while one more is over the limit. 0x40000000
  // vertices of 12 bytes come to 3 * 2^32 bytes, a product that would wrap to 0 in 32 bits and
  // seem to fit.
  const std::vector<Case> cases = {
      {"unknown outcome", {.outcome = 3}, "its outcome is unknown"},
      {"negative unit", {.unit = -1.0}, "its unit is malformed"},
      {"NaN unit", {.unit = std::numeric_limits<double>::quiet_NaN()}, "its unit is malformed"},
      {"face past the vertices", {.corners = {0, 1, 3}}, "a face names a missing vertex"},
      {"huge face", {.corners = {0, 1, 0xFFFFFFFFu}}, "a face names a missing vertex"},
      {"missing material", {.material_index = 1}, "a mesh names a missing material"},
      {"more vertices than bytes", {.vertices = 0x40000000u}, "a count exceeds its bounds"},
      {"more faces than bytes", {.faces = 0xFFFFFFFFu}, "a count exceeds its bounds"},
      {"more meshes than allowed", {.meshes = 0xFFFFFFFFu}, "more than 1048576 meshes", true},
      {"more warnings than allowed", {.warnings = 1000}, "more than 64 warnings", true},
      {"more nodes than allowed", {.nodes = (1u << 20) + 1}, "more than 1048576 nodes", true},
      {"as many nodes as allowed, not all there", {.nodes = 1u << 20}, "a count exceeds its bounds"},
      {"normal flag", {.normals = 2}, "a mesh's normal flag is malformed"},
      {"node before its parent", {.child_parent = 1}, "a node comes before its parent"},
      {"node names a missing mesh", {.node_mesh = 1}, "a node names a missing mesh"},
      {"no root", {.nodes = 0}, "it holds no root node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadImportReply(c.reply.Bytes());
    // Asserted because the lines below read the error, which exists only when reading failed.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().why, c.why);
    EXPECT_EQ(read.error().too_large, c.too_large);
  }
}

}  // namespace
}  // namespace interchange
