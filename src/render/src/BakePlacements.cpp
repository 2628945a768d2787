// Baking a batch's placements cell by cell into world-space chunks, and keeping the chunks whose content stayed.
#include "detail/BakePlacements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "detail/SceneUploadBuffers.h"
#include "gfx/Device.h"
#include "render/PlacementInstance.h"
#include "render/SurfaceVertex.h"

namespace render::detail {

namespace {

// What every chunk of one mesh is made from.
struct BakeSource {
  std::shared_ptr<const GpuMesh> mesh;
  std::vector<SurfaceVertex> surface;
  std::vector<EdgePoint> edge_runs;
};

BakeSource MakeBakeSource(const std::shared_ptr<GpuMesh>& mesh) {
  return {.mesh = mesh,
          .surface = MakeSurfaceVertices(mesh->mesh->vertices),
          .edge_runs = EdgeRunsOf(mesh->mesh->edge_vertices)};
}

using ColorBits = std::array<uint32_t, 4>;

// A chunk's cell and the colour its members share; no colour sorts before every colour.
using ChunkKey = std::tuple<std::array<int64_t, 3>, bool, ColorBits>;

ColorBits BitsOf(const std::optional<std::array<float, 4>>& color) {
  ColorBits bits{};
  if (color) std::ranges::transform(*color, bits.begin(), [](float c) { return std::bit_cast<uint32_t>(c); });
  return bits;
}

uint64_t Mix(uint64_t hash, uint64_t value) {
  hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  return hash;
}

uint64_t MixVector(uint64_t hash, const cgmath::Vector3<double>& v) {
  for (double c : {v.x, v.y, v.z}) hash = Mix(hash, std::bit_cast<uint64_t>(c));
  return hash;
}

// Of everything a chunk is baked from.
uint64_t ContentHash(const GpuMesh* mesh, const std::optional<std::array<float, 4>>& color,
                     std::span<const cgmath::Affine3<double>> transforms) {
  uint64_t hash = Mix(0, reinterpret_cast<uintptr_t>(mesh));
  for (uint32_t bits : BitsOf(color)) hash = Mix(hash, bits);
  hash = Mix(hash, color.has_value() ? 1 : 0);
  for (const cgmath::Affine3<double>& transform : transforms) {
    hash = MixVector(hash, transform.XAxis());
    hash = MixVector(hash, transform.YAxis());
    hash = MixVector(hash, transform.ZAxis());
    hash = MixVector(hash, transform.Translation());
  }
  return hash;
}

using ChunkPool = std::unordered_multimap<uint64_t, std::shared_ptr<const BakedChunk>>;

std::shared_ptr<const BakedChunk> FindInPool(const ChunkPool& pool, const GpuMesh* mesh,
                                             const std::optional<std::array<float, 4>>& color,
                                             std::span<const cgmath::Affine3<double>> transforms) {
  const auto [first, last] = pool.equal_range(ContentHash(mesh, color, transforms));
  for (auto entry = first; entry != last; ++entry) {
    const BakedChunk& chunk = *entry->second;
    if (chunk.source.get() == mesh && chunk.color == color && std::ranges::equal(chunk.transforms, transforms)) {
      return entry->second;
    }
  }
  return nullptr;
}

// The point and normal as the surface shaders place them, in single precision.
SurfaceVertex PlacedVertex(const SurfaceVertex& vertex, const PlacementInstance& record) {
  const Matrix4& m = record.placement;
  const auto& p = vertex.position;
  const auto& n = vertex.normal;
  const auto& axes = record.normal_axes;
  SurfaceVertex placed = vertex;
  for (int i = 0; i < 3; ++i) {
    placed.position[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
    placed.normal[i] = axes[0][i] * n[0] + axes[1][i] * n[1] + axes[2][i] * n[2];
  }
  return placed;
}

EdgePoint PlacedEdgePoint(const EdgePoint& point, const Matrix4& m) {
  EdgePoint placed = point;
  const auto& p = point.position;
  for (int i = 0; i < 3; ++i) placed.position[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
  return placed;
}

template <typename T>
bool UploadInto(OwnedBuffer& owned, gfx::BufferUsage usage, const std::vector<T>& records, const char* label) {
  if (records.empty()) return true;
  owned.Reset(gfx::MakeBuffer({.usage = usage, .data = std::as_bytes(std::span(records)), .label = label}));
  return gfx::IsUsable(owned.Get());
}

// Null when the device refuses one of its buffers.
std::shared_ptr<const BakedChunk> BakeChunk(const BakeSource& source, const std::optional<std::array<float, 4>>& color,
                                            std::vector<cgmath::Affine3<double>> transforms,
                                            const cgmath::BBox3<double>& bounds) {
  const GpuMesh& mesh = *source.mesh;
  const std::vector<uint32_t>& mesh_indices = mesh.mesh->indices;
  const auto vertex_count = static_cast<uint32_t>(source.surface.size());
  std::vector<PlacementInstance> records;
  records.reserve(transforms.size());
  for (const cgmath::Affine3<double>& transform : transforms) {
    records.push_back(MakePlacementInstance(transform, std::nullopt));
  }

  std::vector<SurfaceVertex> vertices;
  vertices.reserve(source.surface.size() * records.size());
  std::vector<EdgePoint> edge_runs;
  edge_runs.reserve(source.edge_runs.size() * records.size());
  for (const PlacementInstance& record : records) {
    for (const SurfaceVertex& vertex : source.surface) vertices.push_back(PlacedVertex(vertex, record));
    for (const EdgePoint& point : source.edge_runs) edge_runs.push_back(PlacedEdgePoint(point, record.placement));
  }
  auto chunk = std::make_shared<BakedChunk>();
  std::vector<uint32_t> indices;
  indices.reserve(mesh_indices.size() * records.size());
  for (drawing::SurfaceRange range : mesh.ranges) {
    const auto first = static_cast<uint32_t>(indices.size());
    for (uint32_t member = 0; member < records.size(); ++member) {
      for (uint32_t k = range.first_index; k < range.first_index + range.index_count; ++k) {
        indices.push_back(mesh_indices[k] + member * vertex_count);
      }
    }
    range.first_index = first;
    range.index_count = static_cast<uint32_t>(indices.size()) - first;
    chunk->ranges.push_back(range);
  }

  chunk->source = source.mesh;
  chunk->color = color;
  chunk->transforms = std::move(transforms);
  chunk->bounds = bounds;
  chunk->edge_run_count = static_cast<int32_t>(edge_runs.size() / 2);
  const std::vector<PlacementInstance> placement{MakePlacementInstance({}, color)};
  const bool usable =
      UploadInto(chunk->surface_vertices, gfx::BufferUsage::kVertex, vertices, "baked-surface-vertices") &&
      UploadInto(chunk->indices, gfx::BufferUsage::kIndex, indices, "baked-surface-indices") &&
      UploadInto(chunk->edge_runs, gfx::BufferUsage::kVertex, edge_runs, "baked-edge-runs") &&
      UploadInto(chunk->placement, gfx::BufferUsage::kVertex, placement, "baked-placement");
  if (!usable) return nullptr;
  return chunk;
}

double LargestExtent(const cgmath::BBox3<double>& box) {
  return std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
}

// Cells far beyond any model's size share the last one, so that a stray placement never overflows the key.
int64_t CellOf(double coordinate, double cell_size) {
  constexpr double kLimit = 1e15;
  return static_cast<int64_t>(std::clamp(std::floor(coordinate / cell_size), -kLimit, kLimit));
}

// The batch's chunks, or none when a buffer is refused.
BakedChunks BakeBatch(const UploadedScene& scene, const DrawBatch& batch, const std::shared_ptr<GpuMesh>& mesh,
                      const ChunkPool& pool) {
  const double extent = LargestExtent(*mesh->own_bounds->visible);
  const double cell_size = extent > 0 && std::isfinite(extent) ? kBakedCellSpan * extent : kBakedCellSpan;
  // Placements without a visible box never show, baked or not.
  std::map<ChunkKey, std::vector<uint64_t>> cells;
  for (uint64_t slot = batch.first_placement; slot < batch.first_placement + batch.placement_count; ++slot) {
    const uint64_t instance = scene.placement_order[slot];
    const std::optional<cgmath::BBox3<double>>& box = scene.placement_bounds[instance].visible;
    if (!box) continue;
    const cgmath::Point3<double> centre = box->min + (box->max - box->min) * 0.5;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) return {};
    const std::optional<std::array<float, 4>>& color = scene.instances[instance].color;
    const ChunkKey key{{CellOf(centre.x, cell_size), CellOf(centre.y, cell_size), CellOf(centre.z, cell_size)},
                       color.has_value(),
                       BitsOf(color)};
    cells[key].push_back(instance);
  }

  std::optional<BakeSource> source;
  BakedChunks chunks;
  for (const auto& [key, members] : cells) {
    for (size_t start = 0; start < members.size(); start += kMaxBakedChunkPlacements) {
      const std::span<const uint64_t> piece =
          std::span(members).subspan(start, std::min(kMaxBakedChunkPlacements, members.size() - start));
      const std::optional<std::array<float, 4>>& color = scene.instances[piece.front()].color;
      std::vector<cgmath::Affine3<double>> transforms;
      transforms.reserve(piece.size());
      cgmath::BBox3<double> bounds;
      for (uint64_t instance : piece) {
        transforms.push_back(scene.instances[instance].transform);
        bounds.Grow(*scene.placement_bounds[instance].visible);
      }
      if (auto kept = FindInPool(pool, mesh.get(), color, transforms)) {
        chunks.push_back(std::move(kept));
        continue;
      }
      if (!source) source = MakeBakeSource(mesh);
      auto baked = BakeChunk(*source, color, std::move(transforms), bounds);
      if (!baked) return {};
      chunks.push_back(std::move(baked));
    }
  }
  return chunks;
}

}  // namespace

bool IsBakeable(const UploadedScene& scene, const DrawBatch& batch, const GpuMesh& mesh) {
  return !batch.camera_facing && !scene.instances[batch.representative].hidden &&
         batch.placement_count >= kMinBakedPlacements && mesh.mesh &&
         mesh.mesh->vertices.size() <= kBakedMeshVertexLimit &&
         mesh.mesh->edge_vertices.size() <= kBakedMeshVertexLimit && mesh.own_bounds && mesh.own_bounds->visible;
}

std::vector<BakedChunks> BakeDrawBatches(const UploadedScene& scene,
                                         std::span<const std::shared_ptr<GpuMesh>> gpu_meshes,
                                         std::span<const BakedChunks> previous, bool same_batches) {
  ChunkPool pool;
  if (!same_batches) {
    for (const BakedChunks& chunks : previous) {
      for (const std::shared_ptr<const BakedChunk>& chunk : chunks) {
        pool.emplace(ContentHash(chunk->source.get(), chunk->color, chunk->transforms), chunk);
      }
    }
  }
  std::vector<BakedChunks> baked(scene.draw_batches.size());
  for (size_t index = 0; index < scene.draw_batches.size(); ++index) {
    const DrawBatch& batch = scene.draw_batches[index];
    const std::shared_ptr<GpuMesh>& mesh = gpu_meshes[batch.mesh_index];
    if (same_batches && index < previous.size() && !previous[index].empty() &&
        previous[index].front()->source == mesh) {
      baked[index] = previous[index];
      continue;
    }
    if (IsBakeable(scene, batch, *mesh)) baked[index] = BakeBatch(scene, batch, mesh, pool);
  }
  return baked;
}

}  // namespace render::detail
