// The Sun panel's city search and world map: two ways of putting the site somewhere on the earth.
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "application/sun/SunFacts.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"
#include "sun/SunControls.h"
#include "sun/SunText.h"

namespace gui::detail {
namespace {

// Lets the user set the site of the sun settings, either by a typed city name or by clicking and
// dragging on a drawn map. Both ways pass the working settings through a move to the new site and
// then through FollowRealSun, so a changed site never keeps the old sun. A picked city sets
// `committed` at once, while the map returns true for as long as it is held. State that outlives a
// frame sits in CitySearchState and WorldMapCache, which the caller owns and must hand back each
// frame. Everything placed on the map goes through MapPoint, so land, night, sun and site line up.
constexpr size_t kMatchLimit = 8;
constexpr double kNorthEdge = 84.0;
constexpr double kSouthEdge = -58.0;
constexpr double kLatitudeSpan = kNorthEdge - kSouthEdge;
constexpr double kNameDistanceKm = 150.0;

// Clearing the query is what closes the list, since DrawCitySearch returns early on an empty one.
// `city` may refer into `state.matches`, so the matches must stay untouched here.
void PickCity(CitySearchState& state, model::SunSettings& sun, const application::SiteCity& city, bool& committed) {
  sun = application::FollowRealSun(application::MoveSunToCity(sun, city));
  committed = true;
  state.query.clear();
}

constexpr int kNightRows = 37;
constexpr int kNightColumns = 91;
// Row 0 lies on the north edge at 84° and row 36 on the south edge at -58°, about 3.94° apart.
// Dividing by the rows less one puts the last row exactly on the edge.
double NightLatitude(int row) {
  return kNorthEdge - kLatitudeSpan * row / (kNightRows - 1);
}
// The 4° step belongs to the 91 columns: column 0 is -180° and column 90 is 180°. Changing one
// without the other leaves part of the map without night or runs past it.
double NightLongitude(int column) {
  return -180.0 + 4.0 * column;
}

// The night's shade at a point: none by day, deepening through twilight to full night 12° below the horizon.
float NightShade(const application::EarthPoint& subsolar, double latitude, double longitude) {
  const double d = subsolar.latitude * kSunRadiansPerDegree;
  const double phi = latitude * kSunRadiansPerDegree;
  // The sine of the sun's altitude at the point, from the angle between the point and the place
  // where the sun stands overhead.
  const double argument =
      std::sin(d) * std::sin(phi) +
      std::cos(d) * std::cos(phi) * std::cos((longitude - subsolar.longitude) * kSunRadiansPerDegree);
  // Rounding can push the sine slightly past 1, where asin would give NaN, hence the clamp.
  const double altitude = std::asin(std::clamp(argument, -1.0, 1.0)) / kSunRadiansPerDegree;
  const double t = std::clamp(-altitude / 12.0, 0.0, 1.0);
  // A smooth step that starts and ends without a visible edge and stops at 0.62, so land still
  // shows through full night. At 6° below the horizon t is 0.5 and the shade is 0.31.
  return static_cast<float>(0.62 * t * t * (3 - 2 * t));
}

void RefreshMapCache(WorldMapCache& cache, ImVec2 size, const application::EarthPoint& subsolar) {
  // The land is stored relative to the map's corner, so moving or scrolling the panel costs
  // nothing and only a new size places it again. The cache starts with a size of -1, which no real
  // map has, so the first frame fills it.
  if (cache.land_size.x != size.x || cache.land_size.y != size.y) {
    cache.land.clear();
    for (const application::EarthPoint& corner : application::WorldLandCorners()) {
      cache.land.push_back(MapPoint({0, 0}, size, corner.latitude, corner.longitude));
    }
    cache.land_size = size;
  }
  // The night depends on the sun's place alone, not on the map's size, because the grid holds
  // shades by latitude and longitude. Points are stored row by row, the order DrawNight reads them
  // in.
  if (!cache.night_subsolar || cache.night_subsolar->latitude != subsolar.latitude ||
      cache.night_subsolar->longitude != subsolar.longitude) {
    cache.night.clear();
    for (int row = 0; row < kNightRows; ++row) {
      for (int column = 0; column < kNightColumns; ++column) {
        cache.night.push_back(NightShade(subsolar, NightLatitude(row), NightLongitude(column)));
      }
    }
    cache.night_subsolar = subsolar;
  }
}

void DrawLand(ImDrawList& draw_list, ImVec2 top_left, const WorldMapCache& cache) {
  const auto indices = application::WorldLandTriangles();
  const ImU32 colour = theme::GetColorU32(theme::Role::kTextMuted, 0.42f);
  // The reserved counts must equal the indices and vertices written below.
  draw_list.PrimReserve(static_cast<int>(indices.size()), static_cast<int>(cache.land.size()));
  const ImVec2 uv = draw_list._Data->TexUvWhitePixel;
  // Must be read after PrimReserve, which can start a new vertex range and reset the current index
  // when 16-bit indices would run out.
  const auto base = static_cast<ImDrawIdx>(draw_list._VtxCurrentIdx);
  for (const ImVec2& vertex : cache.land) {
    draw_list.PrimWriteVtx({top_left.x + vertex.x, top_left.y + vertex.y}, uv, colour);
  }
  // The triangles count corners from 0, so each index is shifted by the vertices already in the
  // draw list. This relies on `cache.land` keeping the order of WorldLandCorners.
  for (const uint16_t index : indices) draw_list.PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
}

// Lays the cached grid over the map as strips of quads, one between each pair of neighbouring
// rows. Colours are set per vertex and blended across the triangles, which turns the coarse grid
// into a soft edge.
void DrawNight(ImDrawList& draw_list, ImVec2 top_left, ImVec2 size, const WorldMapCache& cache) {
  const ImVec2 uv = draw_list._Data->TexUvWhitePixel;
  const ImU32 backdrop = theme::GetColorU32(theme::Role::kBackdrop);
  const float backdrop_alpha = static_cast<float>(backdrop >> IM_COL32_A_SHIFT);
  const auto shaded = [&](int row, int column) {
    const float shade = cache.night[static_cast<size_t>(row * kNightColumns + column)];
    // Scales the theme's own backdrop alpha and rounds it: an alpha of 200 at shade 0.31 becomes
    // 62.
    const auto alpha = static_cast<ImU32>(backdrop_alpha * shade + 0.5f);
    return (backdrop & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
  };
  for (int row = 0; row + 1 < kNightRows; ++row) {
    // Each strip brings its own two rows of vertices, 182 in all, and 6 indices for each of its 90
    // quads. Inner rows are therefore written twice, but the indices of a strip stay within it.
    draw_list.PrimReserve(6 * (kNightColumns - 1), 2 * kNightColumns);
    const auto base = static_cast<ImDrawIdx>(draw_list._VtxCurrentIdx);
    for (int r = row; r <= row + 1; ++r) {
      for (int column = 0; column < kNightColumns; ++column) {
        draw_list.PrimWriteVtx(MapPoint(top_left, size, NightLatitude(r), NightLongitude(column)), uv,
                               shaded(r, column));
      }
    }
    for (int column = 0; column + 1 < kNightColumns; ++column) {
      const auto top = static_cast<ImDrawIdx>(base + column);
      const auto bottom = static_cast<ImDrawIdx>(base + kNightColumns + column);
      for (const ImDrawIdx index : {top, static_cast<ImDrawIdx>(top + 1), bottom, static_cast<ImDrawIdx>(top + 1),
                                    static_cast<ImDrawIdx>(bottom + 1), bottom}) {
        draw_list.PrimWriteIdx(index);
      }
    }
  }
}

// Keeps the marker visible for a site beyond the map's latitudes: its y is held 20 scaled pixels
// inside the edge and an arrow points to where the site really lies. A site on the map but within
// that margin is treated the same way.
void DrawSiteMarker(ImDrawList& draw_list, ImVec2 top_left, ImVec2 size, ImVec2 site) {
  const ImU32 accent = theme::GetColorU32(theme::Role::kAccent);
  float arrow = 0.0f;  // toward the edge the site is held off: -1 up, 1 down
  const float margin = theme::Scaled(20.0f);
  if (site.y < top_left.y + margin) {
    site.y = top_left.y + margin;
    arrow = -1.0f;
  } else if (site.y > top_left.y + size.y - margin) {
    site.y = top_left.y + size.y - margin;
    arrow = 1.0f;
  }
  if (arrow != 0.0f) {
    const float half_base = theme::Scaled(5.0f);
    const float base = arrow * theme::Scaled(8.0f);
    draw_list.AddTriangleFilled({site.x - half_base, site.y + base}, {site.x + half_base, site.y + base},
                                {site.x, site.y + arrow * theme::Scaled(15.0f)}, accent);
  }
  const float dot = theme::Scaled(4.5f);
  draw_list.AddCircleFilled(site, theme::Scaled(9.0f), theme::GetColorU32(theme::Role::kAccent, 0.25f), 20);
  draw_list.AddCircleFilled(site, dot, accent, 16);
  draw_list.AddCircle(site, dot, theme::GetColorU32(theme::Role::kWindow), 16, theme::Scaled(1.5f));
}

}  // namespace

void DrawCitySearch(CitySearchState& state, model::SunSettings& sun, bool editable, bool& committed) {
  BeginDisabledIf(!editable);
  ImGui::SetNextItemWidth(-FLT_MIN);
  const bool entered = ImGui::InputTextWithHint("##city search", "Search for a city", &state.query,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
  const bool field_hovered = ImGui::IsItemHovered();
  // Hidden matches come back as soon as the field is active again. This and the rectangle reads
  // around it refer to the last item, so they must stay directly after the input field.
  if (ImGui::IsItemActive()) state.matches_shown = true;
  const ImVec2 field_min = ImGui::GetItemRectMin();
  const ImVec2 field_max = ImGui::GetItemRectMax();
  EndDisabledIf();
  if (state.query.empty() || !state.matches_shown) return;
  if (state.searched != state.query) {
    state.matches = application::SearchSiteCities(state.query, kMatchLimit);
    state.searched = state.query;
  }
  const std::vector<application::SiteCity>& matches = state.matches;
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
    state.query.clear();
    return;
  }
  // Enter takes the first match, the one the list shows as selected. Without a match it does
  // nothing and the list stays.
  if (entered && !matches.empty()) {
    PickCity(state, sun, matches.front(), committed);
    return;
  }
  ImGui::SetNextWindowPos({field_min.x, field_max.y + theme::Scaled(2.0f)});
  ImGui::SetNextWindowSize({field_max.x - field_min.x, 0});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::GetColorVec4(theme::Role::kPopup));
  bool list_hovered = false;
  if (ImGui::Begin("##city matches", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoFocusOnAppearing)) {
    if (matches.empty()) ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "No city by that name");
    for (size_t i = 0; i < matches.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(matches[i].label.c_str(), i == 0)) PickCity(state, sun, matches[i], committed);
      ImGui::PopID();
    }
    list_hovered = ImGui::IsWindowHovered();
    // Raised every frame so that the panel, once clicked, cannot cover the list.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  }
  // End and the style pop must run even when Begin returns false.
  ImGui::End();
  ImGui::PopStyleColor();
  // A click elsewhere hides the list but keeps the query.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !field_hovered && !list_hovered) state.matches_shown = false;
}

float WorldMapHeight(float width) {
  // The factor is 142 / 360, the latitude span over the longitude span, so a degree is equally
  // long both ways: a width of 360 gives a height of 142. It must follow any change of the map's
  // edges.
  return std::round(0.39444444f * width);
}

// On a 360 by 142 map, latitude 0 and longitude 0 land at (180, 84) from the corner. Nothing is
// clamped: a latitude beyond the edges gives a point off the map, which DrawSiteMarker relies on.
ImVec2 MapPoint(ImVec2 top_left, ImVec2 size, double latitude, double longitude) {
  return {top_left.x + static_cast<float>((longitude + 180.0) / 360.0) * size.x,
          top_left.y + static_cast<float>((kNorthEdge - latitude) / kLatitudeSpan) * size.y};
}

bool DrawWorldMap(model::SunSettings& sun, bool editable, float width, WorldMapCache& cache) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const ImVec2 size(width, WorldMapHeight(width));
  ImGui::InvisibleButton("world map", {std::max(size.x, 1.0f), std::max(size.y, 1.0f)});
  const bool hovered = editable && ImGui::IsItemHovered();
  const bool held = editable && ImGui::IsItemActive();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  // The inverse of MapPoint, with the size kept at 1 or more so that a collapsed panel does not
  // divide by zero.
  const double longitude = (pointer.x - top_left.x) / std::max(size.x, 1.0f) * 360.0 - 180.0;
  const double latitude = kNorthEdge - (pointer.y - top_left.y) / std::max(size.y, 1.0f) * kLatitudeSpan;
  if (held) {
    // A drag goes on outside the map while the button is held, so the point is clamped to the
    // edges. Moving the site before anything is drawn lets this frame already show the new night
    // and marker.
    sun = application::FollowRealSun(application::MoveSunToPoint(sun, std::clamp(latitude, kSouthEdge, kNorthEdge),
                                                                 std::clamp(longitude, -180.0, 180.0)));
  }

  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
  const application::EarthPoint subsolar = application::SubsolarPointAt(sun);
  draw_list.PushClipRect(top_left, bottom_right, true);
  draw_list.AddRectFilled(top_left, bottom_right, theme::GetColorU32(theme::Role::kControl), theme::Scaled(6.0f));
  RefreshMapCache(cache, size, subsolar);
  DrawLand(draw_list, top_left, cache);
  DrawNight(draw_list, top_left, size, cache);
  const ImU32 line = theme::GetColorU32(theme::Role::kTextMuted, 0.28f);
  // The shares are MapPoint's for latitudes 23.44°, 0° and -23.44°: the tropics, with the thicker
  // equator between them. For the equator, 84 / 142 is 0.5915.
  for (const auto& [share, thickness] : {std::pair{0.42647886f, 0.6f}, {0.5915493f, 1.0f}, {0.7566197f, 0.6f}}) {
    const float y = top_left.y + share * size.y;
    draw_list.AddLine({top_left.x, y}, {bottom_right.x, y}, line, theme::Scaled(thickness));
  }
  DrawSunGlyph(draw_list, MapPoint(top_left, size, subsolar.latitude, subsolar.longitude), false,
               theme::GetColorU32(theme::Role::kWarning));
  DrawSiteMarker(draw_list, top_left, size, MapPoint(top_left, size, sun.latitude, sun.longitude));
  draw_list.PopClipRect();
  draw_list.AddRect(top_left, bottom_right, theme::GetColorU32(theme::Role::kBorderQuiet), theme::Scaled(6.0f), 0,
                    theme::Scaled(1.0f));

  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const application::NearestSiteCity nearest = application::NearestSiteCityTo(latitude, longitude);
    const std::string name = nearest.kilometres < kNameDistanceKm ? nearest.label : "Click to put the site here";
    ImGui::SetTooltip("%s\n%s", name.c_str(), FormatCoordinates(latitude, longitude).c_str());
  }
  return held;
}

}  // namespace gui::detail
