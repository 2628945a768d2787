// Closed solids export as closed meshes: once a reader welds equal positions, every triangle side has a reverse
// twin, also where a face has corners on a straight run of its boundary. Models without such corners keep their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GltfTestSupport.h"
#include "SolidShapes.h"
#include "SphereMeshes.h"
#include "TemporaryFolder.h"
#include "foundation/image/PngEncode.h"
#include "interchange/MeshImport.h"
#include "model/SolidBooleans.h"

namespace interchange::test {
namespace {

using Affine3 = cgmath::Affine3<double>;
using model::test::SolidShapes;

// The loop wound counter-clockwise about `outward`.
std::vector<P3> Facing(std::vector<P3> loop, const cgmath::Vector3<double>& outward) {
  cgmath::Vector3<double> normal{0, 0, 0};
  for (size_t i = 0; i < loop.size(); ++i) {
    const P3& a = loop[i];
    const P3& b = loop[(i + 1) % loop.size()];
    normal += cgmath::Vector3<double>{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  }
  if (cgmath::Dot(normal, outward) < 0) std::reverse(loop.begin(), loop.end());
  return loop;
}

// Two boxes side by side, the second lower: the front, back and bottom of the pair run straight through the corners
// where the boxes meet, where the bottom is split and the step rises.
void AddStep(SolidShapes& shapes) {
  shapes.AddFace({Facing({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {0, 0, -1})});
  shapes.AddFace({Facing({{2, 0, 0}, {4, 0, 0}, {4, 1, 0}, {2, 1, 0}}, {0, 0, -1})});
  for (const double y : {0.0, 1.0}) {
    shapes.AddFace(
        {Facing({{0, y, 0}, {2, y, 0}, {4, y, 0}, {4, y, 1}, {2, y, 1}, {2, y, 2}, {0, y, 2}}, {0, y - 0.5, 0})});
  }
  shapes.AddFace({Facing({{0, 0, 0}, {0, 1, 0}, {0, 1, 2}, {0, 0, 2}}, {-1, 0, 0})});
  shapes.AddFace({Facing({{4, 0, 0}, {4, 1, 0}, {4, 1, 1}, {4, 0, 1}}, {1, 0, 0})});
  shapes.AddFace({Facing({{2, 0, 1}, {2, 1, 1}, {2, 1, 2}, {2, 0, 2}}, {1, 0, 0})});
  shapes.AddFace({Facing({{0, 0, 2}, {2, 0, 2}, {2, 1, 2}, {0, 1, 2}}, {0, 0, 1})});
  shapes.AddFace({Facing({{2, 0, 1}, {4, 0, 1}, {4, 1, 1}, {2, 1, 1}}, {0, 0, 1})});
}

// A box whose top is split in two across its length: the front and back have a corner on their top edges.
void AddBoxWithSplitTop(SolidShapes& shapes, double x) {
  const auto at = [x](double px, double py, double pz) { return P3{x + px, py, pz}; };
  shapes.AddFace({Facing({at(0, 0, 0), at(2, 0, 0), at(2, 1, 0), at(0, 1, 0)}, {0, 0, -1})});
  shapes.AddFace({Facing({at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)}, {0, 0, 1})});
  shapes.AddFace({Facing({at(1, 0, 1), at(2, 0, 1), at(2, 1, 1), at(1, 1, 1)}, {0, 0, 1})});
  for (const double y : {0.0, 1.0}) {
    shapes.AddFace({Facing({at(0, y, 0), at(2, y, 0), at(2, y, 1), at(1, y, 1), at(0, y, 1)}, {0, y - 0.5, 0})});
  }
  shapes.AddFace({Facing({at(0, 0, 0), at(0, 1, 0), at(0, 1, 1), at(0, 0, 1)}, {-1, 0, 0})});
  shapes.AddFace({Facing({at(2, 0, 0), at(2, 1, 0), at(2, 1, 1), at(2, 0, 1)}, {1, 0, 0})});
}

TEST(GltfClosedExport, BoxesWithCornersOnStraightEdgesExportClosed) {
  model::ModelBuilder builder;
  SolidShapes shapes(builder, builder.RootEntities());
  AddStep(shapes);
  AddBoxWithSplitTop(shapes, 10);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  const std::vector<MeshSides> meshes = SidesOf(gltf);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].open, 0u);
  // A face of n loop points gives n - 2 triangles: the step has 9 faces of 42 points, the split box 7 of 30.
  EXPECT_EQ(meshes[0].triangles, (42u - 2 * 9) + (30u - 2 * 7));
}

TEST(GltfClosedExport, TheUnionOfTwoSpheresExportsClosed) {
  model::ModelBuilder builder;
  std::vector<model::Group> spheres;
  const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(13, 24);
  for (const double x : {0.0, 1.1}) {
    const model::ComponentDefinition definition = builder.AddComponentDefinition("");
    SolidShapes shapes(builder, definition.GetEntities());
    for (const std::vector<uint32_t>& corners : mesh.faces) {
      std::vector<P3> loop;
      for (const uint32_t corner : corners) loop.push_back(mesh.points[corner]);
      shapes.AddFace({loop});
    }
    spheres.push_back(builder.AddGroup(builder.RootEntities(), "", definition, Affine3::Translation({x, 0.3, 0.2}),
                                       std::nullopt, false));
  }
  model::Model model = BuildModel(builder);
  auto operation = model.BeginOperation("Union");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> pair{spheres[0], spheres[1]};
  const auto united = model::UnionSolids(model.GetRootEntities(), *operation, pair);
  ASSERT_TRUE(united.has_value()) << united.error().message;
  ASSERT_TRUE(operation->Commit().has_value());

  const std::vector<MeshSides> meshes = SidesOf(ExportGltf(model));
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_GT(meshes[0].triangles, 2 * 24u * 12u) << "more than one sphere's triangles";
  EXPECT_EQ(meshes[0].open, 0u);
}

// A wall with a window through it, written as quads around the window: merged coplanar, its front and back are one
// face each with a hole, whose loops run straight through the corners where the quads met.
constexpr std::string_view kWallWithHole = R"(v 0 0 0
v 1 0 0
v 2 0 0
v 3 0 0
v 0 0 1
v 1 0 1
v 2 0 1
v 3 0 1
v 0 0 2
v 1 0 2
v 2 0 2
v 3 0 2
v 0 0 3
v 1 0 3
v 2 0 3
v 3 0 3
v 0 1 0
v 1 1 0
v 2 1 0
v 3 1 0
v 0 1 1
v 1 1 1
v 2 1 1
v 3 1 1
v 0 1 2
v 1 1 2
v 2 1 2
v 3 1 2
v 0 1 3
v 1 1 3
v 2 1 3
v 3 1 3
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 5 6 10 9
f 7 8 12 11
f 9 10 14 13
f 10 11 15 14
f 11 12 16 15
f 17 21 22 18
f 18 22 23 19
f 19 23 24 20
f 21 25 26 22
f 23 27 28 24
f 25 29 30 26
f 26 30 31 27
f 27 31 32 28
f 1 17 18 2
f 2 18 19 3
f 3 19 20 4
f 13 14 30 29
f 14 15 31 30
f 15 16 32 31
f 1 5 21 17
f 5 9 25 21
f 9 13 29 25
f 4 20 24 8
f 8 24 28 12
f 12 28 32 16
f 6 22 26 10
f 7 11 27 23
f 6 7 23 22
f 10 26 27 11
)";

TEST(GltfClosedExport, AnImportedWallWithAHoleExportsClosed) {
  const materialfile::test::TemporaryFolder folder;
  const fs::path obj = folder.Write("wallhole.obj", materialfile::test::Bytes(kWallWithHole));
  MeshImportOptions options;
  options.merge_coplanar_faces = true;
  const auto imported = ImportWithAssimp(obj, options, "");
  ASSERT_TRUE(imported.has_value()) << imported.error().message;
  const std::vector<MeshSides> meshes = SidesOf(ExportGltf(imported->model));
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].open, 0u);
}

// FNV-1a, enough to tell the bytes apart.
uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

// A closed box, a textured square with a hole and a mirrored component: no loop runs straight through a corner, so
// the file is the one the render triangulation gave.
TEST(GltfClosedExport, AModelWithoutCornersOnStraightRunsKeepsItsBytes) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  model::test::AddClosedBox(builder, root, 2);
  const model::Material tiled = builder.AddMaterial(
      "Tiled", {1, 1, 1, 1}, model::ImageTexture{*image::EncodePng({1, 1, {10, 20, 30, 255}}), 2, 4});
  model::test::AddPolygonFace(builder, root, {model::test::Square(5, 0, 4), model::test::Square(6, 1, 1)}, tiled);
  const model::ComponentDefinition definition = builder.AddComponentDefinition("Shape");
  model::test::AddPolygonFace(builder, definition.GetEntities(),
                              {{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {0, 1, 0}}});
  builder.AddComponentInstance(root, "Mirrored", definition, Affine3({-1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {}),
                               std::nullopt, false);
  const ExportedGltf gltf = ExportGltf(BuildModel(builder));
  EXPECT_EQ(gltf.file.size(), 3776u);
  EXPECT_EQ(Fingerprint(gltf.file), 3560931866734519240u);
}

}  // namespace
}  // namespace interchange::test
