// The state of one glTF export and the steps that fill it: the node walk, meshes, materials and images, buffer
// views and accessors. Built, used and dropped inside one BuildGltfDocument call.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drawing/scene/SmoothNormals.h"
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

// A context's faces, triangulated and smoothed once per export; faces[k] is face k of `smoothing`.
struct GltfContextFaces {
  std::vector<model::Face> faces;
  std::vector<drawing::TriangulatedFace> triangles;
  drawing::SmoothNormals smoothing;
  // Indices into `faces` of the visible ones, in context order: hidden faces only shape their neighbours' normals.
  std::vector<uint32_t> visible;
};

// Writes the bytes of some views into the whole buffer, which comes zeroed; each writer keeps to its own views.
using GltfBufferWriter = std::function<void(std::span<uint8_t> buffer)>;

// A view whose bytes are written later, and where it starts in the buffer.
struct GltfReservedView {
  uint64_t index = 0;
  uint64_t offset = 0;
};

struct GltfExportContext {
  explicit GltfExportContext(const model::Model& exported) : model(exported) {}

  const model::Model& model;
  // Per context id.
  std::unordered_map<uint64_t, GltfContextFaces> face_cache;
  // An empty value records a context without visible faces.
  std::map<GltfMeshKey, std::optional<uint64_t>, GltfMeshKeyLess> mesh_cache;
  // Per material id, none for the default material.
  std::map<std::optional<uint64_t>, uint64_t> material_cache;
  Json nodes = Json::array();
  Json meshes = Json::array();
  // Per mesh, the point of its context's coordinates its positions are relative to; every node placing the mesh
  // carries a translation to it. See GltfLocalOrigin.
  std::vector<cgmath::Vector3<double>> mesh_origins;
  Json materials = Json::array();
  Json images = Json::array();
  Json textures = Json::array();
  Json accessors = Json::array();
  Json buffer_views = Json::array();
  // The binary buffer is laid out as views are added and written once at the end, straight into the file's bytes,
  // so a large mesh is never held twice.
  uint64_t buffer_size = 0;
  std::vector<GltfBufferWriter> buffer_writers;
  // Vertices one primitive may hold; glTF's 32-bit indices reach 2^32 - 1. Tests lower it.
  uint64_t max_primitive_vertices = uint64_t{1} << 32;
};

inline constexpr uint32_t kTargetVertices = 34962;
inline constexpr uint32_t kTargetIndices = 34963;

// Buffer views and accessors. A view starts at the buffer's next multiple of 4 bytes; the padding stays zero.
GltfReservedView ReserveGltfBufferView(GltfExportContext& context, uint64_t size, std::optional<uint32_t> target);
// A view of a copy of `bytes`.
uint64_t AddGltfBufferView(GltfExportContext& context, std::span<const uint8_t> bytes, std::optional<uint32_t> target);
// An accessor of a view of its own holding a copy of `values`.
uint64_t AddGltfAccessor(GltfExportContext& context, std::span<const float> values, std::string_view type,
                         uint32_t components);
// An accessor of `count` elements of `type` over the whole view, with glTF's component type (5126 float, 5125 uint).
uint64_t AddGltfViewAccessor(GltfExportContext& context, uint64_t view, uint32_t component_type, uint64_t count,
                             std::string_view type);
// Runs every writer over `buffer`, which holds buffer_size zero bytes.
void WriteGltfBuffer(const GltfExportContext& context, std::span<uint8_t> buffer);
// The buffer's bytes in a vector of their own (the text form and tests).
std::vector<uint8_t> GltfBufferBytes(const GltfExportContext& context);

// Materials and images. A texture or map that cannot be used is left out; nothing here fails.
uint64_t EncodeGltfMaterial(GltfExportContext& context, const std::optional<model::Material>& material);
uint64_t AddGltfImageTexture(GltfExportContext& context, std::string name, std::span<const uint8_t> bytes,
                             std::string_view mime_type);
// JPEG and PNG bytes go in unchanged when their header reads; other formats are re-encoded as PNG. Empty when the
// bytes cannot be used.
std::optional<uint64_t> AddGltfEncodedImage(GltfExportContext& context, std::string name,
                                            std::span<const uint8_t> bytes);

// The local origin of a mesh whose positions, in its context's coordinates, lie in [low, high]. A mesh reaching
// less than kGltfLocalOriginReach from the origin keeps (0, 0, 0): its float positions round by under a micrometre.
// Beyond it, the bounds' centre rounded to a multiple of the smallest power of two at least twice the largest side,
// so that a mesh whose bounds hold the origin still keeps (0, 0, 0), and an offset one is exact in the file.
inline constexpr double kGltfLocalOriginReach = 16.0;
cgmath::Vector3<double> GltfLocalOrigin(const cgmath::Point3<double>& low, const cgmath::Point3<double>& high);

// The mesh of a context, or empty when it has no visible face; the same context, material and transform give the
// same index.
std::expected<std::optional<uint64_t>, std::string> EncodeGltfMesh(GltfExportContext& context,
                                                                   const model::Entities& entities,
                                                                   const std::string& name,
                                                                   const std::optional<model::Material>& inherited,
                                                                   const std::optional<Affine3>& baked);

// Frees the cached faces' triangulations, a few small arrays per face, on several threads.
void ReleaseGltfFaces(GltfExportContext& context);

// Nodes: the walk below a context (iterative, so nesting depth costs no stack) and one node.
std::expected<std::vector<uint64_t>, std::string> EncodeGltfContextNodes(
    GltfExportContext& context, const model::Entities& entities, const std::optional<model::Material>& inherited,
    const Affine3& accumulated);
uint64_t AddGltfNode(GltfExportContext& context, std::string name, const std::optional<Affine3>& transform,
                     std::optional<uint64_t> mesh, std::vector<uint64_t> children);

// The GLB container of a JSON text and a binary buffer of `buffer_size` bytes, each padded to 4 bytes (the text with
// spaces); `write_buffer` writes the buffer straight into the container, given its zeroed span.
std::expected<std::vector<uint8_t>, std::string> PackGlb(std::string json, uint64_t buffer_size,
                                                         const GltfBufferWriter& write_buffer);

// The whole file: the text form is the ".gltf" JSON with its buffer as a data URI, otherwise a GLB container.
std::expected<std::vector<uint8_t>, std::string> EncodeGltfScene(GltfExportContext& context, bool text_form);

}  // namespace interchange::detail
