// The immutable processor-side geometry of one drawing context, or of one chunk of a large one: surface triangles
// grouped by material class, the surface materials they need, and the edge segments.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/scene/SurfaceMaterial.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace drawing {

struct FaceTriangulations;

// One corner of a surface triangle or one end of an edge segment, in the context's own coordinates.
struct MeshVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
  // The face material's colour; meaningless while has_material is 0.
  std::array<float, 4> colour{};
  uint8_t has_material = 0;
  // Texture coordinates already divided by the texture size.
  float u = 0.0f;
  float v = 0.0f;
  // The projective texture weight relative to the face's first vertex.
  float w = 1.0f;
  friend bool operator==(const MeshVertex&, const MeshVertex&) = default;
};

// One end of a soft or hidden edge segment. Such edges only ever draw in the view's edge colour, so where each end
// lies is all they carry: an import softens nearly all of its millions of edges.
struct EdgeEnd {
  std::array<float, 3> position{};
  friend bool operator==(const EdgeEnd&, const EdgeEnd&) = default;
};

// Material classes of surface ranges.
inline constexpr int32_t kSurfaceOpaque = 0;
inline constexpr int32_t kSurfaceTranslucent = 1;  // material alpha below 0.999
inline constexpr int32_t kSurfaceUnpainted = 2;    // no material of the face's own

// A run of triangles of one material class.
struct SurfaceRange {
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  int32_t kind = kSurfaceOpaque;
  cgmath::Point3<double> centre;  // of the range's bounding box
  bool hidden = false;
  int32_t material_index = -1;  // into MeshResource::materials; -1 without a surface material
  friend bool operator==(const SurfaceRange&, const SurfaceRange&) = default;
};

struct MeshResource {
  std::vector<MeshVertex> vertices;  // range after range
  std::vector<uint32_t> indices;     // triangle list into vertices
  // Ordered by class (visible opaque, translucent, unpainted, then the hidden ones alike), then material index;
  // together they cover indices without gaps.
  std::vector<SurfaceRange> ranges;
  // One per distinct model material with a texture or physically based properties, in order of first use.
  std::vector<SurfaceMaterial> materials;
  std::vector<MeshVertex> edge_vertices;    // start and end of each ordinary edge
  std::vector<EdgeEnd> soft_edge_vertices;  // start and end of each soft or hidden edge
  // The visible surface ranges and the ordinary edges; meaningful only with has_bounds.
  cgmath::BBox3<double> bounds;
  bool has_bounds = false;
  uint64_t triangle_count = 0;  // faces on visible layers, hidden faces included
  uint64_t edge_count = 0;      // entries of edge_vertices / 2
  // The triangulations of a whole small context's mesh, in the context's own coordinates, so that an edit
  // triangulates again only the faces it reached; absent for chunks and moved meshes.
  std::shared_ptr<const FaceTriangulations> face_triangulations;

  bool HasGeometry() const { return !indices.empty() || !edge_vertices.empty() || !soft_edge_vertices.empty(); }
};

}  // namespace drawing
