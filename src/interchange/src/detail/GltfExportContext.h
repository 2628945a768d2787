// The state of one glTF export and the steps that fill it: the node walk, meshes, materials and images, buffer
// views and accessors. Built, used and dropped inside one BuildGltfDocument call.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drawing/scene/TriangulateFace.h"
#include "foundation/cgmath/Affine3.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Material.h"
#include "model/Model.h"

namespace interchange::detail {

using Json = nlohmann::json;
using Affine3 = cgmath::Affine3<double>;

// A mesh request: which context, under which inherited material and with which transform baked into its vertices.
struct GltfMeshKey {
  uint64_t context = 0;
  std::optional<uint64_t> material;
  std::optional<std::array<double, 12>> transform;
};

// Lexicographic over the three members, absent before present; transforms compare their values in storage order,
// with -0 equal to +0 and NaN ordered after every number so that the order stays strict.
struct GltfMeshKeyLess {
  bool operator()(const GltfMeshKey& a, const GltfMeshKey& b) const;
};

// One face of a context, triangulated, with a smooth normal per position.
struct GltfFaceTriangles {
  model::Face face;
  drawing::TriangulatedFace triangles;
  std::vector<cgmath::Vector3<double>> smooth_normals;
};

struct GltfExportContext {
  explicit GltfExportContext(const model::Model& exported) : model(exported) {}

  const model::Model& model;
  // Per context: its visible faces in context order, hidden ones already dropped.
  std::unordered_map<uint64_t, std::vector<GltfFaceTriangles>> face_cache;
  // An empty value records a context without visible faces.
  std::map<GltfMeshKey, std::optional<uint64_t>, GltfMeshKeyLess> mesh_cache;
  // Per material id, none for the default material.
  std::map<std::optional<uint64_t>, uint64_t> material_cache;
  Json nodes = Json::array();
  Json meshes = Json::array();
  Json materials = Json::array();
  Json images = Json::array();
  Json textures = Json::array();
  Json accessors = Json::array();
  Json buffer_views = Json::array();
  std::vector<uint8_t> buffer;
  // Vertices one primitive may hold; glTF's 32-bit indices reach 2^32 - 1. Tests lower it.
  uint64_t max_primitive_vertices = uint64_t{1} << 32;
};

inline constexpr uint32_t kTargetVertices = 34962;
inline constexpr uint32_t kTargetIndices = 34963;

// Buffer views and accessors.
uint64_t AddGltfBufferView(GltfExportContext& context, std::span<const uint8_t> bytes, std::optional<uint32_t> target);
uint64_t AddGltfAccessor(GltfExportContext& context, std::span<const float> values, std::string_view type,
                         uint32_t components);

// Materials and images. A texture or map that cannot be used is left out; nothing here fails.
uint64_t EncodeGltfMaterial(GltfExportContext& context, const std::optional<model::Material>& material);
uint64_t AddGltfImageTexture(GltfExportContext& context, std::string name, std::span<const uint8_t> bytes,
                             std::string_view mime_type);
// JPEG and PNG bytes go in unchanged when their header reads; other formats are re-encoded as PNG. Empty when the
// bytes cannot be used.
std::optional<uint64_t> AddGltfEncodedImage(GltfExportContext& context, std::string name,
                                            std::span<const uint8_t> bytes);

// The mesh of a context, or empty when it has no visible face; the same context, material and transform give the
// same index.
std::expected<std::optional<uint64_t>, std::string> EncodeGltfMesh(GltfExportContext& context,
                                                                   const model::Entities& entities,
                                                                   const std::string& name,
                                                                   const std::optional<model::Material>& inherited,
                                                                   const std::optional<Affine3>& baked);

// Nodes: the walk below a context (iterative, so nesting depth costs no stack) and one node.
std::expected<std::vector<uint64_t>, std::string> EncodeGltfContextNodes(
    GltfExportContext& context, const model::Entities& entities, const std::optional<model::Material>& inherited,
    const Affine3& accumulated);
uint64_t AddGltfNode(GltfExportContext& context, std::string name, const std::optional<Affine3>& transform,
                     std::optional<uint64_t> mesh, std::vector<uint64_t> children);

// The GLB container of a JSON text and the binary buffer, each padded to 4 bytes (the text with spaces).
std::expected<std::vector<uint8_t>, std::string> PackGlb(std::string json, std::span<const uint8_t> buffer);

// The whole file: the text form is the ".gltf" JSON with its buffer as a data URI, otherwise a GLB container.
std::expected<std::vector<uint8_t>, std::string> EncodeGltfScene(GltfExportContext& context, bool text_form);

}  // namespace interchange::detail
