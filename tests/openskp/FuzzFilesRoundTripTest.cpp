// Every whole SKP file and project file kept under fuzz/ (seeds and regressions) that opens also saves, reopens, and
// saves again to the same bytes: no file leaves the user with a document that can't be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "openskp/ImportSkpFile.h"

namespace openskp {
namespace {

const std::filesystem::path kFuzz = QUARVEL_FUZZ_DIR;

// The regular files of those folders that exist, in name order.
std::vector<std::filesystem::path> FilesIn(std::initializer_list<std::filesystem::path> folders) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& folder : folders) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::ranges::sort(files);
  return files;
}

// Saves the model, reopens the bytes and saves again: the two saves agree.
void ExpectSavesTheSame(const model::Model& model, const std::optional<camera::Camera>& camera) {
  const auto first = model::project::EncodeProject(model, camera);
  ASSERT_TRUE(first) << first.error();
  const auto reopened = model::project::DecodeProject(*first);
  ASSERT_TRUE(reopened) << reopened.error();
  const auto second = model::project::EncodeProject(reopened->model, reopened->camera);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(*first == *second);
}

TEST(FuzzFilesRoundTrip, SkpFilesThatOpenSaveAndReopen) {
  const auto files = FilesIn({kFuzz / "skp/seeds/skp_whole", kFuzz / "skp/seeds/skp_container",
                              kFuzz / "skp/seeds/skp_legacy_walk", kFuzz / "skp/regressions/skp_whole",
                              kFuzz / "skp/regressions/skp_container", kFuzz / "skp/regressions/skp_legacy_walk"});
  ASSERT_FALSE(files.empty());
  size_t opened = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto imported = ImportSkpFile(file);
    if (!imported) continue;
    ++opened;
    ExpectSavesTheSame(imported->model, std::nullopt);
  }
  EXPECT_GT(opened, 0u);
}

TEST(FuzzFilesRoundTrip, ProjectFilesThatOpenSaveAndReopen) {
  const auto files = FilesIn({kFuzz / "model/seeds/project_decode", kFuzz / "model/regressions/project_decode"});
  ASSERT_FALSE(files.empty());
  size_t opened = 0;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto decoded = model::project::ReadProjectFile(file);
    if (!decoded) continue;
    ++opened;
    ExpectSavesTheSame(decoded->model, decoded->camera);
  }
  EXPECT_GT(opened, 0u);
}

}  // namespace
}  // namespace openskp
