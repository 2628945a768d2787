// The walk of an older file: version, anchor and slot-base candidates, the trials, the transfer into the parsed
// document, the scenes with the scanner behind them, and hostile files.
#include <gtest/gtest.h>

#include <algorithm>

#include "assembly/detail/Assembly.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "legacy/detail/LegacyPrologue.h"
#include "legacy/detail/WalkLegacyArchive.h"
#include "openskp/ParseError.h"
#include "writer/LegacyWriter.h"
#include "writer/Pieces.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::legacy::ArchiveWriter;
using skpwriter::legacy::Document;
using skpwriter::legacy::ModelWriter;

// The walk's failure text and the text of its cause.
std::pair<std::string, std::string> FailureOf(const Bytes& file) {
  try {
    walk_legacy_archive(file, {});
  } catch (const SkpParseError& error) {
    std::string cause;
    try {
      if (error.cause) std::rethrow_exception(error.cause);
    } catch (const std::exception& inner) {
      cause = inner.what();
    }
    return {error.what(), cause};
  }
  return {"parsed", ""};
}

// A document of two layers and the given roots; materials as given. `roof`, when given, learns the hidden layer's id
// as the file is written.
Document Basic(std::function<std::vector<uint64_t>(ModelWriter&)> materials,
               std::function<uint32_t(ModelWriter&)> roots = nullptr, uint64_t* roof = nullptr) {
  Document document;
  document.materials = std::move(materials);
  document.layers = [roof](ModelWriter& m) {
    const uint64_t walls = m.Layer("Walls", {1, 2, 3}, false);
    const uint64_t hidden = m.Layer("Roof", {4, 5, 6}, true);
    if (roof != nullptr) *roof = hidden;
    return std::vector<uint64_t>{walls, hidden};
  };
  document.roots = std::move(roots);
  return document;
}

// One material, two layers and a definition whose edge uses name their loop, which only the right slot base reads.
Document WithDefinition(size_t anchor_layer) {
  Document document = Basic([](ModelWriter& m) { return std::vector<uint64_t>{m.Material("A", {1, 2, 3, 255}, 0)}; });
  document.anchor_layer = anchor_layer;
  document.definitions = [](ModelWriter& m) {
    m.Definition("Box", 0x60, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0);
      return 1u;
    });
    return 1u;
  };
  return document;
}

TEST(LegacyWalk, TheHouseAtEveryVersionWhereALayoutSwitches) {
  for (const int32_t version : {3, 4, 5, 6, 7, 14, 16, 17, 19, 20}) {
    SCOPED_TRACE(version);
    const Bytes file = skpwriter::legacy::LegacyHouseFile(version, true);
    std::vector<std::string> log;
    std::vector<std::tuple<ParseStage, size_t, size_t>> progress;
    ParseOptions options;
    options.log_callback = [&](LogLevel, std::string_view text) { log.emplace_back(text); };
    options.progress_callback = [&](ParseStage stage, size_t done, size_t total) {
      progress.emplace_back(stage, done, total);
    };
    const RawParsed parsed = walk_legacy_archive(file, options);
    EXPECT_EQ(parsed.version, "{" + std::to_string(version) + ".0.1}");
    EXPECT_EQ(parsed.layer_order, (std::vector<std::string>{"Walls", "Roof", "Layer0"}));
    EXPECT_EQ(parsed.layer_hidden.at("Roof"), true);
    EXPECT_EQ(parsed.layer_colors.at("Walls"), (Rgb8{200, 180, 150}));
    EXPECT_EQ(parsed.layer_colors.at("Layer0"), (Rgb8{136, 136, 136}));
    ASSERT_EQ(parsed.materials_by_name.size(), 2u);
    const RawMaterial& brick = *parsed.materials_by_name.at("Brick");
    ASSERT_TRUE(brick.texture);
    EXPECT_EQ(brick.texture->file_name, "brick.png");
    EXPECT_EQ(brick.texture->x_scale, 24);
    EXPECT_EQ(brick.texture->data, skpwriter::BrickPng());
    EXPECT_EQ(brick.red, 160);
    EXPECT_DOUBLE_EQ(parsed.materials_by_name.at("Glass")->opacity, 0.6);
    ASSERT_EQ(parsed.definitions.size(), 3u);
    size_t groups = 0;
    for (const auto& [id, definition] : parsed.definitions) {
      groups += definition.is_group;
      EXPECT_EQ(definition.contents.faces.size(), 1u) << definition.name;
      EXPECT_EQ(definition.is_group, definition.name == "Shed");
      EXPECT_EQ(definition.kind_is_2, definition.name == "Picture");
    }
    EXPECT_EQ(groups, 1u);
    const GeometryBuilder& root = parsed.root.contents;
    EXPECT_EQ(root.faces.size(), 3u);
    EXPECT_EQ(root.edges.size(), 12u);
    EXPECT_EQ(root.vertices.size(), 12u);
    ASSERT_EQ(root.instances.size(), 5u);
    EXPECT_EQ(root.instances[0].name, "");
    EXPECT_EQ(root.instances[1].name, version >= 5 ? "Window" : "");
    EXPECT_EQ(root.instances[1].attributes.at("dynamic_attributes").at("panes").int_value, 4);
    EXPECT_EQ(root.instances[1].dynamic_attributes.at("panes"), "4");
    EXPECT_EQ(root.instances[4].transform.size(), 12u);
    ASSERT_EQ(root.texts.size(), 1u);
    EXPECT_EQ(root.texts[0].label, "Front door");
    EXPECT_EQ(root.texts[0].anchor_point, (Vec3{100, 0, 60}));
    EXPECT_EQ(root.texts[0].text_point, (Vec3{130, -40, 110}));
    ASSERT_EQ(root.dimensions.size(), 1u);
    EXPECT_EQ(root.dimensions[0].end, (Vec3{200, 0, 0}));
    EXPECT_EQ(root.dimensions[0].vector_b, (Vec3{0, 0, 1}));
    EXPECT_EQ(root.dimensions[0].offset_vector, (Vec3{0, 20, 0}));
    size_t textured = 0;
    for (const auto& [id, face] : root.faces) {
      EXPECT_EQ(face.loops.size(), 1u);
      EXPECT_EQ(face.loops[0].size(), 4u);
      EXPECT_EQ(parsed.material_names.at(*face.front_material_id), "Brick");
      textured += face.front_texture_matrix.has_value();
    }
    EXPECT_EQ(textured, version >= 4 ? 1u : 0u);  // before version 4 the container reference holds the material
    ASSERT_EQ(parsed.pages.size(), 2u);
    EXPECT_EQ(parsed.pages[0].name, "Front");
    EXPECT_EQ(parsed.pages[0].camera.eye, (std::array<double, 3>{100, -420, 160}));
    EXPECT_EQ(parsed.pages[0].camera.fov, 40);
    ASSERT_EQ(parsed.pages[0].hidden_layer_ids.size(), 1u);
    EXPECT_EQ(parsed.layers.at(static_cast<int64_t>(parsed.pages[0].hidden_layer_ids[0])), "Roof");
    EXPECT_EQ(parsed.unreadable_item_count, 0u);
    EXPECT_EQ(log.front(), "Parsing legacy archive container (" + std::to_string(file.size()) + " bytes)");
    EXPECT_EQ(log.back(), "Parse complete: 3 defs");
    EXPECT_EQ(progress, (std::vector<std::tuple<ParseStage, size_t, size_t>>{{ParseStage::legacy_defs, 3, 3}}));
  }
}

// Assembled as it reads them, the walk leaves the definitions just as the assembly makes them from its raw ones.
TEST(LegacyWalk, DefinitionsAssembledWhileReadAreTheRawOnesAssembled) {
  const std::vector<std::pair<std::string, Bytes>> files{
      {"house 5", skpwriter::legacy::LegacyHouseFile(5, true)},
      {"house 20", skpwriter::legacy::LegacyHouseFile(20, true)},
      {"patches", skpwriter::legacy::LegacyLargeModelFile(3, 2)},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    RawParsed raw = walk_legacy_archive(file, {});
    const RawParsed assembled = walk_legacy_archive(file, {}, /*assembled=*/true);
    EXPECT_TRUE(assembled.definitions.empty());
    ASSERT_EQ(assembled.assembled_definitions.size(), raw.definitions.size());
    ASSERT_FALSE(raw.definitions.empty());
    for (auto& [id, definition] : raw.definitions) {
      SCOPED_TRACE(definition.name);
      AssemblyLog log;
      const SkpDefinition expected = resolve_and_assemble_definition(raw, std::move(definition), id, log);
      ASSERT_TRUE(assembled.assembled_definitions.contains(id));
      EXPECT_EQ(assembled.assembled_definitions.at(id), expected);
      EXPECT_FALSE(expected.faces.empty());
    }
    EXPECT_EQ(assembled.root.contents, raw.root.contents);
  }
}

TEST(LegacyWalk, VersionAndAnchor) {
  EXPECT_EQ(legacy_major_version(skpwriter::Header("{8.5.12}")), 8);
  EXPECT_THROW(legacy_major_version(skpwriter::Header("8.5")), std::invalid_argument);
  EXPECT_THROW(legacy_major_version(skpwriter::Header("{99999999999.0}")), std::out_of_range);

  Bytes materials = {0, 0, 0, 0, 0xA0, 0x86, 0x01, 0x00, 0xFF, 0xFF, 1, 0, 9, 0};
  for (const char c : std::string_view("CMaterial")) materials.push_back(static_cast<uint8_t>(c));
  materials.push_back(0);
  EXPECT_EQ(find_legacy_anchor(materials, 16).material_count, 100'000u);
  EXPECT_EQ(find_legacy_anchor(materials, 16).position, 8u);
  materials[6] = 0x02;  // 100,001 and more
  EXPECT_EQ(FailureOf(skpwriter::Concat({skpwriter::Header("{16.0.1}"), materials})).second,
            "implausible material count");

  Bytes layers(1000, 0);
  for (const uint8_t b : Bytes{0xFF, 0xFF, 0, 0, 6, 0, 'C', 'L', 'a', 'y', 'e', 'r', 0}) layers.push_back(b);
  EXPECT_EQ(find_legacy_anchor(layers, 17).position, 991u);
  EXPECT_EQ(find_legacy_anchor(layers, 16).position, 992u);
  EXPECT_TRUE(find_legacy_anchor(layers, 16).from_layers);
  EXPECT_EQ(FailureOf(skpwriter::Header("{16.0.1}")).second, "no CMaterial or CLayer class record found");
}

TEST(LegacyWalk, SlotBaseCandidates) {
  // Two materials: the second's class reference names the base.
  const Bytes two = skpwriter::legacy::LegacyFile(
      16, 0x12, Basic([](ModelWriter& m) {
        return std::vector<uint64_t>{m.Material("A", {1, 2, 3, 255}, 0), m.Material("B", {1, 2, 3, 255}, 0)};
      }));
  const int32_t version = legacy_major_version(two);
  const LegacyAnchor anchor = find_legacy_anchor(two, version);
  EXPECT_EQ(anchor.material_count, 2u);
  EXPECT_EQ(slot_base_candidates(two, anchor, version), (std::vector<uint64_t>{0x12}));

  // One material: the layers read under the provisional base and the definition anchor give one candidate each,
  // the right one first when the anchor names the first layer, last when it names the last.
  for (const size_t anchor_layer : {0u, 1u}) {
    SCOPED_TRACE(anchor_layer);
    const Bytes one = skpwriter::legacy::LegacyFile(16, 0x30, WithDefinition(anchor_layer));
    const LegacyAnchor probe = find_legacy_anchor(one, 16);
    const std::vector<uint64_t> candidates = slot_base_candidates(one, probe, 16);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[anchor_layer], 0x30u);
    const RawParsed parsed = walk_legacy_archive(one, {});
    EXPECT_EQ(parsed.layers.begin()->first, 0x30 + 3);  // material class, material, layer class, then the layer
    ASSERT_EQ(parsed.definitions.size(), 1u);
    EXPECT_EQ(parsed.definitions.begin()->second.contents.faces.size(), 1u);
  }
  // No material: the anchor is in front of the layer declaration.
  const Bytes none = skpwriter::legacy::LegacyFile(17, 0x40, Basic(nullptr));
  const LegacyAnchor layers = find_legacy_anchor(none, 17);
  EXPECT_TRUE(layers.from_layers);
  EXPECT_EQ(walk_legacy_archive(none, {}).layers.begin()->first, 0x41);
}

TEST(LegacyWalk, TheFurthestFailingTrialIsReported) {
  const Bytes file = skpwriter::legacy::LegacyFile(16, 0x30, WithDefinition(0));
  const LegacyAnchor anchor = find_legacy_anchor(file, 16);
  const std::vector<uint64_t> wrong_then_right = {0x2F, 0x30};
  EXPECT_EQ(try_slot_bases(file, anchor, 16, wrong_then_right, kMinTrialBudget).archive.slot_base, 0x30u);
  // Cut in the root count: the wrong base fails in the definition, the right one at the end; the latter is reported.
  const Bytes cut(file.begin(), file.end() - 2);
  const auto failure = [&](std::span<const uint64_t> candidates, uint64_t budget) {
    try {
      try_slot_bases(cut, anchor, 16, candidates, budget);
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
    return std::string("read");
  };
  EXPECT_EQ(failure(wrong_then_right, kMinTrialBudget), "binary read exceeds buffer");
  EXPECT_EQ(failure(std::vector<uint64_t>{0x30, 0x2F}, kMinTrialBudget), "binary read exceeds buffer");
  EXPECT_EQ(failure({}, kMinTrialBudget), "no viable slot base candidate");
  // Once the trials together have read the budget, no further candidate is tried.
  EXPECT_EQ(failure(wrong_then_right, 1), "class ref points to object");  // the wrong base's failure
  EXPECT_THROW(try_slot_bases(file, anchor, 16, wrong_then_right, 1), std::runtime_error);
}

TEST(LegacyWalk, TransferOfMaterials) {
  const Bytes png = {0x89, 'P', 'N', 'G', 1, 2};
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  const Bytes file = skpwriter::legacy::LegacyFile(
      5, 3, Basic([&](ModelWriter& m) {
        return std::vector<uint64_t>{
            m.Material("Brick", {1, 2, 3, 255}, 0.25, skpwriter::legacy::Texture{"", 1, 2, png}),
            m.Material("Stone", {1, 2, 3, 255}, -0.5, skpwriter::legacy::Texture{"", 1, 2, jpeg}),
            m.Material("Tile", {1, 2, 3, 255}, 1.5, skpwriter::legacy::Texture{"", 1, 2, {0x89, 'P', 'N'}}),
            m.Material("Brick", {9, 9, 9, 255}, 0)};
      }));
  const RawParsed parsed = walk_legacy_archive(file, {});
  EXPECT_EQ(parsed.materials_by_name.at("Brick")->texture->file_name, "Brick.png");
  EXPECT_DOUBLE_EQ(parsed.materials_by_name.at("Brick")->opacity, 0.75);
  EXPECT_EQ(parsed.materials_by_name.at("Stone")->texture->file_name, "Stone.jpg");
  EXPECT_EQ(parsed.materials_by_name.at("Stone")->opacity, 1.0);
  EXPECT_EQ(parsed.materials_by_name.at("Tile")->texture->file_name, "Tile.jpg");
  EXPECT_EQ(parsed.materials_by_name.at("Tile")->opacity, 0.0);
  // The second Brick keeps its own colour under a key of its own; each slot maps to its own material.
  ASSERT_EQ(parsed.material_names.size(), 4u);
  std::vector<int32_t> reds;
  for (const auto& [slot, key] : parsed.material_names) {
    const RawMaterial& material = *parsed.materials_by_name.at(key);
    reds.push_back(material.red);
    if (material.red == 9) {
      EXPECT_EQ(material.name, "Brick");
    }
  }
  EXPECT_EQ(reds, (std::vector<int32_t>{1, 1, 1, 9}));
}

TEST(LegacyWalk, TransferOfLayers) {
  Document document = Basic(nullptr);
  document.layers = [](ModelWriter& m) {
    return std::vector<uint64_t>{m.Layer("Layer0", {10, 20, 30}, false), m.Layer("Walls", {1, 1, 1}, false),
                                 m.Layer("Walls", {2, 2, 2}, true)};
  };
  const RawParsed parsed = walk_legacy_archive(skpwriter::legacy::LegacyFile(16, 3, document), {});
  EXPECT_EQ(parsed.layer_order, (std::vector<std::string>{"Layer0", "Walls"}));
  EXPECT_EQ(parsed.layer_colors.at("Layer0"), (Rgb8{10, 20, 30}));
  EXPECT_EQ(parsed.layer_colors.at("Walls"), (Rgb8{2, 2, 2}));
  EXPECT_TRUE(parsed.layer_hidden.at("Walls"));
  EXPECT_EQ(parsed.layers.size(), 3u);
  EXPECT_TRUE(parsed.layer_attributes.empty());
}

TEST(LegacyWalk, UnreadableRootsShortenTheList) {
  // The fifth of eight roots can't be read: four are read, four counted as unread, and the walk goes on.
  Bytes long_name = {0xFF, 0xFF, 0, 0, 41, 0};
  long_name.resize(long_name.size() + 41, 'C');
  ArchiveWriter nested(16, 1000);
  for (int i = 0; i < 300; ++i) nested.Begin("CEdge");
  const struct {
    const char* name;
    Bytes fifth;
  } cases[] = {
      {"unknown class", {0xFF, 0xFF, 0, 0, 3, 0, 'C', 'Z', 'z'}},
      {"41-byte class name", long_name},
      {"objects nested 300 deep", nested.out()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto roots = [](ModelWriter& m) {
      for (int i = 0; i < 4; ++i) m.Quad({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0);
      return 8u;
    };
    const Bytes file = skpwriter::Concat({skpwriter::legacy::LegacyFile(16, 3, Basic(nullptr, roots)), c.fifth});
    const RawParsed parsed = walk_legacy_archive(file, {});
    EXPECT_EQ(parsed.root.contents.faces.size(), 4u);
    EXPECT_EQ(parsed.unreadable_item_count, 4u);
    EXPECT_TRUE(parsed.pages.empty());
  }
}

// The position of the first occurrence of `pattern`.
size_t Find(const Bytes& bytes, std::string_view pattern) {
  const auto found = std::ranges::search(bytes, pattern, {}, {}, [](char c) { return static_cast<uint8_t>(c); });
  return static_cast<size_t>(found.begin() - bytes.begin());
}

TEST(LegacyWalk, CountsAboveTheirCeilings) {
  const Bytes house = skpwriter::legacy::LegacyHouseFile(16);
  const size_t header = skpwriter::Header("{16.0.1}").size();
  const size_t layer_count = Find(house, "CLayer") - 6 - 4;
  const size_t scene_count = Find(house, "CViewPage") - 6 - 4;
  const auto patched = [&](size_t at, uint32_t value) {
    Bytes file = house;
    const Bytes le = skpwriter::Le32(value);
    std::copy(le.begin(), le.end(), file.begin() + static_cast<ptrdiff_t>(at));
    return file;
  };
  const auto counted = [](uint32_t definitions, uint32_t roots) {
    Document document = Basic(nullptr);
    document.definitions = [definitions](ModelWriter&) { return definitions; };
    document.roots = [roots](ModelWriter&) { return roots; };
    return skpwriter::legacy::LegacyFile(16, 3, document);
  };
  const struct {
    const char* name;
    Bytes file;
    std::string cause;
  } failures[] = {
      {"100,001 materials", patched(header, 100'001), "implausible material count"},
      {"2^32 - 1 materials", patched(header, 0xFFFF'FFFF), "implausible material count"},
      {"100,001 layers", patched(layer_count, 100'001), "invalid layer count"},
      {"2^32 - 1 layers", patched(layer_count, 0xFFFF'FFFF), "invalid layer count"},
      {"1,000,001 definitions", counted(1'000'001, 0), "invalid definition count"},
      {"2^32 - 1 definitions", counted(0xFFFF'FFFF, 0), "invalid definition count"},
      {"5,000,001 roots", counted(0, 5'000'001), "implausible root entity count"},
      {"2^32 - 1 roots", counted(0, 0xFFFF'FFFF), "implausible root entity count"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(FailureOf(f.file),
              (std::pair<std::string, std::string>{
                  "the older-format model data is damaged: " + f.cause + " | stage=legacy_walk", f.cause}));
  }
  // At the ceilings the counts are taken, and the data ends the lists.
  EXPECT_EQ(walk_legacy_archive(counted(0, 5'000'000), {}).unreadable_item_count, 5'000'000u);
  EXPECT_EQ(FailureOf(counted(1'000'000, 0)).second, "binary read exceeds buffer");
  // A scene count above its ceiling leaves the list to the scanner, which finds nothing of its form here.
  EXPECT_TRUE(walk_legacy_archive(patched(scene_count, 10'001), {}).pages.empty());
  EXPECT_TRUE(walk_legacy_archive(patched(scene_count, 0), {}).pages.empty());
}

TEST(LegacyWalk, ScenesFallBackToTheScanner) {
  // Scene records the list grammar refuses (their flags): the scanner finds both pages by their names, without
  // cameras, and the hidden layers of the first.
  uint64_t roof = 0;
  Document document = Basic(nullptr, nullptr, &roof);
  // A definition's thumbnail declares the camera class, which the scenes' cameras then refer to.
  document.definitions = [](ModelWriter& m) {
    m.Definition("Box", 0x60, [&](uint64_t) {
      m.Quad({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0);
      return 1u;
    });
    return 1u;
  };
  document.scenes = [&](ArchiveWriter& w) {
    skpwriter::legacy::WriteScenes(w,
                                   {{.name = "Front", .eye = {0, -9, 0}, .target = {}, .hidden_layers = {roof}},
                                    {.name = "Above", .eye = {0, 0, 9}, .target = {}}},
                                   13, true);
  };
  const RawParsed scanned = walk_legacy_archive(skpwriter::legacy::LegacyFile(16, 3, document), {});
  ASSERT_EQ(scanned.pages.size(), 2u);
  EXPECT_EQ(scanned.pages[0].name, "Front");
  EXPECT_FALSE(scanned.pages[0].camera.eye);
  EXPECT_EQ(scanned.pages[0].camera.fov, 35);
  EXPECT_EQ(scanned.pages[0].hidden_layer_ids, (std::vector<uint64_t>{roof}));
  EXPECT_EQ(scanned.pages[1].name, "Above");
  EXPECT_TRUE(scanned.pages[1].hidden_layer_ids.empty());

  // A list that fails after its records (a selected scene that is a class reference, a thumbnail longer than the
  // rest) is dropped whole; the scanner finds nothing of its own form there.
  const Bytes house = skpwriter::legacy::LegacyHouseFile(16);
  ASSERT_EQ(walk_legacy_archive(house, {}).pages.size(), 2u);
  Bytes selected = house;
  selected[selected.size() - 2] = 0x05;
  selected[selected.size() - 1] = 0x80;
  EXPECT_TRUE(walk_legacy_archive(selected, {}).pages.empty());
  Bytes back_reference = house;
  back_reference[back_reference.size() - 2] = 0x03;
  EXPECT_EQ(walk_legacy_archive(back_reference, {}).pages.size(), 2u);
  Bytes thumbnail = house;
  thumbnail[thumbnail.size() - 6] = 3;  // the last scene's thumbnail length
  EXPECT_TRUE(walk_legacy_archive(thumbnail, {}).pages.empty());
  // No scene list at all.
  EXPECT_TRUE(walk_legacy_archive(skpwriter::legacy::LegacyFile(16, 3, Basic(nullptr)), {}).pages.empty());
}

TEST(LegacyWalk, ABadHiddenLayerEntryCostsOnlyThatEntry) {
  uint64_t roof = 0;
  Document document = Basic(nullptr, nullptr, &roof);
  // A null entry, then one naming the first layer's class declaration rather than a layer.
  document.scenes = [&](ArchiveWriter& w) {
    skpwriter::legacy::WriteScenes(w,
                                   {{.name = "Front", .eye = {0, -9, 0}, .target = {}, .hidden_layers = {roof, 0, 3}},
                                    {.name = "Above", .eye = {0, 0, 9}, .target = {}, .hidden_layers = {roof}}});
  };
  const RawParsed parsed = walk_legacy_archive(skpwriter::legacy::LegacyFile(16, 3, document), {});
  ASSERT_EQ(parsed.pages.size(), 2u);
  EXPECT_EQ(parsed.pages[0].hidden_layer_ids, (std::vector<uint64_t>{roof}));
  EXPECT_EQ(parsed.pages[1].hidden_layer_ids, (std::vector<uint64_t>{roof}));
  EXPECT_EQ(parsed.unreadable_item_count, 2u);
}

TEST(LegacyWalk, HostileFilesFailOrOpenWithWhatCouldBeRead) {
  const Bytes house = skpwriter::legacy::LegacyHouseFile(16, true);
  // Cut anywhere: the walk fails with its one message or opens what it read, and what it opens converts.
  for (size_t size = 0; size < house.size(); size += 3) {
    SCOPED_TRACE(size);
    const Bytes cut(house.begin(), house.begin() + static_cast<ptrdiff_t>(size));
    try {
      const RawParsed parsed = walk_legacy_archive(cut, {});
      (void)parsed;
    } catch (const SkpParseError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("the older-format model data is damaged: ") &&
                  message.ends_with(" | stage=legacy_walk"))
          << message;
      EXPECT_EQ(error.stage, ParseStage::legacy_walk);
    }
  }
}

TEST(LegacyWalk, ADefinitionPlacingItselfIsRefusedByTheConversion) {
  Document document = Basic(nullptr);
  uint64_t self = 0;
  document.definitions = [&](ModelWriter& m) {
    self = m.Definition("Loop", 0x50, [&](uint64_t own_slot) {
      m.Quad({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, 0, 0);
      // The definition's slot exists once its body began: place it inside itself.
      m.Instance(false, "inner", own_slot, {1, 0, 0});
      return 2u;
    });
    return 1u;
  };
  document.roots = [&](ModelWriter& m) {
    m.Instance(false, "outer", self, {0, 0, 0});
    return 1u;
  };
  const Bytes file = skpwriter::legacy::LegacyFile(16, 3, document);
  ParseOptions options;
  const RawParsed parsed = walk_legacy_archive(file, options);
  ASSERT_EQ(parsed.definitions.size(), 1u);
  const auto converted = ConvertSkpModel(load_skp_document(file, options));
  ASSERT_FALSE(converted);
  EXPECT_EQ(converted.error().kind, 5);
}

}  // namespace
}  // namespace openskp
