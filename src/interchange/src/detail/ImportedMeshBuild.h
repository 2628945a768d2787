// Faces with shared edges from the meshes of one drawing context: positions welded exactly, corners cleaned, faces
// without area dropped and counted, bent faces split into triangles with soft diagonals, and the file's smooth
// shading carried over as soft edges.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "detail/PointWeld.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "model/ComponentDefinition.h"
#include "model/Material.h"
#include "model/MeshPolygon.h"
#include "model/ModelError.h"

struct aiScene;

namespace interchange::detail {

struct ImportedMesh {
  std::vector<cgmath::Point3<double>> points;
  std::vector<model::MeshPolygon> polygons;
  std::vector<std::pair<uint32_t, uint32_t>> soft_edges;  // unordered pairs, repeats allowed
  std::vector<uint8_t> softening;                         // one per polygon: 1 takes the angle test
  uint64_t dropped_polygons = 0;
};

// The meshes that go into one drawing context under one transform from file coordinates.
struct MeshBatch {
  std::optional<model::ComponentDefinition> definition;  // none: the root context
  std::vector<uint32_t> meshes;
  cgmath::Affine3<double> transform;
};

struct EdgeRecord {
  int32_t uses = 0;
  bool smooth = true;
  cgmath::Vector3<float> normal_low;   // at the smaller point index
  cgmath::Vector3<float> normal_high;  // at the larger point index
};

// Kept for a whole scene so its buffers and maps keep their capacity from batch to batch.
struct MeshBuildWorkspace {
  const aiScene* scene = nullptr;
  std::span<const std::optional<model::Material>> materials;  // by the file's material index
  bool use_file_normals = true;
  ImportedMesh mesh;
  PointWeld weld;
  std::map<uint64_t, EdgeRecord> edges;  // key: smaller index << 32 | larger index
  std::vector<uint32_t> remap;
};

// `fallback` splits every face of more than three corners into triangles (for a mesh the kernel refused). Fails with
// model::StoppedError() once the run asks, between faces and while one is split.
[[nodiscard]] std::expected<void, model::ModelError> BuildImportedMesh(MeshBuildWorkspace& workspace,
                                                                       const MeshBatch& batch, bool merge_coplanar,
                                                                       bool fallback, ImportedMesh& result);

// Joins neighbouring polygons of one plane, material and softening flag into single polygons without holes, then drops
// corners left in the middle of straight boundary runs where that changes no edge's softness.
void MergeCoplanarFaces(ImportedMesh& mesh);

}  // namespace interchange::detail
