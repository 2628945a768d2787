// What both scene walks keep besides their output: the scene's material for each mesh key, and the definitions open
// on the way down, which catch a definition that places itself.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "scene/detail/SceneBudget.h"
#include "skp/MaterialMeshes.h"
#include "skp/SceneMaterials.h"

namespace openskp {

class MaterialTable {
 public:
  // The index of the key's material in `materials`, which gains it on first use.
  uint64_t index_of(const MeshKey& key, std::vector<SceneMaterial>& materials);

 private:
  std::map<MeshKey, uint64_t> indices_;
};

class OpenDefinitions {
 public:
  // Throws SkpParseError "Recursive component definition" (stage build_scene) when `id` is open already.
  void check_not_open(int64_t id) const;

  // Runs `walk` over `id`'s contents with `id` open, once the budget allows one more level.
  template <typename Walk>
  void within(int64_t id, const SceneBudget& budget, Walk&& walk) {
    budget.check_depth(open_.size());
    open_.insert(id);
    walk();
    open_.erase(id);
  }

 private:
  std::set<int64_t> open_;
};

}  // namespace openskp
