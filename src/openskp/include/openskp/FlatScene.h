// A parsed model flattened: every occurrence of every group and component contributes its own world-space meshes
// in metres, Y up; the nodes keep the tree of occurrences for reference.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "openskp/ParseOptions.h"
#include "openskp/SceneMaterials.h"

namespace openskp {

struct RawParsed;

using TextAttributes = std::map<std::string, std::map<std::string, std::string>>;  // dictionary → key → text

struct InstanceNode {
  std::string name;
  std::string definition_name;
  std::string layer;
  std::array<double, 3> world_position_mm{};  // file axes, Z up
  std::map<std::string, std::string> dynamic_attributes;
  std::vector<InstanceNode> children;
  TextAttributes attributes;
  friend bool operator==(const InstanceNode&, const InstanceNode&) = default;
};

struct SceneMesh {
  std::vector<float> positions;  // x, y, z per vertex, metres, Y up
  std::vector<float> normals;    // unit length, same axes
  std::vector<float> texcoords;  // u, v per vertex
  std::vector<uint32_t> indices;
  uint64_t material = 0;  // index into the scene's materials
  std::string name;       // unique in the scene
};

struct MeshOrigin {
  std::string label;
  std::string definition_name;
  std::string layer;
  std::array<double, 3> world_position_mm{};
  std::map<std::string, std::string> dynamic_attributes;  // left empty
  std::string path;
  TextAttributes attributes;  // left empty
  friend bool operator==(const MeshOrigin&, const MeshOrigin&) = default;
};

struct NodeMetadata {
  TextAttributes attributes;
  std::string name;
  std::map<std::string, std::string> dynamic_attributes;
  friend bool operator==(const NodeMetadata&, const NodeMetadata&) = default;
};

struct Scene {
  std::vector<InstanceNode> nodes;                    // the occurrences placed at the top level
  std::map<std::string, NodeMetadata> node_metadata;  // by node path
  std::map<std::string, MeshOrigin> mesh_origins;     // by mesh name
  std::vector<SceneMesh> meshes;
  std::vector<SceneMaterial> materials;
  std::vector<SceneImage> images;
};

// Throws SkpParseError (stage build_scene) for a definition placed inside itself, nesting deeper than 256 levels,
// more than 5,000,000 nodes or meshes past 2 GiB; std::out_of_range for a face naming a vertex the geometry lacks.
Scene build_scene_raw(RawParsed&& parsed, const ParseOptions& options);

}  // namespace openskp
