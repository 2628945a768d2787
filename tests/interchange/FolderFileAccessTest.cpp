// The importer's file access: whatever a model file names, nothing outside the model's folder is opened, nor a device
// or FIFO inside it; what was refused is remembered for the warning.
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "detail/FolderFileAccess.h"
#include "detail/MeshSceneRead.h"
#include "interchange/MeshImport.h"
#include "model/Material.h"
#include "model/Model.h"

namespace interchange {
namespace {

namespace fs = std::filesystem;

using materialfile::test::Bytes;

// Gives the corners (1,2,3), (4,2,3) and (1,5,3) as raw floats in the machine's own byte order: 9
// values of 4 bytes, the 36 bytes and the min and max that the glTF text further down declares.
// Change the points here and those numbers have to follow.
std::string TriangleBuffer() {
  const float positions[] = {1, 2, 3, 4, 2, 3, 1, 5, 3};
  return std::string(reinterpret_cast<const char*>(positions), sizeof(positions));
}

// A model folder with a file of its own beside an outside folder holding a secret, and the links, FIFO and device
// node the hostile names lead to.
class HostileFolder : public ::testing::Test {
 protected:
  // Both roots are made canonical first because the checks compare paths as strings: if the
  // temporary folder is itself reached through a link, an unresolved prefix would not match the
  // resolved path of an opened file.
  void SetUp() override {
    model_ = fs::canonical(temporary_.path()) / "model";
    outside_ = fs::canonical(temporary_.path()) / "outside";
    // The red of this library is the mark the import test looks for: a material of colour 1 0 0 in
    // the result would mean that the file was read.
    temporary_.Write("outside/secret.mtl", Bytes("newmtl secret\nKd 1 0 0\n"));
    temporary_.Write("outside/secret.bin", Bytes(TriangleBuffer()));
    // The permitted library names a texture outside the folder in its turn, so reading it brings
    // an outside path along as well.
    temporary_.Write("model/inside.mtl", Bytes("newmtl inside\nKd 0 1 0\nmap_Kd ../outside/secret.png\n"));
    temporary_.Write("model/tri.bin", Bytes(TriangleBuffer()));
    fs::create_directories(model_ / "sub");
    fs::create_symlink(outside_ / "secret.mtl", model_ / "link.mtl");
    fs::create_symlink(outside_ / "secret.bin", model_ / "link.bin");
    // A relative link target counts from the folder that holds the link, so from model/sub the two
    // steps up lead to the common parent and then into outside.
    fs::create_symlink("../../outside", model_ / "sub" / "out");
    // Reading /dev/zero never reaches an end, and opening a FIFO without a writer blocks, so a
    // reader that followed one of these names would hang or fill memory rather than fail an
    // expectation.
    fs::create_symlink("/dev/zero", model_ / "zero.mtl");
    fs::create_symlink("/dev/zero", model_ / "zero.bin");
    ASSERT_EQ(mkfifo((model_ / "fifo.mtl").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((model_ / "fifo.bin").c_str(), 0600), 0);
    // Making a device node needs privileges a test run may lack; the case is left out then.
    devices_ = mknod((model_ / "device.mtl").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0 &&
               mknod((model_ / "device.bin").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  }

  // Reads the file through the access layer as the worker does and gives what it opened and refused.
  detail::FolderFileAccess* Read(const fs::path& file, Assimp::Importer& importer) {
    // The importer takes ownership of the handler set on it and deletes it, so the pointer
    // returned here is valid only while the caller's importer lives. The file's extension must be
    // a known import format, as the lookup below is dereferenced unchecked.
    auto* access = new detail::FolderFileAccess(file);
    importer.SetIOHandler(access);
    (void)detail::ReadMeshScene(importer, access->ModelPath(), FindMeshImportFormat(file)->id);
    return access;
  }

  void ExpectOpenedOnlyInside(const detail::FolderFileAccess& access) const {
    for (const std::string& opened : access.Opened()) {
      // The closing slash matters: without it a sibling folder whose name merely begins with
      // "model" would pass as inside.
      EXPECT_TRUE(opened.starts_with(model_.string() + "/")) << opened;
      // The file type is asked with links followed, so a link to a device fails here even though
      // its own path lies in the folder.
      EXPECT_TRUE(fs::is_regular_file(opened)) << opened;
    }
  }

  // Builds the names for one kind of side file: steps up, absolute paths, links to a file and to a
  // folder, a path that enters sub before climbing out, and special files. The plain /dev/zero
  // takes no extension.
  std::vector<std::string> HostileNames(const std::string& extension) const {
    std::vector<std::string> names{"../outside/secret" + extension,
                                   "../../../../../../../../.." + outside_.string() + "/secret" + extension,
                                   outside_.string() + "/secret" + extension,
                                   "link" + extension,
                                   "sub/out/secret" + extension,
                                   "sub/../../outside/secret" + extension,
                                   "fifo" + extension,
                                   "zero" + extension,
                                   "/dev/zero"};
    if (devices_) names.push_back("device" + extension);
    return names;
  }

  materialfile::test::TemporaryFolder temporary_;
  fs::path model_;
  fs::path outside_;
  bool devices_ = false;
};

TEST_F(HostileFolder, ObjMaterialLibrariesOutsideTheFolderAreNotOpened) {
  const std::string faces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl inside\nf 1 2 3\n";
  for (const std::string& name : HostileNames(".mtl")) {
    SCOPED_TRACE(name);
    const fs::path file = temporary_.Write("model/part.obj", Bytes("mtllib " + name + "\n" + faces));
    Assimp::Importer importer;
    // A new importer and access layer for each name keep the opened list to this one read.
    const detail::FolderFileAccess& access = *Read(file, importer);
    ExpectOpenedOnlyInside(access);
    for (const std::string& opened : access.Opened()) EXPECT_EQ(opened, (model_ / "part.obj").string());
  }
  // The counterpart to the refusals: three spellings of a library inside the folder, one with a
  // step up that stays inside and one absolute, must still open. All are expected in the list
  // under the same resolved path.
  for (const std::string& name :
       std::vector<std::string>{"inside.mtl", "sub/../inside.mtl", (model_ / "inside.mtl").string()}) {
    SCOPED_TRACE(name);
    const fs::path file = temporary_.Write("model/part.obj", Bytes("mtllib " + name + "\n" + faces));
    Assimp::Importer importer;
    const detail::FolderFileAccess& access = *Read(file, importer);
    EXPECT_TRUE(std::ranges::find(access.Opened(), (model_ / "inside.mtl").string()) != access.Opened().end());
    ExpectOpenedOnlyInside(access);
  }
}

TEST_F(HostileFolder, GltfBuffersAndImagesOutsideTheFolderAreNotOpened) {
  // Places the two names into a minimal one-triangle document, so a caller can vary the buffer or
  // the image and leave the other harmless.
  auto gltf = [](const std::string& buffer, const std::string& image) {
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],
"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
"textures":[{"source":0}],"images":[{"uri":")" +
           image + R"("}],
"buffers":[{"uri":")" +
           buffer + R"(","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[1,2,3],"max":[4,5,3]}]})";
  };
  for (const std::string& name : HostileNames(".bin")) {
    SCOPED_TRACE(name);
    const fs::path file = temporary_.Write("model/part.gltf", Bytes(gltf(name, "tri.png")));
    Assimp::Importer importer;
    const detail::FolderFileAccess& access = *Read(file, importer);
    ExpectOpenedOnlyInside(access);
    EXPECT_TRUE(std::ranges::find(access.Opened(), (outside_ / "secret.bin").string()) == access.Opened().end());
  }
  for (const std::string& name : HostileNames(".png")) {
    SCOPED_TRACE(name);
    const fs::path file = temporary_.Write("model/part.gltf", Bytes(gltf("tri.bin", name)));
    Assimp::Importer importer;
    const detail::FolderFileAccess& access = *Read(file, importer);
    ExpectOpenedOnlyInside(access);
    // The buffer beside the model must have been opened, which shows that the reader got as far as
    // its side files and did not pass by opening nothing.
    EXPECT_TRUE(std::ranges::find(access.Opened(), (model_ / "tri.bin").string()) != access.Opened().end());
  }
}

TEST_F(HostileFolder, AnImportLeavesARefusedLibraryOutWithAWarning) {
  const fs::path file = temporary_.Write(
      "model/part.obj", Bytes("mtllib ../outside/secret.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl secret\nf 1 2 3\n"));
  // This goes through the whole import instead of the access layer alone: a refused library must
  // not fail the import, and the warning quotes the name as the model file spells it, not the
  // resolved path.
  auto imported = ImportWithAssimp(file, MeshImportOptions{}, "part");
  ASSERT_TRUE(imported) << imported.error().message;
  const std::string left_out = "'../outside/secret.mtl' lies outside the model's folder and was not read.";
  EXPECT_TRUE(
      std::ranges::any_of(imported->warnings, [&](const auto& warning) { return warning.message == left_out; }));
  // The face keeps the name it asks for, but not the red the outside library gives it.
  for (const model::Material& material : imported->model.GetMaterials()) {
    EXPECT_NE(material.GetColor(), (model::Color{1, 0, 0, 1})) << material.GetName();
  }
}

}  // namespace
}  // namespace interchange
