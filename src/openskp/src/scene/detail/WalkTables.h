// What both scene walks keep besides their output: the scene's material for each mesh key, the definitions open on
// the way down, which catch a definition that places itself, and the walk's common state and steps.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "openskp/MaterialMeshes.h"
#include "openskp/ParseOptions.h"
#include "openskp/SceneMaterials.h"
#include "records/detail/RawParsed.h"
#include "scene/detail/ImageTable.h"
#include "scene/detail/SceneBudget.h"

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

// What both scene walks hold and do alike: the parse they read with its options and budget, the images and materials
// they number, the definitions open on the way down and the progress they report.
class SceneWalk {
 protected:
  SceneWalk(const RawParsed& parsed, const ParseOptions& options, const SceneLimits& limits)
      : parsed_(parsed), options_(options), budget_(limits) {
    budget_.check_occurrences(parsed, parsed.root.contents);
  }

  // Runs `walk` with the instance's definition open when the parse has it; throws when it is open already.
  template <typename Walk>
  void descend(const RawInstance& instance, const RawDefinition* definition, Walk&& walk) {
    if (!instance.definition_id) return;
    open_.check_not_open(*instance.definition_id);
    if (definition) open_.within(*instance.definition_id, budget_, walk);
  }

  // Counts a node placed, reporting progress every 500.
  void count_node() {
    if (++node_counter_ % 500 == 0) options_.report_progress(ParseStage::build_scene, node_counter_, node_counter_);
  }

  const RawParsed& parsed_;
  const ParseOptions& options_;
  SceneBudget budget_;
  ImageTable images_;
  MaterialTable materials_;

 private:
  OpenDefinitions open_;
  uint64_t node_counter_ = 0;
};

}  // namespace openskp
