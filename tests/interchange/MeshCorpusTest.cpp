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

}  // namespace
}  // namespace interchange
