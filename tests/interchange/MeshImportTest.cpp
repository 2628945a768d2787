// Mesh files recognised by extension and read through Assimp: the unit and axis each format and option gives, the
// wrapping component, and the wording of failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ColladaChain.h"
#include "FbxFanOut.h"
#include "GltfChain.h"
#include "ModelBounds.h"
#include "PlacedMeshFiles.h"
#include "ValidModel.h"
#include "interchange/MeshImport.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ExpandedElements.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ValueChecks.h"

namespace interchange {
namespace {

namespace fs = std::filesystem;

TEST(MeshImportFormats, RecognisesTheExtensionOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PART.OBJ", "obj"}, {"part.Glb", "gltf"}, {"a/b.c/part.gltf", "gltf"},
      {"part.stl", "stl"}, {"part.ply", "ply"},  {"part.3DS", "3ds"},
      {"part.fbx", "fbx"}, {"part.dae", "dae"},  {"part", ""},
      {"part.", ""},       {"part.skp", ""},     {"part.objx", ""},
      {".obj", ""},        {"part.gl", ""},
  };
  for (const auto& [path, id] : cases) {
    SCOPED_TRACE(path);
    const MeshImportFormat* format = FindMeshImportFormat(path);
    EXPECT_EQ(format ? format->id : "", id);
  }
  ASSERT_EQ(MeshImportFormats().size(), 7u);
  EXPECT_EQ(MeshImportFormats()[4].label, "glTF");
  EXPECT_FALSE(MeshImportFormats()[4].offers_units);
}

TEST(MeshImportFormats, DefaultsDifferPerFormatInOneFieldAtMost) {
  for (const MeshImportFormat& format : MeshImportFormats()) {
    SCOPED_TRACE(std::string(format.id));
    MeshImportOptions expected;
    if (format.id == "stl") expected.units = 0;
    if (format.id == "obj") expected.up_axis = 0;
    if (format.id == "3ds") expected.units = 3;
    EXPECT_EQ(DefaultMeshImportOptions(format), expected);
  }
  EXPECT_DOUBLE_EQ(MeshImportOptions{}.soften_angle, 0.4363323129985824);
}

class MeshImportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("mesh-import-" + std::to_string(getpid()) + "-" + info->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  fs::path folder_;
};

// One triangle with corners (1, 2, 3), (4, 2, 3), (1, 5, 3) in each text format.
const char* const kObj = "v 1 2 3\nv 4 2 3\nv 1 5 3\nf 1 2 3\n";
const char* const kStl =
    "solid t\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 2 3\nvertex 1 5 3\nendloop\nendfacet\n"
    "endsolid t\n";
const char* const kPly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n1 2 3\n4 2 3\n1 5 3\n3 0 1 2\n";

std::string Collada(const std::string& metres) {
  return bench_fixtures::ColladaDocument(metres, "", R"(<node id="n" name="n"><instance_geometry url="#g"/></node>)");
}

std::string GltfBuffer() {
  const float positions[] = {1, 2, 3, 4, 2, 3, 1, 5, 3};
  std::string bytes(sizeof(positions), '\0');
  std::memcpy(bytes.data(), positions, sizeof(positions));
  return bytes;
}

const char* const kGltf = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
"buffers":[{"uri":"tri.bin","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[1,2,3],"max":[4,5,3]}]})";

double Coordinate(const cgmath::Point3<double>& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

TEST_F(MeshImportFile, EachFormatAndOptionGivesItsScaleAndUpAxis) {
  Write("tri.bin", GltfBuffer());
  MeshImportOptions z_up_metres{.units = 2, .up_axis = 1};
  MeshImportOptions centimetres{.units = 1, .up_axis = 1};
  MeshImportOptions unknown_unit{.units = 7, .up_axis = 1};
  MeshImportOptions millimetres_z{.units = 0, .up_axis = 1};
  struct Case {
    std::string file;
    std::string text;
    std::optional<MeshImportOptions> options;  // none: the format's defaults
    cgmath::Point3<double> low, high;
  };
  // Y up turns (x, y, z) into (x, -z, y).
  const std::vector<Case> cases = {
      {"default.stl", kStl, std::nullopt, {0.001, 0.002, 0.003}, {0.004, 0.005, 0.003}},
      {"default.obj", kObj, std::nullopt, {1, -3, 2}, {4, -3, 5}},
      {"zup.obj", kObj, z_up_metres, {1, 2, 3}, {4, 5, 3}},
      {"centimetres.obj", kObj, centimetres, {0.01, 0.02, 0.03}, {0.04, 0.05, 0.03}},
      {"unknown-unit.obj", kObj, unknown_unit, {1, 2, 3}, {4, 5, 3}},
      {"default.ply", kPly, std::nullopt, {1, 2, 3}, {4, 5, 3}},
      {"options-ignored.gltf", kGltf, millimetres_z, {1, -3, 2}, {4, -3, 5}},
      {"metres.dae", Collada("1"), std::nullopt, {1, -3, 2}, {4, -3, 5}},
      {"centimetres.dae", Collada("0.01"), std::nullopt, {0.01, -0.03, 0.02}, {0.04, -0.03, 0.05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = Write(c.file, c.text);
    const MeshImportOptions options = c.options.value_or(DefaultMeshImportOptions(*FindMeshImportFormat(path)));
    auto imported = ImportWithAssimp(path, options, "");
    ASSERT_TRUE(imported) << imported.error().message;
    const std::optional<cgmath::BBox3<double>> bounds = test::BoundsOf(imported->model.GetRootEntities());
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(Coordinate(bounds->min, axis), Coordinate(c.low, axis), 1e-6) << "axis " << axis;
      EXPECT_NEAR(Coordinate(bounds->max, axis), Coordinate(c.high, axis), 1e-6) << "axis " << axis;
    }
    model::test::ExpectValidModel(imported->model);
  }
}

TEST_F(MeshImportFile, WrapsTheImportInTheNamedComponent) {
  auto imported = ImportWithAssimp(Write("part.obj", kObj), MeshImportOptions{}, "part");
  ASSERT_TRUE(imported) << imported.error().message;
  const std::vector<model::ComponentInstance> instances = imported->model.GetRootEntities().GetInstances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].GetDefinition().GetName(), "part");
  // The reader puts the triangle in a node of its own, which becomes a group inside the component.
  const model::Entities wrapper = instances[0].GetDefinition().GetEntities();
  ASSERT_EQ(wrapper.GetGroups().size(), 1u);
  EXPECT_EQ(wrapper.GetGroups()[0].GetDefinition().GetEntities().GetFaces().size(), 1u);
  EXPECT_TRUE(imported->warnings.empty());
}

TEST_F(MeshImportFile, FailuresNameTheFileButNotItsFolder) {
  const std::string folder = folder_.string();
  struct Case {
    std::string file;
    std::optional<std::string> text;  // none: no file
    int32_t kind;
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {"notes.txt", "v 1 2 3\n", 0, "'notes.txt' is not a mesh format Quarvel reads"},
      {"missing.obj", std::nullopt, 1, "failed to read 'missing.obj': "},
      {"garbage.ply", "this is no ply file\n", 1, "failed to read 'garbage.ply': "},
      {"points.obj", "v 1 2 3\nv 4 5 6\n", 1, "failed to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = c.text ? Write(c.file, *c.text) : folder_ / c.file;
    auto imported = ImportWithAssimp(path, MeshImportOptions{}, "x");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind, c.kind);
    EXPECT_TRUE(imported.error().message.starts_with(c.message_start)) << imported.error().message;
    EXPECT_EQ(imported.error().message.find(folder), std::string::npos) << imported.error().message;
  }
}

// Drawing a face splits it into triangles at a cost that grows faster than its corners; a face past the bound is
// refused at import, naming the file, rather than left to take minutes (its timing is the application's benchmark).
TEST_F(MeshImportFile, AFaceOfAMillionCornersIsRefused) {
  std::string text;
  std::string face = "f";
  for (int i = 0; i < 1'000'000; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / 1'000'000;
    text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  // The sanitizer's strict string checks measure the rest of the text at every number the library reads, which on
  // this one long line is quadratic; the worker runs without them here.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string kept = sanitizer != nullptr ? sanitizer : "";
  setenv("ASAN_OPTIONS", (kept + ":strict_string_checks=0").c_str(), 1);
  auto imported = ImportWithAssimp(Write("disc.obj", text + face + "\n"), MeshImportOptions{}, "disc");
  setenv("ASAN_OPTIONS", kept.c_str(), 1);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().message,
            "failed to import 'disc.obj': a face has 1000000 corners, more than the 100000 a face may have");
}

// Assimp copies a node's subtree for every placement, so the chain is counted before it reads: forty levels would
// never finish, a loop would never end. The conversion counts Assimp's scene again; both name the file.
TEST_F(MeshImportFile, ColladaNodesExpandingPastTheLimitAreRefusedBeforeTheRead) {
  const std::string limit = model::PlacedCopiesMessage();
  struct Case {
    std::string file;
    std::string text;
    std::optional<std::string> message;  // none: it imports
  };
  const std::vector<Case> cases = {
      {"fan-40.dae", bench_fixtures::ColladaChain(40, 2), "failed to read 'fan-40.dae': " + limit},
      {"fan-20.dae", bench_fixtures::ColladaChain(20, 2), "failed to read 'fan-20.dae': " + limit},
      {"loop.dae", bench_fixtures::ColladaChain(3, 2, true),
       "failed to read 'loop.dae': its nodes place one another in a loop"},
      {"fan-8.dae", bench_fixtures::ColladaChain(8, 2), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto imported = ImportWithAssimp(Write(c.file, c.text), MeshImportOptions{}, "fan");
    if (!c.message) {
      ASSERT_TRUE(imported) << imported.error().message;
      continue;
    }
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, *c.message);
  }
}

// The importer builds a node for every path to one, so a node listed as a child twice doubles what follows it and a
// loop never ends: the graph is screened before the read, for a text file and a binary one alike.
TEST_F(MeshImportFile, GltfNodeGraphsTheImporterWouldExpandAreRefusedBeforeTheRead) {
  const std::string twice = "its node 0 lists node 1 as its child twice, where a glTF node has one parent";
  const std::string twice1 = R"(its node "n0" lists node "n1" as its child twice, where a glTF node has one parent)";
  struct Case {
    std::string file;
    std::string text;
    std::optional<std::string> message;  // none: it imports
  };
  const std::vector<Case> cases = {
      {"chain-40.gltf", bench_fixtures::GltfChain(40, 2), "failed to read 'chain-40.gltf': " + twice},
      {"chain-20.gltf", bench_fixtures::GltfChain(20, 2), "failed to read 'chain-20.gltf': " + twice},
      {"chain-40.glb", bench_fixtures::GltfBinary(bench_fixtures::GltfChain(40, 2)),
       "failed to read 'chain-40.glb': " + twice},
      // Version 1, its nodes keyed by id, in text and in its binary container.
      {"v1-chain-40.gltf", bench_fixtures::GltfVersion1Chain(40, 2), "failed to read 'v1-chain-40.gltf': " + twice1},
      {"v1-chain-20.gltf", bench_fixtures::GltfVersion1Chain(20, 2), "failed to read 'v1-chain-20.gltf': " + twice1},
      {"v1-chain-40.glb", bench_fixtures::GltfVersion1Binary(bench_fixtures::GltfVersion1Chain(40, 2)),
       "failed to read 'v1-chain-40.glb': " + twice1},
      {"v1-chain-20.glb", bench_fixtures::GltfVersion1Binary(bench_fixtures::GltfVersion1Chain(20, 2)),
       "failed to read 'v1-chain-20.glb': " + twice1},
      {"v1-chain-40-once.glb", bench_fixtures::GltfVersion1Binary(bench_fixtures::GltfVersion1Chain(40, 1)),
       std::nullopt},
      {"root-and-child.gltf", bench_fixtures::GltfDocument(R"({"children":[1]},{"mesh":0})", "0,1"),
       "failed to read 'root-and-child.gltf': its node 1 is both a node of a scene and a child of node 0, where a "
       "scene lists only nodes without a parent"},
      {"two-parents.gltf", bench_fixtures::GltfDocument(R"({"children":[2]},{"children":[2]},{"mesh":0})", "0,1"),
       "failed to read 'two-parents.gltf': its node 2 is a child of both node 0 and node 1, where a glTF node has "
       "one parent"},
      {"loop.gltf", bench_fixtures::GltfDocument(R"({"mesh":0},{"children":[2]},{"children":[1]})", "0"),
       "failed to read 'loop.gltf': its nodes list one another as children in a loop"},
      {"itself.gltf", bench_fixtures::GltfDocument(R"({"children":[0],"mesh":0})", "0"),
       "failed to read 'itself.gltf': its node 0 lists itself as its child"},
      // One parent each: a chain, and a tree whose scene lists one node twice (two paths, which count).
      {"chain-40-once.gltf", bench_fixtures::GltfChain(40, 1), std::nullopt},
      // Deep enough to take the importer's recursion past its stack.
      {"chain-100000.gltf", bench_fixtures::GltfChain(100'000, 1),
       "failed to read 'chain-100000.gltf': " + model::ComponentNestingMessage()},
      {"shown-twice.gltf", bench_fixtures::GltfDocument(R"({"children":[1]},{"mesh":0})", "0,0"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto imported = ImportWithAssimp(Write(c.file, c.text), MeshImportOptions{}, "graph");
    if (!c.message) {
      ASSERT_TRUE(imported) << imported.error().message;
      model::test::ExpectValidModel(imported->model);
      continue;
    }
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, *c.message);
  }
}

// The importer builds a node for every path from the root to a model through an FBX file's connections: the graph
// is screened before the read, in the glTF screen's words, for a text file and a binary one alike.
TEST_F(MeshImportFile, FbxNodeGraphsPastThePlacementBoundAreRefusedBeforeTheRead) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const auto file = [binary](int levels) {
      return binary ? bench_fixtures::FbxFanOutBinary(levels) : bench_fixtures::FbxFanOutText(levels);
    };
    auto refused = ImportWithAssimp(Write("fan-20.fbx", file(20)), MeshImportOptions{}, "fan");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "failed to read 'fan-20.fbx': " + model::PlacedCopiesMessage());
    // Three levels: 2 + 4 + 8 paths to models, each showing its triangle.
    auto imported = ImportWithAssimp(Write("fan-3.fbx", file(3)), MeshImportOptions{}, "fan");
    ASSERT_TRUE(imported) << imported.error().message;
    model::test::ExpectValidModel(imported->model);
  }
}

// One mesh placed many times is built once and placed as often as the file says: the copies count, not the
// triangles times the copies.
TEST_F(MeshImportFile, OneMeshPlacedThousandsOfTimesImports) {
  struct Case {
    std::string name;
    bench_fixtures::PlacedMesh mesh;
    bool collada;
  };
  const Case cases[] = {
      {"forest.gltf", {.placements = 1000, .columns = 50, .rows = 20}, false},
      {"hall.gltf", {.placements = 300, .columns = 50, .rows = 50}, false},
      {"hall.dae", {.placements = 200, .columns = 100, .rows = 50}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.collada ? Write(c.name, bench_fixtures::PlacedCollada(c.mesh))
                                    : bench_fixtures::WritePlacedGltf(folder_, fs::path(c.name).stem(), c.mesh);
    auto imported = ImportWithAssimp(path, DefaultMeshImportOptions(*FindMeshImportFormat(path)), "placed");
    ASSERT_TRUE(imported) << imported.error().message;
    // The wrapper and the shared mesh; COLLADA's reader copies the placed library node into each scene node, which
    // makes a group per placement around an instance of the mesh.
    EXPECT_EQ(imported->model.GetDefinitions().size(), c.collada ? c.mesh.placements + 2 : 2u);
    uint64_t faces = 0;
    for (const model::ComponentDefinition& definition : imported->model.GetDefinitions()) {
      faces += definition.GetEntities().GetFaces().size();
    }
    EXPECT_GT(faces, 0u);
    EXPECT_LE(faces, 2u * c.mesh.columns * c.mesh.rows);
    model::test::ExpectValidModel(imported->model);
  }
}

// Survey coordinates: contents hundreds of kilometres out whose extent fits the range are moved by a whole offset
// near their middle, named in a warning; contents wider than the range are refused as they stand.
TEST_F(MeshImportFile, ContentsInProjectedCoordinatesAreMovedIntoTheRange) {
  const MeshImportOptions z_up_metres{.units = 2, .up_axis = 1};
  // A 2 by 4 by 2 box from (x, y, 1).
  const auto box = [](double x, double y, double width) {
    std::string text;
    for (const double z : {1.0, 3.0}) {
      for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {width, 0.0}, {width, 4.0}, {0.0, 4.0}}) {
        text += "v " + bench_fixtures::Number(x + dx) + " " + bench_fixtures::Number(y + dy) + " " +
                bench_fixtures::Number(z) + "\n";
      }
    }
    return text +
           "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\n"
           "f 4 1 5\nf 4 5 8\n";
  };
  const std::string range = model::CoordinateRangeText();
  {
    auto imported = ImportWithAssimp(Write("site.obj", box(500'000, 5'000'000, 2)), z_up_metres, "site");
    ASSERT_TRUE(imported) << imported.error().message;
    ASSERT_EQ(imported->warnings.size(), 1u);
    EXPECT_EQ(imported->warnings[0], (ImportWarning{6, "The contents lay beyond " + range +
                                                           " and were moved by (-500001 m, -5000002 m, 0 m)."}));
    const std::optional<cgmath::BBox3<double>> bounds = test::BoundsOf(imported->model.GetRootEntities());
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->min, (cgmath::Point3<double>{-1, -2, 1}));
    EXPECT_EQ(bounds->max, (cgmath::Point3<double>{1, 2, 3}));
    model::test::ExpectValidModel(imported->model);
  }
  {
    // Placed far by the nodes' translations, one mesh shared: the placements take the offset.
    const bench_fixtures::PlacedMesh far{.placements = 4, .columns = 2, .rows = 2, .origin = {500'000, 0, -5'000'000}};
    const fs::path path = bench_fixtures::WritePlacedGltf(folder_, "far", far);
    auto imported = ImportWithAssimp(path, DefaultMeshImportOptions(*FindMeshImportFormat(path)), "far");
    ASSERT_TRUE(imported) << imported.error().message;
    ASSERT_EQ(imported->warnings.size(), 1u);
    EXPECT_EQ(imported->warnings[0].kind, 6);
    const std::optional<cgmath::BBox3<double>> bounds = test::BoundsOf(imported->model.GetRootEntities());
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->max.x - bounds->min.x, 5, 1e-9);
    EXPECT_LE(std::abs(bounds->min.y), 5.0);
    model::test::ExpectValidModel(imported->model);
  }
  for (const double width : {199'999.0, 300'000.0}) {
    SCOPED_TRACE(width);
    auto imported = ImportWithAssimp(Write("wide.obj", box(500'000, 5'000'000, width)), z_up_metres, "wide");
    if (width < 2e5) {
      ASSERT_TRUE(imported) << imported.error().message;
      continue;
    }
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.error().message.ends_with("must lie within " + range)) << imported.error().message;
  }
}

// Facets one above the other, `rise` apart.
std::string BinaryStl(uint32_t facets, float rise = 1) {
  std::string bytes(80, '\0');
  bytes.append(reinterpret_cast<const char*>(&facets), sizeof(facets));
  for (uint32_t f = 0; f < facets; ++f) {
    const float values[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, rise * static_cast<float>(f)};
    bytes.append(reinterpret_cast<const char*>(values), sizeof(values));
    bytes.append(2, '\0');
  }
  return bytes;
}

// A mesh placed once is one copy however many faces it holds.
TEST_F(MeshImportFile, APlainMeshOfMillionsOfElementsImports) {
  constexpr uint32_t kFacets = 260'000;  // 1,040,000 faces and corners
  const auto imported = ImportWithAssimp(Write("large.stl", BinaryStl(kFacets, 0.001f)), MeshImportOptions{}, "large");
  ASSERT_TRUE(imported) << imported.error().message;
}

// A NUL byte where the format holds text is refused at once, naming where it stands; binary parts may hold them.
TEST_F(MeshImportFile, NulBytesWhereTheFormatHoldsTextAreRefused) {
  std::string dae = Collada("1");
  dae[dae.find("<asset>")] = '\0';
  struct Case {
    std::string file;
    std::string text;
    std::optional<std::string> message;  // none: it imports
  };
  const std::vector<Case> cases = {
      {"nul.obj", std::string(4096, '\0'),
       "failed to read 'nul.obj': it holds a NUL byte at byte 0, where an OBJ file holds text"},
      {"late.obj", std::string(kObj) + '\0' + "f 1 2 3\n",
       "failed to read 'late.obj': it holds a NUL byte at byte 32, where an OBJ file holds text"},
      {"nul.dae", dae,
       "failed to read 'nul.dae': it holds a NUL byte at byte " + std::to_string(dae.find('\0')) +
           ", where a COLLADA file holds text"},
      {"text.stl", std::string("solid t\n\0", 9),
       "failed to read 'text.stl': it holds a NUL byte at byte 8, where an STL file holds text"},
      {"header.ply", std::string("ply\nformat ascii 1.0\n\0", 22),
       "failed to read 'header.ply': it holds a NUL byte at byte 21, where a PLY file holds text"},
      {"binary.stl", BinaryStl(2), std::nullopt},
      // Not a NUL, but the library would wait for this header's end until the worker's time ran out: a file cut
      // short within its header, or one whose header runs on past any real one.
      {"short.ply", "ply\nformat ascii 1.0\n", "failed to read 'short.ply': it ends early: it stops within its header"},
      {"endless.ply", "ply\nformat ascii 1.0\n" + std::string(size_t{1} << 20, '\n'),
       "failed to read 'endless.ply': its header never ends: there is no \"end_header\" line in its first MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto imported = ImportWithAssimp(Write(c.file, c.text), MeshImportOptions{}, "nul");
    if (!c.message) {
      ASSERT_TRUE(imported) << imported.error().message;
      continue;
    }
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, *c.message);
  }
}

// Two GiB of NUL bytes (a sparse file) are refused at the first piece: the worker's 256 MiB could not hold a read of
// the whole file, which is what the library would start with.
TEST_F(MeshImportFile, AHugeFileOfNulBytesIsRefusedBeforeItIsRead) {
  const fs::path path = folder_ / "zeros.obj";
  std::ofstream(path).close();
  fs::resize_file(path, uint64_t{2} << 30);
  auto imported =
      ImportWithAssimp(path, MeshImportOptions{}, "zeros", MeshImportControl{.memory_limit = uint64_t{256} << 20});
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().message,
            "failed to read 'zeros.obj': it holds a NUL byte at byte 0, where an OBJ file holds text");
}

}  // namespace
}  // namespace interchange
