// Turning a render mesh's vertices into surface vertex records and edge segment records.
#include "detail/SceneUploadBuffers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "detail/ClosedSurface.h"
#include "detail/EdgeRuns.h"

namespace render::detail {

namespace {

// Edges without a colour of their own: the shaders give them the inherited one.
constexpr std::array<float, 4> kEdgeBlack{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// Keeps one record per mesh vertex in the same order, so the mesh's indices hold for the records
// too.
std::vector<SurfaceVertex> MakeSurfaceVertices(std::span<const drawing::MeshVertex> vertices) {
  std::vector<SurfaceVertex> result;
  result.reserve(vertices.size());
  for (const drawing::MeshVertex& vertex : vertices) {
    const bool own_material = vertex.has_material != 0;
    // The texture coordinates are stored multiplied by w, with w kept beside them: u 0.5, v 0.25
    // and w 2 become 1, 0.5 and 2, and dividing by the third value gives u and v back.
    result.push_back({.position = vertex.position,
                      .normal = vertex.normal,
                      .color = own_material ? vertex.colour : std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f},
                      .appearance_mask = own_material ? kAppearanceOwnMaterial : 0u,
                      .uv = {vertex.u * vertex.w, vertex.v * vertex.w, vertex.w}});
  }
  return result;
}

// Vertices are read in pairs, segment k taking 2k and 2k + 1. A last vertex without a partner is
// dropped, so five vertices give two segments and four points.
std::vector<EdgePoint> MakeEdgePoints(std::span<const drawing::MeshVertex> vertices) {
  std::vector<EdgePoint> result;
  const size_t segment_count = vertices.size() / 2;
  result.reserve(2 * segment_count);
  for (size_t segment = 0; segment < segment_count; ++segment) {
    const drawing::MeshVertex& first = vertices[2 * segment];
    const bool own_colour = first.has_material != 0;
    // Both ends take the first vertex's colour and flag; what the second vertex says about its
    // material is not read.
    const std::array<float, 4> colour = own_colour ? first.colour : kEdgeBlack;
    const float explicit_color = own_colour ? 1.0f : 0.0f;
    result.push_back({.position = first.position, .color = colour, .explicit_color = explicit_color});
    result.push_back(
        {.position = vertices[2 * segment + 1].position, .color = colour, .explicit_color = explicit_color});
  }
  return result;
}

// Colours are compared bit for bit, so 0.0 and -0.0 count as different. No points means no shared
// colour.
std::optional<std::array<float, 4>> SharedColorOf(std::span<const EdgePoint> points) {
  if (points.empty()) return std::nullopt;
  const std::array<float, 4>& first = points.front().color;
  const bool shared = std::ranges::all_of(points, [&](const EdgePoint& point) {
    return std::memcmp(point.color.data(), first.data(), sizeof(first)) == 0;
  });
  return shared ? std::optional(first) : std::nullopt;
}

// Fewer than four vertices make at most one segment, which has nothing to join, so the result is
// empty.
std::vector<EdgePoint> EdgeRunsOf(std::span<const drawing::MeshVertex> vertices) {
  return vertices.size() < 4 ? std::vector<EdgePoint>{} : JoinEdgeRuns(MakeEdgePoints(vertices));
}

MeshUploadRecords MakeMeshUploadRecords(const drawing::MeshResource& mesh) {
  MeshUploadRecords records{.surface = MakeSurfaceVertices(mesh.vertices),
                            .edges = MakeEdgePoints(mesh.edge_vertices),
                            .edge_runs = {},
                            .own_bounds = MeshBounds(mesh, {}),
                            .closed = IsClosedOutwardSurface(mesh.vertices, mesh.indices)};
  // Joins the edge points made above instead of converting the vertices again; below two segments
  // the runs stay empty.
  if (mesh.edge_vertices.size() >= 4) records.edge_runs = JoinEdgeRuns(records.edges);
  return records;
}

}  // namespace render::detail
