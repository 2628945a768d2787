// Flattening the Outliner's tree into the rows shown, rebuilt only when the model or the open rows change.
#include "application/selection/OutlinerRows.h"

#include <fmt/format.h>

#include <span>
#include <unordered_map>
#include <utility>

#include "application/selection/Outliner.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/ElementCursor.h"
#include "model/Entities.h"
#include "tools/Selection.h"

namespace application {
namespace {

// Builds the Outliner's visible rows by a depth-first walk from a root path, going below a
// container only when its key is in the open set. A row's key is the list of entity ids from the
// root down to it, so two occurrences reached through different parents have different keys. The
// same keys name the rows that lead to the editing context and the row to reveal for a selection.
// The remaining functions give the eye's tooltip and tell whether there is anything to list.
OutlinerRowKey KeyOf(std::span<const model::DrawingElement> steps) {
  OutlinerRowKey key;
  key.reserve(steps.size());
  for (const model::DrawingElement& step : steps) key.push_back(step.GetId().GetValue());
  return key;
}

std::vector<model::DrawingElement> Containers(const model::InstancePath& path) {
  std::vector<model::DrawingElement> containers;
  for (model::ElementCursor cursor = path.GetEntities().GetContainers(); !cursor.AtEnd(); cursor.Next()) {
    containers.push_back(cursor.Current());
  }
  return containers;
}

// The definition's name of an instance that carries another name of its own; empty otherwise.
std::string RenamedInstanceDefinition(const model::DrawingElement& container) {
  // An instance without its own name is already labelled with the definition's name, so repeating
  // that name as a suffix would add nothing.
  if (container.GetType() != model::EntityType::kComponentInstance || !container.IsValid()) return {};
  const model::ComponentInstance instance(container.GetState(), container.GetId());
  const std::string own = instance.GetName();
  std::string definition = instance.GetDefinition().GetName();
  if (own.empty() || definition.empty() || own == definition) return {};
  return definition;
}

// Keeps references to the selection and the open set, so both must outlive it. Rows from all
// levels of the recursion gather in one vector.
class Flattener {
 public:
  Flattener(const tools::Selection& selection, const std::set<OutlinerRowKey>& open)
      : selection_(selection), open_(open) {}

  // Works in two passes over one level: the first counts equal labels, the second builds the rows,
  // since "1 of 3" needs the total before the first row is made.
  void Level(const model::InstancePath& path, int32_t depth, bool ancestor_hidden) {
    const std::vector<model::DrawingElement> containers = Containers(path);
    std::vector<std::string> labels;
    labels.reserve(containers.size());
    std::unordered_map<std::string, int32_t> totals;
    for (const model::DrawingElement& container : containers) {
      labels.push_back(application::GetContainerLabel(container));
      ++totals[labels.back()];
    }
    std::unordered_map<std::string, int32_t> numbers;
    for (size_t i = 0; i < containers.size(); ++i) {
      const model::DrawingElement& container = containers[i];
      auto row_path = path.Append(container);
      if (!row_path) continue;
      const int32_t total = totals[labels[i]];
      const int32_t number = ++numbers[labels[i]];
      OutlinerRow row{.path = std::move(*row_path), .depth = depth};
      row.key = KeyOf(row.path.GetSteps());
      const std::string definition = RenamedInstanceDefinition(container);
      row.suffix = definition;
      // Three siblings labelled "Chair" get "1 of 3", "2 of 3" and "3 of 3"; if the second is an
      // instance of "Seat", its suffix holds "Seat", a dot and "2 of 3". A label used once gets no
      // number.
      if (total >= 2) row.suffix += fmt::format("{}{} of {}", definition.empty() ? "" : "  \u00B7  ", number, total);
      row.label = labels[i];
      // The mark is added to the row only, after counting, so the edited container still counts as
      // a namesake of its siblings. The tooltip, built later, shows the mark too.
      if (row.path == selection_.GetContext()) row.label += " [editing]";
      row.group = container.GetType() == model::EntityType::kGroup;
      if (!definition.empty()) {
        row.tooltip = fmt::format("{}\nInstance of component {}", row.label, definition);
      } else {
        row.tooltip = fmt::format("{}\n{}", row.label, row.group ? "Group" : "Component instance");
      }
      row.eye = {.hidden_itself = container.IsHidden(),
                 .ancestor_hidden = ancestor_hidden,
                 .layer_visible = container.IsLayerVisible()};
      row.leaf = row.path.GetEntities().GetContainers().AtEnd();
      // A key may remain in the open set after its container has lost its children; such a row is
      // a leaf and does not count as open.
      row.open = !row.leaf && open_.contains(row.key);
      row.selected = application::IsContainerSelected(selection_, row.path);
      const bool open = row.open;
      // Hiding is passed down: once one level is not visible, every row below it has an ancestor
      // that hides it.
      const bool hides_below = ancestor_hidden || !container.IsVisible();
      // The path and the open flag are copied out because the row is moved into the list first,
      // which puts a parent ahead of its children.
      model::InstancePath below = row.path;
      rows_.push_back(std::move(row));
      if (open) Level(below, depth + 1, hides_below);
    }
  }

  std::vector<OutlinerRow> Take() { return std::move(rows_); }

 private:
  const tools::Selection& selection_;
  const std::set<OutlinerRowKey>& open_;
  std::vector<OutlinerRow> rows_;
};

}  // namespace

std::string_view EyeTooltip(const OutlinerEye& eye) {
  // The object's own flag is tested first because it decides whether a click hides or unhides. An
  // ancestor is named before the layer when both hide the object.
  if (!eye.hidden_itself) {
    if (eye.ancestor_hidden) return "Hidden by ancestor; click to hide this object too";
    return eye.layer_visible ? "Hide object" : "Hidden by its layer; click to hide this object too";
  }
  if (eye.ancestor_hidden) return "Unhide object; an ancestor still hides it";
  return eye.layer_visible ? "Show object" : "Unhide object; its layer still hides it";
}

std::vector<OutlinerRow> FlattenOutliner(const model::InstancePath& root, const tools::Selection& selection,
                                         const std::set<OutlinerRowKey>& open) {
  Flattener flattener(selection, open);
  if (root.IsValid()) flattener.Level(root, 0, false);
  return flattener.Take();
}

std::vector<OutlinerRowKey> RowsAlongContext(const tools::Selection& selection) {
  const std::span<const model::DrawingElement> steps = selection.GetContext().GetSteps();
  std::vector<OutlinerRowKey> keys;
  // Starts at length 1 because the root has no row. A context of steps A, B gives the keys A and
  // A, B, from the outermost inwards.
  for (size_t length = 1; length <= steps.size(); ++length) keys.push_back(KeyOf(steps.first(length)));
  return keys;
}

std::optional<OutlinerRowKey> RevealedRow(const tools::Selection& selection) {
  const model::InstancePath& context = selection.GetContext();
  for (const model::DrawingElement& element : selection.GetElements()) {
    // The first selected element that can extend the context wins. Without one, the row of the
    // context itself is used, and at the root there is none.
    if (auto extended = context.Append(element)) return KeyOf(extended->GetSteps());
  }
  if (context.GetSteps().empty()) return std::nullopt;
  return KeyOf(context.GetSteps());
}

bool HasContainers(const model::InstancePath& root) {
  return root.IsValid() && !root.GetEntities().GetContainers().AtEnd();
}

}  // namespace application
