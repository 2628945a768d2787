// What the importer keeps against what Assimp's own tool reports of the same files, and our own GLB read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "GltfTestSupport.h"
#include "ModelBounds.h"
#include "interchange/GltfExport.h"
#include "interchange/MeshImport.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace interchange {
namespace {

// Faces of the context and of everything placed in it, each placement counted.
uint64_t PlacedFaces(const model::Entities& context) {
  uint64_t faces = context.GetFaces().size();
  for (const model::Group& group : context.GetGroups()) faces += PlacedFaces(group.GetDefinition().GetEntities());
  for (const model::ComponentInstance& instance : context.GetInstances()) {
    faces += PlacedFaces(instance.GetDefinition().GetEntities());
  }
  return faces;
}

// The number the import's note gives, 0 without a note.
uint64_t DroppedFaces(const interchange::ImportedModel& imported) {
  for (const interchange::ImportWarning& warning : imported.warnings) {
    if (warning.kind == 2) return std::stoull(warning.message);
  }
  return 0;
}

// Files of triangles or flat polygons whose meshes are each placed once, with the face count `assimp info <file>
// -r` prints for them: every face Assimp reads is either kept or counted as left out.
TEST(MeshCorpus, KeptAndLeftOutFacesAddUpToWhatAssimpReads) {
  const std::filesystem::path models = QUARVEL_ASSIMP_MODELS;
  if (models.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  struct Case {
    const char* file;
    uint64_t faces;
  };
  for (const Case& c :
       {Case{"STL/sphereWithHole.stl", 285}, Case{"STL/Spider_binary.stl", 1368}, Case{"OBJ/box.obj", 6},
        Case{"OBJ/spider.obj", 1368}, Case{"PLY/Wuson.ply", 3732}, Case{"3DS/fels.3ds", 768}}) {
    const std::filesystem::path path = models / c.file;
    const MeshImportFormat* format = FindMeshImportFormat(path);
    ASSERT_NE(format, nullptr) << c.file;
    const auto imported = ImportWithAssimp(path, DefaultMeshImportOptions(*format), "Imported");
    ASSERT_TRUE(imported.has_value()) << c.file << ": " << imported.error().message;
    EXPECT_EQ(PlacedFaces(imported->model.GetRootEntities()) + DroppedFaces(*imported), c.faces) << c.file;
  }
}

// A fold of two squares and a triangle placed twice, once turned and moved: six triangles in the file, and the
// same box.
TEST(GltfReadBack, OurGlbReadsBackWithItsTrianglesAndBounds) {
  model::Model model;
  auto operation = model.BeginOperation("Build");
  ASSERT_TRUE(operation.has_value());
  const model::Entities root = model.GetRootEntities();
  const std::vector<cgmath::Point3<double>> fold{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 2, 2}, {2, 2, 2}};
  const std::vector<model::MeshPolygon> squares{{.indices = {0, 1, 2, 3}}, {.indices = {3, 2, 5, 4}}};
  ASSERT_TRUE(root.AddMesh(*operation, fold, squares, {}).has_value());
  const model::Group holder = *root.AddGroup(*operation);
  const std::vector<cgmath::Point3<double>> corners{{5, 0, 0}, {6, 0, 0}, {5, 1, 3}};
  const std::vector<model::MeshPolygon> triangle{{.indices = {0, 1, 2}}};
  ASSERT_TRUE(holder.GetDefinition().GetEntities().AddMesh(*operation, corners, triangle, {}).has_value());
  const auto part = root.MakeComponent(*operation, std::vector<model::DrawingElement>{holder}, "Part");
  ASSERT_TRUE(part.has_value()) << part.error().message;
  const auto turned = cgmath::Affine3<double>::Translation({0, 9, 1}).Compose(
      cgmath::Affine3<double>::Rotation({0, 0, 0}, {0, 0, 1}, 30));
  ASSERT_TRUE(root.AddInstance(*operation, part->GetDefinition(), turned).has_value());
  ASSERT_TRUE(operation->Commit().has_value());

  const std::filesystem::path path = test::NextGltfPath(".glb");
  ASSERT_TRUE(WriteGltfExport(model, path).has_value());
  const auto imported = ImportWithAssimp(path, {}, "Read back");
  ASSERT_TRUE(imported.has_value()) << imported.error().message;
  EXPECT_EQ(PlacedFaces(imported->model.GetRootEntities()), 6u);
  EXPECT_EQ(DroppedFaces(*imported), 0u);
  const cgmath::BBox3<double> written = test::BoundsOf(model.GetRootEntities());
  const cgmath::BBox3<double> read = test::BoundsOf(imported->model.GetRootEntities());
  const auto near = [](const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
    return std::abs(a.x - b.x) < 1e-5 && std::abs(a.y - b.y) < 1e-5 && std::abs(a.z - b.z) < 1e-5;
  };
  EXPECT_TRUE(near(read.min, written.min) && near(read.max, written.max))
      << read.min.x << " " << read.min.y << " " << read.min.z << " / " << read.max.x << " " << read.max.y << " "
      << read.max.z;
}

}  // namespace
}  // namespace interchange
