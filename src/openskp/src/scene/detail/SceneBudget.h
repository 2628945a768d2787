// What one scene build may grow to: a small file can place a definition twice in a definition placed twice, forty
// levels down, or chain a hundred thousand definitions; the budget refuses either before memory or stack runs out.
#pragma once

#include <cstdint>

namespace openskp {

struct GeometryBuilder;
struct RawParsed;

struct SceneLimits {
  uint64_t max_nodes = 5'000'000;
  uint64_t max_mesh_bytes = uint64_t{2} << 30;
  uint64_t max_depth = 256;  // nested definitions below the top level
};

class SceneBudget {
 public:
  explicit SceneBudget(const SceneLimits& limits) : limits_(limits) {}

  // Each throws SkpParseError (stage build_scene) when the build would pass its limit.
  // Before the walk: counts the nodes a walk from the top level would make, so that a tree of billions of nodes is
  // refused before its first node. A definition that places itself leaves the count to the walk, which reports it.
  void check_occurrences(const RawParsed& parsed, const GeometryBuilder& top) const;
  void add_node();
  // Before a mesh of this many vertices and indices is allocated: positions, normals, texture coordinates, indices.
  void add_mesh(uint64_t vertices, uint64_t indices);
  // Before walking a definition's contents with `active` definitions already open.
  void check_depth(uint64_t active) const;

 private:
  SceneLimits limits_;
  uint64_t nodes_ = 0;
  uint64_t mesh_bytes_ = 0;
};

}  // namespace openskp
