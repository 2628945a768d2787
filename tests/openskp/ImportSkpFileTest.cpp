// Opening an SKP file as a new model: the writer's house whole, and the failures reported with the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/LinearDimension.h"
#include "model/Text.h"
#include "openskp/ImportSkpFile.h"
#include "writer/House.h"

namespace openskp {
namespace {

// Gives each test its own temporary folder. GoogleTest makes a new fixture object for each test
// and calls TearDown even after a failed assertion, so files don't pass from one test to the next.
class SkpImportFile : public testing::Test {
 protected:
  void SetUp() override {
    // The object's address goes into the name to keep the folders of different fixtures apart.
    folder_ =
        std::filesystem::temp_directory_path() / ("skp_import_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes the bytes under the test's folder and returns the full path. The stream is a temporary
  // that is flushed and closed at the end of its statement, so the file is complete before the
  // importer opens it. Binary mode keeps newline bytes unchanged on Windows.
  std::filesystem::path Write(std::string_view name, const skpwriter::Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Set in SetUp and removed with everything in it by TearDown, so it is only usable between the
  // two.
  std::filesystem::path folder_;
};

TEST_F(SkpImportFile, House) {
  const auto imported = ImportSkpFile(Write("house.skp", skpwriter::HouseFile()));
  // Has to stop the test on failure, since the lines below dereference the result.
  ASSERT_TRUE(imported) << imported.error().message;
  const model::Model& model = imported->model;
  EXPECT_EQ(model.GetLengthUnit(), 2u);
  const model::Entities root = model.GetRootEntities();
  EXPECT_EQ(root.GetFaces().size(), 3u);
  EXPECT_EQ(root.GetGroups().size(), 1u);
  ASSERT_EQ(root.GetInstances().size(), 3u);
  EXPECT_EQ(root.GetInstances()[0].GetDefinition().GetName(), "Window");
  EXPECT_EQ(root.GetTexts().size(), 1u);
  EXPECT_EQ(root.GetDimensions().size(), 1u);

  // Keyed by layer name, so the three faces come down to the two layers they use.
  std::map<std::string, bool> layers;  // name -> visible
  for (const model::Face& face : root.GetFaces()) {
    ASSERT_TRUE(face.GetLayer());
    layers[face.GetLayer()->GetName()] = face.GetLayer()->IsVisible();
  }
  EXPECT_EQ(layers, (std::map<std::string, bool>{{"Roof", false}, {"Walls", true}}));

  ASSERT_EQ(model.GetScenes().size(), 2u);
  EXPECT_EQ(model.GetScenes()[0].name, "Front");
  ASSERT_TRUE(model.GetScenes()[0].hidden_layers);
  EXPECT_EQ(model.GetScenes()[0].hidden_layers->size(), 1u);
  ASSERT_TRUE(imported->camera);
  // The file's lengths are in inches and the model's in metres: -420 inches becomes -10.668.
  EXPECT_NEAR(imported->camera->eye[1], -420 * 0.0254, 1e-12);

  bool textured = false;
  for (const model::Material& material : model.GetMaterials()) textured |= material.GetTexture() != nullptr;
  EXPECT_TRUE(textured);
  EXPECT_TRUE(imported->warnings.empty());

  // The front wall faces -y, where the file's texture axes and the model's agree: its matrix is kept as it is.
  std::vector<model::UvTransform> placements;
  for (const model::Face& face : root.GetFaces()) {
    if (const auto placement = face.GetUvTransform()) placements.push_back(*placement);
  }
  // The list has one entry, so the other two faces must have no placement.
  EXPECT_EQ(placements, (std::vector<model::UvTransform>{{0, 2, 0, -2, 0, 0, 6, 0, 1}}));
  // Attributes from the file are kept as JSON text under the "@skp" key. An instance without
  // attributes has no entry at all, not an empty object.
  EXPECT_EQ(root.GetInstances()[0].GetPluginData("@skp"), R"({"dynamic_attributes":{"panes":4}})");
  EXPECT_FALSE(root.GetInstances()[1].GetPluginData("@skp"));
}

TEST_F(SkpImportFile, Failures) {
  // A ZIP archive keeps its directory at the end, so cutting off the second half leaves a good SKP
  // header with no readable container.
  skpwriter::Bytes truncated = skpwriter::HouseFile();
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* name;
    std::optional<skpwriter::Bytes> file;  // none: the file is missing
    // 0 when the file is missing or has the wrong extension, 1 when its content can't be parsed.
    // Only kind 1 carries a stage in its details.
    int32_t kind;
    std::string message;
  };
  // Each "{}" stands for the full path, filled in below. The last case deflates 8 MiB of zeros,
  // which shrink so far that the declared ratio is refused.
  const Case cases[] = {
      {"missing.skp", std::nullopt, 0, "failed to read '{}': filesystem error: File not found"},
      {"model.txt", skpwriter::Bytes{1}, 0, "failed to read '{}': Expected a .skp file, got: .txt"},
      {"old.skp", skpwriter::SkpFile("{20.0.1}", {}), 1,
       "failed to parse '{}': the older-format model data is damaged: no CMaterial or CLayer class record found"},
      {"cut.skp", truncated, 1, "failed to parse '{}': Invalid ZIP container"},
      {"empty.skp", skpwriter::Bytes{}, 1, "failed to parse '{}': Not a valid SketchUp file (bad header magic)"},
      {"bomb.skp",
       skpwriter::SkpFile("{23.0.419}", {{"model.dat", skpwriter::Bytes(8 << 20, 0)}}, 0,
                          skpwriter::Packing::kDeflated),
       1, "failed to parse '{}': ZIP entry 'model.dat' declares an implausible compression ratio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = c.file ? Write(c.name, *c.file) : folder_ / c.name;
    const auto imported = ImportSkpFile(path);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind, c.kind);
    std::string expected = c.message;
    // Every message in the table must contain "{}"; without it find returns npos and replace
    // throws.
    expected.replace(expected.find("{}"), 2, path.string());
    EXPECT_TRUE(imported.error().message.starts_with(expected)) << imported.error().message;
    // Where the reader stopped is for the log, not the message.
    EXPECT_EQ(imported.error().message.find("stage="), std::string::npos) << imported.error().message;
    if (c.kind == 1) {
      EXPECT_NE(imported.error().details.find(" | stage="), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace openskp
