// The related-selection menu entries the Edit menu and the viewport context menu share.
#include "detail/SelectRelatedEntries.h"

#include "application/presentation/PresentationState.h"

namespace gui::detail {

// Turns the presentation's three availability flags into five menu entries, and draws them on
// request. Choosing an entry only appends a SelectRelatedAction to the caller's list; the
// selection itself is not touched here. The entries hold a reference to that list, so it must
// outlive them. A caller can ask HasSelectRelatedEntries first, which is true when at least one
// row would be available.
std::vector<MenuEntry> GetSelectRelatedEntries(const application::PresentationState& presentation,
                                               bool hide_unavailable, std::vector<application::Action>& actions) {
  struct Row {
    const char* label;
    bool available;
  };
  const Row rows[] = {{"All Connected", presentation.select_related_connected},
                      {"Connected Edges", presentation.select_related_connected},
                      {"Connected Faces", presentation.select_related_connected},
                      {"Bounding Edges", presentation.select_related_bounding},
                      {"Same Material", presentation.select_related_material}};
  std::vector<MenuEntry> entries;
  for (uint32_t relation = 0; relation < std::size(rows); ++relation) {
    if (!rows[relation].available && hide_unavailable) continue;
    // The row index travels as the relation, so the order of rows is part of the action's meaning.
    // Skipped rows don't shift it: Bounding Edges sends 3 even when it is the first entry left.
    entries.emplace_back(rows[relation].label, std::string(), rows[relation].available, [&actions, relation] {
      actions.emplace_back(application::SelectRelatedAction{.relation = relation});
    });
  }
  return entries;
}

bool HasSelectRelatedEntries(const application::PresentationState& presentation) {
  return presentation.select_related_connected || presentation.select_related_bounding ||
         presentation.select_related_material;
}

void DrawSelectRelatedMenu(const application::PresentationState& presentation, bool hide_unavailable,
                           std::vector<application::Action>& actions) {
  DrawMenuEntries(GetSelectRelatedEntries(presentation, hide_unavailable, actions));
}

}  // namespace gui::detail
