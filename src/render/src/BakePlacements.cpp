// Baking a batch's placements cell by cell into world-space chunks, and keeping the chunks whose content stayed.
#include "detail/BakePlacements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "detail/SceneUploadBuffers.h"
#include "foundation/parallel/WorkerPool.h"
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
  // Every edge point is opaque, so that drawing an edge again over itself leaves the same pixels.
  bool opaque_edges = false;
};

BakeSource MakeBakeSource(const std::shared_ptr<GpuMesh>& mesh) {
  BakeSource source{.mesh = mesh,
                    .surface = MakeSurfaceVertices(mesh->mesh->vertices),
                    .edge_runs = EdgeRunsOf(mesh->mesh->edge_vertices)};
  source.opaque_edges =
      std::ranges::all_of(source.edge_runs, [](const EdgePoint& point) { return point.color[3] == 1.0f; });
  return source;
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

// Of a transform's bits; equal transforms whose bits differ (signed zeros) only go unnoticed.
uint64_t TransformBitsHash(const cgmath::Affine3<double>& transform) {
  uint64_t hash = 0;
  for (const double entry : transform.ToArray()) hash = (hash ^ std::bit_cast<uint64_t>(entry)) * 0x9e3779b97f4a7c15ULL;
  return hash ^ (hash >> 29);
}

// Drops every member whose transform a later member of the cell repeats. Baked chunks draw only opaque surfaces,
// which write their depth and pass an equal one, and the source's edges are opaque: a member drawn again later, with
// nothing blended in between, covers the same samples with the same colour and depth, so the earlier draw leaves no
// trace. Copies standing on one spot then cost one copy's pixels. The members are looked up from the last one back
// in an open-addressed table of the kept ones' positions, so that a cell without repeats costs a hash and a probe
// per member.
void DropRepeatedMembers(const UploadedScene& scene, std::vector<uint64_t>& members) {
  const size_t slots = std::bit_ceil(2 * members.size());
  std::vector<size_t> kept_at(slots, 0);  // a kept member's position plus one
  std::vector<bool> repeated(members.size(), false);
  bool any_repeated = false;
  for (size_t k = members.size(); k-- > 0;) {
    const cgmath::Affine3<double>& transform = scene.instances[members[k]].transform;
    for (size_t slot = TransformBitsHash(transform) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (kept_at[slot] == 0) {
        kept_at[slot] = k + 1;
        break;
      }
      if (scene.instances[members[kept_at[slot] - 1]].transform.ToArray() == transform.ToArray()) {
        repeated[k] = true;
        any_repeated = true;
        break;
      }
    }
  }
  if (!any_repeated) return;
  size_t kept = 0;
  for (size_t k = 0; k < members.size(); ++k) {
    if (!repeated[k]) members[kept++] = members[k];
  }
  members.resize(kept);
}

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

// A point as the shaders place it, in single precision.
void PlacePoint(const Matrix4& m, std::array<float, 3>& p) {
  const std::array<float, 3> from = p;
  for (int i = 0; i < 3; ++i) p[i] = m[i] * from[0] + m[4 + i] * from[1] + m[8 + i] * from[2] + m[12 + i];
}

// The point and normal as the surface shaders place them.
SurfaceVertex PlacedVertex(const SurfaceVertex& vertex, const PlacementInstance& record) {
  const auto& n = vertex.normal;
  const auto& axes = record.normal_axes;
  SurfaceVertex placed = vertex;
  PlacePoint(record.placement, placed.position);
  for (int i = 0; i < 3; ++i) placed.normal[i] = axes[0][i] * n[0] + axes[1][i] * n[1] + axes[2][i] * n[2];
  return placed;
}

EdgePoint PlacedEdgePoint(const EdgePoint& point, const Matrix4& m) {
  EdgePoint placed = point;
  PlacePoint(m, placed.position);
  return placed;
}

// Room for records that are each written once, from any thread: a vector's resize would write every record twice,
// and fresh memory costs most on its first touch.
template <typename T>
class RecordArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  RecordArray() = default;
  explicit RecordArray(size_t size) : slots_(std::make_unique_for_overwrite<Slot[]>(size)), size_(size) {}
  void Set(size_t index, const T& record) { std::memcpy(&slots_[index], &record, sizeof(T)); }
  size_t Size() const { return size_; }
  std::span<const std::byte> Bytes() const { return std::as_bytes(std::span(slots_.get(), size_)); }

 private:
  struct Slot {
    alignas(T) std::byte bytes[sizeof(T)];
  };
  std::unique_ptr<Slot[]> slots_;
  size_t size_ = 0;
};

// A chunk still to bake: what it is made from, and where in its batch it goes.
struct PendingChunk {
  const BakeSource* source = nullptr;
  std::optional<std::array<float, 4>> color;
  std::vector<cgmath::Affine3<double>> transforms;
  cgmath::BBox3<double> bounds;
  size_t batch = 0;
  size_t slot = 0;
};

// What a chunk's buffers are made of: the source's vertices and edge runs member after member, and each of its
// ranges' indices for every member in turn.
struct ChunkRecords {
  explicit ChunkRecords(const PendingChunk& chunk)
      : vertices(chunk.source->surface.size() * chunk.transforms.size()),
        edge_runs(chunk.source->edge_runs.size() * chunk.transforms.size()) {
    const auto members = static_cast<uint32_t>(chunk.transforms.size());
    uint32_t first = 0;
    for (drawing::SurfaceRange range : chunk.source->mesh->ranges) {
      range.first_index = first;
      range.index_count *= members;
      first += range.index_count;
      ranges.push_back(range);
    }
    indices = RecordArray<uint32_t>(first);
  }

  RecordArray<SurfaceVertex> vertices;
  RecordArray<EdgePoint> edge_runs;
  RecordArray<uint32_t> indices;
  std::vector<drawing::SurfaceRange> ranges;
};

// Writes the records of members [first, last) of `chunk`.
void WriteMembers(const PendingChunk& chunk, size_t first, size_t last, ChunkRecords& records) {
  const BakeSource& source = *chunk.source;
  const std::vector<uint32_t>& mesh_indices = source.mesh->mesh->indices;
  const size_t vertex_count = source.surface.size();
  const size_t edge_count = source.edge_runs.size();
  for (size_t member = first; member < last; ++member) {
    const PlacementInstance record = MakePlacementInstance(chunk.transforms[member], std::nullopt);
    for (size_t v = 0; v < vertex_count; ++v) {
      records.vertices.Set(member * vertex_count + v, PlacedVertex(source.surface[v], record));
    }
    for (size_t e = 0; e < edge_count; ++e) {
      records.edge_runs.Set(member * edge_count + e, PlacedEdgePoint(source.edge_runs[e], record.placement));
    }
    const auto offset = static_cast<uint32_t>(member * vertex_count);
    // The mesh's own ranges, entry for entry with the GPU mesh's: those count from the first index of buffers the
    // mesh may share.
    for (size_t r = 0; r < records.ranges.size(); ++r) {
      const drawing::SurfaceRange& range = source.mesh->mesh->ranges[r];
      const size_t base = records.ranges[r].first_index + member * range.index_count;
      for (uint32_t k = 0; k < range.index_count; ++k) {
        records.indices.Set(base + k, mesh_indices[range.first_index + k] + offset);
      }
    }
  }
}

bool UploadInto(OwnedBuffer& owned, gfx::BufferUsage usage, std::span<const std::byte> data, const char* label) {
  if (data.empty()) return true;
  owned.Reset(gfx::MakeBuffer({.usage = usage, .data = data, .label = label}));
  return gfx::IsUsable(owned.Get());
}

// Null when the device refuses one of its buffers.
std::shared_ptr<const BakedChunk> UploadChunk(PendingChunk& pending, ChunkRecords& records) {
  auto chunk = std::make_shared<BakedChunk>();
  chunk->source = pending.source->mesh;
  chunk->color = pending.color;
  chunk->transforms = std::move(pending.transforms);
  chunk->bounds = pending.bounds;
  chunk->ranges = std::move(records.ranges);
  chunk->edge_run_count = static_cast<int32_t>(records.edge_runs.Size() / 2);
  const std::array placement{MakePlacementInstance({}, pending.color)};
  const bool usable =
      UploadInto(chunk->surface_vertices, gfx::BufferUsage::kVertex, records.vertices.Bytes(),
                 "baked-surface-vertices") &&
      UploadInto(chunk->indices, gfx::BufferUsage::kIndex, records.indices.Bytes(), "baked-surface-indices") &&
      UploadInto(chunk->edge_runs, gfx::BufferUsage::kVertex, records.edge_runs.Bytes(), "baked-edge-runs") &&
      UploadInto(chunk->placement, gfx::BufferUsage::kVertex, std::as_bytes(std::span(placement)), "baked-placement");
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

// The batch's chunks in order: the ones kept from `pool` in place, null slots for the ones added to `pending`. False
// when a placement lies nowhere, and the batch is drawn instanced.
bool PlanBatch(const UploadedScene& scene, const DrawBatch& batch, size_t batch_index, const BakeSource& source,
               const ChunkPool& pool, BakedChunks& chunks, std::vector<PendingChunk>& pending) {
  const GpuMesh* mesh = source.mesh.get();
  const double extent = LargestExtent(*mesh->own_bounds->visible);
  const double cell_size = extent > 0 && std::isfinite(extent) ? kBakedCellSpan * extent : kBakedCellSpan;
  // Placements without a visible box never show, baked or not.
  std::map<ChunkKey, std::vector<uint64_t>> cells;
  for (uint64_t slot = batch.first_placement; slot < batch.first_placement + batch.placement_count; ++slot) {
    const uint64_t instance = scene.placement_order[slot];
    const std::optional<cgmath::BBox3<double>>& box = scene.placement_bounds[instance].visible;
    if (!box) continue;
    const cgmath::Point3<double> centre = box->min + (box->max - box->min) * 0.5;
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) return false;
    const std::optional<std::array<float, 4>>& color = scene.instances[instance].color;
    const ChunkKey key{{CellOf(centre.x, cell_size), CellOf(centre.y, cell_size), CellOf(centre.z, cell_size)},
                       color.has_value(),
                       BitsOf(color)};
    cells[key].push_back(instance);
  }

  for (auto& [key, members] : cells) {
    if (source.opaque_edges) DropRepeatedMembers(scene, members);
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
      chunks.push_back(FindInPool(pool, mesh, color, transforms));
      if (chunks.back()) continue;
      pending.push_back({.source = &source,
                         .color = color,
                         .transforms = std::move(transforms),
                         .bounds = bounds,
                         .batch = batch_index,
                         .slot = chunks.size() - 1});
    }
  }
  return true;
}

// Fills the pending chunks' slots. Their records are made side by side on the pool in pieces of a few members, a
// group of chunks at a time, each group uploaded before the next is made, so that only a bounded number of
// placements' records are held at once. A batch with a chunk the device refuses is left empty, drawn instanced.
void BakePending(std::vector<PendingChunk>& pending, std::vector<BakedChunks>& baked) {
  parallel::WorkerPool& pool = parallel::WorkerPool::Shared();
  std::vector<bool> refused(baked.size(), false);
  size_t start = 0;
  while (start < pending.size()) {
    size_t end = start;
    size_t placements = 0;
    while (end < pending.size() && placements < kBakeGroupPlacements) placements += pending[end++].transforms.size();
    std::vector<ChunkRecords> records;
    records.reserve(end - start);
    // Each piece: its chunk and first member.
    std::vector<std::pair<size_t, size_t>> pieces;
    for (size_t k = start; k < end; ++k) {
      records.emplace_back(pending[k]);
      for (size_t member = 0; member < pending[k].transforms.size(); member += kBakePieceMembers) {
        pieces.emplace_back(k - start, member);
      }
    }
    const auto write = [&](size_t p) {
      const auto [k, first] = pieces[p];
      const PendingChunk& chunk = pending[start + k];
      WriteMembers(chunk, first, std::min(first + kBakePieceMembers, chunk.transforms.size()), records[k]);
    };
    if (pieces.size() == 1) {
      write(0);
    } else {
      pool.Run(pieces.size(), write);
    }
    for (size_t k = start; k < end; ++k) {
      PendingChunk& chunk = pending[k];
      if (refused[chunk.batch]) continue;
      baked[chunk.batch][chunk.slot] = UploadChunk(chunk, records[k - start]);
      refused[chunk.batch] = baked[chunk.batch][chunk.slot] == nullptr;
    }
    start = end;
  }
  for (size_t index = 0; index < baked.size(); ++index) {
    if (refused[index]) baked[index].clear();
  }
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
  // By mesh, made once for all its batches; a deque keeps the pending chunks' pointers to them.
  std::deque<BakeSource> sources;
  std::unordered_map<const GpuMesh*, const BakeSource*> source_of;
  std::vector<PendingChunk> pending;
  for (size_t index = 0; index < scene.draw_batches.size(); ++index) {
    const DrawBatch& batch = scene.draw_batches[index];
    const std::shared_ptr<GpuMesh>& mesh = gpu_meshes[batch.mesh_index];
    if (same_batches && index < previous.size() && !previous[index].empty() &&
        previous[index].front()->source == mesh) {
      baked[index] = previous[index];
      continue;
    }
    if (!IsBakeable(scene, batch, *mesh)) continue;
    const BakeSource*& source = source_of[mesh.get()];
    if (!source) source = &sources.emplace_back(MakeBakeSource(mesh));
    const size_t first_pending = pending.size();
    if (!PlanBatch(scene, batch, index, *source, pool, baked[index], pending)) {
      baked[index].clear();
      pending.resize(first_pending);
    }
  }
  BakePending(pending, baked);
  return baked;
}

}  // namespace render::detail
