// The scene builders on a house written as an SKP file: both scenes hold the same world-space triangles, the flat
// triangles cover what the conversion's faces cover, and meshes, materials and images are shared as they should.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SceneHouse.h"
#include "assembly/detail/Assembly.h"
#include "container/detail/ParseSkp.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Material.h"
#include "openskp/FlatScene.h"
#include "openskp/InstancedScene.h"

namespace openskp {
namespace {

using Point = std::array<double, 3>;

// A triangle in world space with what it is drawn in, compared by value rather than by material index.
struct WorldTriangle {
  std::array<Point, 3> corners;
  SceneMaterial material;
};

// Each call parses the bytes anew, because a builder is handed a parse to consume and a second
// build needs one of its own.
RawParsed ParseHouse() {
  RawParsed parsed;
  const std::vector<uint8_t> bytes = scenetest::SceneHouseFile();
  parse_skp(parsed, bytes, {});
  return parsed;
}

// Positions are a flat run of x, y, z, so vertex 2 sits at places 6, 7 and 8. The index must be
// below a third of the vector's size.
Point At(const std::vector<float>& positions, uint32_t index) {
  return {positions[3 * index], positions[3 * index + 1], positions[3 * index + 2]};
}

// Applies no matrix, since flat positions are taken to be in world space already. The material is
// copied out because the two scenes may number their materials differently.
std::vector<WorldTriangle> FlatTriangles(const Scene& scene) {
  std::vector<WorldTriangle> triangles;
  for (const SceneMesh& mesh : scene.meshes) {
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      triangles.push_back({{At(mesh.positions, mesh.indices[i]), At(mesh.positions, mesh.indices[i + 1]),
                            At(mesh.positions, mesh.indices[i + 2])},
                           scene.materials[mesh.material]});
    }
  }
  return triangles;
}

// Column-major: row r of column c is at c * 4 + r. The product is p times n, so a point goes
// through n first and then p. The result must start at zero because the innermost loop adds to it.
Matrix4 Multiply(const Matrix4& p, const Matrix4& n) {
  Matrix4 w{};
  for (size_t c = 0; c < 4; ++c) {
    for (size_t r = 0; r < 4; ++r) {
      for (size_t k = 0; k < 4; ++k) w[c * 4 + r] += p[k * 4 + r] * n[c * 4 + k];
    }
  }
  return w;
}

// The translation at 12 to 14 is added in full and the bottom row is ignored, which holds for
// affine matrices but not for projective ones.
Point Apply(const Matrix4& m, const Point& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Takes the upper-left 3 by 3 part, so translation has no say. A scale of (-1, 1, 1) gives -1: a
// negative result means the matrix mirrors.
double Determinant(const Matrix4& m) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Results go into a parameter because ASSERT_NE needs a function that returns void. When it fires,
// it leaves this function alone and the caller goes on with the next node.
void AddInstanced(const InstancedScene& scene, const std::optional<std::string>& mesh_name, const Matrix4& world,
                  std::vector<WorldTriangle>& triangles) {
  if (!mesh_name) return;
  const auto mesh = std::ranges::find(scene.meshes, *mesh_name, &InstancedMesh::name);
  ASSERT_NE(mesh, scene.meshes.end());
  const bool mirrored = Determinant(world) < 0.0;
  for (const MeshPrimitive& primitive : mesh->primitives) {
    for (size_t i = 0; i < primitive.indices.size(); i += 3) {
      const Point a = Apply(world, At(primitive.positions, primitive.indices[i]));
      const Point b = Apply(world, At(primitive.positions, primitive.indices[i + 1]));
      const Point c = Apply(world, At(primitive.positions, primitive.indices[i + 2]));
      // Mirroring reverses the winding, and swapping the last two corners restores it.
      // SameTriangle compares corners in order, so this has to be the order the flat scene stores
      // for a mirrored placement.
      triangles.push_back({{a, mirrored ? c : b, mirrored ? b : c}, scene.materials[primitive.material]});
    }
  }
}

void AddNode(const InstancedScene& scene, const InstancedNode& node, const Matrix4& parent,
             std::vector<WorldTriangle>& triangles) {
  // The parent stands on the left, so a point passes through the node's own matrix first and then
  // outwards through its ancestors.
  const Matrix4 world = Multiply(parent, node.matrix);
  AddInstanced(scene, node.mesh, world, triangles);
  for (const InstancedNode& child : node.children) AddNode(scene, child, world, triangles);
}

std::vector<WorldTriangle> InstancedTriangles(const InstancedScene& scene) {
  std::vector<WorldTriangle> triangles;
  AddInstanced(scene, scene.root_mesh, kIdentityMatrix, triangles);
  for (const InstancedNode& node : scene.nodes) AddNode(scene, node, kIdentityMatrix, triangles);
  return triangles;
}

bool SameTriangle(const WorldTriangle& a, const WorldTriangle& b) {
  if (!(a.material == b.material)) return false;
  // A triangle listed from another corner, or wound the other way, counts as different. The
  // tolerance covers rounding: flat positions became floats in world space, instanced ones before
  // their matrix was applied.
  for (size_t corner = 0; corner < 3; ++corner) {
    for (size_t axis = 0; axis < 3; ++axis) {
      if (std::abs(a.corners[corner][axis] - b.corners[corner][axis]) > 1e-5) return false;
    }
  }
  return true;
}

double Area(const WorldTriangle& t) {
  const Point u{t.corners[1][0] - t.corners[0][0], t.corners[1][1] - t.corners[0][1],
                t.corners[1][2] - t.corners[0][2]};
  const Point v{t.corners[2][0] - t.corners[0][0], t.corners[2][1] - t.corners[0][1],
                t.corners[2][2] - t.corners[0][2]};
  const Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
}

// Face area of the converted model summed over every occurrence; a face with a material of its own shows two
// differently coloured sides, which the flat scene draws as two passes.
double ConvertedArea(const model::Entities& entities, const cgmath::Affine3<double>& transform) {
  double area = 0.0;
  // The accumulated transform makes a scaled placement count at its placed size. A painted face of
  // area 3 adds 6, an unpainted one 3.
  for (const model::Face& face : entities.GetFaces()) area += face.GetArea(transform) * (face.GetMaterial() ? 2 : 1);
  for (const model::ComponentInstance& instance : entities.GetInstances()) {
    // A definition is walked again for every placement, so one placed four times adds its area
    // four times, just as the flat scene repeats its triangles.
    area += ConvertedArea(instance.GetDefinition().GetEntities(), transform.Compose(instance.GetTransformation()));
  }
  for (const model::Group& group : entities.GetGroups()) {
    area += ConvertedArea(group.GetDefinition().GetEntities(), transform.Compose(group.GetTransformation()));
  }
  return area;
}

TEST(HouseScenes, BothScenesHoldTheSameWorldTriangles) {
  const Scene flat = build_scene_raw(ParseHouse(), {});
  const InstancedScene instanced = build_instanced_scene_raw(ParseHouse(), {});
  const std::vector<WorldTriangle> flat_triangles = FlatTriangles(flat);
  std::vector<WorldTriangle> unmatched = InstancedTriangles(instanced);
  // Without equal counts, surplus instanced triangles would go unnoticed, because the loop below
  // starts from the flat ones.
  ASSERT_EQ(flat_triangles.size(), unmatched.size());
  for (size_t t = 0; t < flat_triangles.size(); ++t) {
    const auto match = std::ranges::find_if(
        unmatched, [&](const WorldTriangle& other) { return SameTriangle(flat_triangles[t], other); });
    ASSERT_NE(match, unmatched.end()) << "flat triangle " << t << " has no instanced counterpart";
    // A matched triangle leaves the pool, so two coincident flat triangles need two counterparts.
    unmatched.erase(match);
  }
  // The instanced bounds are the box of the flat positions.
  ASSERT_TRUE(instanced.bounds);
  Point low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  for (const SceneMesh& mesh : flat.meshes) {
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      // The remainder picks the axis: place 7 is a y value.
      low[i % 3] = std::min(low[i % 3], static_cast<double>(mesh.positions[i]));
      high[i % 3] = std::max(high[i % 3], static_cast<double>(mesh.positions[i]));
    }
  }
  for (size_t axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(instanced.bounds->min[axis], low[axis], 1e-5) << axis;
    EXPECT_NEAR(instanced.bounds->max[axis], high[axis], 1e-5) << axis;
  }
}

TEST(HouseScenes, FlatAreaEqualsTheConvertedFacesArea) {
  const Scene flat = build_scene_raw(ParseHouse(), {});
  double flat_area = 0.0;
  for (const WorldTriangle& triangle : FlatTriangles(flat)) flat_area += Area(triangle);
  // The reference area comes by another route, from the same bytes converted to model faces, so it
  // does not rest on the scene's own triangles.
  const auto converted = ConvertSkpModel(load_skp_document(scenetest::SceneHouseFile(), {}));
  ASSERT_TRUE(converted) << converted.error().message;
  const double model_area = ConvertedArea(converted->model.GetRootEntities(), {});
  EXPECT_GT(model_area, 0.0);
  // Dividing makes the tolerance relative: one part in a million, whatever the size of the house.
  EXPECT_NEAR(flat_area / model_area, 1.0, 1e-6);
}

TEST(HouseScenes, SharingOfMeshesMaterialsAndImages) {
  const InstancedScene scene = build_instanced_scene_raw(ParseHouse(), {});
  std::vector<std::pair<std::string, std::optional<std::string>>> doors;
  for (const InstancedNode& node : scene.nodes) {
    // Chosen by definition name, because a placement may carry a name of its own, as "Left door"
    // does.
    if (node.definition_name == "Door") doors.emplace_back(node.name, node.mesh);
  }
  ASSERT_EQ(doors.size(), 4U);
  EXPECT_EQ(doors[0].second, doors[1].second);
  EXPECT_EQ(doors[0].second, doors[2].second);
  EXPECT_NE(doors[3].second, doors[0].second);
  EXPECT_EQ(doors[2].first, "Left door");
  EXPECT_EQ(doors[0].first, "Door");
  // The handle group inside each door: generated name, its glass at half opacity.
  const InstancedNode& handle = scene.nodes[2].children.at(0);
  EXPECT_TRUE(handle.name_is_generated);
  std::set<double> alphas;
  for (const SceneMaterial& material : scene.materials) alphas.insert(material.base_color[3]);
  // Half of 255 is 127.5, rounded to 128. The set compares exactly, so the stored alpha has to be
  // this very quotient.
  EXPECT_TRUE(alphas.contains(128 / 255.0));
  // The bench takes its layer's colour.
  const auto bench = std::ranges::find(scene.nodes, std::string("Bench"), &InstancedNode::name);
  ASSERT_NE(bench, scene.nodes.end());
  EXPECT_EQ(bench->layer, "Walls");
  const auto bench_mesh = std::ranges::find(scene.meshes, *bench->mesh, &InstancedMesh::name);
  // The key joins the definition's id and the colour its unpainted faces take, here the layer's.
  EXPECT_EQ(bench_mesh->key, "102|200,180,150,255");
  // One material per key, one image per distinct bytes.
  for (size_t a = 0; a < scene.materials.size(); ++a) {
    for (size_t b = a + 1; b < scene.materials.size(); ++b) EXPECT_FALSE(scene.materials[a] == scene.materials[b]);
  }
  ASSERT_EQ(scene.images.size(), 1U);
  EXPECT_EQ(scene.images[0].name, "brick.png");
  const Scene flat = build_scene_raw(ParseHouse(), {});
  // Order counts as well as content, so an image index means the same in both scenes.
  EXPECT_EQ(flat.images, scene.images);
}

}  // namespace
}  // namespace openskp
