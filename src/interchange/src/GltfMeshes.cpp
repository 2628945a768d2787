// A drawing context as one glTF mesh: its visible faces triangulated once per export, smoothed, grouped by material
// into primitives and written Y up, with an optional transform baked into the vertices. A mesh is planned when it is
// encoded (its primitives' sizes, bounds, local origin and places in the buffer) and its vertices are written, on
// several threads, straight into the file's bytes.
#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <limits>
#include <memory>

#include "detail/GltfExportContext.h"
#include "drawing/scene/BuildMeshResource.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/StopCheck.h"
#include "model/TextureTransforms.h"

namespace interchange::detail {
namespace {

using Vector3 = cgmath::Vector3<double>;

// -0 equals +0; every NaN sorts after every number and equals every other NaN.
std::weak_ordering CompareValues(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) <=> std::isnan(b);
  return a < b ? std::weak_ordering::less : b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::expected<const GltfContextFaces*, std::string> FacesOf(GltfExportContext& context,
                                                            const model::Entities& entities) {
  if (const auto found = context.face_cache.find(entities.GetContext()); found != context.face_cache.end()) {
    return &found->second;
  }
  GltfContextFaces faces{.faces = entities.GetFaces(), .triangles = {}, .smoothing = {}, .visible = {}};
  // Hidden faces are triangulated and smoothed too: they shape the normals of their visible neighbours. Every loop
  // vertex is a corner, so a closed solid's triangles meet side to side where a reader welds them.
  auto triangulations = drawing::TriangulateFacesAtEveryVertex(faces.faces, faces.smoothing);
  if (!triangulations) {
    // A stopped export says so in the kernel's words, as every stopped call does.
    if (triangulations.error().code == drawing::SceneError::kStopped)
      return std::unexpected(model::StoppedError().message);
    return std::unexpected("Could not triangulate a face: " + triangulations.error().message);
  }
  faces.triangles = std::move(*triangulations);
  faces.smoothing.Compute();
  // Read on several threads: each face's flag is a lookup in the model.
  std::vector<uint8_t> shown(faces.faces.size());
  parallel::ParallelFor(faces.faces.size(), [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) shown[k] = faces.faces[k].IsVisible() ? 1 : 0;
  });
  faces.visible.reserve(faces.faces.size());
  for (size_t k = 0; k < faces.faces.size(); ++k) {
    if (shown[k] != 0) faces.visible.push_back(static_cast<uint32_t>(k));
  }
  return &context.face_cache.emplace(entities.GetContext(), std::move(faces)).first->second;
}

// Maps normals through a baked transform: the inverse transpose of its linear part up to a positive factor, which
// the normalisation removes (the cofactors, negated for a mirror). A collapsed transform keeps its cofactors.
struct NormalTransform {
  Vector3 x{1, 0, 0};
  Vector3 y{0, 1, 0};
  Vector3 z{0, 0, 1};
  bool reverse_winding = false;

  static NormalTransform Of(const std::optional<Affine3>& baked) {
    if (!baked) return {};
    const Vector3& a = baked->XAxis();
    const Vector3& b = baked->YAxis();
    const Vector3& c = baked->ZAxis();
    const double determinant = baked->Determinant();
    const double sign = determinant < 0 ? -1.0 : 1.0;
    return {Cross(b, c) * sign, Cross(c, a) * sign, Cross(a, b) * sign, determinant < 0};
  }
  Vector3 Apply(const Vector3& n) const { return x * n.x + y * n.y + z * n.z; }

  static Vector3 Cross(const Vector3& u, const Vector3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  }
};

// glTF asks for unit normals; a vector without a direction (a collapsed transform, opposite smoothing) falls back.
Vector3 UnitOr(const Vector3& v, const Vector3& fallback) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(length > 0) || !std::isfinite(length)) return fallback;
  return v * (1 / length);
}

// The file's Y-up order of a model point or vector, in single precision.
std::array<float, 3> YUp(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(z), static_cast<float>(-y)};
}

// The texture repeat size the primitive's coordinates are computed for: the texture's, 1 x 1 for a material with
// maps only, none without either.
std::optional<model::TextureSize> TextureSizeOf(const std::optional<model::Material>& material) {
  if (!material) return std::nullopt;
  if (const auto texture = material->GetTexture()) return model::TextureSize{texture->width, texture->height};
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    if (material->HasMap(static_cast<model::MaterialMapKind>(kind))) return model::TextureSize{};
  }
  return std::nullopt;
}

// The bounds of a primitive's positions. Only a strictly smaller or larger value replaces a bound, so of equal
// values (-0 and +0) the first one included stays: bounds of consecutive runs of faces merged in their order come out
// as those of one pass over all of them.
struct Bounds {
  std::array<float, 3> low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max()};
  std::array<float, 3> high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max()};

  void Include(const std::array<float, 3>& position) { Merge({position, position}); }
  void Merge(const Bounds& later) {
    for (size_t i = 0; i < 3; ++i) {
      if (later.low[i] < low[i]) low[i] = later.low[i];
      if (later.high[i] > high[i]) high[i] = later.high[i];
    }
  }
};

// The bounds of a mesh's placed points, in double precision and the model's axes.
struct PointBounds {
  cgmath::Point3<double> low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
  cgmath::Point3<double> high{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max()};

  void Include(const cgmath::Point3<double>& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  void Merge(const PointBounds& other) {
    Include(other.low);
    Include(other.high);
  }
  bool Empty() const { return !(low.x <= high.x); }
};

// One primitive: its material, its sizes, where its views start in the buffer and the bounds of its positions.
struct PrimitivePlan {
  uint64_t material = 0;
  std::optional<model::TextureSize> texture_size;
  uint64_t vertices = 0;
  uint64_t indices = 0;
  uint64_t positions_at = 0;
  uint64_t normals_at = 0;
  uint64_t uvs_at = 0;
  uint64_t indices_at = 0;
  Bounds bounds;
};

// One mesh: per visible face (by its place in GltfContextFaces::visible) its primitive and where its vertices and
// indices start in that primitive.
struct MeshPlan {
  const GltfContextFaces* faces = nullptr;
  std::optional<Affine3> baked;
  NormalTransform normals;
  std::vector<PrimitivePlan> primitives;
  // Subtracted from every placed point before it is written.
  Vector3 origin;
  std::vector<uint32_t> primitive_of;
  std::vector<uint32_t> first_vertex;
  std::vector<uint64_t> first_index;
  // The faces' texture placements, read only when some primitive has coordinates.
  std::vector<std::optional<model::UvTransform>> placements;

  cgmath::Point3<double> Placed(const cgmath::Point3<double>& p) const { return baked ? baked->TransformPoint(p) : p; }
  // The file's single-precision position of a placed point, Y up.
  std::array<float, 3> Written(const cgmath::Point3<double>& q) const {
    return YUp(q.x - origin.x, q.y - origin.y, q.z - origin.z);
  }
};

void Store(uint8_t* at, const float* values, size_t count) {
  std::memcpy(at, values, count * sizeof(float));
}

void WriteFace(const MeshPlan& plan, size_t f, std::span<uint8_t> buffer) {
  const uint32_t k = plan.faces->visible[f];
  const drawing::TriangulatedFace& triangles = plan.faces->triangles[k];
  const PrimitivePlan& primitive = plan.primitives[plan.primitive_of[f]];
  const uint64_t base = plan.first_vertex[f];
  const Vector3 face_normal = UnitOr(plan.normals.Apply(triangles.normal), {0, 0, 1});
  for (size_t i = 0; i < triangles.vertices.size(); ++i) {
    const cgmath::Point3<double>& p = triangles.vertices[i];
    const uint64_t vertex = base + i;
    const cgmath::Point3<double> q = plan.Placed(p);
    Store(buffer.data() + primitive.positions_at + vertex * 12, plan.Written(q).data(), 3);
    const Vector3 n = UnitOr(plan.normals.Apply(plan.faces->smoothing.NormalAtIndex(k, p)), face_normal);
    Store(buffer.data() + primitive.normals_at + vertex * 12, YUp(n.x, n.y, n.z).data(), 3);
    if (primitive.texture_size) {
      const cgmath::Point2<double> uv =
          model::ComputeTextureUV(p, triangles.normal, *primitive.texture_size, plan.placements[f]);
      const float values[2] = {static_cast<float>(uv.x), 1.0f - static_cast<float>(uv.y)};
      Store(buffer.data() + primitive.uvs_at + vertex * 8, values, 2);
    }
  }
  const bool reverse = plan.normals.reverse_winding;
  uint8_t* indices = buffer.data() + primitive.indices_at + plan.first_index[f] * 4;
  for (size_t t = 0; t + 3 <= triangles.indices.size(); t += 3) {
    const uint32_t corners[3] = {static_cast<uint32_t>(base + triangles.indices[t]),
                                 static_cast<uint32_t>(base + triangles.indices[t + (reverse ? 2 : 1)]),
                                 static_cast<uint32_t>(base + triangles.indices[t + (reverse ? 1 : 2)])};
    std::memcpy(indices + t * 4, corners, sizeof(corners));
  }
}

// Lays the primitive's views out in the buffer and describes it: positions with their bounds, normals, texture
// coordinates when it has them, indices.
Json ReservePrimitive(GltfExportContext& context, PrimitivePlan& primitive) {
  const GltfReservedView positions = ReserveGltfBufferView(context, primitive.vertices * 12, kTargetVertices);
  primitive.positions_at = positions.offset;
  const uint64_t position = AddGltfViewAccessor(context, positions.index, 5126, primitive.vertices, "VEC3");
  context.accessors[position]["min"] = primitive.bounds.low;
  context.accessors[position]["max"] = primitive.bounds.high;
  const GltfReservedView normals = ReserveGltfBufferView(context, primitive.vertices * 12, kTargetVertices);
  primitive.normals_at = normals.offset;
  Json attributes = {{"POSITION", position},
                     {"NORMAL", AddGltfViewAccessor(context, normals.index, 5126, primitive.vertices, "VEC3")}};
  if (primitive.texture_size) {
    const GltfReservedView uvs = ReserveGltfBufferView(context, primitive.vertices * 8, kTargetVertices);
    primitive.uvs_at = uvs.offset;
    attributes["TEXCOORD_0"] = AddGltfViewAccessor(context, uvs.index, 5126, primitive.vertices, "VEC2");
  }
  const GltfReservedView indices = ReserveGltfBufferView(context, primitive.indices * 4, kTargetIndices);
  primitive.indices_at = indices.offset;
  const uint64_t accessor = AddGltfViewAccessor(context, indices.index, 5125, primitive.indices, "SCALAR");
  return {{"attributes", std::move(attributes)}, {"indices", accessor}, {"material", primitive.material}};
}

// The primitives' bounds and the mesh's local origin, read on several threads: each run of faces gets bounds of its
// own, merged in the runs' order. The written positions are those minus the origin, rounded to float: both steps
// keep the order of values, so a primitive's written bounds are its placed bounds written the same way.
void IncludeBounds(MeshPlan& plan) {
  constexpr size_t kFacesPerRun = 4096;
  constexpr size_t kMaxRuns = 256;
  const size_t count = plan.primitive_of.size();
  const size_t run_count = std::clamp<size_t>((count + kFacesPerRun - 1) / kFacesPerRun, 1, kMaxRuns);
  const size_t run_size = (count + run_count - 1) / run_count;
  std::vector<std::vector<Bounds>> runs(run_count, std::vector<Bounds>(plan.primitives.size()));
  std::vector<std::vector<PointBounds>> placed_runs(run_count, std::vector<PointBounds>(plan.primitives.size()));
  parallel::ParallelFor(run_count, 1, [&](size_t first_run, size_t end_run) {
    for (size_t run = first_run; run < end_run; ++run) {
      for (size_t f = run * run_size; f < std::min(count, (run + 1) * run_size); ++f) {
        Bounds& bounds = runs[run][plan.primitive_of[f]];
        PointBounds& placed = placed_runs[run][plan.primitive_of[f]];
        for (const cgmath::Point3<double>& p : plan.faces->triangles[plan.faces->visible[f]].vertices) {
          const cgmath::Point3<double> q = plan.Placed(p);
          bounds.Include(YUp(q.x, q.y, q.z));
          placed.Include(q);
        }
      }
    }
  });
  for (const std::vector<Bounds>& run : runs) {
    for (size_t i = 0; i < run.size(); ++i) plan.primitives[i].bounds.Merge(run[i]);
  }
  std::vector<PointBounds> placed(plan.primitives.size());
  PointBounds whole;
  for (const std::vector<PointBounds>& run : placed_runs) {
    for (size_t i = 0; i < run.size(); ++i) placed[i].Merge(run[i]);
  }
  for (const PointBounds& bounds : placed) {
    if (!bounds.Empty()) whole.Merge(bounds);
  }
  if (whole.Empty()) return;
  plan.origin = GltfLocalOrigin(whole.low, whole.high);
  if (plan.origin == Vector3()) return;
  for (size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].Empty()) continue;
    // Y up turns the model's y into the file's -z: its low bound comes from the high one.
    const std::array<float, 3> low = plan.Written({placed[i].low.x, placed[i].high.y, placed[i].low.z});
    const std::array<float, 3> high = plan.Written({placed[i].high.x, placed[i].low.y, placed[i].high.z});
    plan.primitives[i].bounds = {low, high};
  }
}

}  // namespace

Vector3 GltfLocalOrigin(const cgmath::Point3<double>& low, const cgmath::Point3<double>& high) {
  const double reach = std::max(
      {std::abs(low.x), std::abs(low.y), std::abs(low.z), std::abs(high.x), std::abs(high.y), std::abs(high.z)});
  if (!(reach >= kGltfLocalOriginReach) || !std::isfinite(reach)) return {};
  const double side = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
  // About a millimetre at the finest, for a mesh of one point.
  const double step = std::exp2(std::ceil(std::log2(std::max(2 * side, 1.0 / 1024))));
  const auto round = [step](double a, double b) { return std::round((a + b) / 2 / step) * step; };
  return {round(low.x, high.x), round(low.y, high.y), round(low.z, high.z)};
}

void ReleaseGltfFaces(GltfExportContext& context) {
  for (auto& [id, faces] : context.face_cache) {
    parallel::ParallelFor(faces.triangles.size(), [&](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) faces.triangles[k] = {};
    });
  }
}

bool GltfMeshKeyLess::operator()(const GltfMeshKey& a, const GltfMeshKey& b) const {
  if (a.context != b.context) return a.context < b.context;
  if (a.material != b.material) return a.material < b.material;
  if (!a.transform || !b.transform) return !a.transform && b.transform;
  for (size_t i = 0; i < 12; ++i) {
    const std::weak_ordering order = CompareValues((*a.transform)[i], (*b.transform)[i]);
    if (order != std::weak_ordering::equivalent) return order == std::weak_ordering::less;
  }
  return false;
}

std::expected<std::optional<uint64_t>, std::string> EncodeGltfMesh(GltfExportContext& context,
                                                                   const model::Entities& entities,
                                                                   const std::string& name,
                                                                   const std::optional<model::Material>& inherited,
                                                                   const std::optional<Affine3>& baked) {
  GltfMeshKey key{entities.GetContext(),
                  inherited ? std::optional<uint64_t>(inherited->GetId().GetValue()) : std::nullopt,
                  baked ? std::optional(baked->ToArray()) : std::nullopt};
  if (const auto cached = context.mesh_cache.find(key); cached != context.mesh_cache.end()) return cached->second;
  const auto faces = FacesOf(context, entities);
  if (!faces) return std::unexpected(faces.error());

  // Planned in face order on this thread: materials are numbered as faces first use them.
  auto plan = std::make_shared<MeshPlan>();
  plan->faces = *faces;
  plan->baked = baked;
  plan->normals = NormalTransform::Of(baked);
  const size_t count = (*faces)->visible.size();
  plan->primitive_of.resize(count);
  plan->first_vertex.resize(count);
  plan->first_index.resize(count);
  // The faces' own materials are lookups in the model, made on several threads ahead of the walk.
  std::vector<std::optional<model::Material>> own_materials(count);
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) own_materials[f] = (*faces)->faces[(*faces)->visible[f]].GetMaterial();
  });
  std::unordered_map<uint64_t, uint32_t> primitive_of_material;
  // Neighbouring faces mostly share a material: the last face's primitive is kept at hand by its material's id.
  std::optional<std::pair<std::optional<uint64_t>, uint32_t>> last_primitive;
  for (size_t f = 0; f < count; ++f) {
    const uint32_t k = (*faces)->visible[f];
    const model::Face& face = (*faces)->faces[k];
    const drawing::TriangulatedFace& triangles = (*faces)->triangles[k];
    std::optional<model::Material>& material = own_materials[f];
    if (!material) material = inherited;
    const std::optional<uint64_t> material_id =
        material ? std::optional<uint64_t>(material->GetId().GetValue()) : std::nullopt;
    if (!last_primitive || last_primitive->first != material_id) {
      const uint64_t material_index = EncodeGltfMaterial(context, material);
      const auto [entry, created] =
          primitive_of_material.try_emplace(material_index, static_cast<uint32_t>(plan->primitives.size()));
      if (created) plan->primitives.push_back({.material = material_index, .texture_size = TextureSizeOf(material)});
      last_primitive.emplace(material_id, entry->second);
    }
    PrimitivePlan& primitive = plan->primitives[last_primitive->second];
    if (primitive.vertices + triangles.vertices.size() >= context.max_primitive_vertices) {
      return std::unexpected("A mesh has too many vertices for glTF's 32-bit indices.");
    }
    plan->primitive_of[f] = last_primitive->second;
    plan->first_vertex[f] = static_cast<uint32_t>(primitive.vertices);
    plan->first_index[f] = primitive.indices;
    primitive.vertices += triangles.vertices.size();
    primitive.indices += triangles.indices.size() / 3 * 3;
    if (primitive.texture_size) {
      if (plan->placements.empty()) plan->placements.resize(count);
      plan->placements[f] = face.GetUvTransform();
    }
  }
  if (plan->primitives.empty()) {
    context.mesh_cache.emplace(std::move(key), std::nullopt);
    return std::nullopt;
  }
  IncludeBounds(*plan);
  Json written = Json::array();
  for (PrimitivePlan& primitive : plan->primitives) written.push_back(ReservePrimitive(context, primitive));
  context.buffer_writers.push_back([plan](std::span<uint8_t> buffer) {
    // Faces write disjoint parts of the buffer and only read the model's copies made above.
    parallel::ParallelFor(plan->primitive_of.size(), [&](size_t begin, size_t end) {
      for (size_t f = begin; f < end; ++f) WriteFace(*plan, f, buffer);
    });
  });
  context.meshes.push_back({{"name", name}, {"primitives", std::move(written)}});
  context.mesh_origins.push_back(plan->origin);
  const uint64_t index = context.meshes.size() - 1;
  context.mesh_cache.emplace(std::move(key), index);
  return index;
}

}  // namespace interchange::detail
