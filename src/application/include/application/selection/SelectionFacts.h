// The answers the presentation reads about the selection every frame: whether commands apply to it, whether it has
// a box, what Select Related can start from, and its summary. Each is a pass over the selection, so the session
// keeps them between frames until the model, the selection or the editing path changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/InstancePath.h"
#include "model/Model.h"
#include "tools/EditContext.h"

namespace application {

struct SelectionFacts {
  // The selection is not empty and lies directly in the active path's context.
  bool in_context = false;
  bool has_bounds = false;
  // The Select Related kinds the menu offers; false unless `in_context`.
  bool related_connected = false;
  bool related_bounding = false;
  bool related_material = false;
  // The edit checks, each false when it fails.
  bool can_explode = false;
  bool can_make_faces = false;
  bool can_unsoften = false;
  bool can_intersect = false;
  bool can_outer_shell = false;
  bool can_union = false;
  bool can_subtract = false;
  // Why a selection that Outer Shell fits cannot be used as solids; empty when it can or does not fit.
  std::string solid_problem;
  std::string summary;
  // The selection these answers describe, shared with the outliner instead of copied each frame.
  std::shared_ptr<const tools::Selection> selection;
};

SelectionFacts DescribeSelectionFacts(const model::Model& model, const tools::EditContext& context);

// The key the selection caches share: the model's serial and revision and the selection's stamp. None while an
// operation is open, when geometry changes without a new revision.
struct SelectionKey {
  uint64_t serial = 0;
  uint64_t revision = 0;
  uint64_t stamp = 0;
  friend bool operator==(const SelectionKey&, const SelectionKey&) = default;
};
std::optional<SelectionKey> KeyOf(const model::Model& model, const tools::Selection& selection);

// Application thread only.
class SelectionFactsCache {
 public:
  // The facts of `context`, described again only when the key or the editing path changed.
  const SelectionFacts& Get(const model::Model& model, const tools::EditContext& context);
  void Reset();

 private:
  std::optional<SelectionKey> key_;
  std::optional<model::InstancePath> path_;
  SelectionFacts facts_;
};

}  // namespace application
