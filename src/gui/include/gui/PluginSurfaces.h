// The plugins' surfaces as the interface shows them: panels and dialogs as windows, Properties sections, tool-options
// panels over the 3D view and the pictures plugins lay over it, and the Window menu's entries of the panels. What
// the user does comes back as actions; a surface opens and closes only when the plugin coordinator says so.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/extensions/PluginSurfaceEntry.h"
#include "foundation/units/UnitSettings.h"
#include "gui/MenuEntry.h"

namespace application {
struct OverlayImage;
struct PresentationState;
}  // namespace application

namespace gui {

class PluginImageCache;

// One open modal plugin dialog, outermost first.
struct PluginDialogLevel {
  std::string window_name;
  ImGuiID popup_id = 0;
};
using PluginDialogStack = std::vector<PluginDialogLevel>;

// The title, then "###plugin:", the plugin id, "/" and the surface id: a new title keeps the window.
std::string PluginWindowName(const extensions::SurfaceEntry& surface);

// The surface's error and widgets; each change becomes an input action of this surface.
void DrawPluginSurface(const extensions::SurfaceEntry& surface, const units::UnitSettings& units,
                       std::vector<application::Action>& actions);

// A check item per panel, ticked while open; choosing one asks to open or close it.
std::vector<MenuEntry> GetPluginPanelEntries(const application::PresentationState& presentation,
                                             std::vector<application::Action>& actions);
void DrawPluginPropertiesSections(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions);
// Inside the corner of the 3D view, between `view_min` and `view_max`.
void DrawToolOptionsPanels(const application::PresentationState& presentation, ImVec2 view_min, ImVec2 view_max,
                           std::vector<application::Action>& actions);
// Panels, floating dialogs and the modal dialogs, these nested in the order they opened.
void DrawPluginWindows(PluginDialogStack& dialogs, const application::PresentationState& presentation,
                       std::vector<application::Action>& actions);
// Behind every window, over the 3D view.
void DrawOverlayImages(PluginImageCache& cache, const std::vector<application::OverlayImage>& images,
                       ImDrawList& draw_list);

}  // namespace gui
