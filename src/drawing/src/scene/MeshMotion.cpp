// Carrying a context's meshes through a rigid motion of the whole context instead of triangulating it again.
#include <algorithm>

#include "foundation/parallel/WorkerPool.h"
#include "scene/detail/ContextMeshes.h"

namespace drawing::detail {
namespace {

// The root context, which no instance paints.
constexpr uint64_t kRootContext = 0;

std::array<float, 3> CarryPoint(const std::array<float, 3>& p, const cgmath::Affine3<double>& motion) {
  const cgmath::Point3<double> moved = motion.TransformPoint({p[0], p[1], p[2]});
  return {static_cast<float>(moved.x), static_cast<float>(moved.y), static_cast<float>(moved.z)};
}

std::array<float, 3> CarryNormal(const std::array<float, 3>& n, const cgmath::Affine3<double>& motion) {
  const cgmath::Vector3<double> turned = motion.TransformVector({n[0], n[1], n[2]});
  return {static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z)};
}

// The visible surfaces' and ordinary edges' box, read from the carried corners: a turned box would be looser.
void MeasureBounds(MeshResource& mesh) {
  mesh.has_bounds = false;
  mesh.bounds = {};
  const auto grow = [&](const MeshVertex& vertex) {
    mesh.bounds.Grow(cgmath::Point3<double>{vertex.position[0], vertex.position[1], vertex.position[2]});
    mesh.has_bounds = true;
  };
  for (const SurfaceRange& range : mesh.ranges) {
    if (range.hidden) continue;
    for (uint32_t k = range.first_index; k < range.first_index + range.index_count; ++k) {
      grow(mesh.vertices[mesh.indices[k]]);
    }
  }
  std::ranges::for_each(mesh.edge_vertices, grow);
}

MeshResource MoveMesh(const MeshResource& mesh, const cgmath::Affine3<double>& motion) {
  MeshResource moved = mesh;
  moved.face_triangulations.reset();  // they lie where the faces were
  for (MeshVertex& vertex : moved.vertices) {
    vertex.position = CarryPoint(vertex.position, motion);
    vertex.normal = CarryNormal(vertex.normal, motion);
  }
  for (MeshVertex& vertex : moved.edge_vertices) vertex.position = CarryPoint(vertex.position, motion);
  for (EdgeEnd& end : moved.soft_edge_vertices) end.position = CarryPoint(end.position, motion);
  for (SurfaceRange& range : moved.ranges) range.centre = motion.TransformPoint(range.centre);
  if (!mesh.has_bounds) return moved;
  if (motion.IsTranslationOnly()) {
    // Adding one offset keeps the order of coordinates, so the box is the one the moved geometry spans.
    moved.bounds = {mesh.bounds.min + motion.Translation(), mesh.bounds.max + motion.Translation()};
  } else {
    MeasureBounds(moved);
  }
  return moved;
}

}  // namespace

bool CanCarryMeshes(uint64_t context, const std::vector<ChunkMesh>& meshes) {
  // Surfaces without a material of their own take an instance's, texture included, at texture coordinates read
  // from where they lie: carried, those would stick to the surface where a fresh build lets them stay in place.
  return context == kRootContext || std::ranges::none_of(meshes, [](const ChunkMesh& chunk) {
           return std::ranges::any_of(chunk.mesh->ranges,
                                      [](const SurfaceRange& range) { return range.kind == kSurfaceUnpainted; });
         });
}

std::vector<ChunkMesh> MoveContextMeshes(const std::vector<ChunkMesh>& meshes, const cgmath::Affine3<double>& motion) {
  std::vector<ChunkMesh> moved(meshes.size());
  parallel::WorkerPool::Shared().Run(meshes.size(), [&](size_t i) {
    moved[i] = {meshes[i].chunk, std::make_shared<const MeshResource>(MoveMesh(*meshes[i].mesh, motion))};
  });
  return moved;
}

}  // namespace drawing::detail
