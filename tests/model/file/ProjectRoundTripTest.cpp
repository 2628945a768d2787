// Tests that a model saved and reopened keeps every record: the shared test models and one holding every kind of
// record and setting the file stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "MeshShapes.h"
#include "PropertyTestModel.h"
#include "SolidShapes.h"
#include "file/ProjectJson.h"
#include "file/SameRecords.h"
#include "model/ValueChecks.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "operations/ContainerTree.h"

namespace model::project {
namespace {

using model::test::AddPolygonFace;
using model::test::Square;
using test::EntitiesJson;
using test::ProjectJson;

// Arc and plain curves, textures with maps and a finish, plugin data on every holder, layers, hidden and soft flags,
// a face with a hole and a placement, screen text, a dimension whose offset was given leaning along its segment, an
// active section plane, a camera-facing definition placed turned, scenes with saved states, the sun and the scene
// transition.
model::Model MakeEveryRecordKind() {
  model::ModelBuilder b(2);
  const model::Entities root = b.RootEntities();
  EXPECT_TRUE(b.SetUnitSettings({2, 1, false}));
  EXPECT_TRUE(b.SetSceneTransition({1, 0.5, 2.0}));
  model::SunSettings sun;
  sun.shadows = true;
  sun.location = "Zürich";
  sun.time_zone = "Europe/Zurich";
  sun.year = 2024;
  sun.month = 2;
  sun.day = 29;
  EXPECT_TRUE(b.SetSun(sun));
  EXPECT_TRUE(b.SetPluginData("doc", "{\"a\": 1}"));

  const model::Material plain = b.AddMaterial("Plain", {0.2f, 0.3f, 0.4f, 0.5f});
  const model::Material textured = b.AddMaterial("Textured", {1, 1, 1, 1}, model::ImageTexture{{1, 2, 3, 4}, 2.0, 3.0});
  EXPECT_TRUE(b.SetMaterialFinish(textured, 0.25, 0.5));
  EXPECT_TRUE(b.SetMaterialMap(textured, 2, std::vector<uint8_t>{9, 8, 7}));
  EXPECT_TRUE(b.SetMaterialPluginData(textured, "p", "material"));
  const model::Layer shown = b.AddLayer("Shown", {0, 0, 0, 1}, true);
  const model::Layer hidden = b.AddLayer("Hidden", {1, 0, 0, 1}, false);

  const model::ComponentDefinition bolt = b.AddComponentDefinition("Bolt");
  b.SetDefinitionFacingCamera(bolt, true);
  EXPECT_TRUE(b.SetDefinitionPluginData(bolt, "p", "definition"));
  const model::Entities inside = bolt.GetEntities();
  // A circle of eight edges carried by one arc curve.
  std::vector<model::Vertex> ring;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4;
    ring.push_back(b.AddVertex(inside, {std::cos(angle), std::sin(angle), 0}));
  }
  std::vector<model::Edge> edges;
  std::vector<model::EdgeUse> uses;
  for (int i = 0; i < 8; ++i) {
    edges.push_back(b.AddEdge(inside, ring[i], ring[(i + 1) % 8], std::nullopt, i % 2 == 0, i % 2 == 0, false));
    uses.push_back(b.AddEdgeUse(inside, edges.back(), false));
  }
  b.AddArcCurve(inside, edges, {0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}, 0.0, 2 * std::numbers::pi, true);
  const model::Loop ring_loop = b.AddLoop(inside, uses);
  const model::Face disc = b.AddFace(inside, std::vector{ring_loop}, plain, false, std::nullopt);
  EXPECT_TRUE(b.SetContainerPluginData(disc, "p", "face"));
  b.AddSectionPlane(inside, {0, 0, 0.1}, {0, 0, 1}, "", "", true, false);

  const model::Face holed = AddPolygonFace(b, root, {Square(0, 0, 4), Square(1, 1, 1)}, textured,
                                           model::UvTransform{1, 0, 0, 0, 1, 0, 0.5, 0, 1});
  EXPECT_TRUE(b.SetElementLayer(holed, shown));
  const model::Edge lone =
      b.AddEdge(root, b.AddVertex(root, {0, 0, 5}), b.AddVertex(root, {1, 0, 5}), plain, false, true, true);
  EXPECT_TRUE(b.SetContainerPluginData(lone, "z", ""));
  EXPECT_TRUE(b.SetContainerPluginData(lone, "a", "edge"));
  EXPECT_TRUE(b.SetElementLayer(lone, hidden));
  b.AddCurve(root, std::vector{lone});
  const model::Guide guide = b.AddGuide(root, {0, 0, 0}, {0, 1, 0}, true);
  EXPECT_TRUE(b.SetElementLayer(guide, hidden));
  b.AddGuide(root, {3, 3, 3}, {0, 0, 0}, false);
  b.AddText(root, "pinned", {1, 1, 0}, {0, 0, 1}, std::nullopt, false, {"Sans", 20, {1, 0, 0, 1}});
  b.AddText(root, "on screen", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{0.25, 0.75}, true, {});
  b.AddLinearDimension(root, {0, 0, 0}, {4, 0, 0}, {0, -1, 0}, "<> long", false);
  b.AddLinearDimension(root, {0, 0, 0}, {3, 1, 0}, {0.5, 1.5, 1}, "", true);
  const model::SectionPlane cut = b.AddSectionPlane(root, {0, 0, 1}, {0, 0, -1}, "Cut", "A", true, true);
  const cgmath::Affine3<double> turned({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7});
  const model::ComponentInstance placed = b.AddComponentInstance(root, "first bolt", bolt, turned, textured, true);
  EXPECT_TRUE(b.SetContainerPluginData(placed, "p", "instance"));
  EXPECT_TRUE(b.SetElementLayer(placed, shown));
  b.AddGroup(root, "", bolt, cgmath::Affine3<double>::Scaling(1, 1, -1), std::nullopt, false);

  model::Scene layered{"Layered", {{0, -10, 5}, {0, 0, 0}, {0, 0, 1}, true, 35}, std::vector{hidden.GetId()}, {}};
  model::Scene sectioned{"Sectioned",
                         {{0, -10, 5}, {1, 0, 0}, {0, 0, 1}, false, 30},
                         {},
                         model::SceneSections{{cut.GetId()}, false, true, false}};
  EXPECT_TRUE(b.SetScenes({layered, sectioned}));
  auto built = b.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

// A closed box in a definition placed twice, a box open at its top in the root.
model::Model SolidBoxes() {
  model::ModelBuilder b;
  const model::ComponentDefinition crate = b.AddComponentDefinition("Crate");
  model::test::SolidShapes(b, crate.GetEntities()).AddBox({0, 0, 0}, {1, 2, 3});
  model::test::SolidShapes(b, b.RootEntities()).AddBox({5, 5, 0}, {6, 6, 1}, 5);
  for (const double x : {-4.0, -8.0}) {
    b.AddComponentInstance(b.RootEntities(), "", crate, cgmath::Affine3<double>::Translation({x, 0, 0}), std::nullopt,
                           false);
  }
  auto built = b.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return std::move(*built);
}

model::Model EditedPropertyModel() {
  model::test::PropertyTestModel m = model::test::MakePropertyTestModel();
  m.Commit([&](const model::ModelOperation& operation) {
    EXPECT_TRUE(m.face.SetLayer(operation, m.second_layer));
    EXPECT_TRUE(m.face.SetGeometryPluginData(operation, "p", "face"));
    EXPECT_TRUE(m.group.SetMaterial(operation, m.red));
    EXPECT_TRUE(m.text.SetHidden(operation, true));
    EXPECT_TRUE(m.model.EraseMaterial(operation, m.blue));
  });
  return std::move(m.model);
}

std::vector<uint8_t> Encode(const model::Model& model, const std::optional<camera::Camera>& camera = std::nullopt) {
  auto bytes = EncodeProject(model, camera);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.has_value() ? std::move(*bytes) : std::vector<uint8_t>{};
}

DecodedProject Decode(const std::vector<uint8_t>& bytes) {
  auto decoded = DecodeProject(bytes);
  EXPECT_TRUE(decoded.has_value()) << decoded.error();
  return std::move(*decoded);
}

TEST(ProjectRoundTripTest, ReopenedModelsKeepEveryRecord) {
  struct ModelCase {
    const char* name;
    std::function<model::Model()> make;
  };
  const ModelCase cases[] = {
      {"empty model", [] { return model::Model(); }},
      {"property test model after edits", EditedPropertyModel},
      {"container tree", [] { return std::move(model::test::MakeContainerTree().model); }},
      {"solid boxes", SolidBoxes},
      {"every record kind", MakeEveryRecordKind},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Model original = c.make();
    const std::vector<uint8_t> saved = Encode(original);
    const DecodedProject reopened = Decode(saved);
    EXPECT_EQ(test::FirstRecordDifference(original, reopened.model), "");
    EXPECT_EQ(Encode(reopened.model), saved);
  }
}

// Opening a file keeps what it can and mends what it must (an offset leaning along its dimension, a back material
// beside a front one); saving what was opened, opening and saving again gives the same bytes. Files saved from
// each shared model (one with a camera), and one written elsewhere that needs those mends.
TEST(ProjectRoundTripTest, SavingAnOpenedFileAgainGivesTheSameBytes) {
  const std::string written_elsewhere = ProjectJson(
      {{"materials",
        "[{name: \"front\", color: {r: 1, g: 1, b: 1, a: 1}}, {name: \"back\", color: {r: 0, g: 0, b: 0, a: 1}}]"},
       {"root_entities",
        EntitiesJson(
            {{"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 0, z: 0}, {x: 0, y: 1, z: 0}]"},
             {"edges", "[{start: 0, end: 1}, {start: 1, end: 2}, {start: 2, end: 0}]"},
             {"loops",
              "[{edge_uses: [{edge: 0, reversed: false}, {edge: 1, reversed: false}, {edge: 2, reversed: false}]}]"},
             {"faces", "[{loops: [0], material: 0, back_material: 1}]"},
             {"dimensions",
              "[{start: {x: 0, y: 0, z: 0}, end: {x: 3, y: 1, z: 0}, offset: {x: 0.5, y: 1.5, z: 1}}, {start: {x: 1, "
              "y: 2, z: 3}, end: {x: 4, y: 8, z: 3}, offset: {x: 3, y: 6.000001, z: 0.5}}]"}})}});
  const camera::Camera camera = camera::Camera::MakeCamera({1, 2, 3}, {0, 0, 0}, {0, 0, 1}, true, 40);
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"every record kind", Encode(MakeEveryRecordKind(), camera)},
      {"property test model after edits", Encode(EditedPropertyModel())},
      {"container tree", Encode(model::test::MakeContainerTree().model)},
      {"solid boxes", Encode(SolidBoxes())},
      {"written elsewhere", test::CompileProject(written_elsewhere)},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const DecodedProject opened = Decode(file);
    const std::vector<uint8_t> first = Encode(opened.model, opened.camera);
    const DecodedProject reopened = Decode(first);
    EXPECT_EQ(Encode(reopened.model, reopened.camera), first);
  }
}

// Opening mends a dimension's offset that leans along its segment, and the mended offset must open unchanged again,
// or the file would never settle: save, open and save give the same bytes for any value within the supported range.
// A guide and a text beside each dimension carry extreme values of their own.
struct AnnotatedCase {
  const char* name;
  const char* start;
  const char* end;
  const char* offset;
};

std::vector<uint8_t> AnnotatedProject(const char* start, const char* end, const char* offset) {
  const std::string dimension = std::string("[{start: ") + start + ", end: " + end + ", offset: " + offset + "}]";
  return test::CompileProject(ProjectJson(
      {{"root_entities",
        EntitiesJson({{"dimensions", dimension},
                      {"guides", std::string("[{position: ") + offset + ", direction: {x: -1e-12, y: 0, z: 1e150}}]"},
                      {"texts", std::string("[{text: \"t\", point: ") + start + ", leader: " + offset +
                                    ", screen_position: {x: -1e5, y: 5e-324}}]"}})}}));
}

TEST(ProjectRoundTripTest, ExtremeValuesSaveAgainUnchanged) {
  const AnnotatedCase cases[] = {
      {"offset of 5e4 nearly along the segment", "{x: 0, y: 0, z: 0}",
       "{x: 0.38952182998269191, y: 0.29559345035949502, z: 0.58041106183845081}",
       "{x: 19990.284463751778, y: 15169.873949550925, z: 29786.730968575459}"},
      {"offset of 1e5 nearly along the segment", "{x: 0, y: 0, z: 0}",
       "{x: -0.16266294128208603, y: -0.50044415316658108, z: -0.41627067894555503}",
       "{x: -23029.681095764393, y: -70853.623610224426, z: -58936.576606211841}"},
      {"offset of 1e5 along a segment of 1e-4", "{x: 0, y: 0, z: 0}", "{x: 1e-5, y: 3e-5, z: 7e-5}",
       "{x: 1e4, y: 3e4, z: 7e4}"},
      {"offset of 1e4 beside the shortest segment", "{x: 0, y: 0, z: 0}", "{x: 7e-10, y: 0, z: 8e-10}",
       "{x: 1e4, y: 1, z: 1.1e4}"},
      {"offset and segment at the edges of the range", "{x: -1e5, y: 0, z: 0}", "{x: 1e5, y: 0, z: 0}",
       "{x: 1e5, y: -1e5, z: 1e5}"},
      {"subnormal offset", "{x: 0, y: 0, z: 0}", "{x: 1, y: 0, z: 0}", "{x: 5e-324, y: -5e-324, z: 0}"},
      {"negative zeros far from the origin", "{x: -1e5, y: -1e5, z: -0.0}", "{x: -99999.99999, y: -1e5, z: -0.0}",
       "{x: -0.0, y: -2.5e4, z: -0.0}"},
  };
  for (const AnnotatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = DecodeProject(AnnotatedProject(c.start, c.end, c.offset));
    EXPECT_TRUE(opened.has_value()) << opened.error();
    if (!opened) continue;
    const std::vector<uint8_t> first = Encode(opened->model, opened->camera);
    const DecodedProject reopened = Decode(first);
    EXPECT_EQ(Encode(reopened.model, reopened.camera), first);
  }
}

// Finite values beyond the supported range are refused on opening, with the range named, since no edit could
// compute with them.
TEST(ProjectRoundTripTest, ValuesBeyondTheRangeAreRefusedOnOpening) {
  const AnnotatedCase cases[] = {
      {"offset of 4e12", "{x: 0, y: 0, z: 0}", "{x: 1, y: 0, z: 0}", "{x: 4e12, y: 0, z: 0}"},
      {"offset of 1e300", "{x: 0, y: 0, z: 0}", "{x: 1e-5, y: 3e-5, z: 7e-5}", "{x: 1e300, y: 3e300, z: 7e300}"},
      {"offset at the largest double", "{x: 0, y: 0, z: 0}", "{x: 2, y: -2, z: 0}",
       "{x: 1.7976931348623157e308, y: 1.7976931348623157e308, z: 0}"},
      {"segment of 2e200", "{x: -1e200, y: 0, z: 0}", "{x: 1e200, y: 0, z: 0}", "{x: 1, y: 2, z: 0}"},
      {"just past the range", "{x: 0, y: 0, z: 0}", "{x: 1, y: 0, z: 0}", "{x: 100000.0000001, y: 0, z: 0}"},
  };
  for (const AnnotatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = DecodeProject(AnnotatedProject(c.start, c.end, c.offset));
    ASSERT_FALSE(opened.has_value());
    EXPECT_THAT(opened.error(), ::testing::EndsWith(" outside the supported coordinate range of ±1e5 m"));
  }
}

// An edge from the origin to (1, 1, 1) in a definition that a second definition places scaled by `inner`, which
// the root places scaled by `outer`: the edge ends at inner × outer in the world.
std::vector<uint8_t> NestedScaledProject(const std::string& inner, const std::string& outer) {
  const auto scaled = [](const std::string& f) {
    return "transform: [" + f + ", 0, 0, 0, " + f + ", 0, 0, 0, " + f + ", 0, 0, 0]";
  };
  const std::string edge =
      EntitiesJson({{"vertices", "[{x: 0, y: 0, z: 0}, {x: 1, y: 1, z: 1}]"}, {"edges", "[{start: 0, end: 1}]"}});
  const std::string holder =
      EntitiesJson({{"containers", "[{name: \"inner\", definition: 0, " + scaled(inner) + "}]"}});
  return test::CompileProject(ProjectJson(
      {{"definitions", "[{name: \"edge\", entities: " + edge + "}, {name: \"holder\", entities: " + holder + "}]"},
       {"root_entities",
        EntitiesJson({{"containers", "[{name: \"outer\", definition: 1, " + scaled(outer) + "}]"}})}}));
}

// Each placement alone stays within the range; what counts is where the geometry ends up after both.
TEST(ProjectRoundTripTest, PlacementsThatCarryGeometryBeyondTheRangeAreRefusedOnOpening) {
  ASSERT_EQ(kMaxCoordinate, 1e5);
  const auto kept = DecodeProject(NestedScaledProject("100", "1000"));
  ASSERT_TRUE(kept.has_value()) << kept.error();
  const auto bounds = kept->model.GetRootEntities().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(bounds->max, (cgmath::Point3<double>{1e5, 1e5, 1e5}));

  const auto refused = DecodeProject(NestedScaledProject("100", "1000.00001"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Invalid project geometry: " + CoordinateRangeMessage("placed geometry"));
}

// The model decoding builds numbers its records in creation order: the builder's own model of that order reopens
// with the same ids and records.
TEST(ProjectRoundTripTest, ModelBuiltInFileOrderReopensIdentical) {
  const model::Model original = MakeEveryRecordKind();
  const DecodedProject reopened = Decode(Encode(original));
  EXPECT_EQ(reopened.model.GetScenes(), original.GetScenes());
  EXPECT_EQ(reopened.model.GetSun(), original.GetSun());
  EXPECT_EQ(reopened.model.GetAllPluginData(), original.GetAllPluginData());
  EXPECT_EQ(reopened.model.GetUnitSettings(), original.GetUnitSettings());
}

// FNV-1a over the bytes: a saved file pinned in a few bytes of the test.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  return hash;
}

// A wavy grid of `cells` x `cells` squares split into triangles: above 65,535 faces its lists are written from
// several threads.
model::Model WavyTriangleGrid(int cells) {
  model::test::MeshSpec spec;
  for (int y = 0; y <= cells; ++y) {
    for (int x = 0; x <= cells; ++x)
      spec.points.push_back({x * 0.5, y * 0.5, 0.25 * std::sin(x * 0.3) * std::cos(y * 0.2)});
  }
  const auto at = [&](int x, int y) { return y * (cells + 1) + x; };
  for (int y = 0; y < cells; ++y) {
    for (int x = 0; x < cells; ++x) {
      spec.faces.push_back({{at(x, y), at(x + 1, y), at(x + 1, y + 1)}});
      spec.faces.push_back({{at(x, y), at(x + 1, y + 1), at(x, y + 1)}});
    }
  }
  return model::test::BuildMesh(spec);
}

// Older builds read what this one writes, and files this one wrote open unchanged in later ones, only while the
// bytes a model saves to stay the same: these are pinned for a model of every record kind and a large grid.
TEST(ProjectRoundTripTest, SavedBytesStayTheSame) {
  const camera::Camera camera = camera::Camera::MakeCamera({1, 2, 3}, {0, 0, 0}, {0, 0, 1}, true, 40);
  const std::vector<uint8_t> every_kind = Encode(MakeEveryRecordKind(), camera);
  EXPECT_EQ(every_kind.size(), 4000u);
  EXPECT_EQ(Fingerprint(every_kind), 17234012207623921837u);
  const std::vector<uint8_t> grid = Encode(WavyTriangleGrid(185));
  EXPECT_EQ(grid.size(), 6589240u);
  EXPECT_EQ(Fingerprint(grid), 13857429638988917528u);
}

TEST(ProjectRoundTripTest, CameraComesBack) {
  const camera::Camera camera = camera::Camera::MakeCamera({1, 2, 3}, {0, 0, 0}, {0, 0, 1}, false, 30);
  const DecodedProject reopened = Decode(Encode(model::Model(), camera));
  ASSERT_TRUE(reopened.camera.has_value());
  EXPECT_EQ(reopened.camera->Eye(), camera.Eye());
  EXPECT_EQ(reopened.camera->Up(), camera.Up());
  EXPECT_FALSE(reopened.camera->IsPerspective());
  EXPECT_EQ(reopened.camera->FieldOfView(), 30);
  EXPECT_FALSE(Decode(Encode(model::Model())).camera.has_value());
}

}  // namespace
}  // namespace model::project
