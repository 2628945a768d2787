// Small parse results built in memory for the scene builders' tests: faces over polygons, placements, materials.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openskp/SceneLookups.h"
#include "records/detail/RawParsed.h"

namespace scenetest {

using openskp::GeometryBuilder;
using openskp::RawParsed;
using openskp::Vec3;

// Builds parse results by hand, straight into the maps a parser would fill. AddFace draws vertex,
// edge and face ids from NextId, which returns one more than the highest key in the three maps, or
// 1 when they are empty, so an id is unique across the kinds. Rectangle supplies loops for
// AddFace; Placement and AddDefinition make instances and the definitions they name by id.
// AddMaterial registers a material under its id and name, and SetTexture then edits it through the
// returned pointer.
inline int64_t NextId(const GeometryBuilder& g) {
  int64_t last = 0;
  if (!g.vertices.empty()) last = std::max(last, g.vertices.rbegin()->first);
  if (!g.edges.empty()) last = std::max(last, g.edges.rbegin()->first);
  if (!g.faces.empty()) last = std::max(last, g.faces.rbegin()->first);
  return last + 1;
}

// Vertices, edges and one face over the loops (the boundary first, then holes); the face's id.
inline int64_t AddFace(GeometryBuilder& g, const std::vector<std::vector<Vec3>>& loops, Vec3 normal = {0, 0, 1},
                       std::optional<int64_t> front = std::nullopt, std::optional<int64_t> back = std::nullopt) {
  openskp::RawFace face;
  for (const std::vector<Vec3>& corners : loops) {
    std::vector<int64_t> vertices;
    for (const Vec3& corner : corners) {
      // NextId reads the maps, so each id must be stored before the next is asked for. On an empty
      // builder a square gets vertices 1 to 4, edges 5 to 8 and face 9.
      const int64_t id = NextId(g);
      g.vertices[id] = corner;
      vertices.push_back(id);
    }
    std::vector<openskp::RawEdgeUse> uses;
    for (size_t i = 0; i < vertices.size(); ++i) {
      const int64_t id = NextId(g);
      // The modulo closes the loop: the last edge of that square runs from vertex 4 back to 1.
      g.edges[id] = {vertices[i], true, vertices[(i + 1) % vertices.size()], true};
      uses.push_back({id, 1});
    }
    face.loops.push_back(std::move(uses));
  }
  // Taken as given, not worked out from the corners, so the caller must pass one that fits the
  // loops.
  face.normal = normal;
  face.front_material_id = front;
  face.back_material_id = back;
  const int64_t id = NextId(g);
  g.faces[id] = std::move(face);
  return id;
}

// Counter-clockwise seen from +z when x0 < x1 and y0 < y1, which suits AddFace's default normal.
// Swapping x0 and x1 turns the order round.
inline std::vector<Vec3> Rectangle(double x0, double y0, double x1, double y1, double z = 0.0) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

inline std::vector<double> Translation(double x, double y, double z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1};
}

// The default transform is an empty vector, not an identity matrix.
inline openskp::RawInstance Placement(std::optional<int64_t> definition, std::vector<double> transform = {},
                                      std::string name = {}) {
  openskp::RawInstance instance;
  instance.definition_id = definition;
  instance.transform = std::move(transform);
  instance.name = std::move(name);
  return instance;
}

// An id already present keeps its contents and is only renamed.
inline openskp::RawDefinition& AddDefinition(RawParsed& parsed, int64_t id, std::string name) {
  openskp::RawDefinition& definition = parsed.definitions[id];
  definition.id = id;
  definition.name = std::move(name);
  return definition;
}

inline std::shared_ptr<openskp::RawMaterial> AddMaterial(RawParsed& parsed, int64_t id, const std::string& name,
                                                         openskp::SceneColour colour, double opacity = 1.0) {
  auto material = std::make_shared<openskp::RawMaterial>();
  material->name = name;
  material->red = colour[0];
  material->green = colour[1];
  material->blue = colour[2];
  material->alpha = colour[3];
  material->opacity = opacity;
  material->id = id;
  // An id leads to a name and the name to the material, so two ids given the same name both reach
  // the material added last.
  parsed.material_names[id] = name;
  parsed.materials_by_name[name] = material;
  return material;
}

// The eight-byte PNG signature, then `size` − 8 bytes of `fill`.
inline std::vector<uint8_t> PngLike(size_t size, uint8_t fill) {
  std::vector<uint8_t> bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Also shortens: a size of 7 leaves a signature cut by one byte.
  bytes.resize(size, fill);
  return bytes;
}

inline void SetTexture(openskp::RawMaterial& material, std::vector<uint8_t> bytes, std::string name = "t.png",
                       double width = 1.0, double height = 1.0) {
  material.texture =
      openskp::RawTexture{.file_name = std::move(name), .x_scale = width, .y_scale = height, .data = std::move(bytes)};
}

}  // namespace scenetest
