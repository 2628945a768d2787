// Geometry far from the origin keeps its precision in a glTF file: each mesh's positions are relative to a local
// origin its nodes carry, so float positions lose nothing a few kilometres out or at the edge of the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "GltfTestSupport.h"
#include "ModelBounds.h"
#include "SolidShapes.h"
#include "SphereMeshes.h"
#include "detail/GltfExportContext.h"
#include "interchange/MeshImport.h"
#include "model/SolidBooleans.h"

namespace interchange::test {
namespace {

using Affine3 = cgmath::Affine3<double>;
using Matrix = std::array<double, 16>;  // column-major, as glTF stores it
using model::test::AddPolygonFace;

// A closed box of six separate square faces, its low corner at `low`.
void AddBox(model::ModelBuilder& builder, const model::Entities& context, P3 low, double side) {
  const double x0 = low.x, y0 = low.y, z0 = low.z, x1 = x0 + side, y1 = y0 + side, z1 = z0 + side;
  const std::vector<std::vector<P3>> faces{{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
                                           {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
                                           {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
                                           {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
                                           {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
                                           {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}};
  for (const std::vector<P3>& face : faces) AddPolygonFace(builder, context, {face});
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix product{};
  for (size_t column = 0; column < 4; ++column) {
    for (size_t row = 0; row < 4; ++row) {
      for (size_t k = 0; k < 4; ++k) product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    }
  }
  return product;
}

// Every position the file's default scene places, through its node tree in double precision, back in the model's
// Z-up axes.
std::vector<P3> PlacedPositions(const ExportedGltf& gltf) {
  std::vector<P3> placed;
  const Json& json = gltf.json;
  struct Pending {
    uint64_t node;
    Matrix parent;
  };
  std::vector<Pending> pending;
  for (const Json& node : json["scenes"][0]["nodes"]) {
    pending.push_back({node.get<uint64_t>(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
  }
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const Json& node = json["nodes"][next.node];
    Matrix own{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (node.contains("matrix")) own = node["matrix"].get<Matrix>();
    const Matrix world = Multiply(next.parent, own);
    if (node.contains("mesh")) {
      for (const Json& primitive : json["meshes"][node["mesh"].get<uint64_t>()]["primitives"]) {
        const std::vector<float> values = gltf.Floats(primitive["attributes"]["POSITION"].get<uint64_t>());
        for (size_t i = 0; i + 3 <= values.size(); i += 3) {
          std::array<double, 3> p{};
          for (size_t row = 0; row < 3; ++row) {
            p[row] = world[row] * values[i] + world[4 + row] * values[i + 1] + world[8 + row] * values[i + 2] +
                     world[12 + row];
          }
          placed.push_back({p[0], -p[2], p[1]});
        }
      }
    }
    for (const Json& child : node.value("children", Json::array())) pending.push_back({child.get<uint64_t>(), world});
  }
  return placed;
}

void CollectVertices(const model::Entities& context, const Affine3& transform, std::vector<P3>& vertices) {
  for (const model::Vertex& vertex : context.GetVertices())
    vertices.push_back(transform.TransformPoint(vertex.GetPosition()));
  for (const model::Group& group : context.GetGroups()) {
    CollectVertices(group.GetDefinition().GetEntities(), transform.Compose(group.GetTransformation()), vertices);
  }
  for (const model::ComponentInstance& instance : context.GetInstances()) {
    CollectVertices(instance.GetDefinition().GetEntities(), transform.Compose(instance.GetTransformation()), vertices);
  }
}

// The largest distance from a written position to the nearest vertex of the model: the vertices sorted along x,
// each position's nearest found by walking out from its x until the gap in x alone exceeds the nearest so far.
double FarthestFromTheModel(const model::Model& model, const std::vector<P3>& placed) {
  std::vector<P3> vertices;
  CollectVertices(model.GetRootEntities(), {}, vertices);
  std::ranges::sort(vertices, {}, &P3::x);
  double farthest = 0;
  for (const P3& p : placed) {
    double nearest = std::numeric_limits<double>::infinity();
    const auto from = std::ranges::lower_bound(vertices, p.x, {}, &P3::x);
    for (auto v = from; v != vertices.end() && v->x - p.x < nearest; ++v)
      nearest = std::min(nearest, cgmath::Distance(p, *v));
    for (auto v = from; v != vertices.begin() && p.x - std::prev(v)->x < nearest;) {
      --v;
      nearest = std::min(nearest, cgmath::Distance(p, *v));
    }
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

cgmath::BBox3<double> BoundsOfPoints(const std::vector<P3>& points) {
  cgmath::BBox3<double> box;
  for (const P3& p : points) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  return box;
}

// Writes the model's bounds beside the file, in the file's Y-up axes, for the three.js read-back to compare with the
// box it places; the file's path goes to `written_path` when given.
ExportedGltf ExportWithBounds(const model::Model& model, std::string_view extension = ".glb",
                              fs::path* written_path = nullptr) {
  const fs::path path = NextGltfPath(extension);
  if (written_path) *written_path = path;
  const auto written = WriteGltfExport(model, path);
  EXPECT_TRUE(written.has_value()) << written.error();
  const cgmath::BBox3<double> box = BoundsOf(model.GetRootEntities());
  std::ofstream bounds(path.string() + ".bounds");
  bounds.precision(17);
  bounds << box.min.x << ' ' << box.min.z << ' ' << -box.max.y << ' ' << box.max.x << ' ' << box.max.z << ' '
         << -box.min.y << '\n';
  return written ? ReadGltf(ReadFileBytes(path)) : ExportedGltf{};
}

TEST(GltfFarExportTest, ACentimetreBoxNearTheRangesEdgeExportsTenMillimetresWideInBothForms) {
  model::ModelBuilder builder;
  AddBox(builder, builder.RootEntities(), {99990.123, -54321.987, 12.5}, 0.01);
  const model::Model model = BuildModel(builder);
  for (const char* extension : {".glb", ".gltf"}) {
    SCOPED_TRACE(extension);
    const ExportedGltf gltf = ExportWithBounds(model, extension);
    const std::vector<P3> placed = PlacedPositions(gltf);
    ASSERT_EQ(placed.size(), 24u);
    const cgmath::BBox3<double> box = BoundsOfPoints(placed);
    EXPECT_NEAR(box.max.x - box.min.x, 0.01, 1e-6);
    EXPECT_NEAR(box.max.y - box.min.y, 0.01, 1e-6);
    EXPECT_NEAR(box.max.z - box.min.z, 0.01, 1e-6);
    EXPECT_LE(FarthestFromTheModel(model, placed), 1e-6);
    // The root's node carries the local origin; the accessor's bounds are those of the relative positions.
    const Json& node = gltf.json["nodes"][0];
    ASSERT_TRUE(node.contains("matrix"));
    const Json& position = gltf.json["accessors"][gltf.Primitive(0)["attributes"]["POSITION"].get<uint64_t>()];
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_LE(std::abs(position["min"][i].get<double>()), 0.02) << i;
      EXPECT_LE(std::abs(position["max"][i].get<double>()), 0.02) << i;
    }
  }
}

// A far group without a placement of its own around a placed group, one definition placed twice far out (its mesh and
// local origin shared), and a skewed placement whose transform is baked into its mesh.
TEST(GltfFarExportTest, NestedSharedAndBakedMeshesFarOutKeepEveryPositionToAMicrometre) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition outer = builder.AddComponentDefinition("Outer");
  AddBox(builder, outer.GetEntities(), {-99995.25, 40000.5, 3}, 2);
  const model::ComponentDefinition inner = builder.AddComponentDefinition("Inner");
  AddBox(builder, inner.GetEntities(), {0.125, 0.25, 0}, 0.5);
  builder.AddGroup(outer.GetEntities(), "Inner", inner, Affine3::Translation({-99990.3, 40001.7, 2.9}), std::nullopt,
                   false);
  builder.AddGroup(root, "Outer", outer, {}, std::nullopt, false);
  const model::ComponentDefinition part = builder.AddComponentDefinition("Part");
  AddBox(builder, part.GetEntities(), {77777.7, 0.3, 0.1}, 0.3);
  builder.AddComponentInstance(root, "First", part, {}, std::nullopt, false);
  builder.AddComponentInstance(root, "Second", part, Affine3::Translation({-3.5, 1.25, 0}), std::nullopt, false);
  const Affine3 skew({1, 0, 0}, {0.5, 1, 0}, {0, 0, 1}, {-50000.1, -20000.2, 0});
  builder.AddComponentInstance(root, "Skewed", part, skew, std::nullopt, false);
  const model::Model model = BuildModel(builder);

  const ExportedGltf gltf = ExportWithBounds(model);
  const std::vector<P3> placed = PlacedPositions(gltf);
  EXPECT_EQ(placed.size(), 24u * 5);
  EXPECT_LE(FarthestFromTheModel(model, placed), 1e-6);
  const cgmath::BBox3<double> read = BoundsOfPoints(placed);
  const cgmath::BBox3<double> written = BoundsOf(model.GetRootEntities());
  EXPECT_LE(cgmath::Distance(read.min, written.min), 1e-6);
  EXPECT_LE(cgmath::Distance(read.max, written.max), 1e-6);
  EXPECT_EQ(gltf.json["meshes"].size(), 4u) << "the two unsheared placements share one mesh";
}

// Two fine spheres united far out, whose union is root geometry of world positions: after welding its file is
// closed, and every position it places lies within a micrometre of a vertex of the model.
TEST(GltfFarExportTest, AFarUnionOfFineSpheresExportsClosedAndInPlace) {
  model::ModelBuilder builder;
  std::vector<model::Group> spheres;
  const bench_fixtures::SphereMesh mesh = bench_fixtures::MakeSphereMesh(48, 96, true);
  const cgmath::Vector3<double> centre{99882, 1.923201084136963, 0.5456948280334473};
  const cgmath::Vector3<double> offset{0.3788847208023071, 0.0029174238443374634, 0.18835577182471752};
  for (const cgmath::Vector3<double>& at : {centre, centre + offset}) {
    const model::ComponentDefinition definition = builder.AddComponentDefinition("");
    model::test::SolidShapes shapes(builder, definition.GetEntities());
    for (const std::vector<uint32_t>& corners : mesh.faces) {
      std::vector<P3> loop;
      for (const uint32_t corner : corners) loop.push_back(mesh.points[corner]);
      shapes.AddFace({loop});
    }
    spheres.push_back(
        builder.AddGroup(builder.RootEntities(), "", definition, Affine3::Translation(at), std::nullopt, false));
  }
  model::Model model = BuildModel(builder);
  auto operation = model.BeginOperation("Union");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> pair{spheres[0], spheres[1]};
  ASSERT_TRUE(model::UnionSolids(model.GetRootEntities(), *operation, pair).has_value());
  ASSERT_TRUE(operation->Commit().has_value());

  fs::path path;
  const ExportedGltf gltf = ExportWithBounds(model, ".glb", &path);
  const std::vector<MeshSides> meshes = SidesOf(gltf);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_GT(meshes[0].triangles, 2 * 96u * 46u) << "more than one sphere's triangles";
  EXPECT_EQ(meshes[0].open, 0u);
  EXPECT_LE(FarthestFromTheModel(model, PlacedPositions(gltf)), 1e-6);
  // Assimp places it where the model has it too, as three.js must (the validator's run reads it with the bounds).
  const auto imported = ImportWithAssimp(path, {}, "Read back");
  ASSERT_TRUE(imported.has_value()) << imported.error().message;
  const cgmath::BBox3<double> read = BoundsOf(imported->model.GetRootEntities());
  const cgmath::BBox3<double> written = BoundsOf(model.GetRootEntities());
  EXPECT_LE(cgmath::Distance(read.min, written.min), 1e-6);
  EXPECT_LE(cgmath::Distance(read.max, written.max), 1e-6);
}

// A mesh keeps the origin, and its exact former bytes, while it reaches less than 16 m from the origin, and where its
// bounds hold the origin; beyond, its centre rounded to a power of two at least twice its largest side.
TEST(GltfFarExportTest, TheLocalOriginStaysAtTheOriginUpToItsReachAndRoundsToAPowerOfTwoBeyond) {
  struct Case {
    P3 low, high;
    cgmath::Vector3<double> origin;
  };
  const double below = std::nextafter(detail::kGltfLocalOriginReach, 0.0);
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
      {{below - 1, 0, 0}, {below, 1, 1}, {0, 0, 0}},
      {{-1, -below, 0}, {0, 0, 1}, {0, 0, 0}},
      {{15, 0, 0}, {16, 1, 1}, {16, 0, 0}},
      {{0, 0, -16}, {1, 1, -15}, {0, 0, -16}},
      {{-20, -20, -20}, {20, 20, 20}, {0, 0, 0}},
      {{0, 0, 0}, {40, 1, 1}, {0, 0, 0}},
      {{99990.123, 0, 12.5}, {99990.133, 0.01, 12.51}, {99990.125, 0, 12.5}},
      {{1e5, 1e5, 1e5}, {1e5, 1e5, 1e5}, {1e5, 1e5, 1e5}},
  };
  for (const Case& c : cases) {
    const cgmath::Vector3<double> origin = detail::GltfLocalOrigin(c.low, c.high);
    EXPECT_EQ(origin, c.origin) << c.low.x << " " << c.high.x << ": " << origin.x << " " << origin.y << " " << origin.z;
  }
}

// Assimp reads the far box back as the same box: ten millimetres on each side, where the model has it.
TEST(GltfFarExportTest, AssimpReadsAFarBoxBackAsTheSameBox) {
  model::ModelBuilder builder;
  AddBox(builder, builder.RootEntities(), {99990.123, 2.5, 1}, 0.01);
  const model::Model model = BuildModel(builder);
  const fs::path path = NextGltfPath(".glb");
  ASSERT_TRUE(WriteGltfExport(model, path).has_value());
  const auto imported = ImportWithAssimp(path, {}, "Read back");
  ASSERT_TRUE(imported.has_value()) << imported.error().message;
  const cgmath::BBox3<double> read = BoundsOf(imported->model.GetRootEntities());
  const cgmath::BBox3<double> written = BoundsOf(model.GetRootEntities());
  EXPECT_NEAR(read.max.x - read.min.x, 0.01, 1e-6);
  EXPECT_NEAR(read.max.y - read.min.y, 0.01, 1e-6);
  EXPECT_NEAR(read.max.z - read.min.z, 0.01, 1e-6);
  EXPECT_LE(cgmath::Distance(read.min, written.min), 1e-6)
      << read.min.x << " " << read.min.y << " " << read.min.z << " against " << written.min.x;
}

}  // namespace
}  // namespace interchange::test
