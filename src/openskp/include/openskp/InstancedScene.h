// A parsed model as a tree of placed nodes in metres, Y up, sharing one mesh per definition and effective colour.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "openskp/FlatScene.h"
#include "openskp/ParseOptions.h"
#include "openskp/SceneMaterials.h"

namespace openskp {

struct RawParsed;

using Matrix4 = std::array<double, 16>;  // column by column
inline constexpr Matrix4 kIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct InstancedNode {
  std::string name;
  bool name_is_generated = false;
  std::string definition_name;
  std::string layer;
  std::string definition_guid;
  Matrix4 matrix = kIdentityMatrix;           // relative to the parent
  std::array<double, 3> world_position_mm{};  // file axes, Z up
  std::map<std::string, std::string> dynamic_attributes;
  TextAttributes attributes;
  std::optional<std::string> mesh;  // the name of the InstancedMesh drawn here
  std::vector<InstancedNode> children;
  friend bool operator==(const InstancedNode&, const InstancedNode&) = default;
};

struct MeshPrimitive {
  std::vector<float> positions;  // metres, Y up
  std::vector<float> normals;
  std::vector<float> texcoords;
  std::vector<uint32_t> indices;
  uint64_t material = 0;
};

struct InstancedMesh {
  std::string name;  // "mesh_" and its index
  std::optional<int64_t> definition_id;
  std::string definition_name;
  std::string key;  // definition id (or "ROOT") and effective colour, as in "42|255,0,0,255"
  std::vector<MeshPrimitive> primitives;
};

struct SceneBounds {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
  friend bool operator==(const SceneBounds&, const SceneBounds&) = default;
};

struct InstancedScene {
  std::vector<InstancedMesh> meshes;
  std::vector<SceneMaterial> materials;
  std::vector<SceneImage> images;
  std::vector<InstancedNode> nodes;      // the occurrences placed at the top level
  std::optional<std::string> root_mesh;  // the top level's own geometry, drawn under the identity
  std::optional<SceneBounds> bounds;     // none when no mesh has positions
};

// Throws SkpParseError (stage build_scene) for a definition placed inside itself, nesting deeper than 256 levels,
// more than 5,000,000 nodes or meshes past 2 GiB; std::out_of_range for a face naming a vertex the geometry lacks.
InstancedScene build_instanced_scene_raw(RawParsed&& parsed, const ParseOptions& options);

}  // namespace openskp
