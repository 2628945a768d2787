// Tests of decoding project bytes: the size, structure and validation gates and how each table becomes the model.
#include <flatbuffers/idl.h>
#include <flatbuffers/util.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "file/ProjectBuffers.h"
#include "file/ProjectJson.h"
#include "model/ComponentInstance.h"
#include "model/Face.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/SectionPlane.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "project/detail/ProjectValidation.h"
#include "project/detail/ProjectVerifier.h"

namespace model::project {
namespace {

using test::CompileProject;
using test::EntitiesJson;
using test::JsonFields;

constexpr const char* kSizeMessage = "Invalid project size; the file may be truncated";
constexpr const char* kStructureMessage = "Invalid QRVL project structure or identifier";

void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  std::memcpy(&bytes[at], &value, 4);
}
uint32_t GetUint32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

// Marks field `id` of the table at `table` absent by clearing its vtable entry (vtables may be shared: every table
// of that layout loses the field).
void DropField(std::vector<uint8_t>& bytes, const void* table, uint16_t id) {
  const size_t at = static_cast<const uint8_t*>(table) - bytes.data();
  int32_t to_vtable = 0;
  std::memcpy(&to_vtable, &bytes[at], 4);
  const size_t entry = at - to_vtable + 4 + 2 * id;
  bytes[entry] = bytes[entry + 1] = 0;
}

std::string DecodeError(const std::vector<uint8_t>& bytes) {
  auto decoded = DecodeProject(bytes);
  return decoded.has_value() ? "decoded" : decoded.error();
}

TEST(ProjectDecodeTest, RefusesDamagedContainers) {
  const JsonFields with_container = {
      {"definitions", "[{name: \"d\", entities: " + EntitiesJson() + "}]"},
      {"root_entities",
       EntitiesJson({{"containers", "[{name: \"c\", transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]}]"}})}};
  const std::vector<uint8_t> valid = CompileProject(with_container);
  ASSERT_EQ(DecodeError(valid), "decoded");

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<Damage> cases;
  const auto add = [&](const char* name, const char* message, auto change) {
    std::vector<uint8_t> bytes = valid;
    change(bytes);
    cases.push_back({name, std::move(bytes), message});
  };
  add("empty", kSizeMessage, [](auto& b) { b.clear(); });
  add("11 bytes", kSizeMessage, [](auto& b) {
    b.resize(11);
    PutUint32(b, 0, 7);
  });
  add("prefix one less", kSizeMessage, [](auto& b) { PutUint32(b, 0, GetUint32(b, 0) - 1); });
  add("prefix one more", kSizeMessage, [](auto& b) { PutUint32(b, 0, GetUint32(b, 0) + 1); });
  add("one byte appended", kSizeMessage, [](auto& b) { b.push_back(0); });
  add("truncated with its prefix fixed", kStructureMessage, [](auto& b) {
    b.resize(b.size() / 2);
    PutUint32(b, 0, static_cast<uint32_t>(b.size() - 4));
  });
  add("other identifier", kStructureMessage, [](auto& b) { b[8] = 'X'; });
  add("root offset 0", kStructureMessage, [](auto& b) { PutUint32(b, 4, 0); });
  add("negative root offset", kStructureMessage, [](auto& b) { PutUint32(b, 4, 0x80000000u); });
  add("root offset beyond the end", kStructureMessage,
      [](auto& b) { PutUint32(b, 4, static_cast<uint32_t>(b.size())); });
  add("no definitions vector", kStructureMessage,
      [](auto& b) { DropField(b, GetSizePrefixedProject(b.data()), Project::VT_DEFINITIONS / 2 - 2); });
  add("container without transform", kStructureMessage, [](auto& b) {
    DropField(b, GetSizePrefixedProject(b.data())->root_entities()->containers()->Get(0),
              Container::VT_TRANSFORM / 2 - 2);
  });
  add("misaligned vtable offset", kStructureMessage, [](auto& b) {
    const size_t root = 4 + GetUint32(b, 4);
    PutUint32(b, root, GetUint32(b, root) + 1);
  });
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeError(c.bytes), c.message);
  }
}

TEST(ProjectDecodeTest, PassesValidationAndGeometryMessagesOn) {
  EXPECT_EQ(DecodeError(CompileProject({{"version", "2"}})), "Unsupported project version 2; update Quarvel");
  // Validation checks references; the model validator refuses what the model cannot hold.
  EXPECT_EQ(DecodeError(CompileProject(
                {{"root_entities",
                  EntitiesJson(
                      {{"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}, {x: 2, y: 0, z: 0}, {x: 3, y: 0, z: 0}]"},
                       {"edges", "[{start: 0, end: 1}, {start: 2, end: 3}]"},
                       {"curves", "[{edges: [0, 1]}]"}})}})),
            "Invalid project geometry: entity 6 has disconnected edges");
}

// A face whose rectangle has no height, its corners (0, 0, 0), (2, 0, 0), (2, 0, 0), (0, 0, 0): editing never makes
// one, and a later edge drawn across it would remove it. Opening refuses it, and so does the builder's validation of
// the same face made with distinct vertices, so that no model holds what could not be saved.
TEST(ProjectDecodeTest, AFaceOfNoHeightNeitherOpensNorSaves) {
  const std::vector<model::test::P3> flat = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}};
  constexpr const char* kMessage = "Project contains a zero-length edge: edge 1 of the root contents";
  EXPECT_EQ(DecodeError(CompileProject(
                {{"root_entities",
                  EntitiesJson(
                      {{"vertices", "[{x: 0, y: 0, z: 0}, {x: 2, y: 0, z: 0}, {x: 2, y: 0, z: 0}, {x: 0, y: 0, z: 0}]"},
                       {"edges", "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 3}, {start: 3, end: 0}]"},
                       {"loops",
                        "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}, {edge: 2, reversed: "
                        "false}, {edge: 3, reversed: false}]}]"},
                       {"faces", "[{loops: [0]}]"}})}})),
            kMessage);

  model::ModelBuilder builder;
  model::test::AddPolygonFace(builder, builder.RootEntities(), {flat});
  auto built = builder.Build();
  ASSERT_FALSE(built.has_value());
  EXPECT_TRUE(built.error().message.ends_with(" is shorter than the model's point tolerance")) << built.error().message;
}

TEST(ProjectDecodeTest, AcceptsAnyAlignmentOfTheBytes) {
  const std::vector<uint8_t> valid = CompileProject(
      JsonFields{{"camera", "{eye: {x: 0, y: -1, z: 0}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}"}});
  std::vector<uint8_t> shifted(valid.size() + 1);
  std::memcpy(shifted.data() + 1, valid.data(), valid.size());
  auto decoded = DecodeProject(std::span(shifted).subspan(1));
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  ASSERT_TRUE(decoded->camera.has_value());
  EXPECT_EQ(decoded->camera->Eye(), (cgmath::Point3<double>{0, -1, 0}));
}

// `count` plugin data entries: distinct tables, or one table repeated.
test::TableVector<KeyValue> KeyValues(flatbuffers::FlatBufferBuilder& builder, uint32_t count, bool shared) {
  const auto key = builder.CreateString("k");
  std::vector<flatbuffers::Offset<KeyValue>> entries;
  entries.reserve(count);
  const auto one = CreateKeyValue(builder, key, key);
  for (uint32_t i = 0; i < count; ++i) entries.push_back(shared ? one : CreateKeyValue(builder, key, key));
  return builder.CreateVector(entries);
}

// A table reached through many offsets costs the verifier a visit each time; the limit follows the file's size, so
// a large honest file passes and a small file that repeats one table a million times does not.
TEST(ProjectDecodeTest, TableLimitFollowsTheFileSize) {
  constexpr uint32_t kTables = 1'100'000;
  const auto build = [](bool shared) {
    flatbuffers::FlatBufferBuilder builder;
    return test::FinishProject(builder, {}, KeyValues(builder, kTables, shared));
  };
  const std::vector<uint8_t> distinct = build(false);
  const std::vector<uint8_t> repeated = build(true);
  EXPECT_GT(MaxProjectTables(distinct.size()), kTables);
  EXPECT_NE(VerifyProjectFile(distinct), nullptr);
  EXPECT_EQ(MaxProjectTables(repeated.size()), 1'000'000u);
  EXPECT_EQ(VerifyProjectFile(repeated), nullptr);
}

// An edge list long enough to be checked on several threads, whose first edge carries `entries` plugin data
// entries: distinct tables, or one table repeated.
std::vector<uint8_t> LongEdgeList(uint32_t entries, bool shared) {
  constexpr uint32_t kEdges = 70'000;
  flatbuffers::FlatBufferBuilder builder;
  const auto plugin_data = KeyValues(builder, entries, shared);
  std::vector<flatbuffers::Offset<Edge>> edges;
  edges.reserve(kEdges);
  for (uint32_t i = 0; i < kEdges; ++i) {
    edges.push_back(CreateEdge(builder, 0, 1, -1, false, false, false, i == 0 ? plugin_data : 0));
  }
  return test::FinishProject(builder, {.edges = builder.CreateVector(edges)});
}

// The verifier walks the project, definition and contents tables itself, field by field as the generated checks
// do, so that it can leave the long lists for later: a field the schema adds to one of them must join that walk,
// or it would be read unchecked.
TEST(ProjectDecodeTest, VerifierWalksEveryFieldOfTheTablesItChecksItself) {
  std::string schema;
  ASSERT_TRUE(flatbuffers::LoadFile(test::ProjectSchemaPath().c_str(), false, &schema));
  flatbuffers::Parser parser;
  ASSERT_TRUE(parser.Parse(schema.c_str())) << parser.error_;
  const std::pair<const char*, size_t> walked[] = {
      {"model.project.Project", 13}, {"model.project.ComponentDefinition", 4}, {"model.project.Entities", 10}};
  for (const auto& [table, fields] : walked) {
    const flatbuffers::StructDef* definition = parser.structs_.Lookup(table);
    ASSERT_NE(definition, nullptr) << table;
    EXPECT_EQ(definition->fields.vec.size(), fields) << table;
  }
}

// Long element lists are checked in ranges, each with its share of the table limit; a range that needs more than
// its share is checked again the library's way, so only the limit of the whole file refuses it.
TEST(ProjectDecodeTest, LongListsAreCheckedInRangesUnderTheWholeLimit) {
  EXPECT_NE(VerifyProjectFile(LongEdgeList(0, false)), nullptr);
  EXPECT_NE(VerifyProjectFile(LongEdgeList(100'000, false)), nullptr);   // far beyond one range's share
  EXPECT_EQ(VerifyProjectFile(LongEdgeList(1'100'000, true)), nullptr);  // one table reached a million times

  // A broken table in the middle of the list: its vtable offset points before the buffer.
  std::vector<uint8_t> broken = LongEdgeList(0, false);
  const Project* project = GetSizePrefixedProject(broken.data());
  const Edge* middle = project->root_entities()->edges()->Get(35'000);
  const size_t at = reinterpret_cast<const uint8_t*>(middle) - broken.data();
  PutUint32(broken, at, static_cast<uint32_t>(at + 1000));
  EXPECT_EQ(VerifyProjectFile(broken), nullptr);
}

// Changes to the long edge and loop lists of LongElementLists.
struct ElementDamage {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> edge_ends;  // per edge, its start and end vertex
  std::map<uint32_t, std::vector<uint32_t>> loop_edges;         // per loop, the edges it uses
  uint32_t keyless_edge = ~uint32_t{0};                         // an edge whose plugin data has an empty key
  bool nonfinite_vertex = false;
};

// 70,000 edges from vertex 0 to vertex 1, long enough for the verifier's ranges, which also check their contents;
// with `loops`, as many loops, each using edge 0 three times, and no faces, so the loops are left unowned. Vertex 2
// lies on vertex 0.
std::vector<uint8_t> LongElementLists(const ElementDamage& damage, bool loops) {
  constexpr uint32_t kCount = 70'000;
  flatbuffers::FlatBufferBuilder builder;
  const double last = damage.nonfinite_vertex ? std::numeric_limits<double>::quiet_NaN() : 1.0;
  const Vec3 vertices[] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, last, 0)};
  const test::TableVector<KeyValue> keyless =
      builder.CreateVector(std::vector{CreateKeyValue(builder, builder.CreateString(""), builder.CreateString("v"))});
  std::vector<flatbuffers::Offset<Edge>> edges;
  edges.reserve(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    const auto ends = damage.edge_ends.find(i);
    const auto [start, end] = ends != damage.edge_ends.end() ? ends->second : std::pair<uint32_t, uint32_t>{0, 1};
    edges.push_back(CreateEdge(builder, start, end, -1, false, false, false, i == damage.keyless_edge ? keyless : 0));
  }
  std::vector<flatbuffers::Offset<Loop>> loop_tables;
  if (loops) {
    loop_tables.reserve(kCount);
    const EdgeUse triangle[] = {EdgeUse(0, false), EdgeUse(0, false), EdgeUse(0, false)};
    const auto sound = CreateLoop(builder, builder.CreateVectorOfStructs(triangle, 3));
    for (uint32_t i = 0; i < kCount; ++i) {
      const auto changed = damage.loop_edges.find(i);
      if (changed == damage.loop_edges.end()) {
        loop_tables.push_back(sound);
        continue;
      }
      std::vector<EdgeUse> uses;
      for (const uint32_t edge : changed->second) uses.emplace_back(edge, false);
      loop_tables.push_back(CreateLoop(builder, builder.CreateVectorOfStructs(uses)));
    }
  }
  return test::FinishProject(builder, {.vertices = builder.CreateVectorOfStructs(vertices, 4),
                                       .edges = builder.CreateVector(edges),
                                       .loops = builder.CreateVector(loop_tables)});
}

// The verifier checks the contents of each edge and loop beside its table; the open then refuses exactly what the
// checks in file order refuse, with the first failure they meet, and a broken table still counts first.
TEST(ProjectDecodeTest, ElementChecksBesideTheVerifierRefuseWhatValidationRefuses) {
  struct Case {
    const char* name;
    ElementDamage damage;
    bool loops;
    const char* message;  // nullptr: the file opens
  };
  const Case cases[] = {
      {"sound edges", {}, false, nullptr},
      {"an edge to a vertex beyond the list",
       {.edge_ends = {{45'000, {0, 9}}}},
       false,
       "Project contains an invalid edge reference"},
      {"a zero-length edge",
       {.edge_ends = {{45'000, {0, 2}}}},
       false,
       "Project contains a zero-length edge: edge 45000 of the root contents"},
      {"the first of two damaged edges in list order",
       {.edge_ends = {{60'000, {0, 9}}, {50'000, {0, 2}}}},
       false,
       "Project contains a zero-length edge: edge 50000 of the root contents"},
      {"plugin data without a key", {.keyless_edge = 40'000}, false, "Project contains invalid plugin data"},
      {"a nonfinite vertex before a damaged edge",
       {.edge_ends = {{45'000, {0, 9}}}, .nonfinite_vertex = true},
       false,
       "Project contains a nonfinite vertex"},
      {"sound loops that no face owns", {}, true, "Project contains unowned loops"},
      {"an empty loop", {.loop_edges = {{30'000, {}}}}, true, "Project contains an empty loop"},
      {"a loop of an edge beyond the list",
       {.loop_edges = {{30'000, {0, 70'000, 0}}}},
       true,
       "Project contains an invalid loop edge"},
      {"a damaged edge before a damaged loop",
       {.edge_ends = {{69'999, {9, 1}}}, .loop_edges = {{0, {}}}},
       true,
       "Project contains an invalid edge reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = LongElementLists(c.damage, c.loops);
    const ProjectCheck in_file_order = ValidateProject(*GetSizePrefixedProject(bytes.data()));
    const auto decoded = DecodeProject(bytes);
    if (c.message == nullptr) {
      EXPECT_TRUE(in_file_order.has_value()) << in_file_order.error();
      EXPECT_TRUE(decoded.has_value()) << decoded.error();
      continue;
    }
    ASSERT_FALSE(in_file_order.has_value());
    EXPECT_EQ(in_file_order.error(), c.message);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), c.message);
  }

  // A broken table among damaged contents: the structure is refused first.
  std::vector<uint8_t> broken = LongElementLists({.edge_ends = {{10, {0, 2}}}}, false);
  const Edge* middle = GetSizePrefixedProject(broken.data())->root_entities()->edges()->Get(35'000);
  const size_t at = reinterpret_cast<const uint8_t*>(middle) - broken.data();
  PutUint32(broken, at, static_cast<uint32_t>(at + 1000));
  const auto decoded = DecodeProject(broken);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), kStructureMessage);
}

TEST(ProjectDecodeTest, SmallestProjectTakesTheFormatDefaults) {
  auto decoded = DecodeProject(CompileProject(JsonFields{}));
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->model.GetUnitSettings(), (units::UnitSettings{0, 3, true}));
  EXPECT_FALSE(decoded->camera.has_value());
  EXPECT_TRUE(decoded->model.GetScenes().empty());
  EXPECT_EQ(decoded->model.GetSceneTransition(), (model::SceneTransition{0, 1.0, 1.0}));
  EXPECT_EQ(decoded->model.GetSun(), model::SunSettings{});

  auto metres = DecodeProject(CompileProject({{"length_unit", "4"}, {"decimals", "0"}, {"show_unit_suffix", "false"}}));
  ASSERT_TRUE(metres.has_value()) << metres.error();
  EXPECT_EQ(metres->model.GetUnitSettings(), (units::UnitSettings{4, 0, false}));
}

// `count` unit squares side by side; the faces' own fields come from `faces`, one entry per square.
JsonFields Squares(const std::vector<std::string>& faces) {
  std::string vertices, edges, loops, face_list;
  for (size_t i = 0; i < faces.size(); ++i) {
    const std::string x0 = std::to_string(2 * i), x1 = std::to_string(2 * i + 1);
    const auto vertex = [&](size_t k) { return std::to_string(4 * i + k); };
    const std::string sep = i == 0 ? "" : ", ";
    vertices += sep + "{x: " + x0 + ", y: 0, z: 0}, {x: " + x1 + ", y: 0, z: 0}, {x: " + x1 +
                ", y: 1, z: 0}, {x: " + x0 + ", y: 1, z: 0}";
    edges += sep + "{start: " + vertex(0) + ", end: " + vertex(1) + "}, {start: " + vertex(1) + ", end: " + vertex(2) +
             "}, {start: " + vertex(2) + ", end: " + vertex(3) + "}, {start: " + vertex(3) + ", end: " + vertex(0) +
             "}";
    const auto use = [&](size_t k) { return "{edge: " + vertex(k) + ", reversed: false}"; };
    loops += sep + "{edge_uses: [" + use(0) + ", " + use(1) + ", " + use(2) + ", " + use(3) + "]}";
    face_list += sep + "{loops: [" + std::to_string(i) + "]" + faces[i] + "}";
  }
  return {{"vertices", "[" + vertices + "]"},
          {"edges", "[" + edges + "]"},
          {"loops", "[" + loops + "]"},
          {"faces", "[" + face_list + "]"}};
}

TEST(ProjectDecodeTest, FaceMaterialAndPlacement) {
  const std::string material = "{name: \"m\", color: {r: 0, g: 0, b: 0, a: 1}}";
  const std::string front = "[1, 0, 0, 0, 1, 0, 0, 0, 1]";
  const std::string back = "[2, 0, 0, 0, 2, 0, 0, 0, 1]";
  auto decoded = DecodeProject(
      CompileProject({{"materials", "[" + material + ", " + material + ", " + material + "]"},
                      {"root_entities",
                       EntitiesJson(Squares(
                           {", material: -1, back_material: 2, uv_transform: " + front + ", back_uv_transform: " + back,
                            ", material: 1, back_material: 2, uv_transform: " + front + ", back_uv_transform: " + back,
                            ", back_material: -1, uv_transform: " + front}))}}));
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  const std::vector<model::Material> materials = decoded->model.GetMaterials();
  const std::vector<model::Face> faces = decoded->model.GetRootEntities().GetFaces();
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].GetMaterial(), materials[2]);
  EXPECT_EQ(faces[0].GetUvTransform(), (model::UvTransform{2, 0, 0, 0, 2, 0, 0, 0, 1}));
  EXPECT_EQ(faces[1].GetMaterial(), materials[1]);
  EXPECT_EQ(faces[1].GetUvTransform(), (model::UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_FALSE(faces[2].GetMaterial().has_value());
  EXPECT_EQ(faces[2].GetUvTransform(), (model::UvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(ProjectDecodeTest, ContainersSectionPlanesAndSceneStates) {
  const std::string plane = "{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}}";
  const std::string camera = "{eye: {x: 0, y: -1, z: 0}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}";
  auto decoded = DecodeProject(CompileProject(
      {{"layers",
        "[{name: \"a\", color: {r: 0, g: 0, b: 0, a: 1}}, {name: \"b\", color: {r: 0, g: 0, b: 0, a: 1}, hidden: "
        "true}]"},
       {"definitions",
        "[{name: \"d\", entities: " + EntitiesJson({{"section_planes", "[" + plane + ", " + plane + "]"}}) + "}]"},
       {"root_entities",
        EntitiesJson(
            {{"section_planes", "[" + plane + "]"},
             {"containers", "[{name: \"turned\", transform: [0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 6, 7], layer: 1}]"}})},
       {"scenes",
        "[{name: \"ignored layers\", camera: " + camera +
            ", hidden_layers: [1]},"
            " {name: \"all shown\", camera: " +
            camera +
            ", saves_layers: true},"
            " {name: \"sections\", camera: " +
            camera +
            ", saves_layers: true, hidden_layers: [1], sections: {section_planes: [0, 2], show_section_fill: false}},"
            " {name: \"bare sections\", camera: " +
            camera + ", sections: {}}]"}}));
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  const model::Model& model = decoded->model;

  const std::vector<model::ComponentInstance> instances = model.GetRootEntities().GetInstances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].GetName(), "turned");
  EXPECT_EQ(instances[0].GetTransformation().TransformPoint({1, 0, 0}), (cgmath::Point3<double>{5, 7, 7}));
  const std::vector<model::Layer> layers = model.GetLayers();
  EXPECT_EQ(instances[0].GetLayer(), layers[1]);
  EXPECT_FALSE(layers[1].IsVisible());

  // Definitions number their section planes before the root.
  const std::vector<model::SectionPlane> inner = model.GetDefinitions()[0].GetEntities().GetSectionPlanes();
  const std::vector<model::SectionPlane> outer = model.GetRootEntities().GetSectionPlanes();
  const std::vector<model::Scene>& scenes = model.GetScenes();
  ASSERT_EQ(scenes.size(), 4u);
  EXPECT_FALSE(scenes[0].hidden_layers.has_value());
  EXPECT_EQ(scenes[1].hidden_layers, std::vector<model::EntityId>{});
  EXPECT_EQ(scenes[2].hidden_layers, std::vector<model::EntityId>{layers[1].GetId()});
  ASSERT_TRUE(scenes[2].sections.has_value());
  EXPECT_EQ(scenes[2].sections->active_planes, (std::vector<model::EntityId>{inner[0].GetId(), outer[0].GetId()}));
  EXPECT_FALSE(scenes[2].sections->show_section_fill);
  EXPECT_TRUE(scenes[2].sections->show_section_cuts);
  EXPECT_EQ(scenes[3].sections, model::SceneSections{});
  EXPECT_FALSE(scenes[0].sections.has_value());
}

}  // namespace
}  // namespace model::project
