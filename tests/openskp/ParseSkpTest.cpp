// The parse driver: recognising the file, its container, materials and styles, the record walk and the optional
// parts, with the tables and defaults derived at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "container/detail/ParseSkp.h"
#include "openskp/ParseError.h"
#include "records/detail/ModelWalk.h"
#include "writer/SkpWriter.h"

namespace openskp {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::F64;
using skpwriter::Le32;
using skpwriter::Point;
using skpwriter::PropertyRecord;
using skpwriter::Record;
using skpwriter::ToBytes;

// Collects what the parser reports, in the order it arrives, for the tests to compare afterwards.
struct Listener {
  std::vector<std::pair<LogLevel, std::string>> lines;
  std::vector<std::array<size_t, 2>> progress;
  // The callbacks hold a pointer to this listener, so it must stay in place and outlive the parse
  // that uses the options. The stage is dropped from progress; only done and total are kept.
  ParseOptions Options() {
    return {.progress_callback =
                [this](ParseStage, size_t done, size_t total) {
                  progress.push_back({done, total});
                },
            .log_callback = [this](LogLevel level, std::string_view text) { lines.emplace_back(level, text); }};
  }
  // Compares the whole line and ignores its level, so a message that merely contains the text
  // doesn't count.
  bool Logged(std::string_view text) const {
    return std::ranges::any_of(lines, [&](const auto& line) { return line.second == text; });
  }
};

// Wraps a property list as model settings. BC34 is key 13500 in little-endian bytes, and the eye,
// target and up passed in by the tests have the keys 13501 to 13503.
Bytes Camera(const Bytes& properties) {
  return Container("FA01", {Record("BC34", properties)});
}
// The folder is a number that refers to the id of a 7640 record elsewhere in the model. Nothing
// here checks that such a record exists.
Bytes Layer(uint8_t id, std::string_view name, std::optional<uint32_t> folder = std::nullopt) {
  Bytes children = Concat({Record("DC05", Bytes{id}), Record("8D3C", name)});
  if (folder) children = Concat({children, Record("903C", Le32(*folder))});
  return Record("8C3C", children);
}
Bytes Layers(std::initializer_list<Bytes> layers) {
  return Container("993A", layers);
}
// Lists two styles, Plain with id 1 and Sketchy with id 2, and names the current one by id in
// 7A69. The separate 7B69 list holds Plain as the selected style, so current and selected can
// differ.
Bytes StyleSettings(uint8_t current) {
  const auto style = [](uint8_t id, std::string_view name) {
    return Container("6C6B", {Record("6F6B", name), Container("DC05", {Record("DE05", Bytes{id})})});
  };
  return Container("0602", {Container("7869", {Container("7969", {style(1, "Plain"), style(2, "Sketchy")}),
                                               Record("7A69", Bytes{current}), Record("7C69", Bytes{1}),
                                               Container("7B69", {style(1, "Plain")})})});
}
Bytes NamedDefinition(uint8_t id, std::string_view name) {
  return Container("7C15", {Record("DE05", Bytes{id}), Record("7E15", name)});
}

// Puts model.dat ahead of the other entries, which keep their order; the style test depends on
// that order. The version is 23, so the file takes the ZIP route and not the older one.
Bytes File(const Bytes& model, std::vector<zip::Entry> more = {}) {
  more.insert(more.begin(), {"model.dat", model});
  return skpwriter::SkpFile("{23.0.419}", more);
}

ParseOptions Quiet() {
  return {};
}

// Builds a valid file whose model.dat holds 13 bytes and lets the caller change it in place, so
// each case differs from a good file in one respect.
template <typename Damage>
Bytes DamagedModel(Damage damage) {
  Bytes file = skpwriter::SkpFile("{23.0.1}", {{"model.dat", ToBytes("model records")}});
  damage(file);
  return file;
}

TEST(SkpParse, RefusedFiles) {
  const Bytes empty_model;
  struct Case {
    const char* name;
    Bytes file;
    ParseStage stage;
    std::string message;
  };
  // Each case gets one step further than the parser allows. The CRC case clears the two bytes at
  // offset 16 of the entry's directory record, the lower half of its checksum. The size case
  // declares 12 bytes where 13 are stored. The truncated record has a length of 9 with 1 byte
  // behind it.
  const Case cases[] = {
      {"empty", {}, ParseStage::header, "Not a valid SketchUp file (bad header magic)"},
      {"no magic", ToBytes("PK\3\4 and more"), ParseStage::header, "Not a valid SketchUp file (bad header magic)"},
      {"version 20", skpwriter::SkpFile("{20.0.1}", {{"model.dat", {}}}), ParseStage::legacy_walk,
       "the older-format model data is damaged: no CMaterial or CLayer class record found"},
      {"no container", skpwriter::Header("{23.0.1}"), ParseStage::zip_extract, "No ZIP container found"},
      {"container past 4095", skpwriter::SkpFile("{23.0.1}", {{"model.dat", {}}}, 4096), ParseStage::zip_extract,
       "No ZIP container found"},
      {"no model data", skpwriter::SkpFile("{23.0.1}", {{"meta/meta.dat", {}}}), ParseStage::zip_extract,
       "model.dat not found in ZIP container"},
      {"model data with a wrong CRC",
       DamagedModel([](Bytes& file) { skpwriter::SetDirectoryField16(file, "model.dat", 16, 0); }),
       ParseStage::zip_extract, "The archive's 'model.dat' is damaged: CRC mismatch"},
      {"model data with a wrong size",
       DamagedModel([](Bytes& file) { skpwriter::SetDeclaredSizes(file, "model.dat", 13, 12); }),
       ParseStage::zip_extract, "The archive's 'model.dat' is damaged: size mismatch (it declares 12 bytes)"},
      {"truncated model data", File(Bytes{0x01, 0x02, 9, 0, 0, 0, 1}), ParseStage::tlv_walk,
       "model.dat is truncated: the top-level record declares 9 bytes but only 1 remain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawParsed result;
    try {
      parse_skp(result, c.file, Quiet());
      ADD_FAILURE() << "parsed";
    } catch (const SkpParseError& error) {
      EXPECT_EQ(error.stage, c.stage);
      // Only the beginning is compared, because the stage and other details are appended to the
      // message.
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
    }
  }
  Listener listener;
  RawParsed result;
  // The parse fails here for want of data, but the choice of the older route must have been logged
  // before that.
  EXPECT_THROW(parse_skp(result, skpwriter::SkpFile("{8.0.1}", {}), listener.Options()), SkpParseError);
  EXPECT_TRUE(listener.Logged("Detected legacy archive container; routing to legacy walker"));
}

TEST(SkpParse, WholeFile) {
  // The records refer to each other by id and name: Walls points to folder 9, which is the 7640
  // record "Outside", while folder 8 of Roof has no record. Two layers share the name Roof, under
  // ids 3 and 4.
  const Bytes model = Concat({
      Camera(Concat({PropertyRecord(13501, Point(1, 2, 3)), PropertyRecord(13502, Point(0, 0, 0))})),
      Layers({Layer(2, "Walls", 9), Layer(3, "Roof", 8), Layer(4, "Roof")}),
      Container("0802", {Container("7640", {Record("DC05", Bytes{9}), Record("7740", "Outside")})}),
      StyleSettings(2),
      Container("F901",
                {Container("7017", {Container("7117", {NamedDefinition(5, "Window"), NamedDefinition(6, "Door")})})}),
      Container("C832", {Record("DC05", Bytes{7}), Record("CC32", "Brick")}),
  });
  // Sketchy is placed before Plain, against both their ids and the alphabet, so the result shows
  // which order is kept. The names inside the style documents, S and P, differ from the folders,
  // so the selection can only match by folder.
  const Bytes file = File(model, {{"meta/meta.dat", skpwriter::MetaUnits("Millimeters")},
                                  {"materials/Brick/material.xml", ToBytes(R"(<material name="Brick">)")},
                                  {"materials/Layer_Walls/material.xml",
                                   ToBytes(R"(<material name="Layer_Walls" colorRed="300" colorGreen="2">)")},
                                  {"styles/Sketchy/style.xml", ToBytes(R"(<style name="S">)")},
                                  {"styles/Plain/style.xml", ToBytes(R"(<style name="P">)")}});
  Listener listener;
  RawParsed result;
  parse_skp(result, file, listener.Options());

  EXPECT_EQ(result.version, "{23.0.419}");
  EXPECT_EQ(result.units, "Millimeters");
  ASSERT_TRUE(result.camera);
  EXPECT_EQ(result.camera->eye, (Vec3{1, 2, 3}));
  // The camera record has no up vector, so this is the default.
  EXPECT_EQ(result.camera->up, (Vec3{0, 0, 1}));
  // No record has id 1; Layer0 is added under it by the parser.
  EXPECT_EQ(result.layers, (std::map<int64_t, std::string>{{1, "Layer0"}, {2, "Walls"}, {3, "Roof"}, {4, "Roof"}}));
  // Layer0 is supplied after the names get their ids.
  EXPECT_EQ(result.layer_ids, (std::map<std::string, int64_t>{{"Roof", 4}, {"Walls", 2}}));
  // layer_ids keeps a single id per name, the later 4 for Roof, so this set is what still leads to
  // layer 3.
  EXPECT_EQ(result.layer_id_sets.at("Roof"), (std::set<int64_t>{3, 4}));
  // Roof has no entry, since its folder number matches no record.
  EXPECT_EQ(result.layer_folders, (std::map<std::string, std::string>{{"Walls", "Outside"}}));
  // Roof has layer records but no Layer_Roof material and isn't listed. Layer0 comes last.
  EXPECT_EQ(result.layer_order, (std::vector<std::string>{"Walls", "Layer0"}));
  // Colours are cut down to one byte here: 300 - 256 = 44. Blue isn't given in the document and
  // takes the default 128.
  EXPECT_EQ(result.layer_colors.at("Walls"), (Rgb8{44, 2, 128}));
  EXPECT_EQ(result.layer_colors.at("Layer0"), (Rgb8{136, 136, 136}));
  EXPECT_EQ(result.layer_hidden.at("Layer0"), false);
  EXPECT_EQ(result.definitions.size(), 2u);
  // The document has no id; 7 comes from the C832 record with the same name.
  EXPECT_EQ(result.materials_by_name.at("Brick")->id, 7);
  ASSERT_EQ(result.styles.size(), 2u);
  EXPECT_EQ(result.styles[0].folder, "Sketchy");
  // Sketchy is active because the current id is 2. Plain is selected through the separate list but
  // not active.
  EXPECT_TRUE(result.styles[0].active && result.styles[0].active_flagged && !result.styles[0].selected);
  EXPECT_TRUE(!result.styles[1].active && result.styles[1].selected);
  EXPECT_EQ(listener.lines.front().second, "Parsing buffer (" + std::to_string(file.size()) + " bytes)");
  EXPECT_EQ(listener.lines.back().second, "Parse complete: 2 defs");
}

// An eye and a target are both needed for a camera, and up defaults to the z axis.
TEST(SkpParse, ModelCamera) {
  const Bytes eye = PropertyRecord(13501, Point(1, 2, 3));
  const Bytes target = PropertyRecord(13502, Point(0, 0, 0));
  struct Case {
    const char* name;
    Bytes model;
    std::optional<Vec3> up;  // of the camera kept; none for no camera
  };
  // A later settings record with a camera part replaces the earlier camera even when it is
  // incomplete, which leaves none. A settings record with no BC34 part changes nothing.
  const Case cases[] = {
      {"eye and target", Camera(Concat({eye, target})), Vec3{0, 0, 1}},
      {"its own up", Camera(Concat({eye, target, PropertyRecord(13503, Point(0, 1, 0))})), Vec3{0, 1, 0}},
      {"no target", Camera(eye), std::nullopt},
      {"a later camera without an eye clears it", Concat({Camera(Concat({eye, target})), Camera(target)}),
       std::nullopt},
      {"settings without a camera keep it",
       Concat({Camera(Concat({eye, target})), Container("FA01", {Record("1234", "x")})}), Vec3{0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawParsed result;
    parse_skp(result, File(c.model), Quiet());
    EXPECT_EQ(result.camera.has_value(), c.up.has_value());
    if (result.camera) {
      EXPECT_EQ(result.camera->up, c.up);
    }
  }
}

TEST(SkpParse, OptionalPartsThatFailAreLogged) {
  // The layer reference holds a 9-byte id, one byte more than a 64-bit id can take.
  const Bytes wide_layer = PropertyRecord(2000, PropertyRecord(2002, Bytes(9, 1)));
  const Bytes text = Record(
      "F055", Concat({PropertyRecord(22001, {}), PropertyRecord(22004, {}), wide_layer, PropertyRecord(9, Bytes(20))}));
  Bytes file = File(Container("F601", {text}), {{"meta/meta.dat", skpwriter::MetaUnits("Inches")}});
  // Declares 2,000,000 bytes unpacked from 1 packed, so reading the units entry is refused.
  skpwriter::SetDeclaredSizes(file, "meta/meta.dat", 1, 2'000'000);  // an implausible ratio
  Listener listener;
  RawParsed result;
  // Must return normally: units and annotations are optional, so their failures end in the log and
  // leave the fields empty. A damaged model record, as in the next test, does end the parse.
  parse_skp(result, file, listener.Options());
  EXPECT_FALSE(result.units);
  EXPECT_TRUE(listener.Logged("Failed to read units from meta/meta.dat"));
  EXPECT_TRUE(listener.Logged("Failed to parse annotations"));
  EXPECT_TRUE(result.root.contents.texts.empty());
}

TEST(SkpParse, RecordFailureNamesTheRecord) {
  // The 9-byte layer id makes the id decoder throw std::overflow_error, which the driver wraps in
  // its own error.
  const Bytes bad = Layers({Record("8C3C", Concat({Record("DC05", Bytes(9, 1)), Record("8D3C", "x")}))});
  const Bytes model = Concat({Camera({}), bad});
  RawParsed result;
  try {
    parse_skp(result, File(model), Quiet());
    FAIL() << "parsed";
  } catch (const SkpParseError& error) {
    // The index counts from 0, so the second of the two records is 1. The offset is where the
    // failing record begins: the camera record before it takes 6 + 6 = 12 bytes.
    EXPECT_EQ(error.record_index, 1u);
    EXPECT_EQ(error.record_count, 2u);
    EXPECT_EQ(error.tag, "993A");
    EXPECT_EQ(error.offset, Camera({}).size());
    // The decoder's exception is kept as the cause with its own type, beside the record's
    // position, which the decoder doesn't know.
    ASSERT_TRUE(error.cause);
    EXPECT_THROW(std::rethrow_exception(error.cause), std::overflow_error);
    EXPECT_TRUE(std::string(error.what()).starts_with("Failed while processing record | stage=tlv_walk"))
        << error.what();
  }
}

// Records are read side by side, in batches once a model is large: the tables still follow file order.
TEST(SkpParse, LaterRecordsOverrideEarlierOnesAndTheFirstFailureStopsTheWalk) {
  const Bytes filler = Record("1234", Bytes(1 << 20, 0));  // five of them make two batches
  Bytes model;
  // The three rounds reuse layer id 5 and definition id 1, with 5 MiB of filler before each pair
  // to push them into different batches. If results were merged as they finished and not in file
  // order, "first" or "second" could win.
  for (const std::string_view name : {"first", "second", "third"}) {
    for (int i = 0; i < 5; ++i) model = Concat({model, filler});
    model = Concat({model, Layers({Layer(5, name)}), NamedDefinition(1, name)});
  }
  RawParsed result;
  parse_skp(result, File(model), Quiet());
  EXPECT_EQ(result.layers.at(5), "third");
  EXPECT_EQ(result.definitions.at(1).name, "third");

  const Bytes bad = Layers({Record("8C3C", Concat({Record("DC05", Bytes(9, 1)), Record("8D3C", "x")}))});
  const Bytes also_bad = Container("7C15", {Record("DE05", Bytes(9, 1))});
  try {
    // Two records have a 9-byte id, at index 1 and index 3. The error must name the earlier one,
    // even if the later one has been read at the same time.
    parse_skp(result, File(Concat({filler, bad, filler, also_bad})), Quiet());
    FAIL() << "parsed";
  } catch (const SkpParseError& error) {
    EXPECT_EQ(error.record_index, 1u);
    EXPECT_EQ(error.tag, "993A");
  }
}

// Progress is reported for the first record and then after each further 500, with done counted
// from 1: the records at index 0, 500 and 1000 give 1, 501 and 1001.
TEST(SkpParse, ProgressEvery500Records) {
  Bytes model;
  for (int i = 0; i < 1001; ++i) {
    const Bytes record = Record("1234", "");
    model.insert(model.end(), record.begin(), record.end());
  }
  Listener listener;
  RawParsed result;
  parse_skp(result, File(model), listener.Options());
  EXPECT_EQ(listener.progress, (std::vector<std::array<size_t, 2>>{{1, 1001}, {501, 1001}, {1001, 1001}}));
}

TEST(SkpParse, StyleSelection) {
  struct Case {
    const char* name;
    uint8_t current;
    StyleSelection selection;
  };
  // Current and selected are resolved separately: id 7 matches no style and gives an empty current
  // name, while the selected Plain is still found.
  const Case cases[] = {
      {"current by id", 2, {"Sketchy", "Plain", true}},
      {"an id naming no style", 7, {"", "Plain", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes record = StyleSettings(c.current);
    const auto tree = parse_tlv_tree(record, 0, record.size(), 0);
    // Starts from values that no case expects, so a field the reader left untouched would show. In
    // the second case "before" must be replaced by an empty name, not kept.
    StyleSelection selection{"before", "before", false};
    read_style_selection(tree.front(), selection);
    EXPECT_EQ(selection, c.selection);
  }
}

}  // namespace
}  // namespace openskp
