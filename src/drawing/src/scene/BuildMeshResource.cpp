// Render mesh assembly: faces sorted into buckets by material class, then laid out bucket after bucket, then the
// edge segments.
#include "drawing/scene/BuildMeshResource.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Material.h"
#include "model/TextureTransforms.h"
#include "model/Vertex.h"
#include "scene/detail/TriangulateInto.h"
#include "scene/detail/TriangulationRuns.h"

namespace drawing {
namespace {

constexpr uint64_t kMaxMeshElements = std::numeric_limits<uint32_t>::max();
// The class offset of hidden faces: classes 0 to 2 are visible, 3 to 5 hidden.
constexpr int32_t kHiddenClassOffset = 3;
// A face costs a triangulation, so a copy of a few thousand faces already splits across workers.
constexpr size_t kMinParallelFaces = 1024;

SceneError MeshLimitError() {
  return {SceneError::kInvalidInput, "render mesh exceeds 32-bit index limits"};
}

// Faces of one material class and material index, laid out together.
struct MeshBucket {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  cgmath::BBox3<double> box;
};

// Ordered by class, then material index (-1 first).
using BucketKey = std::pair<int32_t, int32_t>;

std::array<float, 3> ToFloats(const cgmath::Point3<double>& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

std::array<float, 3> ToFloats(const cgmath::Vector3<double>& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

cgmath::Point3<double> BoxCentre(const cgmath::BBox3<double>& box) {
  return {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
}

void GrowMeshBounds(MeshResource& mesh, const cgmath::BBox3<double>& box) {
  if (mesh.has_bounds) {
    mesh.bounds.Grow(box);
  } else {
    mesh.bounds = box;
    mesh.has_bounds = true;
  }
}

// Drawn as a plain line; soft and hidden edges go to the list drawn only on request.
bool IsOrdinary(const model::Edge& edge) {
  return !edge.IsSoft() && !edge.IsHidden();
}

// What a face's material contributes to its vertices and its bucket.
struct FaceAppearance {
  std::array<float, 4> colour{};
  uint8_t has_material = 0;
  int32_t material_index = -1;
  int32_t material_class = kSurfaceUnpainted;
};

class MeshAssembler {
 public:
  MeshAssembler(uint32_t face_index_base, const SmoothNormals& smooth_normals,
                std::span<const detail::FaceTriangles> triangulations, std::span<const model::Edge> edges)
      : face_index_base_(face_index_base), smooth_normals_(smooth_normals) {
    for (const detail::FaceTriangles& triangulation : triangulations) {
      expected_vertices_ += triangulation.vertices.size();
      expected_indices_ += triangulation.indices.size();
    }
    // Imported meshes soften nearly every edge: both lists are sized once instead of grown edge by edge.
    size_t ordinary = 0;
    for (const model::Edge& edge : edges) ordinary += IsOrdinary(edge) ? 1 : 0;
    mesh_.edge_vertices.reserve(2 * ordinary);
    mesh_.soft_edge_vertices.reserve(2 * (edges.size() - ordinary));
  }

  std::expected<void, SceneError> AddFace(const model::Face& face, const detail::FaceTriangles& triangulation,
                                          uint32_t position);
  std::expected<void, SceneError> LayOutBuckets();
  void AddEdge(const model::Edge& edge);
  MeshResource Take() { return std::move(mesh_); }

 private:
  FaceAppearance Appearance(const model::Face& face);

  uint32_t face_index_base_;
  const SmoothNormals& smooth_normals_;
  size_t expected_vertices_ = 0;
  size_t expected_indices_ = 0;
  MeshResource mesh_;
  std::map<BucketKey, MeshBucket> buckets_;
  std::map<uint64_t, int32_t> material_indices_;  // model material id to its entry of mesh_.materials
};

FaceAppearance MeshAssembler::Appearance(const model::Face& face) {
  FaceAppearance appearance;
  const std::optional<model::Material> material = face.GetMaterial();
  if (!material) return appearance;
  const model::Color colour = material->GetColor();
  appearance.colour = {colour.red, colour.green, colour.blue, colour.alpha};
  appearance.has_material = 1;
  appearance.material_class = colour.alpha < 0.999f ? kSurfaceTranslucent : kSurfaceOpaque;
  const uint64_t id = material->GetId().GetValue();
  if (const auto known = material_indices_.find(id); known != material_indices_.end()) {
    appearance.material_index = known->second;
  } else if (material->HasTexture() || material->HasPbrProperties()) {
    appearance.material_index = static_cast<int32_t>(mesh_.materials.size());
    mesh_.materials.push_back(MakeSurfaceMaterial(*material));
    material_indices_.emplace(id, appearance.material_index);
  }
  return appearance;
}

std::expected<void, SceneError> MeshAssembler::AddFace(const model::Face& face,
                                                       const detail::FaceTriangles& triangulation, uint32_t position) {
  if (!face.IsLayerVisible()) return {};
  const FaceAppearance appearance = Appearance(face);
  const int32_t face_class = appearance.material_class + (face.IsHidden() ? kHiddenClassOffset : 0);
  const auto [entry, created] = buckets_.try_emplace({face_class, appearance.material_index});
  MeshBucket& bucket = entry->second;
  // Most meshes have one bucket, which becomes the mesh's own lists: sized for every face at once.
  if (created && buckets_.size() == 1) {
    bucket.vertices.reserve(expected_vertices_);
    bucket.indices.reserve(expected_indices_);
  }
  const uint64_t base = bucket.vertices.size();
  if (triangulation.vertices.size() > kMaxMeshElements - base) return std::unexpected(MeshLimitError());

  // The face's own texture coordinates: its material's repeat size, or (1, 1) without a texture, as the surface
  // material carries it; a perspective placement is already divided through. The weight w stays 1 while the kernel
  // offers no public reading of a placement's perspective weight.
  const uint32_t face_index = face_index_base_ + position;
  // What Face::GetTextureCoordinates reads for every point, read once for the face. Its normal is the one the face's
  // triangulation found for the smooth normals, as Face::GetNormal would find it again from the outer loop.
  const model::TextureAxes texture_axes = model::MakeAxesForNormal(smooth_normals_.FaceNormalAtIndex(face_index));
  const model::TextureSize texture_size = face.GetTextureSize();
  const std::optional<model::UvTransform> placement = face.GetUvTransform();
  for (const cgmath::Point3<double>& p : triangulation.vertices) {
    const cgmath::Point2<double> uv = model::ComputeTextureUVWithAxes(p, texture_axes, texture_size, placement);
    bucket.vertices.push_back({ToFloats(p), ToFloats(smooth_normals_.NormalAtIndex(face_index, p)), appearance.colour,
                               appearance.has_material, static_cast<float>(uv.x), static_cast<float>(uv.y), 1.0f});
    bucket.box.Grow(p);
  }
  for (const uint32_t index : triangulation.indices) bucket.indices.push_back(static_cast<uint32_t>(base + index));
  mesh_.triangle_count += triangulation.indices.size() / 3;
  return {};
}

std::expected<void, SceneError> MeshAssembler::LayOutBuckets() {
  uint64_t total_vertices = 0;
  uint64_t total_indices = 0;
  for (const auto& [key, bucket] : buckets_) {
    if (bucket.indices.empty()) continue;
    total_vertices += bucket.vertices.size();
    total_indices += bucket.indices.size();
  }
  for (auto& [key, bucket] : buckets_) {
    if (bucket.indices.empty()) continue;
    if (mesh_.vertices.size() + bucket.vertices.size() > kMaxMeshElements ||
        mesh_.indices.size() + bucket.indices.size() > kMaxMeshElements) {
      return std::unexpected(MeshLimitError());
    }
    const auto vertex_base = static_cast<uint32_t>(mesh_.vertices.size());
    const auto first_index = static_cast<uint32_t>(mesh_.indices.size());
    const auto index_count = static_cast<uint32_t>(bucket.indices.size());
    if (first_index == 0) {
      // The first bucket's lists need no offset: they become the mesh's own, grown once for the others.
      mesh_.vertices = std::move(bucket.vertices);
      mesh_.indices = std::move(bucket.indices);
      mesh_.vertices.reserve(total_vertices);
      mesh_.indices.reserve(total_indices);
    } else {
      mesh_.vertices.insert(mesh_.vertices.end(), bucket.vertices.begin(), bucket.vertices.end());
      for (const uint32_t index : bucket.indices) mesh_.indices.push_back(vertex_base + index);
    }
    const auto [face_class, material_index] = key;
    mesh_.ranges.push_back({first_index, index_count, face_class % kHiddenClassOffset, BoxCentre(bucket.box),
                            face_class >= kHiddenClassOffset, material_index});
    if (face_class < kHiddenClassOffset) GrowMeshBounds(mesh_, bucket.box);
  }
  return {};
}

void MeshAssembler::AddEdge(const model::Edge& edge) {
  if (!edge.IsLayerVisible()) return;
  const cgmath::Point3<double> start = edge.GetStartPosition();
  const cgmath::Point3<double> end = edge.GetEndPosition();
  if (!IsOrdinary(edge)) {
    mesh_.soft_edge_vertices.push_back({.position = ToFloats(start)});
    mesh_.soft_edge_vertices.push_back({.position = ToFloats(end)});
    return;
  }
  mesh_.edge_vertices.push_back({.position = ToFloats(start)});
  mesh_.edge_vertices.push_back({.position = ToFloats(end)});
  GrowMeshBounds(mesh_, cgmath::BBox3<double>::FromCorners(start, end));
  ++mesh_.edge_count;
}

// The error of the first face in order that failed, among ranges of faces triangulated side by side.
class FirstFailure {
 public:
  void Record(size_t face, SceneError error) {
    const std::scoped_lock lock(mutex_);
    if (!failure_ || face < failure_->first) failure_.emplace(face, std::move(error));
  }
  std::optional<SceneError> Take() && {
    if (!failure_) return std::nullopt;
    return std::move(failure_->second);
  }

 private:
  std::mutex mutex_;
  std::optional<std::pair<size_t, SceneError>> failure_;
};

using FaceTriangulator = std::expected<TriangulatedFace, SceneError> (*)(const model::Face&);

// Faces triangulate independently, reading the model only; a large edit retriangulates hundreds of thousands. They
// go straight into their places; a failure gives the error of the first face in order that failed.
std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateEach(
    std::span<const model::Face> faces, FaceTriangulator triangulate = TriangulateFace) {
  std::vector<TriangulatedFace> triangulations;
  parallel::ReserveMapped(triangulations, faces.size());
  triangulations.resize(faces.size());
  FirstFailure failure;
  parallel::ParallelFor(faces.size(), kMinParallelFaces, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      std::expected<TriangulatedFace, SceneError> made = triangulate(faces[i]);
      if (made) {
        triangulations[i] = std::move(*made);
        continue;
      }
      failure.Record(i, std::move(made.error()));
      return;  // the rest of this range can only fail later in order
    }
  });
  if (std::optional<SceneError> error = std::move(failure).Take()) return std::unexpected(std::move(*error));
  return triangulations;
}

// Triangulates every face with `triangulate` and adds each to `smooth_normals`.
std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateAndSmooth(std::span<const model::Face> faces,
                                                                              FaceTriangulator triangulate,
                                                                              SmoothNormals& smooth_normals) {
  std::expected<std::vector<TriangulatedFace>, SceneError> triangulations = TriangulateEach(faces, triangulate);
  if (!triangulations) return triangulations;
  smooth_normals.AddFaces(faces,
                          [&](size_t i) -> const cgmath::Vector3<double>& { return (*triangulations)[i].normal; });
  return triangulations;
}

}  // namespace

std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFaces(std::span<const model::Face> faces,
                                                                          SmoothNormals& smooth_normals) {
  return TriangulateAndSmooth(faces, TriangulateFace, smooth_normals);
}

std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFacesAtEveryVertex(
    std::span<const model::Face> faces, SmoothNormals& smooth_normals) {
  return TriangulateAndSmooth(faces, TriangulateFaceAtEveryVertex, smooth_normals);
}

FaceTriangulations FaceTriangulations::Of(std::span<const model::Face> faces,
                                          std::vector<TriangulatedFace> triangulations) {
  FaceTriangulations made{.faces = std::move(triangulations), .by_id = {}};
  made.by_id.reserve(faces.size());
  for (uint32_t i = 0; i < faces.size(); ++i) made.by_id.emplace_back(faces[i].GetId().GetValue(), i);
  if (!std::ranges::is_sorted(made.by_id)) std::ranges::sort(made.by_id);
  return made;
}

const TriangulatedFace* FaceTriangulations::Find(uint64_t face_id) const {
  const auto found = std::ranges::lower_bound(by_id, face_id, {}, &std::pair<uint64_t, uint32_t>::first);
  return found != by_id.end() && found->first == face_id ? &faces[found->second] : nullptr;
}

std::expected<std::vector<TriangulatedFace>, SceneError> TriangulateFacesKeeping(std::span<const model::Face> faces,
                                                                                 const FaceTriangulations& kept,
                                                                                 std::span<const model::EntityId> redo,
                                                                                 SmoothNormals& smooth_normals) {
  std::vector<TriangulatedFace> triangulations(faces.size());
  std::vector<model::Face> fresh;
  std::vector<size_t> fresh_at;
  for (size_t i = 0; i < faces.size(); ++i) {
    const model::EntityId id = faces[i].GetId();
    const TriangulatedFace* earlier = std::ranges::binary_search(redo, id) ? nullptr : kept.Find(id.GetValue());
    if (earlier != nullptr) {
      triangulations[i] = *earlier;
    } else {
      fresh.push_back(faces[i]);
      fresh_at.push_back(i);
    }
  }
  std::expected<std::vector<TriangulatedFace>, SceneError> made = TriangulateEach(fresh);
  if (!made) return std::unexpected(std::move(made.error()));
  for (size_t k = 0; k < fresh.size(); ++k) triangulations[fresh_at[k]] = std::move((*made)[k]);
  smooth_normals.AddFaces(faces, [&](size_t i) -> const cgmath::Vector3<double>& { return triangulations[i].normal; });
  return triangulations;
}

std::expected<MeshResource, SceneError> BuildMeshResource(std::span<const model::Face> faces,
                                                          std::span<const TriangulatedFace> triangulations,
                                                          uint32_t face_index_base, const SmoothNormals& smooth_normals,
                                                          std::span<const model::Edge> edges) {
  std::vector<detail::FaceTriangles> views;
  views.reserve(triangulations.size());
  for (const TriangulatedFace& triangulation : triangulations)
    views.push_back({triangulation.vertices, triangulation.indices});
  return detail::BuildMeshResourceFromRuns(faces, views, face_index_base, smooth_normals, edges);
}

namespace detail {

std::expected<TriangulationRuns, SceneError> TriangulateFacesInRuns(std::span<const model::Face> faces,
                                                                    SmoothNormals& smooth_normals) {
  constexpr size_t kFacesPerRun = TriangulationRuns::kFacesPerRun;
  TriangulationRuns made;
  made.runs.resize((faces.size() + kFacesPerRun - 1) / kFacesPerRun);
  // Every face's entries are written below, or the error is all that is returned.
  made.faces = parallel::MappedUnset<FaceTriangles>(faces.size());
  // Only until the smooth normals have copied them.
  parallel::UnsetVector<cgmath::Vector3<double>> normals = parallel::MappedUnset<cgmath::Vector3<double>>(faces.size());
  FirstFailure failure;
  // The faces' smooth edge uses come from the triangulation's walk of their loops, not from a second one.
  std::vector<SmoothNormals::FaceRun> smooth_runs(made.runs.size());
  parallel::ParallelFor(made.runs.size(), 1, [&](size_t begin, size_t end) {
    // One list for the range, kept at its first run, not one a run: a thousand small lists freed among the runs'
    // vertices stay with the heap as holes of tens of megabytes while the meshes are made.
    SmoothNormals::FaceRun& smooth_run = smooth_runs[begin];
    std::vector<std::pair<size_t, size_t>> sizes;  // each face's vertex and index counts, while the run grows
    TriangulatedFace face;
    TriangulationScratch scratch;
    size_t previous_vertices = 0;
    size_t previous_indices = 0;
    for (size_t r = begin; r < end; ++r) {
      TriangulationRuns::Run& run = made.runs[r];
      const size_t first = r * kFacesPerRun;
      const size_t last = std::min(faces.size(), first + kFacesPerRun);
      sizes.clear();
      // Runs of one range are mostly alike: each is sized as the one before at once rather than grown by doublings,
      // each of them a fresh block whose pages fault in while every other thread faults in its own.
      run.vertices.reserve(previous_vertices);
      run.indices.reserve(previous_indices);
      for (size_t i = first; i < last; ++i) {
        if (auto triangulated = TriangulateFaceInto(faces[i], face, scratch); !triangulated) {
          failure.Record(i, std::move(triangulated.error()));
          return;  // the rest of this range can only fail later in order
        }
        run.vertices.insert(run.vertices.end(), face.vertices.begin(), face.vertices.end());
        run.indices.insert(run.indices.end(), face.indices.begin(), face.indices.end());
        sizes.emplace_back(face.vertices.size(), face.indices.size());
        normals[i] = face.normal;
        smooth_run.Add(faces[i], face.normal, i, scratch.smooth_uses);
      }
      previous_vertices = run.vertices.size();
      previous_indices = run.indices.size();
      size_t vertex = 0;
      size_t index = 0;
      for (size_t i = first; i < last; ++i) {
        const auto [vertices, indices] = sizes[i - first];
        made.faces[i] = {std::span(run.vertices).subspan(vertex, vertices),
                         std::span(run.indices).subspan(index, indices)};
        vertex += vertices;
        index += indices;
      }
    }
  });
  if (std::optional<SceneError> error = std::move(failure).Take()) return std::unexpected(std::move(*error));
  smooth_normals.AddFaces(
      faces, [&](size_t i) -> const cgmath::Vector3<double>& { return normals[i]; }, smooth_runs);
  return made;
}

std::expected<MeshResource, SceneError> BuildMeshResourceFromRuns(std::span<const model::Face> faces,
                                                                  std::span<const FaceTriangles> triangulations,
                                                                  uint32_t face_index_base,
                                                                  const SmoothNormals& smooth_normals,
                                                                  std::span<const model::Edge> edges) {
  MeshAssembler assembler(face_index_base, smooth_normals, triangulations, edges);
  for (uint32_t i = 0; i < faces.size(); ++i) {
    if (auto added = assembler.AddFace(faces[i], triangulations[i], i); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  if (auto laid_out = assembler.LayOutBuckets(); !laid_out) return std::unexpected(std::move(laid_out.error()));
  for (const model::Edge& edge : edges) assembler.AddEdge(edge);
  return assembler.Take();
}

}  // namespace detail

}  // namespace drawing
