// The Outliner's tree as a flat list of the rows that are shown: the containers of each open row follow it, one
// level deeper. Built from the model's handles only when the model, the editing context, the selection or the open
// rows change, so that a frame draws just the rows in view.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/InstancePath.h"

namespace tools {
class Selection;
}

namespace application {

// A row's identity: the entity ids along its path from the root, which outlive edits that keep the containers.
using OutlinerRowKey = std::vector<uint64_t>;

struct OutlinerEye {
  bool hidden_itself = false;
  bool ancestor_hidden = false;
  bool layer_visible = true;

  [[nodiscard]] bool Shown() const { return !hidden_itself && !ancestor_hidden && layer_visible; }
};

struct OutlinerRow {
  model::InstancePath path;
  OutlinerRowKey key;
  int32_t depth = 0;
  // The label, with " [editing]" on the row of the editing context.
  std::string label;
  // Muted text after the label: the definition's name of a renamed instance and "2 of 3" among equal labels.
  std::string suffix;
  std::string tooltip;
  OutlinerEye eye;
  bool group = false;
  bool leaf = true;
  bool open = false;
  bool selected = false;
};

// The eye button's tooltip for each combination of hiding causes.
std::string_view EyeTooltip(const OutlinerEye& eye);

// The rows under `root`, depth first, descending into the rows whose key is in `open`; `selection` (the active
// editing context and its selection) marks the selected rows and the one being edited.
std::vector<OutlinerRow> FlattenOutliner(const model::InstancePath& root, const tools::Selection& selection,
                                         const std::set<OutlinerRowKey>& open);

// The keys of the rows from the root down to the editing context, which open when the context or selection changes.
std::vector<OutlinerRowKey> RowsAlongContext(const tools::Selection& selection);

// The row to bring into view after the context or selection changed: the first selected container, else the
// editing context itself; none at the root.
std::optional<OutlinerRowKey> RevealedRow(const tools::Selection& selection);

// Whether the root context holds any group or component instance.
bool HasContainers(const model::InstancePath& root);

}  // namespace application
