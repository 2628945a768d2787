// The graphics records a render mesh's vertices become, its edge segments' among them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "detail/GpuMesh.h"
#include "drawing/scene/MeshResource.h"
#include "render/LineRenderer.h"
#include "render/SurfaceVertex.h"

namespace render::detail {

// Position and normal unchanged; the colour only when the face has its own material, else opaque white; the texture
// coordinate as (u w, v w, w), which the surface shaders divide back by the interpolated w.
[[nodiscard]] std::vector<SurfaceVertex> MakeSurfaceVertices(std::span<const drawing::MeshVertex> vertices);

// Two records per segment from the pairs (0, 1), (2, 3), ...; a last unpaired vertex is left out. Both records take
// the colour and flag of the segment's first vertex: its own colour when it has a material, else opaque black.
[[nodiscard]] std::vector<EdgePoint> MakeEdgePoints(std::span<const drawing::MeshVertex> vertices);

// The colour every point has, if they all have one (bit for bit); none for no points.
[[nodiscard]] std::optional<std::array<float, 4>> SharedColorOf(std::span<const EdgePoint> points);

// The edge points of the segments with their straight runs joined (see JoinEdgeRuns).
[[nodiscard]] std::vector<EdgePoint> EdgeRunsOf(std::span<const drawing::MeshVertex> vertices);

// What a render mesh's buffers are made of, beside its indices and soft-edge ends, which the device takes as they are.
// Made from the mesh alone, so meshes make theirs side by side on any thread; the upload then only hands them to the
// device.
struct MeshUploadRecords {
  std::vector<SurfaceVertex> surface;
  std::vector<EdgePoint> edges;
  std::vector<EdgePoint> edge_runs;  // EdgeRunsOf the edge vertices
  PlacementBounds own_bounds;
  bool closed = false;  // IsClosedOutwardSurface of the triangles
};
[[nodiscard]] MeshUploadRecords MakeMeshUploadRecords(const drawing::MeshResource& mesh);

}  // namespace render::detail
