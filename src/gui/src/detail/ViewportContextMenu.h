// The popup that opens at the pointer when the session asks for a context menu in the 3D view: the entries that
// apply to the selection and the editing context, each turned into actions when chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

struct ViewportContextMenuState {
  // The request the popup was last opened for; a request keeps its serial while it lasts.
  uint64_t serial = 0;
  // Opened by this menu and not yet seen closed.
  bool open = false;
};

// Windows the menu can open; an empty one leaves its entry out.
struct ContextMenuCallbacks {
  std::function<void()> open_divide;
  std::function<void()> open_soften_edges;
  std::function<void()> open_properties;
};

// The entries in their groups, a separator between groups; only the entries that apply are built.
std::vector<MenuEntry> BuildViewportContextEntries(const application::PresentationState& presentation,
                                                   const application::CommandRegistry& registry,
                                                   const ContextMenuCallbacks& callbacks,
                                                   std::vector<application::Action>& actions);

// Opens the popup once per request serial, draws it, and tells the session when it closed without a choice.
void DrawViewportContextMenu(ViewportContextMenuState& state, const application::PresentationState& presentation,
                             const application::CommandRegistry& registry, const ContextMenuCallbacks& callbacks,
                             std::vector<application::Action>& actions);

}  // namespace gui::detail
