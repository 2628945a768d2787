// Drawing the plugins' panels, dialogs, Properties sections, tool options and pictures over the view.
#include "gui/PluginSurfaces.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "application/presentation/PresentationState.h"
#include "gui/ModalDialog.h"
#include "gui/PluginImageCache.h"
#include "gui/PluginWidgets.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

using extensions::SurfaceEntry;
using extensions::SurfaceKind;

// Gives each open plugin surface its place on screen: a floating window, a modal dialog, a
// Properties section or a tool options panel. The contents of all four go through
// DrawPluginSurface, which returns the user's input as actions. Closing a window only sends a
// request, and the surface is drawn again until the presentation no longer has it open. Modal
// dialogs need memory between frames, so the caller keeps a PluginDialogStack that records which
// one lies inside which. Overlay pictures are separate and get their textures from the image
// cache.
const ImVec2 kPanelSize{320, 420};
constexpr float kDialogMinWidth = 280;
constexpr float kDialogMaxWidth = 480;
const ImVec2 kToolOptionsMinSize{220, 420};
constexpr float kToolOptionsMaxWidth = 360;
constexpr float kToolOptionsInset = 12;

// Both sides must be positive; a surface of 300 by 0 counts as having no size of its own.
bool HasPreferredSize(const SurfaceEntry& surface) {
  return surface.preferred_width > 0 && surface.preferred_height > 0;
}

void AskToClose(const SurfaceEntry& surface, std::vector<application::Action>& actions) {
  actions.emplace_back(application::SetPluginSurfaceOpenAction{
      .plugin_id = surface.plugin_id, .surface_id = surface.surface_id, .open = false});
}

// Centred when it appears; its own size the first time, else as wide as its content between the dialog bounds.
void PlacePluginDialog(const SurfaceEntry& surface) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  // The pivot of 0.5 puts the dialog's own middle on the viewport's middle. It applies only on
  // appearing, so the user can move the dialog afterwards.
  ImGui::SetNextWindowPos({viewport.Pos.x + viewport.Size.x * 0.5f, viewport.Pos.y + viewport.Size.y * 0.5f},
                          ImGuiCond_Appearing, {0.5f, 0.5f});
  if (HasPreferredSize(surface)) {
    ImGui::SetNextWindowSize(theme::Scaled(ImVec2{surface.preferred_width, surface.preferred_height}),
                             ImGuiCond_FirstUseEver);
  } else {
    // Only the width is bounded. The window's height follows its content, with no upper limit
    // here.
    ImGui::SetNextWindowSizeConstraints({theme::Scaled(kDialogMinWidth), 0},
                                        {theme::Scaled(kDialogMaxWidth), std::numeric_limits<float>::max()});
  }
}

ImGuiWindowFlags DialogFlags(const SurfaceEntry& surface) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
  // Goes with the width bounds in PlacePluginDialog. A dialog with a preferred size must not get
  // this flag, which would refit it to its content every frame.
  if (surface.preferred_width <= 0 || surface.preferred_height <= 0) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  return flags;
}

bool EscapePressed() {
  // False turns key repeat off, so holding Escape counts as one press.
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

void DrawFloatingWindow(const SurfaceEntry& surface, const units::UnitSettings& units,
                        std::vector<application::Action>& actions) {
  const bool dialog = surface.kind == SurfaceKind::kDialog;
  if (dialog) {
    PlacePluginDialog(surface);
  } else {
    ImGui::SetNextWindowSize(
        theme::Scaled(HasPreferredSize(surface) ? ImVec2{surface.preferred_width, surface.preferred_height}
                                                : kPanelSize),
        ImGuiCond_FirstUseEver);
  }
  // The title bar's close button and Escape both clear this flag, so there is one place that asks
  // to close.
  bool still_open = true;
  const std::string name = PluginWindowName(surface);
  if (ImGui::Begin(name.c_str(), &still_open, dialog ? DialogFlags(surface) : ImGuiWindowFlags_None)) {
    DrawPluginSurface(surface, units, actions);
    // Escape closes a dialog the user is in, never a panel.
    if (dialog && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && EscapePressed()) {
      still_open = false;
    }
  }
  ImGui::End();
  if (!still_open) AskToClose(surface, actions);
}

// Level `depth` of the modal dialogs and, inside it, the levels above it.
void DrawModalLevel(std::span<const SurfaceEntry* const> order, size_t depth, PluginDialogStack& stack,
                    const units::UnitSettings& units, std::vector<application::Action>& actions) {
  if (depth >= order.size()) return;
  const SurfaceEntry& surface = *order[depth];
  const std::string name = PluginWindowName(surface);
  // The id depends on the window being drawn, so it is worked out here, inside the parent, and
  // stored for the later ClosePopup.
  const ImGuiID popup = ImGui::GetID(name.c_str());
  // A level is recorded when it is first drawn; one that is already on the stack keeps its entry.
  if (depth >= stack.size()) stack.push_back({.window_name = name, .popup_id = popup});
  // Also opens a dialog again if its popup is gone while the surface is still listed as open.
  if (!ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None)) ImGui::OpenPopupEx(popup);
  PlacePluginDialog(surface);
  ModalDialog dialog(name.c_str(), {.windowFlags = DialogFlags(surface), .closable = true});
  bool cancelled = false;
  if (dialog.IsOpen()) {
    DrawPluginSurface(surface, units, actions);
    cancelled = dialog.Keys({}).cancel;
    // Must run before this dialog ends, or the next level would become its sibling and not its
    // child.
    DrawModalLevel(order, depth + 1, stack, units, actions);
  }
  if (cancelled) dialog.Close();
  // Cancelling and the close button both end in the same request.
  if (cancelled || dialog.CloseRequested()) AskToClose(surface, actions);
}

void DrawPluginModalDialogs(PluginDialogStack& stack, std::span<const SurfaceEntry* const> modal,
                            const units::UnitSettings& units, std::vector<application::Action>& actions) {
  // The dialogs still open keep their places, outermost first; a closed one takes those above it with it, and they
  // open again above the ones that stay.
  std::vector<const SurfaceEntry*> order;
  order.reserve(modal.size());
  size_t kept = 0;
  // Follows the old stack from the outside in and stops at the first dialog that is gone. With A,
  // B, C on the stack and only A and C still open, A is kept and the loop ends at B.
  for (; kept < stack.size(); ++kept) {
    const auto found = std::ranges::find_if(modal, [&](const SurfaceEntry* surface) {
      // The second test keeps one surface from filling two places in the order.
      return PluginWindowName(*surface) == stack[kept].window_name && std::ranges::find(order, surface) == order.end();
    });
    if (found == modal.end()) break;
    order.push_back(*found);
  }
  if (stack.size() > kept) {
    // Closing the lowest lost popup takes those inside it along, so one call is enough. In the
    // example B's popup goes and C's with it, and the stack shrinks to A.
    ClosePopup(stack[kept].popup_id);
    stack.resize(kept);
  }
  // Adds what isn't placed yet, in the presentation's order: new dialogs, and those like C that
  // have to open again above A.
  for (const SurfaceEntry* surface : modal) {
    if (std::ranges::find(order, surface) == order.end()) order.push_back(surface);
  }
  DrawModalLevel(order, 0, stack, units, actions);
}

}  // namespace

// ImGui takes the id from the part after ###, so a plugin may change the title without losing the
// window's place. "Gears" from plugin a, surface main, gives "Gears###plugin:a/main".
std::string PluginWindowName(const SurfaceEntry& surface) {
  return surface.title + "###plugin:" + surface.plugin_id + "/" + surface.surface_id;
}

void DrawPluginSurface(const SurfaceEntry& surface, const units::UnitSettings& units,
                       std::vector<application::Action>& actions) {
  // An error doesn't replace the widgets; when there are both, it stands above them.
  if (!surface.error.empty()) ToneText(surface.error, Tone::kError);
  if (!surface.widgets) return;
  PluginWidgetChanges changes;
  DrawPluginWidgetList(*surface.widgets, units, changes);
  // Each change is moved into its own action. The generation goes along, so the input is tied to
  // the surface exactly as it was drawn.
  for (extensions::WidgetChange& change : changes) {
    actions.emplace_back(application::PluginUiInputAction{
        .surface = {.plugin_id = surface.plugin_id, .surface_id = surface.surface_id, .generation = surface.generation},
        .change = std::move(change)});
  }
}

// The callbacks hold a reference to `actions`, so the list must outlive the entries. The ids are
// copied, so the surfaces needn't.
std::vector<MenuEntry> GetPluginPanelEntries(const application::PresentationState& presentation,
                                             std::vector<application::Action>& actions) {
  std::vector<MenuEntry> entries;
  for (const SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (surface.kind != SurfaceKind::kPanel) continue;
    // The wanted state is fixed when the entry is built, as the opposite of what the presentation
    // shows now.
    entries.push_back(
        MakeCheckedMenuEntry(PluginWindowName(surface), surface.open, true,
                             [&actions, plugin = surface.plugin_id, id = surface.surface_id, open = !surface.open] {
                               actions.emplace_back(application::SetPluginSurfaceOpenAction{
                                   .plugin_id = plugin, .surface_id = id, .open = open});
                             }));
  }
  return entries;
}

void DrawPluginPropertiesSections(const application::PresentationState& presentation,
                                  std::vector<application::Action>& actions) {
  for (const SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (surface.kind != SurfaceKind::kPropertiesSection || !surface.open) continue;
    // Two plugins may use the same section title; the scope keeps their headers and widgets apart.
    const std::string scope = "plugin:" + surface.plugin_id + "/" + surface.surface_id;
    ImGui::PushID(scope.c_str());
    SectionSpacing();
    if (SectionHeader(surface.title.c_str(), true)) DrawPluginSurface(surface, presentation.units, actions);
    ImGui::PopID();
  }
}

void DrawToolOptionsPanels(const application::PresentationState& presentation, ImVec2 view_min, ImVec2 view_max,
                           std::vector<application::Action>& actions) {
  const float width = view_max.x - view_min.x;
  const float height = view_max.y - view_min.y;
  const float inset = theme::Scaled(kToolOptionsInset);
  const ImVec2 minimum = theme::Scaled(kToolOptionsMinSize);
  // The outer max keeps the maximum from falling below the minimum. Unscaled, a view 300 wide
  // allows min(276, 360) = 276, while one 200 wide would allow 176 and is raised to 220.
  const ImVec2 maximum{std::max(std::min(width - 2 * inset, theme::Scaled(kToolOptionsMaxWidth)), minimum.x),
                       std::max(height - 2 * inset, minimum.y)};
  // The place is set every frame, so there is nothing to save, and NoFocusOnAppearing leaves the
  // keyboard where it was when a tool brings up its options.
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  for (const SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (surface.kind != SurfaceKind::kToolOptions || !surface.open) continue;
    // Without a condition this holds every frame, so the panel follows the view when that moves or
    // is resized.
    ImGui::SetNextWindowPos({view_min.x + inset, view_min.y + inset});
    ImGui::SetNextWindowSizeConstraints(minimum, maximum);
    if (ImGui::Begin(PluginWindowName(surface).c_str(), nullptr, kFlags)) {
      BoldText(surface.title);
      DrawPluginSurface(surface, presentation.units, actions);
    }
    ImGui::End();
  }
}

void DrawPluginWindows(PluginDialogStack& dialogs, const application::PresentationState& presentation,
                       std::vector<application::Action>& actions) {
  std::vector<const SurfaceEntry*> modal;
  for (const SurfaceEntry& surface : presentation.plugin_surfaces) {
    if (!surface.open) continue;
    // Modal dialogs are only gathered here, because their order has to be settled before the first
    // is drawn.
    if (surface.kind == SurfaceKind::kPanel || (surface.kind == SurfaceKind::kDialog && !surface.modal)) {
      DrawFloatingWindow(surface, presentation.units, actions);
    } else if (surface.kind == SurfaceKind::kDialog) {
      modal.push_back(&surface);
    }
  }
  // Called with an empty list too: that is how the last popup on the stack gets closed.
  DrawPluginModalDialogs(dialogs, modal, presentation.units, actions);
}

void DrawOverlayImages(PluginImageCache& cache, const std::vector<application::OverlayImage>& images,
                       ImDrawList& draw_list) {
  for (const application::OverlayImage& overlay : images) {
    // Asking each frame also marks the texture as used, which keeps the cache's next Sweep from
    // releasing it.
    const std::optional<TextureId> texture = cache.Find(overlay.image);
    if (!texture) continue;
    const float opacity = overlay.opacity;
    // Held to 0 to 255: 0.5 gives 127, 1.5 gives 255 and -1 gives 0. A NaN fails both comparisons
    // and also gives 0, so it never reaches the cast.
    const int alpha = opacity > 1 ? 255 : opacity >= 0 ? static_cast<int>(opacity * 255) : 0;
    // White leaves the picture's colors as they are, so only the alpha has an effect.
    const ImU32 tint = IM_COL32(255, 255, 255, alpha);
    const auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*texture));
    // One texture serves all the quads of a picture. Corner n is paired with texture point n, so
    // both arrays must run in the same order.
    for (const application::ImageQuad& quad : overlay.quads) {
      const auto at = [](const cgmath::Point2<float>& point) { return ImVec2{point.x, point.y}; };
      draw_list.AddImageQuad(id, at(quad.corners[0]), at(quad.corners[1]), at(quad.corners[2]), at(quad.corners[3]),
                             at(quad.texture[0]), at(quad.texture[1]), at(quad.texture[2]), at(quad.texture[3]), tint);
    }
  }
}

}  // namespace gui
