// Importing files the tests write into temporary folders, recognising model materials, and exporting them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ArchiveBuilder.h"
#include "TemporaryFolder.h"
#include "foundation/files/WholeFile.h"
#include "interchange/materialfile/MaterialFileIo.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "model/ModelBuilder.h"

namespace materialfile::test {
namespace {

namespace fs = std::filesystem;

// Runs materials through import, matching and export and compares the resulting records and error
// texts. MaterialArchive and SkmArchive make input bytes in memory, which the import tests write
// into a TemporaryFolder under chosen file names. BuildMaterial supplies the matching and export
// tests with a material, and MaterialModel keeps it together with the model it belongs to, since a
// material outliving its model is refused on export. The round-trip test joins both halves: it
// exports a built material, imports that file and compares the two records.
const std::vector<uint8_t> kGif{'G', 'I', 'F', '8', 3};

std::vector<uint8_t> MaterialArchive(std::string_view name) {
  MaterialFile file;
  file.name = name;
  return *WriteMaterialFile(file);
}

// The archive holds document.xml and nothing else. With a bare material tag the document gives no
// name, so an imported name can only have come from the file's stem.
std::vector<uint8_t> SkmArchive(std::string_view material_tag) {
  return Zip({{"document.xml", Bytes(material_tag)}});
}

TEST(MaterialImportTest, ExtensionChoosesTheReaderAndTheStemNamesUnnamedMaterials) {
  const TemporaryFolder folder;
  const auto skm = SkmArchive("<material/>");
  const auto qvmat = MaterialArchive("Walnut");
  const struct {
    std::string file_name;
    std::vector<uint8_t> bytes;
    std::string name;
  } cases[] = {
      {"Oak.SKM", skm, "Oak"},      {"Oak Veneer.skm", skm, "Oak Veneer"}, {"oak.qvmat", qvmat, "Walnut"},
      {"oak.zip", qvmat, "Walnut"}, {"noextension", qvmat, "Walnut"},
  };
  // Oak.SKM shows that the extension is matched without regard to case, and Oak Veneer that a stem
  // keeps its space. The other three rows reach the material file reader, even with .zip or no
  // extension, and there the stored name Walnut wins over the stem.
  for (const auto& [file_name, bytes, name] : cases) {
    const auto imported = ImportMaterialFile(folder.Write(file_name, bytes));
    ASSERT_TRUE(imported.has_value()) << file_name << ": " << imported.error();
    EXPECT_EQ(imported->name, name) << file_name;
  }
  // A .qvmat holding a SketchUp material goes to the material file reader, which refuses it.
  EXPECT_EQ(ImportMaterialFile(folder.Write("b.qvmat", skm)).error(),
            "Could not read b.qvmat: This isn't a Quarvel material file: it has no material.json");
  EXPECT_EQ(ImportMaterialFile(folder.Write("c.skm", qvmat)).error(),
            "Could not read c.skm: This isn't a SketchUp material: it has no document.xml");
}

TEST(MaterialImportTest, FilesThatCannotBeReadWholeAreRefused) {
  const TemporaryFolder folder;
  fs::create_directories(folder.path() / "sub");
  const fs::path empty = folder.Write("a.qvmat", {});
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // an importer that simply opened the path would hang this test instead of failing it.
  ASSERT_EQ(mkfifo((folder.path() / "pipe.qvmat").c_str(), 0600), 0);
  fs::create_directories(folder.path() / "folder.qvmat");
  // Writing one byte and then stretching the file puts its size exactly one byte over the limit
  // without building a buffer that large in the test.
  fs::resize_file(folder.Write("huge.qvmat", {1}), kMaxImportBytes + 1);
  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {empty, "a.qvmat is empty or larger than 64 MB."},
      {folder.path() / "huge.qvmat", "huge.qvmat is empty or larger than 64 MB."},
      {folder.path() / "missing.qvmat", "Could not open missing.qvmat."},
      {folder.path() / "pipe.qvmat", "Could not open pipe.qvmat."},
      {folder.path() / "folder.qvmat", "Could not open folder.qvmat."},
  };
  for (const auto& [path, message] : cases) {
    const auto imported = ImportMaterialFile(path);
    ASSERT_FALSE(imported.has_value()) << path;
    EXPECT_EQ(imported.error(), message);
  }
}

struct MaterialModel {
  model::Model model;
  model::Material material;
};

// The finish and maps are the same for every caller: metallic 0.25, roughness 0.5, a PNG in map
// slot 2 and a GIF in slot 3. The export test relies on these values. Checks here are EXPECT
// because gtest's ASSERT macros return without a value and so can't be used in a function that
// returns one.
MaterialModel BuildMaterial(std::string name, model::Color color, std::optional<model::ImageTexture> texture,
                            std::optional<std::string> credit = std::nullopt) {
  model::ModelBuilder builder;
  const model::Material material = builder.AddMaterial(std::move(name), color, std::move(texture));
  EXPECT_TRUE(builder.SetMaterialFinish(material, 0.25, 0.5).has_value());
  EXPECT_TRUE(builder.SetMaterialMap(material, 2, kPng).has_value());
  EXPECT_TRUE(builder.SetMaterialMap(material, 3, kGif).has_value());
  if (credit) {
    EXPECT_TRUE(builder.SetMaterialPluginData(material, "@credit", *credit).has_value());
  }
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  return {std::move(*built), material};
}

TEST(MaterialMatchTest, NameColourAndTextureDecide) {
  const MaterialModel built = BuildMaterial("Oak", {0.5f, 0.25f, 0, 1}, model::ImageTexture{kJpeg, 1.0, 2.0});
  MaterialFile file;
  file.name = "Oak";
  file.color = {0.5f, 0.25f, 0, 1};
  file.image = Image{.file = "x.jpg", .data = kJpeg, .width = 1.0, .height = 2.0};
  file.roughness = 0.1;  // finish, maps and credit are not compared
  // Each change is applied to a copy, so every row differs from the matching record in one respect
  // and the rows don't affect one another.
  const auto with = [&file](auto change) {
    MaterialFile changed = file;
    change(changed);
    return changed;
  };
  // Sizes are compared with a small tolerance: 1e-10 on the width and 4e-10 on the height still
  // match, while 1e-6 does not. Names are case-sensitive, and a colour channel one float step
  // above 0.25 (about 3e-8) already differs.
  const struct {
    MaterialFile file;
    bool matches;
  } cases[] = {
      {file, true},
      {with([](MaterialFile& f) { f.image->width += 1e-10; }), true},
      {with([](MaterialFile& f) { f.image->height += 2e-10 * 2; }), true},
      {with([](MaterialFile& f) { f.image->width += 1e-6; }), false},
      {with([](MaterialFile& f) { f.name = "oak"; }), false},
      {with([](MaterialFile& f) { f.color[1] = std::nextafter(0.25f, 1.0f); }), false},
      {with([](MaterialFile& f) { f.image->data.back() = 9; }), false},
      {with([](MaterialFile& f) { f.image.reset(); }), false},
  };
  for (const auto& [candidate, matches] : cases) EXPECT_EQ(MaterialMatchesFile(built.material, candidate), matches);

  // Without a texture on either side the two match; with a texture only in the file they don't.
  // The last row above covers the opposite case, a texture only in the model.
  const MaterialModel plain = BuildMaterial("Oak", {0.5f, 0.25f, 0, 1}, std::nullopt);
  EXPECT_TRUE(MaterialMatchesFile(plain.material, with([](MaterialFile& f) { f.image.reset(); })));
  EXPECT_FALSE(MaterialMatchesFile(plain.material, file));
}

TEST(MaterialExportTest, RecordCarriesNameFinishTextureMapsAndCredit) {
  const Credit credit{.source = "Studio", .authors = {"Ann"}};
  const struct {
    std::string name;
    std::vector<uint8_t> texture;
    std::string expected_name;
    std::string image_name;
  } cases[] = {
      {"", kJpeg, "Material", "image.jpg"}, {"Pine", kPng, "Pine", "image.png"}, {"Gif", kGif, "Gif", "image.jpg"}};
  // An empty model name is exported as Material. The image name depends on the bytes: PNG data
  // gets .png, and the GIF falls to .jpg like the JPEG, with its data carried over unchanged.
  for (const auto& [name, texture, expected_name, image_name] : cases) {
    const MaterialModel built =
        BuildMaterial(name, {0, 0, 1, 0.5f}, model::ImageTexture{texture, 0.5, 0.75}, CreditToJsonText(credit));
    const MaterialFile file = MaterialFileFromMaterial(built.material);
    EXPECT_EQ(file.name, expected_name);
    ASSERT_TRUE(file.image.has_value());
    EXPECT_EQ(file.image->file, image_name);
    EXPECT_EQ(file.image->data, texture);
    EXPECT_EQ(file.image->width, 0.5);
    EXPECT_EQ(file.color, (std::array<float, 4>{0, 0, 1, 0.5f}));
    EXPECT_EQ(file.metallic, 0.25);
    EXPECT_EQ(file.roughness, 0.5);
    // Slot 0 was never set and stays empty, while slots 2 and 3 come out under the names normal
    // and opacity, so the slot number decides the file name's stem.
    EXPECT_FALSE(file.maps[0].has_value());
    EXPECT_EQ(file.maps[2], (Map{.file = "normal.png", .data = kPng}));
    EXPECT_EQ(file.maps[3], (Map{.file = "opacity.jpg", .data = kGif}));
    EXPECT_EQ(file.credit, credit);
    EXPECT_TRUE(file.id.empty() && file.category.empty() && file.tags.empty() && file.thumbnail.empty());
  }
}

TEST(MaterialExportTest, ExportedFileImportsBackAndBadCreditIsLeftOut) {
  const TemporaryFolder folder;
  const MaterialModel built = BuildMaterial("Birch", {1, 1, 1, 1}, std::nullopt, "not json");
  EXPECT_TRUE(GetMaterialCredit(built.material).IsEmpty());
  const fs::path path = folder.path() / "birch.qvmat";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the export has to replace it.
  std::ofstream(path) << "old content";
  ASSERT_TRUE(ExportMaterialFile(built.material, path).has_value());
  const auto imported = ImportMaterialFile(path);
  ASSERT_TRUE(imported.has_value()) << imported.error();
  // Comparing whole records means that a field added to MaterialFile and its comparison must
  // survive both writing and reading for this to hold. The material has a name of its own, so the
  // stem birch plays no part.
  EXPECT_EQ(*imported, MaterialFileFromMaterial(built.material));
  EXPECT_TRUE(imported->credit.IsEmpty());
  EXPECT_EQ(ReadFileToString(path).find("credit"), std::string::npos);
}

TEST(MaterialExportTest, FailedExportNamesTheFileAndKeepsWhatWasThere) {
  const TemporaryFolder folder;
  const MaterialModel built = BuildMaterial("Birch", {1, 1, 1, 1}, std::nullopt);
  EXPECT_EQ(ExportMaterialFile(built.material, folder.path() / "gone" / "b.qvmat").error(), "Could not write b.qvmat.");
  // A folder where the file should go can't be replaced; it stays with its content.
  fs::create_directories(folder.path() / "taken.qvmat" / "inside");
  EXPECT_EQ(ExportMaterialFile(built.material, folder.path() / "taken.qvmat").error(), "Could not write taken.qvmat.");
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken.qvmat" / "inside"));
  // The single entry is taken.qvmat. The count therefore also shows that the first export didn't
  // create the missing folder gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST(MaterialExportTest, RemovedMaterialIsRefused) {
  MaterialModel built = BuildMaterial("Birch", {1, 1, 1, 1}, std::nullopt);
  // The copy is taken before the assignment below replaces the model it came from. Afterwards
  // built.material belongs to the new model, and only stale still refers to the old one.
  const model::Material stale = built.material;
  built = BuildMaterial("Other", {1, 1, 1, 1}, std::nullopt);
  EXPECT_EQ(ExportMaterialFile(stale, "unused.qvmat").error(), "The material was removed before it could be exported.");
}

}  // namespace
}  // namespace materialfile::test
