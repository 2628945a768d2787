// A drawing context as one glTF mesh: its visible faces triangulated once per export, smoothed, grouped by material
// into primitives and written Y up, with an optional transform baked into the vertices.
#include <cmath>
#include <compare>
#include <limits>

#include "detail/GltfExportContext.h"
#include "drawing/scene/BuildMeshResource.h"
#include "drawing/scene/SmoothNormals.h"
#include "model/TextureTransforms.h"

namespace interchange::detail {
namespace {

using Vector3 = cgmath::Vector3<double>;

struct GltfPrimitiveBuilder {
  uint64_t material = 0;
  std::optional<model::TextureSize> texture_size;
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  std::vector<uint32_t> indices;
};

// -0 equals +0; every NaN sorts after every number and equals every other NaN.
std::weak_ordering CompareValues(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) <=> std::isnan(b);
  return a < b ? std::weak_ordering::less : b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

std::expected<const std::vector<GltfFaceTriangles>*, std::string> FacesOf(GltfExportContext& context,
                                                                          const model::Entities& entities) {
  if (const auto found = context.face_cache.find(entities.GetContext()); found != context.face_cache.end()) {
    return &found->second;
  }
  const std::vector<model::Face> faces = entities.GetFaces();
  // Hidden faces are triangulated and smoothed too: they shape the normals of their visible neighbours.
  drawing::SmoothNormals smoothing;
  auto triangulations = drawing::TriangulateFaces(faces, smoothing);
  if (!triangulations) return std::unexpected("Could not triangulate a face: " + triangulations.error().message);
  smoothing.Compute();
  std::vector<GltfFaceTriangles> records;
  records.reserve(faces.size());
  for (size_t k = 0; k < faces.size(); ++k) {
    if (!faces[k].IsVisible()) continue;
    GltfFaceTriangles record{faces[k], std::move((*triangulations)[k]), {}};
    record.smooth_normals.reserve(record.triangles.vertices.size());
    for (const cgmath::Point3<double>& p : record.triangles.vertices) {
      record.smooth_normals.push_back(smoothing.NormalAtIndex(static_cast<uint32_t>(k), p));
    }
    records.push_back(std::move(record));
  }
  return &context.face_cache.emplace(entities.GetContext(), std::move(records)).first->second;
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

void AppendYUp(std::vector<float>& out, double x, double y, double z) {
  out.push_back(static_cast<float>(x));
  out.push_back(static_cast<float>(z));
  out.push_back(static_cast<float>(-y));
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

std::expected<void, std::string> AddFace(GltfPrimitiveBuilder& primitive, const GltfFaceTriangles& record,
                                         const std::optional<Affine3>& baked, const NormalTransform& normals,
                                         uint64_t max_vertices) {
  const drawing::TriangulatedFace& triangles = record.triangles;
  const uint64_t base = primitive.positions.size() / 3;
  if (base + triangles.vertices.size() >= max_vertices) {
    return std::unexpected("A mesh has too many vertices for glTF's 32-bit indices.");
  }
  const std::optional<model::UvTransform> placement =
      primitive.texture_size ? record.face.GetUvTransform() : std::nullopt;
  const Vector3 face_normal = UnitOr(normals.Apply(triangles.normal), {0, 0, 1});
  for (size_t i = 0; i < triangles.vertices.size(); ++i) {
    const cgmath::Point3<double>& p = triangles.vertices[i];
    const cgmath::Point3<double> q = baked ? baked->TransformPoint(p) : p;
    AppendYUp(primitive.positions, q.x, q.y, q.z);
    const Vector3 n = UnitOr(normals.Apply(record.smooth_normals[i]), face_normal);
    AppendYUp(primitive.normals, n.x, n.y, n.z);
    if (primitive.texture_size) {
      const cgmath::Point2<double> uv =
          model::ComputeTextureUV(p, triangles.normal, *primitive.texture_size, placement);
      primitive.uvs.push_back(static_cast<float>(uv.x));
      primitive.uvs.push_back(1.0f - static_cast<float>(uv.y));
    }
  }
  const auto corner = [base](uint32_t index) { return static_cast<uint32_t>(base + index); };
  for (size_t t = 0; t + 3 <= triangles.indices.size(); t += 3) {
    const uint32_t a = triangles.indices[t];
    const uint32_t b = triangles.indices[t + (normals.reverse_winding ? 2 : 1)];
    const uint32_t c = triangles.indices[t + (normals.reverse_winding ? 1 : 2)];
    primitive.indices.insert(primitive.indices.end(), {corner(a), corner(b), corner(c)});
  }
  return {};
}

Json WritePrimitive(GltfExportContext& context, const GltfPrimitiveBuilder& primitive) {
  std::array<float, 3> low;
  std::array<float, 3> high;
  low.fill(std::numeric_limits<float>::max());
  high.fill(-std::numeric_limits<float>::max());
  for (size_t i = 0; i < primitive.positions.size(); ++i) {
    const float value = primitive.positions[i];
    if (value < low[i % 3]) low[i % 3] = value;
    if (value > high[i % 3]) high[i % 3] = value;
  }
  const uint64_t position = AddGltfAccessor(context, primitive.positions, "VEC3", 3);
  context.accessors[position]["min"] = low;
  context.accessors[position]["max"] = high;
  Json attributes = {{"POSITION", position}, {"NORMAL", AddGltfAccessor(context, primitive.normals, "VEC3", 3)}};
  if (primitive.texture_size) attributes["TEXCOORD_0"] = AddGltfAccessor(context, primitive.uvs, "VEC2", 2);
  const std::span<const uint8_t> index_bytes(reinterpret_cast<const uint8_t*>(primitive.indices.data()),
                                             primitive.indices.size() * sizeof(uint32_t));
  const uint64_t view = AddGltfBufferView(context, index_bytes, kTargetIndices);
  context.accessors.push_back(
      {{"bufferView", view}, {"componentType", 5125}, {"count", primitive.indices.size()}, {"type", "SCALAR"}});
  return {{"attributes", std::move(attributes)},
          {"indices", context.accessors.size() - 1},
          {"material", primitive.material}};
}

}  // namespace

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

  const NormalTransform normals = NormalTransform::Of(baked);
  std::vector<GltfPrimitiveBuilder> primitives;
  std::unordered_map<uint64_t, size_t> primitive_of_material;
  for (const GltfFaceTriangles& record : **faces) {
    std::optional<model::Material> material = record.face.GetMaterial();
    if (!material) material = inherited;
    const uint64_t material_index = EncodeGltfMaterial(context, material);
    const auto [entry, created] = primitive_of_material.try_emplace(material_index, primitives.size());
    if (created) primitives.push_back({.material = material_index, .texture_size = TextureSizeOf(material)});
    auto added = AddFace(primitives[entry->second], record, baked, normals, context.max_primitive_vertices);
    if (!added) return std::unexpected(std::move(added.error()));
  }
  if (primitives.empty()) {
    context.mesh_cache.emplace(std::move(key), std::nullopt);
    return std::nullopt;
  }
  Json written = Json::array();
  for (const GltfPrimitiveBuilder& primitive : primitives) written.push_back(WritePrimitive(context, primitive));
  context.meshes.push_back({{"name", name}, {"primitives", std::move(written)}});
  const uint64_t index = context.meshes.size() - 1;
  context.mesh_cache.emplace(std::move(key), index);
  return index;
}

}  // namespace interchange::detail
