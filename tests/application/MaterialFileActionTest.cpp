// Materials travelling between the model and files: a model material exported, read and created again, and a
// SketchUp material with names that are not UTF-8 imported, created and exported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "application/materials/MaterialEdits.h"
#include "application/materials/MaterialFileAction.h"
#include "application/materials/MaterialPropertyEdits.h"
#include "foundation/zip/WriteArchive.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace application {
namespace {

// The tests compare these bytes one by one after a trip through a file, so a change to them on the
// way is noticed.
const std::vector<uint8_t> kTextureBytes{0x89, 0x50, 0x4E, 0x47, 7, 7};

// Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one.
model::Model EmptyModel() {
  auto built = model::ModelBuilder().Build();
  EXPECT_TRUE(built.has_value());
  return std::move(*built);
}

// Reads both materials through their handles, so they may belong to different models. The ASSERT
// in the loop needs a void function; a failure there ends this helper but not the calling test,
// and skips the remaining maps and the credit.
void ExpectSameMaterial(const model::Material& created, const model::Material& original) {
  EXPECT_EQ(created.GetName(), original.GetName());
  EXPECT_EQ(created.GetColor(), original.GetColor());
  EXPECT_EQ(created.GetTextureCopy(), original.GetTextureCopy());
  EXPECT_EQ(created.GetFinish(), original.GetFinish());
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    const auto a = created.GetMap(static_cast<model::MaterialMapKind>(kind));
    const auto b = original.GetMap(static_cast<model::MaterialMapKind>(kind));
    // Presence is compared first: past this line both pointers are set or both are null, so
    // testing a is enough before *b is read.
    ASSERT_EQ(a != nullptr, b != nullptr) << kind;
    if (a) {
      EXPECT_EQ(*a, *b) << kind;
    }
  }
  EXPECT_EQ(created.GetPluginData("@credit"), original.GetPluginData("@credit"));
}

// Goes from handle to file record, to bytes in memory, back to a record, to an action and into a
// second model. Each stage takes the result of the one before, so a field lost at one stage shows
// in the final comparison with the original.
TEST(MaterialFileActionTest, ModelMaterialThroughAFileIsCreatedEqual) {
  model::ModelBuilder builder;
  const materialfile::Credit credit{.source = "Studio",
                                    .url = "https://studio",
                                    .authors = {"Ann", "Bo"},
                                    .license = "CC0",
                                    .license_url = "https://cc0"};
  const model::Material original =
      builder.AddMaterial("Oak", {0.55f, 0.3f, 0.1f, 0.9f}, model::ImageTexture{kTextureBytes, 1.25, 0.5});
  ASSERT_TRUE(builder.SetMaterialFinish(original, 0.2, 0.35).has_value());
  // The last byte of an image is its kind, for example {0xFF, 0xD8, 2} for kind 2, so two maps
  // swapped on the way would compare unequal.
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    ASSERT_TRUE(builder.SetMaterialMap(original, kind, std::vector<uint8_t>{0xFF, 0xD8, uint8_t(kind)}).has_value());
  }
  // The credit is stored as JSON text in the plugin data; the checks at the end compare it both as
  // that text and parsed back into a Credit.
  ASSERT_TRUE(builder.SetMaterialPluginData(original, "@credit", materialfile::CreditToJsonText(credit)).has_value());
  auto source = builder.Build();
  ASSERT_TRUE(source.has_value());

  const auto bytes = materialfile::WriteMaterialFile(materialfile::MaterialFileFromMaterial(original));
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  const auto read = materialfile::ReadMaterialFile(*bytes);
  ASSERT_TRUE(read.has_value()) << read.error();
  model::Model target = EmptyModel();
  const CreateMaterialAction action = MakeCreateMaterialAction(*read);
  ASSERT_TRUE(CheckCreateMaterial(action).has_value());
  const auto created = CreateMaterial(target, action);
  ASSERT_TRUE(created.has_value()) << created.error().message;
  ExpectSameMaterial(*created, original);
  EXPECT_EQ(materialfile::GetMaterialCredit(*created), credit);
  EXPECT_TRUE(materialfile::MaterialMatchesFile(*created, *read));
}

// Colour and roughness are not set on the record, so white and 0.7 are what an untouched one leads
// to. A missing credit must give an empty text, not JSON with empty fields.
TEST(MaterialFileActionTest, RecordWithoutCreditOrImageLeavesThemOut) {
  materialfile::MaterialFile file;
  file.name = "Plain";
  file.id = "id";
  file.tags = {"t"};
  file.thumbnail = {1};
  const CreateMaterialAction action = MakeCreateMaterialAction(file);
  EXPECT_EQ(action.name, "Plain");
  EXPECT_TRUE(action.credit.empty());
  EXPECT_FALSE(action.texture.has_value());
  EXPECT_EQ(action.color, (model::Color{1, 1, 1, 1}));
  EXPECT_EQ(action.roughness, 0.7);
  EXPECT_EQ(action.maps, MaterialMapImages{});
}

TEST(MaterialFileActionTest, SketchUpNamesThatAreNotUtf8ImportCreateAndExport) {
  const auto folder = std::filesystem::temp_directory_path() / ("material-action-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The name holds a reference to a lone surrogate and the byte 0xFF, neither of which can stand
  // in UTF-8. Each turns into one U+FFFD, which gives the two characters expected below. The
  // material element is left open and the texture element names no file, yet the import must
  // succeed.
  const std::string document = "<material name=\"&#xD800;\xFF\"><texture/>";
  // 0xC0 cannot occur in UTF-8 and U+DFFF is a surrogate; the text between them has to survive
  // with its spaces.
  const std::string properties = "<creator>\xC0 Ann &#xDFFF;</creator>";
  const std::vector<zip::Entry> entries{{"document.xml", {document.begin(), document.end()}},
                                        {"documentProperties.xml", {properties.begin(), properties.end()}},
                                        {"ref/\xC3\xA9.png", kTextureBytes}};
  const auto archive = zip::WriteArchive(entries);
  ASSERT_TRUE(archive.has_value()) << archive.error();
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the import opens it.
  std::ofstream(folder / "odd.skm", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));

  const auto imported = materialfile::ImportMaterialFile(folder / "odd.skm");
  ASSERT_TRUE(imported.has_value()) << imported.error();
  EXPECT_EQ(imported->name, "\ufffd\ufffd");
  model::Model target = EmptyModel();
  const auto created = CreateMaterial(target, MakeCreateMaterialAction(*imported));
  ASSERT_TRUE(created.has_value()) << created.error().message;
  EXPECT_EQ(materialfile::GetMaterialCredit(*created).authors, std::vector<std::string>{"\ufffd Ann \ufffd"});

  // By now the name is valid UTF-8, so a second trip must keep the replacement characters as they
  // are.
  ASSERT_TRUE(materialfile::ExportMaterialFile(*created, folder / "odd.qvmat").has_value());
  const auto exported = materialfile::ImportMaterialFile(folder / "odd.qvmat");
  ASSERT_TRUE(exported.has_value()) << exported.error();
  EXPECT_EQ(exported->name, "\ufffd\ufffd");
  EXPECT_EQ(exported->credit.authors, std::vector<std::string>{"\ufffd Ann \ufffd"});
  EXPECT_EQ(exported->image->data, kTextureBytes);
  std::filesystem::remove_all(folder);
}

TEST(MaterialFileActionTest, FileReadsAndWritesGoByPathAndARemovedMaterialIsNotExported) {
  const auto folder = std::filesystem::temp_directory_path() / ("material-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  model::ModelBuilder builder;
  const model::Material plain = builder.AddMaterial("Plain", {0.2f, 0.4f, 0.6f, 1});
  const model::Material credited = builder.AddMaterial("Credited", {1, 1, 1, 1});
  const materialfile::Credit credit{
      .source = "Studio", .url = "https://studio", .authors = {}, .license = "CC0", .license_url = "https://cc0"};
  ASSERT_TRUE(builder.SetMaterialPluginData(credited, "@credit", materialfile::CreditToJsonText(credit)).has_value());
  auto model = builder.Build();
  ASSERT_TRUE(model.has_value());

  EXPECT_FALSE(DescribeMaterialCredit(plain).has_value());
  const std::optional<MaterialCreditLine> line = DescribeMaterialCredit(credited);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->text, materialfile::FormatCredit(credit));
  EXPECT_EQ(line->url, "https://studio");
  EXPECT_EQ(line->license, "CC0");
  EXPECT_EQ(line->license_url, "https://cc0");

  ASSERT_TRUE(ExportMaterialToFile(plain, folder / "plain.qvmat").has_value());
  const auto read = ReadMaterialFileAction(folder / "plain.qvmat");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->name, "Plain");
  // The floats are compared exactly, so the file has to carry them without rounding them to other
  // values.
  EXPECT_EQ(read->color, (model::Color{0.2f, 0.4f, 0.6f, 1}));
  const auto missing = ReadMaterialFileAction(folder / "missing.qvmat");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("missing.qvmat"), std::string::npos) << missing.error();

  // The handle outlives its material here. The same handle was exported while the material was
  // alive, so the refusal comes from the deletion, and it must leave no file behind.
  ASSERT_TRUE(DeleteMaterial(*model, plain).has_value());
  const auto refused = ExportMaterialToFile(plain, folder / "gone.qvmat");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "The material was removed before it could be exported.");
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.qvmat"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace application
