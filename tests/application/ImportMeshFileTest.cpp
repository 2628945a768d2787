/*
 * Writes small mesh and SketchUp files to a temporary folder, imports them and checks the
 * resulting PendingImport. Its snapshot is pasted into a separate model, where the name, bounds
 * and annotations of the placed component can be read. Contents far from the origin are expected
 * to be moved by a whole-metre offset that a warning names, and contents too wide for that to be
 * refused. Naming and mesh preparation are also tested directly, without files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application/document/DocumentBuilding.h"
#include "application/imports/ImportMeshFile.h"
#include "model/ComponentInstance.h"
#include "model/EdgeInsertionResult.h"
#include "model/FaceFill.h"
#include "model/LinearDimension.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "tools/ElementHandles.h"
#include "writer/Hostile.h"
#include "writer/House.h"

namespace application {
namespace {

// A box spanning x 0 to 2, y 0 to 4 and z 1 to 3, with its twelve triangles.
constexpr const char* kBoxObj =
    "v 0 0 1\nv 2 0 1\nv 2 4 1\nv 0 4 1\nv 0 0 3\nv 2 0 3\nv 2 4 3\nv 0 4 3\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";

// A right triangle with legs of 1000 file units; what length that is depends on the import
// options.
constexpr const char* kTriangleStl =
    "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1000 0 0\nvertex 0 1000 0\nendloop\nendfacet\n"
    "endsolid t\n";

// Gives each test an empty folder of its own and helpers that write input files into it.
class ImportMeshFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running side by side in separate folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("quarvel-import-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  // GoogleTest calls this after a fatal failure in the test body too, so the folder goes away
  // either way.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(const std::string& name, std::string_view bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps line ends and SketchUp bytes unaltered.
    std::ofstream(folder_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return folder_ / name;
  }
  std::filesystem::path WriteSkp(const std::string& name, const skpwriter::Bytes& bytes = skpwriter::HouseFile()) {
    // The size is passed along explicitly because the bytes may contain zeros, which would end a
    // plain C string early.
    return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  std::filesystem::path folder_;
};

// The snapshot pasted into a model of its own: the placed instance.
model::ComponentInstance Pasted(model::Model& model, const PendingImport& pending) {
  // Checks are EXPECT because the function returns a value, which the ASSERT macros do not allow.
  // The caller supplies the model and has to keep it alive while it uses the instance.
  auto operation = model.BeginOperation("Paste");
  EXPECT_TRUE(operation.has_value());
  auto pasted = model.GetRootEntities().PasteEntities(*operation, pending.snapshot, {});
  // An import pastes as exactly one element, whatever the file contained.
  EXPECT_TRUE(pasted.has_value() && pasted->size() == 1u);
  EXPECT_TRUE(operation->Commit().has_value());
  auto instance = tools::AsComponentInstance(pasted->front());
  EXPECT_TRUE(instance.has_value());
  return *instance;
}

TEST(ImportComponentNames, UniqueNamesCountOnlyExactEquals) {
  struct Case {
    std::vector<std::string> names;
    std::string expected;
  };
  // Other case or a trailing space does not take the name: with "chair", "Chair (2)" and "Chair "
  // present, "Chair" is still free. Once it is taken, numbers are tried from 2 upwards, and
  // neither the order of the list nor a repeated entry matters.
  for (const Case& c :
       {Case{{}, "Chair"}, Case{{"chair", "Chair (2)", "Chair "}, "Chair"}, Case{{"Chair"}, "Chair (2)"},
        Case{{"Chair", "Chair (2)"}, "Chair (3)"}, Case{{"Chair (2)", "Chair", "Chair (3)", "Chair"}, "Chair (4)"}}) {
    EXPECT_EQ(MakeUniqueComponentName("Chair", c.names), c.expected) << c.names.size();
  }
  const std::vector<std::string> names{"A", "B", "A", "a"};
  // Counts both "A" entries and leaves out "a".
  EXPECT_EQ(CountEqualNames(names, "A"), 2u);
  EXPECT_EQ(CountEqualNames(names, "C"), 0u);
}

TEST_F(ImportMeshFileTest, AMeshFileBecomesOneComponentAnchoredAtTheMiddleOfItsBottom) {
  const auto imported = ImportMeshFile(Write("box.obj", kBoxObj), {}, ImportOptions{});
  ASSERT_TRUE(imported.has_value()) << imported.error();
  // Middle of x 0 to 2 and y 0 to 4, at the lowest z: (1, 2, 1).
  EXPECT_EQ(imported->anchor, (cgmath::Point3<double>{1, 2, 1}));
  EXPECT_EQ(imported->source_label, "OBJ");
  EXPECT_TRUE(imported->warnings.empty());
  // The render meshes and the pick geometry, built side by side, cover the same contexts; the box's twelve
  // triangles are all in the meshes.
  ASSERT_FALSE(imported->prepared_meshes.empty());
  // Equal sizes, together with the lookup of every mesh context below, prove that both maps have
  // the same keys.
  EXPECT_EQ(imported->prepared_geometries.size(), imported->prepared_meshes.size());
  uint64_t triangles = 0;
  for (const auto& [context, meshes] : imported->prepared_meshes) {
    const auto geometry = imported->prepared_geometries.find(context);
    ASSERT_NE(geometry, imported->prepared_geometries.end()) << context;
    for (const auto& mesh : meshes) triangles += mesh->triangle_count;
    // A context without meshes need not hold pick geometry.
    if (!meshes.empty()) {
      EXPECT_TRUE(geometry->second.HoldsGeometry()) << context;
    }
  }
  EXPECT_EQ(triangles, 12u);

  model::Model target;
  const model::ComponentInstance instance = Pasted(target, *imported);
  // The name is the file name without its extension.
  EXPECT_EQ(instance.GetDefinition().GetName(), "box");
  EXPECT_TRUE(instance.GetDefinition().GetEntities().GetBounds().has_value());
}

// A box at survey coordinates, 500 km east and 5,000 km north: the import moves it by a whole offset into the range,
// names the offset, and places it; a box 300 km wide is refused as it stands.
TEST_F(ImportMeshFileTest, AMeshInProjectedCoordinatesImportsMovedByItsOffset) {
  // Writes eight corners in the order of kBoxObj, so that its face lines can be reused as they
  // are. The width along x is the one thing that varies.
  const auto box = [](double width) {
    std::string text;
    for (const double z : {1.0, 3.0}) {
      for (const auto& [x, y] : {std::pair{0.0, 0.0}, {width, 0.0}, {width, 4.0}, {0.0, 4.0}}) {
        text +=
            "v " + std::to_string(500'000 + x) + " " + std::to_string(5'000'000 + y) + " " + std::to_string(z) + "\n";
      }
    }
    // The first 'f' in the text starts the first face line, since the vertex lines hold none.
    return text + std::string(kBoxObj).substr(std::string(kBoxObj).find('f'));
  };
  const auto imported = ImportMeshFile(Write("site.obj", box(2)), {}, ImportOptions{});
  ASSERT_TRUE(imported.has_value()) << imported.error();
  // With width 2, x runs from 500000 to 500002 and y from 5000000 to 5000004. The middle (500001,
  // 5000002) is taken off, leaving x -1 to 1 and y -2 to 2; z is not moved, so the bottom stays at
  // 1.
  EXPECT_EQ(imported->anchor, (cgmath::Point3<double>{0, 0, 1}));
  ASSERT_EQ(imported->warnings.size(), 1u);
  EXPECT_EQ(imported->warnings[0], "site.obj: The contents lay beyond " + model::CoordinateRangeText() +
                                       " and were moved by (-500001 m, -5000002 m, 0 m).");
  model::Model target;
  const model::ComponentInstance instance = Pasted(target, *imported);
  const auto bounds = instance.GetDefinition().GetEntities().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  // Compared exactly: the coordinates and the offset are whole numbers, which doubles hold without
  // rounding at this size.
  EXPECT_EQ(bounds->min, (cgmath::Point3<double>{-1, -2, 1}));
  EXPECT_EQ(bounds->max, (cgmath::Point3<double>{1, 2, 3}));

  // Moving a box 300 km wide cannot bring both ends into the range, so the import fails instead of
  // giving a warning.
  const auto wide = ImportMeshFile(Write("wide.obj", box(300'000)), {}, ImportOptions{});
  ASSERT_FALSE(wide.has_value());
  EXPECT_TRUE(wide.error().ends_with("must lie within " + model::CoordinateRangeText())) << wide.error();
}

// The options go to the reader unchanged: an STL in millimetres (the option, not the row's default) shrinks.
TEST_F(ImportMeshFileTest, OptionsReachTheReader) {
  ImportOptions millimetres;
  // Selects millimetres, so the 1000 in the file has to arrive as 1 metre.
  millimetres.units = 0;
  const auto imported = ImportMeshFile(Write("tri.stl", kTriangleStl), {}, millimetres);
  ASSERT_TRUE(imported.has_value()) << imported.error();
  EXPECT_EQ(imported->source_label, "STL");
  model::Model target;
  const auto bounds = Pasted(target, *imported).GetDefinition().GetEntities().GetBounds();
  ASSERT_TRUE(bounds.has_value());
  EXPECT_NEAR(bounds->max.x, 1.0, 1e-9);
}

TEST_F(ImportMeshFileTest, NamesOfTheOpenModelAreAvoided) {
  const std::filesystem::path obj = Write("box.obj", kBoxObj);
  const std::filesystem::path skp = WriteSkp("house.skp");
  struct Case {
    std::filesystem::path path;
    std::vector<std::string> names;
    std::string expected;
  };
  // The middle entry lists the names already in the open model. The same numbering is expected for
  // both formats: with "box" and "box (2)" taken, the result is "box (3)".
  for (const Case& c : {Case{obj, {"box"}, "box (2)"}, Case{obj, {"box", "box (2)"}, "box (3)"}, Case{skp, {}, "house"},
                        Case{skp, {"house"}, "house (2)"}, Case{skp, {"house", "house (2)"}, "house (3)"}}) {
    const auto imported = ImportMeshFile(c.path, c.names, ImportOptions{});
    ASSERT_TRUE(imported.has_value()) << imported.error();
    // A new, empty model for each case, so a name with a number comes from the import and not from
    // a clash while pasting.
    model::Model target;
    EXPECT_EQ(Pasted(target, *imported).GetDefinition().GetName(), c.expected) << c.path;
  }
}

// An object inside the file named like the file: the component made for the file takes the free form.
TEST_F(ImportMeshFileTest, AnInnerDefinitionNamedLikeTheFileRenamesTheOuterOne) {
  // OBJ indices count through the whole file: the box uses vertices 1 to 8, so the triangle of the
  // second object refers to 9, 10 and 11.
  const std::string two_objects = std::string("o box\n") + kBoxObj + "o lid\nv 0 0 5\nv 1 0 5\nv 0 1 5\nf 9 10 11\n";
  const auto imported = ImportMeshFile(Write("box.obj", two_objects), {}, ImportOptions{});
  ASSERT_TRUE(imported.has_value()) << imported.error();
  model::Model target;
  const model::ComponentInstance instance = Pasted(target, *imported);
  // The open model's list is empty here, so the number comes from the inner definition that
  // already holds "box".
  EXPECT_EQ(instance.GetDefinition().GetName(), "box (2)");
  std::vector<std::string> names;
  for (const model::ComponentDefinition& definition : target.GetDefinitions()) names.push_back(definition.GetName());
  // Exactly one definition keeps the plain name; two would mean the outer component had not given
  // way.
  EXPECT_EQ(CountEqualNames(names, "box"), 1u);
}

TEST_F(ImportMeshFileTest, AnSkpFileIsWrappedWholeWithoutPreparedMeshesWhenItHasLayers) {
  const auto imported = ImportMeshFile(WriteSkp("house.skp"), {}, ImportOptions{});
  ASSERT_TRUE(imported.has_value()) << imported.error();
  EXPECT_EQ(imported->source_label, "SketchUp");
  // The mesh map is left empty here, unlike for the OBJ box, so whoever uses the import cannot
  // count on finding meshes in it.
  EXPECT_TRUE(imported->prepared_meshes.empty());
  // Passes when there are no warnings; those that exist have to start with the file name.
  for (const std::string& warning : imported->warnings) EXPECT_TRUE(warning.starts_with("house.skp: ")) << warning;
}

// The house at survey coordinates, 499,999 m east and 4,999,990 m north, its text and dimension there too: imported
// as a component it is moved by a whole offset into the range, the message names the offset, and it places as the
// house from the origin does, moved by where the file put it less the offset; the model then saves and reopens. Opened,
// the same file keeps its refusal, and one 300 km wide is refused as too wide to move when imported.
TEST_F(ImportMeshFileTest, AnSkpFileInProjectedCoordinatesImportsMovedByItsOffset) {
  // At 0.0254 m to the inch these are 499,999 m and 4,999,990 m, whole metres, so the expected
  // positions can be written exactly.
  constexpr skpwriter::Corner kSite{19'685'000, 196'850'000, 0};  // inches
  const cgmath::Vector3<double> site{499'999, 4'999'990, 0};
  const std::filesystem::path far_path = WriteSkp("site.skp", skpwriter::HouseFile(kSite));
  // The house at the origin is the reference; positions of the distant one are compared with it.
  const auto near = ImportMeshFile(WriteSkp("house.skp"), {}, ImportOptions{});
  const auto far = ImportMeshFile(far_path, {}, ImportOptions{});
  ASSERT_TRUE(near.has_value()) << near.error();
  ASSERT_TRUE(far.has_value()) << far.error();
  // The box of the house, its text and its dimension runs from 0 to 6.35 m east and from 1.016 m south to 3.048 m
  // north of the site: the offset is its middle, to the whole metre.
  const cgmath::Vector3<double> offset{500'002, 4'999'991, 0};
  EXPECT_TRUE(near->warnings.empty());
  EXPECT_EQ(far->warnings,
            std::vector<std::string>{"site.skp: The contents lay beyond " + model::CoordinateRangeText() +
                                     " and were moved by (-500002 m, -4999991 m, 0 m)."});

  // The middle of the box is 3.175 m east and 1.016 m north of the site, or (500002.175,
  // 4999991.016), which rounds to the offset. The shift is therefore (-3, -1, 0) metres.
  const cgmath::Vector3<double> shift = site - offset;
  // Allows a small tolerance, because converting large inch values to metres and taking off the
  // offset rounds.
  const auto expect_shifted = [&shift](const cgmath::Point3<double>& moved, const cgmath::Point3<double>& origin) {
    EXPECT_NEAR(moved.x, origin.x + shift.x, 1e-6);
    EXPECT_NEAR(moved.y, origin.y + shift.y, 1e-6);
    EXPECT_NEAR(moved.z, origin.z + shift.z, 1e-6);
  };
  expect_shifted(far->anchor, near->anchor);
  // Both models have to outlive the entities read from them below.
  model::Model near_target, far_target;
  const model::Entities near_house = Pasted(near_target, *near).GetDefinition().GetEntities();
  const model::Entities far_house = Pasted(far_target, *far).GetDefinition().GetEntities();
  const auto near_bounds = near_house.GetBounds(), far_bounds = far_house.GetBounds();
  ASSERT_TRUE(near_bounds && far_bounds);
  expect_shifted(far_bounds->min, near_bounds->min);
  expect_shifted(far_bounds->max, near_bounds->max);
  // Shows that the moved contents lie within what a saved project accepts.
  const auto saved = model::project::EncodeProject(far_target, std::nullopt);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(model::project::DecodeProject(*saved));

  const std::string range = " must lie within " + model::CoordinateRangeText();
  // Opening does not move contents as importing does, so the same file is refused with the range
  // message.
  const auto opened = LoadDocumentFile(far_path);
  ASSERT_FALSE(opened.has_value());
  EXPECT_TRUE(opened.error().ends_with(range)) << opened.error();

  skpwriter::Ids ids;
  for (int i = 0; i < 200; ++i) ids.Next();
  // 300 km in inches, about 11.8 million. A quad of 10 by 10 inches at that distance, together
  // with the square near the origin, makes the contents too wide.
  const double east = 300'000 / 0.0254;
  const skpwriter::Bytes wide = skpwriter::FileAround(skpwriter::SquareWith(
      skpwriter::Quad(ids, {{{east, 0, 0}, {east + 10, 0, 0}, {east + 10, 10, 0}, {east, 10, 0}}}, 10, 2)));
  const auto refused = ImportMeshFile(WriteSkp("wide.skp", wide), {}, ImportOptions{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().ends_with(": its contents are 300 km wide along x, too wide to be moved into " +
                                        model::CoordinateRangeText()))
      << refused.error();
}

// The house with a section plane across it, 60 inches in from the front wall, and a screen text, at the origin and
// 500 km out: imported as a component, its texts, dimension and section plane go into the placed definition with its
// geometry and keep their places beside the front wall's corner wherever the component is placed and turned (the
// screen text where the view puts it); the model then saves and reopens equal.
TEST_F(ImportMeshFileTest, AnSkpFilesRootAnnotationsArePlacedWithItsGeometry) {
  constexpr double kMetresPerInch = 0.0254;
  // The section plane's record, its normal along y, and the screen text's, which the file anchors at the corner.
  const auto annotations = [](const skpwriter::Corner& o) {
    using skpwriter::Concat, skpwriter::Container, skpwriter::F64, skpwriter::PropertyRecord, skpwriter::Record;
    // A plane as a, b, c, d with ax + by + cz + d = 0. The normal is (0, 1, 0) and d is -(y + 60),
    // so for a site at y = 0 the plane lies at y = 60 inches.
    const skpwriter::Bytes plane = Concat({F64(0), F64(1), F64(0), F64(-(o[1] + 60))});
    const skpwriter::Bytes cut = Record("5C44", Concat({PropertyRecord(17501, plane), skpwriter::EntityId(900)}));
    const skpwriter::Bytes anchor = PropertyRecord(
        21000,
        Concat({PropertyRecord(21001, skpwriter::Le32(1)), PropertyRecord(21002, skpwriter::Point(o[0], o[1], o[2]))}));
    // The values 0.1 and 0.05 are the screen position that the check further down reads back.
    const skpwriter::Bytes title =
        Record("F055", Concat({PropertyRecord(22001, skpwriter::ToBytes("Site plan")), PropertyRecord(22002, F64(0.1)),
                               PropertyRecord(22003, F64(0.05)), PropertyRecord(22004, anchor),
                               PropertyRecord(22013, skpwriter::Le32(0))}));
    return Concat({Container("8813", {Container("9313", {cut})}), title});
  };
  using Affine = cgmath::Affine3<double>;
  const Affine under_pointer = Affine::Translation({3, -2, 1});
  struct Case {
    const char* name;
    skpwriter::Corner site;  // inches
    Affine placement;
  };
  const Case cases[] = {
      {"at the origin, under the pointer", {0, 0, 0}, under_pointer},
      {"at the origin, turned a quarter", {0, 0, 0}, under_pointer.Compose(Affine::Rotation({}, {0, 0, 1}, 90))},
      {"500 km out, turned a quarter",
       {19'685'000, 196'850'000, 0},
       under_pointer.Compose(Affine::Rotation({}, {0, 0, 1}, 90))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // House and annotations are built from the same site, so their distances from each other are
    // equal in all cases.
    const auto imported =
        ImportMeshFile(WriteSkp("house.skp", skpwriter::HouseFile(c.site, annotations(c.site))), {}, ImportOptions{});
    ASSERT_TRUE(imported.has_value()) << imported.error();
    model::Model target;
    {
      // The inner block ends the operation's lifetime before the model is checked and encoded.
      auto operation = target.BeginOperation("Paste");
      ASSERT_TRUE(operation.has_value());
      ASSERT_TRUE(target.GetRootEntities().PasteEntities(*operation, imported->snapshot, c.placement));
      ASSERT_TRUE(operation->Commit().has_value());
    }
    // Where each annotation lies from the front wall's lower corner, the least of the house's vertices.
    const auto expect_placed = [&](const model::Model& model) {
      // Takes the model as a parameter because it runs twice, on the pasted model and on the
      // reopened one. A failed ASSERT in here leaves just the lambda.
      const model::Entities root = model.GetRootEntities();
      ASSERT_EQ(root.GetInstances().size(), 1u);
      // Annotations left loose in the root would not follow the component when it is moved or
      // turned.
      EXPECT_TRUE(root.GetTexts().empty() && root.GetDimensions().empty() && root.GetSectionPlanes().empty());
      const model::ComponentInstance instance = root.GetInstances().front();
      const Affine world = instance.GetTransformation();
      const model::Entities house = instance.GetDefinition().GetEntities();
      const std::vector<model::Vertex> vertices = house.GetVertices();
      ASSERT_FALSE(vertices.empty());
      // The vertex with the smallest x + y + z is the lower front corner. It is sought in the
      // definition's own coordinates, so turning the placement does not change which vertex is
      // chosen.
      const auto sum = [](const cgmath::Point3<double>& p) { return p.x + p.y + p.z; };
      cgmath::Point3<double> corner = vertices.front().GetPosition();
      for (const model::Vertex& vertex : vertices) {
        if (sum(vertex.GetPosition()) < sum(corner)) corner = vertex.GetPosition();
      }
      // Everything below is measured from this point, which cancels both the offset of the import
      // and the translation of the placement and leaves the turn alone.
      const cgmath::Point3<double> world_corner = world(corner);
      const auto expect_near = [](const cgmath::Vector3<double>& actual, const cgmath::Vector3<double>& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-6);
        EXPECT_NEAR(actual.y, expected.y, 1e-6);
        EXPECT_NEAR(actual.z, expected.z, 1e-6);
      };
      // A step of (x, y, z) inches in the file, in metres and turned as the placement turns the house.
      const auto placed = [&](double x, double y, double z) {
        // TransformVector applies no translation, as is right for a distance between two points.
        return world.TransformVector(cgmath::Vector3<double>{x, y, z} * kMetresPerInch);
      };
      const std::vector<model::Text> texts = house.GetTexts();
      ASSERT_EQ(texts.size(), 2u);
      // Found by its wording, so the order in which the texts are stored does not matter.
      const auto door = std::ranges::find(texts, "Front door", &model::Text::GetText);
      ASSERT_NE(door, texts.end());
      // 100 inches along the front and 60 up are 2.54 m and 1.524 m, turned with the house.
      expect_near(world(door->GetPoint()) - world_corner, placed(100, 0, 60));
      expect_near(world.TransformVector(door->GetLeader()), placed(30, -40, 50));
      const auto title = std::ranges::find(texts, "Site plan", &model::Text::GetText);
      ASSERT_NE(title, texts.end());
      // Compared without the placement, since a position on the screen does not move with the
      // component.
      EXPECT_EQ(title->GetScreenPosition(), (cgmath::Point2<double>{0.1, 0.05}));
      const std::vector<model::LinearDimension> dimensions = house.GetDimensions();
      ASSERT_EQ(dimensions.size(), 1u);
      expect_near(world(dimensions[0].GetStart()) - world_corner, placed(0, 0, 0));
      // The dimension spans 200 inches, or 5.08 m, from the corner.
      expect_near(world(dimensions[0].GetEnd()) - world_corner, placed(200, 0, 0));
      expect_near(world.TransformVector(dimensions[0].GetOffset()), placed(0, 20, 0));
      const std::vector<model::SectionPlane> planes = house.GetSectionPlanes();
      ASSERT_EQ(planes.size(), 1u);
      const cgmath::Plane3<double> plane = planes[0].GetPlane();
      const cgmath::Vector3<double> normal = world.TransformVector(plane.normal);
      // placed() scales inches to metres; dividing by the same factor gives a vector of length 1
      // again, as a normal has to be.
      expect_near(normal, placed(0, 1, 0) / kMetresPerInch);
      // Signed distance of the corner from the plane: the same for any point on the plane, and
      // negative because the corner lies 60 inches, or 1.524 m, on the side the normal points away
      // from.
      EXPECT_NEAR(cgmath::Dot(world_corner - world(plane.point), normal), -60 * kMetresPerInch, 1e-6);
    };
    expect_placed(target);
    const auto saved = model::project::EncodeProject(target, std::nullopt);
    ASSERT_TRUE(saved) << saved.error();
    const auto reopened = model::project::DecodeProject(*saved);
    ASSERT_TRUE(reopened) << reopened.error();
    expect_placed(reopened->model);
    // Encoding the reopened model has to give the same result as the first save, so nothing was
    // lost or altered on the way through the file.
    EXPECT_EQ(model::project::EncodeProject(reopened->model, std::nullopt), saved);
  }
}

TEST_F(ImportMeshFileTest, FailuresCarryTheReadersMessageWithoutAPrefix) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message_start;
  };
  // The four cases are a file that does not exist, an OBJ with a line but no faces, a text file,
  // and an STL without triangles.
  for (const Case& c :
       {Case{"missing.obj", "", "failed to read 'missing.obj'"},
        Case{"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", "failed to"}, Case{"notes.txt", "hello", "failed to read '"},
        Case{"flat.stl", "solid s\nendsolid s\n", "failed to"}}) {
    // The missing file must not be written, so for that case just the path is formed.
    const std::filesystem::path path = c.name == "missing.obj" ? folder_ / c.name : Write(c.name, c.bytes);
    const auto imported = ImportMeshFile(path, {}, ImportOptions{});
    ASSERT_FALSE(imported.has_value()) << c.name;
    EXPECT_TRUE(imported.error().starts_with(c.message_start)) << imported.error();
    EXPECT_FALSE(imported.error().starts_with("Could not")) << imported.error();
  }
}

TEST(PrepareImportedMeshes, OneFailureOrExceptionLeavesTheMapEmpty) {
  model::Model model;
  auto operation = model.BeginOperation("Parts");
  ASSERT_TRUE(operation.has_value());
  // Makes three definitions, each from one edge at x = 0, 1 or 2.
  for (int part = 0; part < 3; ++part) {
    auto edge =
        model.GetRootEntities().AddEdge(*operation, {double(part), 0, 0}, {double(part), 1, 0}, std::nullopt, {});
    ASSERT_TRUE(edge.has_value());
    std::vector<model::DrawingElement> elements;
    for (const model::DrawingElement& element : model.GetRootEntities().GetElements()) {
      // Skips the instances made in earlier rounds. Their edges now belong to the definitions, so
      // the new edge is the one collected.
      if (element.GetType() == model::EntityType::kEdge) elements.push_back(element);
    }
    ASSERT_TRUE(model.GetRootEntities().MakeComponent(*operation, elements, "Part " + std::to_string(part)));
  }
  ASSERT_TRUE(operation->Commit().has_value());
  const std::vector<model::ComponentDefinition> definitions = model.GetDefinitions();
  ASSERT_EQ(definitions.size(), 3u);

  // With the default builder there is one entry for each definition, which shows that the empty
  // maps below come from the failures.
  EXPECT_EQ(PrepareImportedMeshes(definitions).size(), 3u);
  EXPECT_TRUE(PrepareImportedMeshes({}).empty());
  using Meshes = decltype(drawing::PrepareContextMeshes(std::declval<const model::Entities&>()));
  int built = 0;
  const auto third_fails = [&built](const model::Entities& context) -> Meshes {
    // Two contexts have been built by then, and their meshes have to be given up as well: the
    // result is all or nothing.
    if (++built == 3) return std::unexpected(drawing::SceneError{0, "no"});
    return drawing::PrepareContextMeshes(context);
  };
  EXPECT_TRUE(PrepareImportedMeshes(definitions, third_fails).empty());
  // The exception must be caught inside PrepareImportedMeshes and end in an empty map; if it got
  // out, this test would fail.
  const auto throws = [](const model::Entities&) -> Meshes { throw std::runtime_error("out of memory"); };
  EXPECT_TRUE(PrepareImportedMeshes(definitions, throws).empty());
}

}  // namespace
}  // namespace application
