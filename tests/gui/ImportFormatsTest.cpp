/*
 * Pins the table of import formats: which row a path finds, what each row asks and starts from,
 * and the filter text the file dialog gets from it. The tests share no state. A format added,
 * removed or moved in the table needs the same change in the expected rows and in the filter text
 * here.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "application/imports/ImportFormats.h"
#include "gui/ImportFormats.h"

namespace gui {
namespace {

TEST(ImportFormats, FindsTheRowByTheFileNamesLastExtension) {
  struct Case {
    const char* path;
    std::optional<std::string> id;
  };
  // Case is ignored and only the last extension counts, so "model.skp.bak" finds nothing. A dot in
  // a folder name is no extension, as "a.b/README" shows, and both .gltf and .glb lead to the one
  // "gltf" row.
  for (const Case& c : {Case{"Model.SKP", "skp"}, Case{"model.skp", "skp"}, Case{"/files/a.b/model.Skp", "skp"},
                        Case{"model.skp.bak", std::nullopt}, Case{"scene.GLB", "gltf"}, Case{"scene.gltf", "gltf"},
                        Case{"part.stl", "stl"}, Case{"README", std::nullopt}, Case{"model.", std::nullopt},
                        Case{"house.qrvl", std::nullopt}, Case{"a.b/README", std::nullopt}, Case{"room.DAE", "dae"}}) {
    const std::optional<application::ImportFormat> format = application::FindImportFormat(c.path);
    // Reducing the format to an optional id lets one comparison cover both a wrong row and a
    // missing one.
    EXPECT_EQ(format ? std::optional(format->id) : std::nullopt, c.id) << c.path;
  }
}

TEST(ImportFormats, WhatEachFormatAsksAndStartsFrom) {
  struct Row {
    std::string id;
    std::string label;
    bool asks_units;
    bool asks_up_axis;
    int32_t units;
    int32_t up_axis;
  };
  // Rows are compared by position, so the order of the table is part of what is checked. The two
  // numbers that end each row are the starting units and up axis.
  const std::vector<Row> expected = {{"skp", "SketchUp", false, false, 2, 1}, {"stl", "STL", true, true, 0, 1},
                                     {"obj", "OBJ", true, true, 2, 0},        {"ply", "PLY", true, true, 2, 1},
                                     {"3ds", "3DS", true, false, 3, 1},       {"gltf", "glTF", false, false, 2, 1},
                                     {"fbx", "FBX", false, false, 2, 1},      {"dae", "COLLADA", true, false, 2, 1}};
  const std::vector<application::ImportFormat> formats = application::ImportFormats();
  // Stops the test on a different count, since the loop indexes `expected` by the rows of
  // `formats`.
  ASSERT_EQ(formats.size(), expected.size());
  for (size_t row = 0; row < formats.size(); ++row) {
    const application::ImportFormat& format = formats[row];
    EXPECT_EQ(format.id, expected[row].id);
    EXPECT_EQ(format.label, expected[row].label);
    EXPECT_EQ(format.asks_units, expected[row].asks_units) << format.id;
    EXPECT_EQ(format.asks_up_axis, expected[row].asks_up_axis) << format.id;
    // The stored flag and the method have to agree for every format, whichever of the two a caller
    // asks.
    EXPECT_EQ(format.asks_mesh_options, format.AsksImportOptions()) << format.id;
    EXPECT_EQ(format.import_options.units, expected[row].units) << format.id;
    EXPECT_EQ(format.import_options.up_axis, expected[row].up_axis) << format.id;
    EXPECT_FALSE(format.import_options.merge_coplanar_faces);
    // The starting angle is the same for all formats, so it has no column in the table above.
    EXPECT_DOUBLE_EQ(format.import_options.soften_angle, 25.0 * std::numbers::pi / 180.0);
  }
}

TEST(ImportFormats, TheDialogFilterListsEveryExtensionThenEachFormat) {
  // The first group joins the extensions of all formats in table order; then each format follows
  // under its label. A format with two extensions keeps both inside its own braces, as glTF does.
  EXPECT_EQ(ImportDialogFilter(),
            "Models{.skp,.stl,.obj,.ply,.3ds,.gltf,.glb,.fbx,.dae},SketchUp{.skp},STL{.stl},OBJ{.obj},PLY{.ply},"
            "3DS{.3ds},glTF{.gltf,.glb},FBX{.fbx},COLLADA{.dae}");
  // No extensions give an empty text, without a stray dot or comma.
  EXPECT_EQ(JoinFileExtensions({}), "");
  const std::vector<std::string> two{"gltf", "glb"};
  // The names are stored without a dot; joining puts one before each and a comma only between
  // them.
  EXPECT_EQ(JoinFileExtensions(two), ".gltf,.glb");
}

}  // namespace
}  // namespace gui
