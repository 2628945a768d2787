// What an import says of a file it does not read whole: a glTF that needs an extension the import does not read, a
// reference outside the model's folder, a face naming a vertex that is not there and a PLY of triangle strips are
// refused with their reason, and the files left out of an import that goes on are named as the file names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "detail/FolderFileAccess.h"
#include "interchange/MeshImport.h"
#include "model/ComponentDefinition.h"
#include "model/Model.h"

namespace interchange {
namespace {

namespace fs = std::filesystem;

using materialfile::test::Bytes;

std::vector<uint8_t> TriangleBuffer() {
  const float positions[] = {1, 2, 3, 4, 2, 3, 1, 5, 3};
  std::vector<uint8_t> bytes(sizeof(positions));
  std::memcpy(bytes.data(), positions, sizeof(positions));
  return bytes;
}

// One triangle whose buffer is `buffer`, requiring the extensions listed (a JSON array's contents); `more` adds
// members (materials, textures, images) and `primitive` members of the triangle's primitive.
std::string Gltf(const std::string& required, const std::string& buffer = "tri.bin", const std::string& more = "",
                 const std::string& primitive = "") {
  return R"({"asset":{"version":"2.0"},"extensionsUsed":[)" + required + R"(],"extensionsRequired":[)" + required +
         R"(],"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{)" +
         primitive + R"("attributes":{"POSITION":0}}]}],)" + more + R"("buffers":[{"uri":")" + buffer +
         R"(","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[1,2,3],"max":[4,5,3]}]})";
}

// The same glTF as a binary file: the JSON chunk padded with spaces, and the buffer's chunk after it.
std::vector<uint8_t> Glb(const std::string& required, const std::string& more = "", const std::string& primitive = "") {
  std::string json = Gltf(required, "tri.bin", more, primitive);
  json.replace(json.find(R"("uri":"tri.bin",)"), std::strlen(R"("uri":"tri.bin",)"), "");
  json.resize((json.size() + 3) / 4 * 4, ' ');
  const std::vector<uint8_t> buffer = TriangleBuffer();
  std::vector<uint8_t> bytes;
  const auto word = [&bytes](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  };
  word(0x46546C67);
  word(2);
  word(static_cast<uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
  word(static_cast<uint32_t>(json.size()));
  word(0x4E4F534A);
  bytes.insert(bytes.end(), json.begin(), json.end());
  word(static_cast<uint32_t>(buffer.size()));
  word(0x004E4942);
  bytes.insert(bytes.end(), buffer.begin(), buffer.end());
  return bytes;
}

const char* const kPlyHead =
    "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n";

std::string Refusal(const fs::path& path) {
  auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x");
  EXPECT_FALSE(imported) << path;
  if (imported) return {};
  EXPECT_EQ(imported.error().message.find(path.parent_path().string()), std::string::npos)
      << "the folder stays out of " << imported.error().message;
  return imported.error().message;
}

TEST(MeshImportRefusal, EachFileTheImportWouldReadWrongSaysWhy) {
  const materialfile::test::TemporaryFolder folder;
  // Only outside: the importer would take a file of the same name in the model's folder instead.
  folder.Write("glTF/tri.bin", TriangleBuffer());
  struct Case {
    const char* name;
    fs::path file;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"quantized positions", "model/q.gltf", Bytes(Gltf(R"("KHR_mesh_quantization")")),
       "failed to read 'q.gltf': the model needs the glTF extension KHR_mesh_quantization, which Quarvel does not "
       "read"},
      {"compressed buffers after one the import reads", "model/m.gltf",
       Bytes(Gltf(R"("KHR_texture_transform","EXT_meshopt_compression")")),
       "failed to read 'm.gltf': the model needs the glTF extension EXT_meshopt_compression, which Quarvel does not "
       "read"},
      {"a binary glTF", "model/q.glb", Glb(R"("KHR_mesh_quantization")"),
       "failed to read 'q.glb': the model needs the glTF extension KHR_mesh_quantization, which Quarvel does not "
       "read"},
      {"a buffer in a sibling folder", "model/sibling.gltf", Bytes(Gltf("", "../glTF/tri.bin")),
       "failed to read 'sibling.gltf': '../glTF/tri.bin' lies outside the model's folder and was not read"},
      {"a face naming a vertex that is not there", "model/index.ply",
       Bytes(std::string(kPlyHead) +
             "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 1 0\n"
             "3 0 1 7777777\n"),
       "failed to read 'index.ply': a face uses vertex 7777777, but its mesh has only 5 vertices (numbered from 0)"},
      {"triangle strips", "model/strip.ply",
       Bytes(std::string(kPlyHead) +
             "element tristrips 1\nproperty list int int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
             "2 1 0\n5 0 1 2 3 4\n"),
       "failed to read 'strip.ply': its faces are triangle strips (the PLY element 'tristrips'), which Quarvel does "
       "not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refusal(folder.Write(c.file, c.bytes)), c.message);
  }
}

TEST(MeshImportRefusal, RequiredExtensionsTheImportReadsAndAnEmptyStripListAreRead) {
  const materialfile::test::TemporaryFolder folder;
  folder.Write("tri.bin", TriangleBuffer());
  const std::vector<fs::path> files = {
      folder.Write("plain.gltf", Bytes(Gltf(""))),
      folder.Write("transform.gltf", Bytes(Gltf(R"("KHR_texture_transform")"))),
      folder.Write("plain.glb", Glb("")),
      folder.Write("faces.ply",
                   Bytes(std::string(kPlyHead) +
                         "element tristrips 0\nproperty list int int vertex_indices\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 1 0\n"
                         "3 0 1 2\n")),
  };
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    auto imported = ImportWithAssimp(file, MeshImportOptions{}, "x");
    ASSERT_TRUE(imported) << imported.error().message;
  }
}

// Required extensions that change only textures or how a material looks: the import keeps neither, so it goes ahead
// and names each one it left out. The shapes of three public models: a binary file whose texture is only in AVIF
// and whose buffers may be Draco, one whose texture is only in WebP, and a material drawn by shaders of its own.
TEST(MeshImportRefusal, ExtensionsOfTexturesAndMaterialLooksAreLeftOutWithANote) {
  const materialfile::test::TemporaryFolder folder;
  folder.Write("tri.bin", TriangleBuffer());
  const std::string textured = R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1],
"baseColorTexture":{"index":0}}}],"textures":[{"extensions":{"EXT_texture_webp":{"source":0}}}],
"images":[{"uri":"lamp.webp"}],)";
  const std::string avif = R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1],
"baseColorTexture":{"index":0}}}],"textures":[{"extensions":{"EXT_texture_avif":{"source":0}}}],
"images":[{"bufferView":0,"mimeType":"image/avif"}],)";
  const std::string technique = R"("extensions":{"KHR_techniques_webgl":{"programs":[{"fragmentShader":0,
"vertexShader":1}],"shaders":[{"type":35632,"uri":"box.frag"},{"type":35633,"uri":"box.vert"}],
"techniques":[{"program":0,"attributes":{},"uniforms":{}}]}},
"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]},
"extensions":{"KHR_techniques_webgl":{"technique":0,"values":{}}}}],)";
  const std::string webp_note =
      "The glTF extension EXT_texture_webp (textures in WebP form) was left out: the import keeps no textures.";
  struct Case {
    fs::path file;
    std::vector<uint8_t> bytes;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"house.glb",
       Glb(R"("KHR_draco_mesh_compression","EXT_texture_avif")", avif, R"("material":0,)"),
       {"The glTF extension EXT_texture_avif (textures in AVIF form) was left out: the import keeps no textures."}},
      {"lamp.gltf",
       Bytes(Gltf(R"("EXT_texture_webp","KHR_lights_punctual")", "tri.bin", textured, R"("material":0,)")),
       {webp_note}},
      {"box.gltf",
       Bytes(Gltf(R"("KHR_techniques_webgl")", "tri.bin", technique, R"("material":0,)")),
       {"The glTF extension KHR_techniques_webgl (material shaders) was left out: materials keep their plain "
        "colours."}},
      {"named-twice.gltf",
       Bytes(Gltf(R"("EXT_texture_webp","EXT_texture_webp")", "tri.bin", textured, R"("material":0,)")),
       {webp_note}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    auto imported = ImportWithAssimp(folder.Write(c.file, c.bytes), MeshImportOptions{}, "x");
    ASSERT_TRUE(imported) << imported.error().message;
    std::vector<std::string> notes;
    for (const auto& warning : imported->warnings) notes.push_back(warning.message);
    EXPECT_EQ(notes, c.notes);
    uint64_t faces = 0;
    for (const model::ComponentDefinition& definition : imported->model.GetDefinitions()) {
      faces += definition.GetEntities().GetFaces().size();
    }
    EXPECT_EQ(faces, 1u);
    // The material's own colour stays.
    EXPECT_FALSE(imported->model.GetMaterials().empty());
  }
  // One extension that changes geometry among them refuses the file, named.
  auto refused = ImportWithAssimp(folder.Write("q.gltf", Bytes(Gltf(R"("EXT_texture_webp","KHR_mesh_quantization")",
                                                                    "tri.bin", textured, R"("material":0,)"))),
                                  MeshImportOptions{}, "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "failed to read 'q.gltf': the model needs the glTF extension KHR_mesh_quantization, which Quarvel does not "
            "read");
}

// The importer tries other spellings of a library it could not open; only what the file names is reported.
TEST(MeshImportRefusal, LeftOutFilesAreNamedAsTheFileNamesThem) {
  const materialfile::test::TemporaryFolder folder;
  fs::create_directories(folder.path() / "model" / "f.mtl");
  fs::create_directories(folder.path() / "model" / "sub");
  folder.Write("outside/x.mtl", Bytes("newmtl x\nKd 1 0 0\n"));
  struct Case {
    std::string reference;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"f.mtl", "'f.mtl' is not a regular file in the model's folder and was not read."},
      {"sub/../f.mtl", "'sub/../f.mtl' is not a regular file in the model's folder and was not read."},
      {"../../.", "'../../.' lies outside the model's folder and was not read."},
      {"../outside/x.mtl", "'../outside/x.mtl' lies outside the model's folder and was not read."},
      {"/f.mtl", "'/f.mtl' is not a regular file in the model's folder and was not read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const fs::path file =
        folder.Write("model/part.obj", Bytes("mtllib " + c.reference + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    auto imported = ImportWithAssimp(file, MeshImportOptions{}, "part");
    ASSERT_TRUE(imported) << imported.error().message;
    std::vector<std::string> warnings;
    for (const auto& warning : imported->warnings) warnings.push_back(warning.message);
    EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
  }
}

// A message may quote the folder itself, not only paths inside it.
TEST(MeshImportRefusal, MessagesLeaveTheFolderOut) {
  const materialfile::test::TemporaryFolder folder;
  const fs::path model = folder.Write("m/part.obj", Bytes("v 0 0 0\n"));
  const detail::FolderFileAccess access(model);
  const std::string inside = fs::canonical(folder.path() / "m").string();
  EXPECT_EQ(access.WithoutFolder("'" + inside + "/a.bin' in " + inside + ". " + inside + "2/b " + inside + ".d/c"),
            "'a.bin' in .. " + inside + "2/b " + inside + ".d/c");
}

}  // namespace
}  // namespace interchange
