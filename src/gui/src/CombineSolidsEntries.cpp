// The solid-combination menu entries the Edit menu and the viewport context menu share.
#include "detail/CombineSolidsEntries.h"

#include <iterator>
#include <string>

#include "application/presentation/PresentationState.h"

namespace gui::detail {

// The entries hold a reference to actions and append to it when run, so that vector must outlive
// them. With start_tool, an entry that cannot run yet stays enabled as long as the model is
// editable, and its action carries tool_fallback.
std::vector<MenuEntry> GetCombineSolidsEntries(const application::PresentationState& presentation,
                                               std::vector<application::Action>& actions, bool start_tool) {
  struct Row {
    const char* label;
    bool available;
    const char* description;
  };
  // A row's position is the operation number sent in its action: Union is 0, Trim is 3. Reordering
  // the rows would change what each entry does.
  const Row rows[] = {
      {"Union", presentation.can_union, "Joins the selected solids into one."},
      {"Subtract", presentation.can_subtract, "Cuts the first selected solid out of the second and removes it."},
      {"Intersect", presentation.can_union, "Keeps only what all selected solids share."},
      {"Trim", presentation.can_subtract, "Cuts the first selected solid out of the second and keeps it."},
      {"Split", presentation.can_subtract, "Separates two solids into what each has alone and what they share."},
      {"Outer Shell", presentation.can_outer_shell,
       "Keeps only the outside of the selected solids, without inner faces or hollows."},
  };
  std::vector<MenuEntry> entries;
  for (uint32_t operation = 0; operation < std::size(rows); ++operation) {
    const Row& row = rows[operation];
    // A solid_problem text blocks all rows, even those whose own flag is set.
    const bool runs_now = row.available && presentation.solid_problem.empty();
    MenuEntry entry(
        row.label, std::string(), runs_now || (start_tool && presentation.editable), [&actions, operation, start_tool] {
          actions.emplace_back(application::CombineSolidsAction{.operation = operation, .tool_fallback = start_tool});
        });
    if (runs_now) {
      entry.tooltip = row.description;
    } else if (start_tool) {
      entry.tooltip = std::string(row.description) + " Click the solids one after the other.";
    } else {
      // Without the tool to fall back on, the tooltip gives the problem with the selection, or the
      // plain description if none is known.
      entry.tooltip = presentation.solid_problem.empty() ? row.description : presentation.solid_problem;
    }
    entry.keywords = "boolean,solid";
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace gui::detail
