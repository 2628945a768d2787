// Placing floating windows when they open: the first time clear of each other, and always inside the window.
#include "detail/FloatingPlacement.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// In design pixels.
const ImVec2 kMinimumSize{280, 160};
constexpr float kGap = 8;

ImRect floating_area;

// The largest room at `at`, up to `preferred` and clear of `occupied`, or nothing below `minimum`.
std::optional<ImRect> RoomAt(const ImRect& area, ImVec2 at, ImVec2 preferred, ImVec2 minimum,
                             std::span<const ImRect> occupied, float gap) {
  if (at.x < area.Min.x || at.y < area.Min.y) return std::nullopt;
  ImVec2 size{std::min(preferred.x, area.Max.x - at.x), std::min(preferred.y, area.Max.y - at.y)};
  for (const ImRect& other : occupied) {
    const ImRect room(at, {at.x + size.x, at.y + size.y});
    const ImRect kept_clear(other.Min.x - gap, other.Min.y - gap, other.Max.x + gap, other.Max.y + gap);
    if (!room.Overlaps(kept_clear)) continue;
    // Cutting only shrinks the room, so the windows it already cleared stay clear.
    if (kept_clear.Min.x - at.x >= minimum.x) {
      size.x = kept_clear.Min.x - at.x;
    } else if (kept_clear.Min.y - at.y >= minimum.y) {
      size.y = kept_clear.Min.y - at.y;
    } else {
      return std::nullopt;
    }
  }
  if (size.x < minimum.x || size.y < minimum.y) return std::nullopt;
  return ImRect(at, {at.x + size.x, at.y + size.y});
}

// Where the window was when it last showed: in this run, or kept in the interface state by an earlier one.
std::optional<ImRect> RememberedRect(const char* name) {
  if (const ImGuiWindow* window = ImGui::FindWindowByName(name)) {
    return ImRect(window->Pos, {window->Pos.x + window->SizeFull.x, window->Pos.y + window->SizeFull.y});
  }
  if (const ImGuiWindowSettings* settings = ImGui::FindWindowSettings(ImHashStr(name))) {
    const ImVec2 at{static_cast<float>(settings->Pos.x), static_cast<float>(settings->Pos.y)};
    return ImRect(at, {at.x + static_cast<float>(settings->Size.x), at.y + static_cast<float>(settings->Size.y)});
  }
  return std::nullopt;
}

// The rect shrunk to the area where larger, then moved into it.
ImRect FitInside(const ImRect& rect, const ImRect& area) {
  const ImVec2 size{std::min(rect.GetWidth(), area.GetWidth()), std::min(rect.GetHeight(), area.GetHeight())};
  const ImVec2 at{std::clamp(rect.Min.x, area.Min.x, area.Max.x - size.x),
                  std::clamp(rect.Min.y, area.Min.y, area.Max.y - size.y)};
  return ImRect(at, {at.x + size.x, at.y + size.y});
}

}  // namespace

ImRect ChooseFloatingRect(std::span<const ImRect> areas, ImVec2 preferred, ImVec2 minimum,
                          std::span<const ImRect> occupied, float gap) {
  for (const ImRect& area : areas) {
    std::vector<ImVec2> corners{area.Min};
    for (const ImRect& other : occupied) {
      const float right = other.Max.x + gap;
      const float below = other.Max.y + gap;
      corners.insert(corners.end(),
                     {{right, other.Min.y}, {other.Min.x, below}, {area.Min.x, below}, {right, area.Min.y}});
    }
    std::optional<ImRect> best;
    for (const ImVec2& corner : corners) {
      const std::optional<ImRect> room = RoomAt(area, corner, preferred, minimum, occupied, gap);
      if (room && (!best || room->GetArea() > best->GetArea())) best = room;
    }
    if (best) return *best;
  }
  const ImRect& area = areas.back();
  const ImVec2 size{std::min(preferred.x, area.GetWidth()), std::min(preferred.y, area.GetHeight())};
  ImVec2 at = area.Min;
  if (!occupied.empty()) {
    const float step = 3 * gap;
    at = {occupied.back().Min.x + step, occupied.back().Min.y + step};
  }
  at.x = std::max(area.Min.x, std::min(at.x, area.Max.x - size.x));
  at.y = std::max(area.Min.y, std::min(at.y, area.Max.y - size.y));
  return ImRect(at, {at.x + size.x, at.y + size.y});
}

void SetFloatingArea(const ImRect& view) {
  floating_area = view;
}

void PlaceFloatingWindow(const char* name, ImVec2 preferred) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  const std::array<ImRect, 2> areas{
      floating_area,
      ImRect(viewport.WorkPos.x, floating_area.Min.y, viewport.WorkPos.x + viewport.WorkSize.x, floating_area.Max.y)};
  const ImGuiWindow* shown = ImGui::FindWindowByName(name);
  // Shown in the last frame: where it is now is the user's choice.
  if (shown != nullptr && shown->WasActive) return;
  if (const std::optional<ImRect> remembered = RememberedRect(name)) {
    // A place kept from a larger window, or from before the window was made smaller, is brought back inside.
    const ImRect inside(viewport.WorkPos,
                        {viewport.WorkPos.x + viewport.WorkSize.x, viewport.WorkPos.y + viewport.WorkSize.y});
    if (inside.GetWidth() <= 0 || inside.GetHeight() <= 0) return;
    const ImRect fitted = FitInside(*remembered, inside);
    if (fitted.Min.x == remembered->Min.x && fitted.Min.y == remembered->Min.y && fitted.Max.x == remembered->Max.x &&
        fitted.Max.y == remembered->Max.y) {
      return;
    }
    ImGui::SetNextWindowPos(fitted.Min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(fitted.GetSize(), ImGuiCond_Always);
    return;
  }
  std::vector<ImRect> occupied;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    // The bars, the column and the overlays have no title bar or do not move; Dear ImGui's own fallback window is
    // never shown.
    constexpr ImGuiWindowFlags kNotFloating = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                              ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoMove |
                                              ImGuiWindowFlags_NoTitleBar;
    if ((window->Active || window->WasActive) && !window->Hidden && !window->IsFallbackWindow &&
        (window->Flags & kNotFloating) == 0) {
      occupied.push_back(window->Rect());
    }
  }
  const ImRect place = ChooseFloatingRect(areas, preferred, theme::Scaled(kMinimumSize), occupied, theme::Scaled(kGap));
  ImGui::SetNextWindowPos(place.Min, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(place.GetSize(), ImGuiCond_FirstUseEver);
}

}  // namespace gui::detail
