// Every file of the seven formats among Assimp's own test models imports into a sound model or is refused with a
// message; none may crash the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ValidModel.h"
#include "interchange/MeshImport.h"

namespace interchange {
namespace {

namespace fs = std::filesystem;

TEST(MeshCorpus, EveryFileImportsOrIsRefused) {
  const fs::path models = QUARVEL_ASSIMP_MODELS;
  if (models.empty() || !fs::is_directory(models)) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(models)) {
    if (entry.is_regular_file() && FindMeshImportFormat(entry.path()) != nullptr) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  ASSERT_FALSE(files.empty());
  std::map<std::string, std::pair<int, int>> tally;  // format: imported, refused
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const MeshImportFormat& format = *FindMeshImportFormat(file);
    auto imported = ImportWithAssimp(file, DefaultMeshImportOptions(format), file.stem().string());
    if (imported) {
      ++tally[std::string(format.id)].first;
      model::test::ExpectValidModel(imported->model);
      continue;
    }
    ++tally[std::string(format.id)].second;
    const std::string name = "'" + file.filename().string() + "'";
    const std::string& message = imported.error().message;
    EXPECT_TRUE(message.starts_with("failed to read " + name) || message.starts_with("failed to import " + name))
        << message;
  }
  for (const auto& [format, counts] : tally) {
    std::printf("%-5s %3d imported, %3d refused\n", format.c_str(), counts.first, counts.second);
  }
}

// Two of the test models as the glTF screens meet them: a material drawn by shaders of its own imports with a note,
// two nodes listing each other are refused before the read.
TEST(MeshCorpus, GltfScreensOfRealFiles) {
  const fs::path models = QUARVEL_ASSIMP_MODELS;
  const fs::path technique = models / "glTF2/BoxTextured-glTF-techniqueWebGL/BoxTextured.gltf";
  const fs::path loop = models / "glTF2/RecursiveNodes/RecursiveNodes.gltf";
  if (models.empty() || !fs::is_regular_file(technique) || !fs::is_regular_file(loop)) {
    GTEST_SKIP() << "assimp-testmodels is not installed";
  }
  auto imported = ImportWithAssimp(technique, DefaultMeshImportOptions(*FindMeshImportFormat(technique)), "box");
  ASSERT_TRUE(imported) << imported.error().message;
  model::test::ExpectValidModel(imported->model);
  std::vector<std::string> notes;
  for (const auto& warning : imported->warnings) notes.push_back(warning.message);
  EXPECT_EQ(notes, std::vector<std::string>{"The glTF extension KHR_technique_webgl (material shaders) was left out: "
                                            "materials keep their plain colours."});
  auto refused = ImportWithAssimp(loop, DefaultMeshImportOptions(*FindMeshImportFormat(loop)), "loop");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "failed to read 'RecursiveNodes.gltf': its nodes list one another as children in a loop");
}

}  // namespace
}  // namespace interchange
