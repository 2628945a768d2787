// The faces of one drawing context as indexed triangle meshes, one per appearance (colour, sidedness, texture).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "openskp/SceneLookups.h"

namespace openskp {

struct GeometryBuilder;

struct MeshKey {
  SceneColour colour{};
  bool double_sided = false;
  std::optional<uint64_t> texture;  // image index
  friend auto operator<=>(const MeshKey&, const MeshKey&) = default;
  friend bool operator==(const MeshKey&, const MeshKey&) = default;
};

// A corner as a mesh shares it: the source vertex and its texture coordinates, compared exactly.
struct VertexKey {
  int64_t vertex_id = 0;
  double u = 0.0;
  double v = 0.0;
};

// Orders by id, then u, then v; numbers by value (so 0 and -0 are one), any NaN after every number.
struct VertexKeyLess {
  bool operator()(const VertexKey& a, const VertexKey& b) const;
};

struct MeshPart {
  std::vector<std::array<double, 3>> positions;  // the source vertices, inches, file axes
  std::vector<std::array<float, 2>> texcoords;   // parallel to positions
  std::vector<std::array<uint64_t, 3>> triangles;
  std::map<VertexKey, uint64_t, VertexKeyLess> vertex_index;
  // The face normals summed at each vertex (front sides add, back sides subtract), parallel to positions: every key
  // of vertex_index has its sum at its index.
  std::vector<std::array<double, 3>> normal_sums;
};

struct MeshMaterialSource {
  std::function<std::optional<uint64_t>(const std::shared_ptr<RawMaterial>&)> texture_index;
  SceneColour default_colour{};  // for face sides without a material
};

// Every face, in id order, triangulated once and emitted per side: one double-sided pass when both sides show the
// same colour, else a front and a reversed back pass. Throws std::out_of_range for a triangle naming a vertex the
// geometry lacks, std::bad_function_call for an empty texture_index.
std::map<MeshKey, MeshPart> build_material_meshes(const RawParsed& parsed, const GeometryBuilder& geometry,
                                                  const MeshMaterialSource& source);

}  // namespace openskp
