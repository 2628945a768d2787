// The schema compiler reads a saved project with the schema in the source tree: the file is what it claims to be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BuilderShapes.h"
#include "file/ProjectJson.h"
#include "model/project/EncodeProject.h"

namespace model::project {
namespace {

// Follows the bytes through a second reader: the result of EncodeProject goes to disk, the
// external compiler turns it into JSON with the schema, and that text is searched for the values
// expected of this small model.
TEST(ProjectFlatcTest, SchemaCompilerDecodesASavedFile) {
  model::ModelBuilder b;
  b.AddMaterial("Brick red", {0.5f, 0.1f, 0.1f, 1});
  model::test::AddPolygonFace(b, b.RootEntities(), {model::test::Square(0, 0, 2)});
  auto built = b.Build();
  ASSERT_TRUE(built.has_value()) << built.error().message;
  auto bytes = EncodeProject(*built, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error();

  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "project_flatc";
  // A failed ASSERT returns before the removal at the end, so output of an earlier run may still
  // lie here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "saved.qrvl";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // compiler opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The saved bytes begin with their length, hence --size-prefixed; what follows the bare -- is
  // read as binary data, not as schema.
  const std::string command = test::FlatcPath().string() + " --json --strict-json --raw-binary --size-prefixed -o " +
                              folder.string() + " " + test::ProjectSchemaPath().string() + " -- " + file.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream json_file(folder / "saved.json");
  const std::string json{std::istreambuf_iterator<char>(json_file), std::istreambuf_iterator<char>()};
  EXPECT_NE(json.find("\"version\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"length_unit\": 4"), std::string::npos) << json;
  EXPECT_NE(json.find("\"name\": \"Brick red\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"faces\": ["), std::string::npos) << json;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace model::project
