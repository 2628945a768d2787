// The document assembled from one parse's raw tables.
#include <gtest/gtest.h>

#include "assembly/detail/Assembly.h"

namespace openskp {
namespace {

// Collects log messages for comparison. The callback holds a pointer to this object, so the
// options must not be used after it is gone, nor after it has been moved elsewhere in memory.
struct Logged {
  std::vector<std::string> lines;
  ParseOptions Options() {
    return {.log_callback = [this](LogLevel, std::string_view text) { lines.emplace_back(text); }};
  }
};

TEST(SkpAssembly, LayerReferences) {
  RawParsed parsed;
  parsed.layers = {{12, "Walls"}, {-3, "Minus"}};
  struct Case {
    const char* reference;
    const char* resolved;
    bool warned;
  };
  // The id is read from the front of the text: leading blanks and a sign are accepted and anything
  // after the digits is ignored, so "12abc" is 12. A readable id without a layer, such as 7, stays
  // as it is without a warning, and so does an empty reference. Only text with no number at its
  // start, or one too large for 64 bits, is logged, and it too is left unchanged.
  const Case cases[] = {
      {"", "", false},           {"7", "7", false},       {" 12", "Walls", false},
      {"12abc", "Walls", false}, {"+12", "Walls", false}, {"-3", "Minus", false},
      {"abc", "abc", true},      {"- 12", "- 12", true},  {"99999999999999999999", "99999999999999999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    Logged logged;
    // The reference is rewritten in place, hence a fresh string for each case.
    std::string reference = c.reference;
    resolve_layer_reference(parsed, logged.Options(), reference);
    EXPECT_EQ(reference, c.resolved);
    EXPECT_EQ(logged.lines, c.warned ? std::vector<std::string>{"Failed to resolve layer id '" +
                                                                std::string(c.reference) + "' to a name"}
                                     : std::vector<std::string>{});
  }
}

TEST(SkpAssembly, DefinitionRecords) {
  RawDefinition raw{.guid = "G", .name = "Window", .is_group = true, .id = 9};
  GeometryBuilder& contents = raw.contents;
  contents.vertices = {{1, {1, 2, 3}}, {2, {4, 5, 6}}};
  // Edge 10 has both ends, 11 lacks a start and 12 lacks both, which shows how missing ends are
  // filled in.
  contents.edges = {{10, {.start_vertex_id = 1, .has_start = true, .end_vertex_id = 2, .has_end = true}},
                    {11, {.end_vertex_id = 2, .has_end = true}},
                    {12, {}}};
  // 255 sets every flag that is read, while 64 is bit 6 alone, which none of the six edge fields
  // looks at. Edge 10 is left out on purpose to show the defaults.
  contents.edge_flags = {{11, 255}, {12, 64}};
  contents.edge_curves = {{10, 77}};
  contents.entity_ids = {{1, 101}, {10, 110}, {20, 120}};
  contents.edge_attributes[10]["d"]["k"] = ParsedAttribute{.kind = ParsedAttribute::kText, .text = "v"};
  contents.faces[20] = RawFace{.loops = {{{10, 1}, {11, -1}}}, .normal = {0, 0, 0}, .layer = "Walls"};
  contents.instances.push_back({.definition_guid = "DG",
                                .name = "i",
                                .definition_id = 3,
                                .transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                .hidden = true});
  contents.texts.push_back({.label = "t"});

  // The raw definition is moved from, so neither `raw` nor the `contents` reference into it may be
  // read after this. The 4 passed in becomes the id, while the file's own 9 is kept as record_id.
  const SkpDefinition definition = assemble_definition(std::move(raw), 4);
  EXPECT_EQ(definition.id, 4);
  EXPECT_EQ(definition.record_id, 9);
  EXPECT_TRUE(definition.is_group);
  EXPECT_EQ(definition.vertices.at(1), (SkpVertex{1, {1, 2, 3}, 101}));
  // Vertex 2 has no entry in entity_ids, and 0 stands for that.
  EXPECT_EQ(definition.vertices.at(2).stored_id, 0);
  const SkpEdge& plain = definition.edges.at(10);
  // Without a flags entry an edge is visible and hard but has bits 1 and 2 set, so a missing entry
  // is not the same as flags of 0.
  EXPECT_EQ(std::tuple(plain.start, plain.end, plain.soft, plain.smooth, plain.hidden, plain.flag_bit5, plain.flag_bit1,
                       plain.flag_bit2, plain.curve_id, plain.stored_id),
            std::tuple(1, 2, false, false, false, false, true, true, std::optional<int64_t>(77), 110));
  EXPECT_EQ(plain.attributes.at("d").at("k").text, "v");
  const SkpEdge& all = definition.edges.at(11);
  EXPECT_EQ(all.start, 0);
  EXPECT_TRUE(all.soft && all.smooth && all.hidden && all.flag_bit5 && all.flag_bit1 && all.flag_bit2);
  const SkpEdge& none = definition.edges.at(12);
  EXPECT_FALSE(none.soft || none.smooth || none.hidden || none.flag_bit5 || none.flag_bit1 || none.flag_bit2);
  EXPECT_TRUE(none.attributes.empty());
  const SkpFace& face = definition.faces.at(20);
  EXPECT_EQ(face.loops, (std::vector<std::vector<RawEdgeUse>>{{{10, 1}, {11, -1}}}));
  // A zero normal is handed on as stored; it is neither normalized nor recomputed from the loops.
  EXPECT_EQ(face.normal, (Vec3{0, 0, 0}));
  EXPECT_EQ(face.stored_id, 120);
  ASSERT_EQ(definition.instances.size(), 1u);
  EXPECT_EQ(definition.instances[0].guid, "DG");
  // The transform keeps its 12 values and is not padded to the 13 used elsewhere.
  EXPECT_EQ(definition.instances[0].transform.size(), 12u);
  EXPECT_TRUE(definition.instances[0].hidden);
  EXPECT_EQ(definition.texts.size(), 1u);
}

TEST(SkpAssembly, Document) {
  RawParsed parsed;
  parsed.layers = {{1, "Layer0"}, {3, "Walls"}, {5, "Roof"}};
  // This list sets the order of the document's layers, and a name needs a colour to get in, so
  // "Uncoloured" is left out. "Roof" is not listed either, yet references to its id 5 still
  // resolve to its name.
  parsed.layer_order = {"Walls", "Uncoloured", "Layer0"};
  parsed.layer_colors = {{"Walls", {1, 2, 3}}, {"Layer0", {136, 136, 136}}};
  parsed.layer_hidden = {{"Walls", true}};
  parsed.layer_ids = {{"Walls", 3}};
  parsed.layer_id_sets = {{"Walls", {7, 3}}};
  parsed.layer_folders = {{"Walls", "Outside"}};
  // Ids become names in the page's own order: 3 and 1 give Walls and Layer0, while the unknown 99
  // is dropped.
  parsed.pages.push_back({.name = "Front", .hidden_layer_ids = {3, 99, 1}});
  parsed.annotations.push_back({.start = {1, 0, 0}, .end = {2, 0, 0}, .layer = "5"});
  parsed.root.contents.faces[1].layer = "3";
  parsed.definitions[2].contents.instances.push_back({.layer = "5"});
  const auto material = [](std::string name, int32_t red, int32_t alpha) {
    return std::make_shared<RawMaterial>(RawMaterial{.name = std::move(name), .red = red, .alpha = alpha});
  };
  // Colour channels keep their low byte: red 256 becomes 0 and alpha -1 becomes 255. The green and
  // blue of 128 expected below are the values RawMaterial starts with.
  const auto b = material("b", 256, -1), a = material("a", 1, 255), upper = material("B", 1, 255),
             folder_only = material("f", 1, 255);
  // Material `a` is one shared object in both tables, which lets a reference by folder lead to the
  // entry listed by name. `folder_only` appears in the folder table alone.
  parsed.materials_by_name = {{"b", b}, {"a", a}, {"B", upper}};
  parsed.materials_by_folder = {{"folder_a", a}, {"folder_f", folder_only}};
  // Ids 2 and 5 reach `a` by name and 8 reaches it by folder, so all three share index 1. Ids 9
  // and 10 get no index, since neither leads to a listed material.
  parsed.material_names = {{5, "a"}, {2, "a"}, {8, "folder_a"}, {9, "folder_f"}, {10, "none"}};

  const SkpDocument document = assemble_document(parsed, {});
  ASSERT_EQ(document.layers.size(), 2u);
  EXPECT_EQ(document.layers[0].name, "Walls");
  EXPECT_TRUE(document.layers[0].hidden);
  EXPECT_EQ(document.layers[0].ids, (std::vector<int64_t>{3, 7}));
  EXPECT_EQ(document.layers[0].folder, "Outside");
  EXPECT_EQ(document.layers[1].name, "Layer0");
  EXPECT_FALSE(document.layers[1].hidden);
  // The id comes from layer_ids, where Layer0 has no entry; the 1 in the layers table is not used
  // in its place.
  EXPECT_EQ(document.layers[1].id, 0);
  ASSERT_EQ(document.scenes.size(), 1u);
  EXPECT_EQ(document.scenes[0].layer_names, (std::vector<std::string>{"Walls", "Layer0"}));
  ASSERT_EQ(document.annotations.size(), 1u);
  EXPECT_EQ(document.annotations[0].layer, "Roof");
  EXPECT_EQ(document.root.faces.at(1).layer, "Walls");
  EXPECT_EQ(document.definitions.at(2).instances[0].layer, "Roof");
  ASSERT_EQ(document.materials.size(), 3u);
  // Materials are sorted by the bytes of their names, so "B" comes before "a" and "b". The indexes
  // in material_index refer to this sorted order.
  EXPECT_EQ(document.materials[0].name, "B");
  EXPECT_EQ(document.materials[1].name, "a");
  EXPECT_EQ(document.materials[2].color, (Rgba8{0, 128, 128, 255}));
  // Of the ids that lead to `a`, which are 2, 5 and 8, the material takes the smallest.
  EXPECT_EQ(document.materials[1].id, 2);
  EXPECT_EQ(document.material_index,
            (std::unordered_map<int64_t, size_t>{{2, 1}, {5, 1}, {8, 1}}));  // folder_f has no name entry
  EXPECT_EQ(document.root.guid, "ROOT");
}

TEST(SkpAssembly, EmptyTables) {
  RawParsed parsed;
  // An empty parse still yields a usable document: the lists are empty, the version has a
  // placeholder and the root has its fixed name and id 0.
  const SkpDocument document = assemble_document(parsed, {});
  EXPECT_EQ(document.version, "unknown");
  EXPECT_TRUE(document.layers.empty() && document.scenes.empty() && document.materials.empty() &&
              document.annotations.empty() && document.styles.empty());
  EXPECT_EQ(document.root.name, "ROOT_MODEL");
  EXPECT_EQ(document.root.id, 0);
}

}  // namespace
}  // namespace openskp
