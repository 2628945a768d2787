// Building faces with shared edges from imported meshes: welding, cleaning, splitting bent faces and smoothing.
#include "detail/ImportedMeshBuild.h"

#include <assimp/scene.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/geometry/PlaneProjection.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/geometry/Triangulate.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/MoveJoined.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/UnsetVector.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/StopCheck.h"

namespace interchange::detail {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

constexpr uint32_t kUnassigned = UINT32_MAX;
constexpr double kCornerTolerance = 1e-9;

struct Corner {
  uint32_t point;
  uint32_t vertex;
};

uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

double Perimeter(std::span<const Point> points) {
  double perimeter = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    perimeter += cgmath::Distance(points[i], points[(i + 1) % points.size()]);
  }
  return perimeter;
}

// Three or more points with a normal and more area than rounding along the perimeter leaves.
std::optional<Vector> UsableNormal(std::span<const Point> points) {
  if (!geometry::PolygonNormal(points)) return std::nullopt;
  const Vector newell = geometry::NewellVector(points);
  const double length = cgmath::Length(newell);
  if (!(length > 1e-9 * Perimeter(points))) return std::nullopt;
  return newell / length;
}

// The file's normal at a vertex, of unit length; none when missing, zero or not finite.
std::optional<cgmath::Vector3<float>> FileNormal(const aiMesh& mesh, uint32_t vertex) {
  if (mesh.mNormals == nullptr) return std::nullopt;
  const aiVector3D& n = mesh.mNormals[vertex];
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
  return cgmath::Vector3<float>{n.x / length, n.y / length, n.z / length};
}

// A face of fewer than three corners is no face at all: it is skipped without being counted as dropped.
bool IsConsidered(const aiFace& face) {
  return face.mNumIndices >= 3 && face.mIndices != nullptr;
}

uint32_t VertexCount(const aiMesh& mesh) {
  return mesh.mVertices == nullptr ? 0 : mesh.mNumVertices;
}

bool HasNormals(const aiMesh& mesh) {
  return mesh.mNormals != nullptr && VertexCount(mesh) > 0;
}

// Faces a part of a mesh's faces holds: parts are cleaned side by side and joined in order.
constexpr uint32_t kFacesPerPart = 16384;

// The corners of a mesh's faces considered, in order, with each face's end among them, and the vertices in the order
// the faces first name them.
struct NamedCorners {
  parallel::UnsetVector<Corner> corners;
  parallel::UnsetVector<uint32_t> ends;  // per face
  parallel::UnsetVector<uint32_t> first_named;
};

// The corners named side by side in ranges of faces, each range writing from the counts of those before it; a
// vertex is first named at the least corner that names it. `first_at` (one entry per vertex, all kUnassigned) is
// left holding that corner for each vertex named. None once the run's stop was seen.
std::optional<NamedCorners> NameCorners(const aiMesh& mesh, std::vector<uint32_t>& first_at) {
  const uint32_t vertex_count = VertexCount(mesh);
  const std::span<const aiFace> faces(mesh.mFaces, mesh.mNumFaces);
  const auto named_of = [&](const aiFace& face) {
    return std::span<const uint32_t>(face.mIndices, IsConsidered(face) ? face.mNumIndices : 0);
  };
  // Per range, the corners named before it.
  std::vector<uint32_t> before(parallel::RangeCount(faces.size()) + 1, 0);
  parallel::ParallelForRanges(faces.size(), [&](size_t r, size_t begin, size_t end) {
    uint32_t count = 0;
    for (size_t f = begin; f < end && !model::StopRequested(); ++f) {
      for (const uint32_t vertex : named_of(faces[f])) count += vertex < vertex_count ? 1 : 0;
    }
    before[r + 1] = count;
  });
  if (model::StopRequested()) return std::nullopt;
  for (size_t r = 0; r + 1 < before.size(); ++r) before[r + 1] += before[r];
  NamedCorners named{.corners = parallel::MappedUnset<Corner>(before.back()),
                     .ends = parallel::MappedUnset<uint32_t>(faces.size()),
                     .first_named = {}};
  parallel::ParallelForRanges(faces.size(), [&](size_t r, size_t begin, size_t end) {
    uint32_t next = before[r];
    for (size_t f = begin; f < end && !model::StopRequested(); ++f) {
      for (const uint32_t vertex : named_of(faces[f])) {
        if (vertex >= vertex_count) continue;
        std::atomic_ref<uint32_t> first(first_at[vertex]);
        uint32_t held = first.load(std::memory_order_relaxed);
        while (next < held && !first.compare_exchange_weak(held, next, std::memory_order_relaxed)) {
        }
        named.corners[next++] = {0, vertex};
      }
      named.ends[f] = next;
    }
  });
  if (model::StopRequested()) return std::nullopt;
  // The corners where their vertices are first named, counted and then listed in order.
  before.assign(parallel::RangeCount(named.corners.size()) + 1, 0);
  const auto first_naming = [&](size_t c) { return first_at[named.corners[c].vertex] == c; };
  parallel::ParallelForRanges(named.corners.size(), [&](size_t r, size_t begin, size_t end) {
    uint32_t count = 0;
    for (size_t c = begin; c < end && !model::StopRequested(); ++c) count += first_naming(c) ? 1 : 0;
    before[r + 1] = count;
  });
  if (model::StopRequested()) return std::nullopt;
  for (size_t r = 0; r + 1 < before.size(); ++r) before[r + 1] += before[r];
  named.first_named = parallel::MappedUnset<uint32_t>(before.back());
  parallel::ParallelForRanges(named.corners.size(), [&](size_t r, size_t begin, size_t end) {
    uint32_t next = before[r];
    for (size_t c = begin; c < end && !model::StopRequested(); ++c) {
      if (first_naming(c)) named.first_named[next++] = named.corners[c].vertex;
    }
  });
  if (model::StopRequested()) return std::nullopt;
  return named;
}

// What one part of a mesh's faces yields, in the faces' order.
struct FacePart {
  std::vector<model::MeshPolygon> polygons;
  std::vector<std::pair<uint32_t, uint32_t>> soft_edges;
  // The cleaned corners of each face kept, one run per face, for recording its sides afterwards.
  std::vector<Corner> kept_corners;
  std::vector<uint32_t> kept_ends;
  uint64_t dropped = 0;
  bool stopped = false;
};

class BatchBuilder {
 public:
  BatchBuilder(MeshBuildWorkspace& workspace, const MeshBatch& batch, bool fallback, bool record_sides)
      : workspace_(workspace), mesh_(workspace.mesh), batch_(batch), fallback_(fallback), record_sides_(record_sides) {}

  // False once the run's stop was seen: what the batch holds then is incomplete. The weld numbers the points on
  // this thread in the order the faces name them; cleaning, checking and splitting the faces then runs in parts
  // side by side, and the parts join in order, so the result does not depend on the threads.
  [[nodiscard]] bool AddMesh(const aiMesh& mesh) {
    const uint32_t vertex_count = VertexCount(mesh);
    flag_ = workspace_.use_file_normals && HasNormals(mesh) ? 0 : 1;
    material_ = std::nullopt;
    if (mesh.mMaterialIndex < workspace_.materials.size()) material_ = workspace_.materials[mesh.mMaterialIndex];
    workspace_.remap.assign(vertex_count, kUnassigned);
    if (mesh.mFaces == nullptr) return true;
    const uint32_t faces = mesh.mNumFaces;
    std::optional<NamedCorners> naming = NameCorners(mesh, workspace_.remap);
    if (!naming) return false;
    parallel::UnsetVector<Corner>& named = naming->corners;
    const parallel::UnsetVector<uint32_t>& named_end = naming->ends;
    if (!Weld(mesh, naming->first_named)) return false;
    parallel::ParallelFor(named.size(), [&](size_t begin, size_t end) {
      for (size_t c = begin; c < end; ++c) named[c].point = workspace_.remap[named[c].vertex];
    });
    std::vector<FacePart> parts((faces + kFacesPerPart - 1) / kFacesPerPart);
    parallel::WorkerPool::Shared().Run(parts.size(), [&](size_t index) {
      FacePart& part = parts[index];
      std::vector<Corner> corners;
      std::vector<Point> positions;
      const uint32_t first = static_cast<uint32_t>(index) * kFacesPerPart;
      part.polygons.reserve(std::min(faces, first + kFacesPerPart) - first);
      for (uint32_t f = first; f < std::min(faces, first + kFacesPerPart); ++f) {
        if (part.stopped || model::StopRequested()) {
          part.stopped = true;
          return;
        }
        if (!IsConsidered(mesh.mFaces[f])) continue;
        const uint32_t begin = f == 0 ? 0 : named_end[f - 1];
        CleanFace(std::span<const Corner>(named).subspan(begin, named_end[f] - begin), corners, positions, part);
      }
    });
    // A part that met the stop left faces unread.
    if (model::StopRequested() || std::ranges::any_of(parts, &FacePart::stopped)) return false;
    parallel::MoveJoined(parts, &FacePart::polygons, mesh_.polygons);
    mesh_.softening.resize(mesh_.polygons.size(), flag_);
    for (FacePart& part : parts) {
      mesh_.soft_edges.insert(mesh_.soft_edges.end(), part.soft_edges.begin(), part.soft_edges.end());
      mesh_.dropped_polygons += part.dropped;
      uint32_t begin = 0;
      for (const uint32_t end : part.kept_ends) {
        for (uint32_t i = begin; i < end; ++i) {
          RecordSide(mesh, part.kept_corners[i], part.kept_corners[i + 1 < end ? i + 1 : begin]);
        }
        begin = end;
      }
      part = {};
    }
    return true;
  }

 private:
  // Numbers the points of the vertices in the order given (the order the faces first name them), welding equal
  // positions with those of the batch's earlier meshes too; each vertex's point goes into the remap. All of it runs
  // side by side. False once the run's stop was seen.
  [[nodiscard]] bool Weld(const aiMesh& mesh, std::span<const uint32_t> vertices) {
    parallel::UnsetVector<Point> positions = parallel::MappedUnset<Point>(vertices.size());
    parallel::UnsetVector<uint64_t> hashes = parallel::MappedUnset<uint64_t>(vertices.size());
    parallel::ParallelFor(vertices.size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const aiVector3D& v = mesh.mVertices[vertices[i]];
        positions[i] = batch_.transform.TransformPoint({double{v.x}, double{v.y}, double{v.z}});
        hashes[i] = PointWeld::HashOf(positions[i]);
      }
    });
    if (model::StopRequested()) return false;
    parallel::UnsetVector<uint32_t> points = parallel::MappedUnset<uint32_t>(vertices.size());
    workspace_.weld.FindOrAddAll(positions, hashes, mesh_.points, points);
    if (model::StopRequested()) return false;
    parallel::ParallelFor(vertices.size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) workspace_.remap[vertices[i]] = points[i];
    });
    return !model::StopRequested();
  }

  bool Close(uint32_t a, uint32_t b) const {
    return cgmath::Distance(mesh_.points[a], mesh_.points[b]) <= kCornerTolerance;
  }

  // One face's named corners cleaned, checked and emitted into `part`; reads the welded points only.
  void CleanFace(std::span<const Corner> named, std::vector<Corner>& corners, std::vector<Point>& positions,
                 FacePart& part) const {
    corners.clear();
    for (const Corner& corner : named) {
      if (!corners.empty() && Close(corners.back().point, corner.point)) continue;
      corners.push_back(corner);
    }
    while (corners.size() >= 2 && Close(corners.back().point, corners.front().point)) corners.pop_back();
    if (corners.size() < 3) {
      ++part.dropped;
      return;
    }
    positions.clear();
    for (const Corner& corner : corners) positions.push_back(mesh_.points[corner.point]);
    const std::optional<Vector> normal = UsableNormal(positions);
    if (!normal) {
      ++part.dropped;
      return;
    }
    bool flat = true;
    for (const Point& p : positions) {
      if (!(std::abs(cgmath::Dot(p - positions[0], *normal)) <= kCornerTolerance)) flat = false;
    }
    if (record_sides_) {
      part.kept_corners.insert(part.kept_corners.end(), corners.begin(), corners.end());
      part.kept_ends.push_back(static_cast<uint32_t>(part.kept_corners.size()));
    }
    if (corners.size() > 3 && (!flat || fallback_)) {
      part.stopped = !Split(*normal, corners, positions, part);
      return;
    }
    model::MeshPolygon polygon{.indices = {}, .material = material_};
    polygon.indices.reserve(corners.size());
    for (const Corner& corner : corners) polygon.indices.push_back(corner.point);
    part.polygons.push_back(std::move(polygon));
  }

  void RecordSide(const aiMesh& mesh, const Corner& from, const Corner& to) {
    EdgeRecord& record = workspace_.edges[EdgeKey(from.point, to.point)];
    const int32_t earlier_uses = record.uses;
    if (record.uses < INT32_MAX) ++record.uses;
    if (!record.smooth) return;
    std::optional<cgmath::Vector3<float>> at_from = FileNormal(mesh, from.vertex);
    std::optional<cgmath::Vector3<float>> at_to = FileNormal(mesh, to.vertex);
    if (!at_from || !at_to) {
      record.smooth = false;
      return;
    }
    if (from.point > to.point) std::swap(at_from, at_to);
    if (earlier_uses == 0) {
      record.normal_low = *at_from;
      record.normal_high = *at_to;
      return;
    }
    record.smooth =
        cgmath::Dot(*at_from, record.normal_low) >= 0.9999f && cgmath::Dot(*at_to, record.normal_high) >= 0.9999f;
  }

  // False when the run's stop ended the triangulation.
  bool Split(const Vector& n, const std::vector<Corner>& corners, const std::vector<Point>& positions,
             FacePart& part) const {
    const Vector h = std::abs(n.x) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0};
    const Vector u = cgmath::Normalized(cgmath::Cross(h, n));
    const Vector v = cgmath::Cross(n, u);
    const auto project = geometry::PlaneProjection::AboutFirstPoint(std::span(&positions, 1), u, v);
    geometry::Ring ring;
    ring.reserve(positions.size());
    for (const Point& p : positions) ring.push_back(project(p));
    const auto triangulated = geometry::TriangulatePolygonUnlessStopped(std::span<const geometry::Ring>(&ring, 1));
    if (!triangulated) return false;
    const std::vector<uint32_t>& triangles = *triangulated;
    const size_t k = corners.size();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const uint32_t c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
      for (int side = 0; side < 3; ++side) {
        const size_t j = c[side];
        const size_t m = c[(side + 1) % 3];
        if (m != (j + 1) % k && j != (m + 1) % k) part.soft_edges.emplace_back(corners[j].point, corners[m].point);
      }
      const Point triangle[3] = {positions[c[0]], positions[c[1]], positions[c[2]]};
      if (!UsableNormal(triangle)) continue;
      part.polygons.push_back(
          {.indices = {corners[c[0]].point, corners[c[1]].point, corners[c[2]].point}, .material = material_});
    }
    return true;
  }

  MeshBuildWorkspace& workspace_;
  ImportedMesh& mesh_;
  const MeshBatch& batch_;
  const bool fallback_;
  const bool record_sides_;
  uint8_t flag_ = 1;
  std::optional<model::Material> material_;
};

}  // namespace

std::expected<void, model::ModelError> BuildImportedMesh(MeshBuildWorkspace& workspace, const MeshBatch& batch,
                                                         bool merge_coplanar, bool fallback, ImportedMesh& result) {
  workspace.mesh = {};
  workspace.edges.clear();
  std::vector<const aiMesh*> meshes;
  for (const uint32_t index : batch.meshes) {
    if (index < workspace.scene->mNumMeshes && workspace.scene->mMeshes[index] != nullptr) {
      meshes.push_back(workspace.scene->mMeshes[index]);
    }
  }
  // An edge is soft only where every use of it carries the file's normals, so without any normals in the batch its
  // sides need no record: a large file without normals then spends nothing on them.
  const bool any_normals = std::ranges::any_of(meshes, [](const aiMesh* mesh) { return HasNormals(*mesh); });
  // Room for the batch up front: a million faces grown one at a time would be copied again and again, and the
  // fresh pages of the largest arrays are taken from several threads.
  size_t faces = 0;
  size_t vertices = 0;
  for (const aiMesh* mesh : meshes) {
    faces += mesh->mFaces == nullptr ? 0 : mesh->mNumFaces;
    vertices += VertexCount(*mesh);
  }
  parallel::ReserveMapped(workspace.mesh.polygons, faces);
  workspace.mesh.softening.reserve(faces);
  parallel::ReserveMapped(workspace.mesh.points, vertices);
  workspace.weld.Reset(vertices);
  BatchBuilder builder(workspace, batch, fallback, workspace.use_file_normals && any_normals);
  for (const aiMesh* mesh : meshes) {
    if (!builder.AddMesh(*mesh)) return std::unexpected(model::StoppedError());
  }
  for (const auto& [key, record] : workspace.edges) {
    if (record.uses == 2 && record.smooth) {
      workspace.mesh.soft_edges.emplace_back(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
    }
  }
  result = std::move(workspace.mesh);
  if (merge_coplanar) MergeCoplanarFaces(result);
  return {};
}

}  // namespace interchange::detail
