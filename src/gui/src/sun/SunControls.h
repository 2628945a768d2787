// The Sun panel's drawn controls. Each takes the working settings and the `editable` flag; a change that finishes
// at once sets the caller's `committed` flag, a drag is reported by the return value ("live"). Changes of the site
// or the time leave the settings consistent: offset refreshed, angles computed for the new site and time.
#pragma once

#include <imgui.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/sun/SunFacts.h"

namespace gui::detail {

inline constexpr double kSunRadiansPerDegree = 0.017453292519943295;
inline constexpr double kSunDegreesPerRadian = 57.29577951308232;

struct CitySearchState {
  std::string query;
  bool matches_shown = false;
  // The matches of `searched`, kept while the query stays the same rather than searched again every frame.
  std::string searched;
  std::vector<application::SiteCity> matches;
};

// The site and time changed: the offset follows the zone, the sun follows the site.
model::SunSettings FollowSite(model::SunSettings sun);

void DrawSunGlyph(ImDrawList& draw_list, ImVec2 centre, bool highlighted, ImU32 colour);
void DrawTrackMarker(ImDrawList& draw_list, ImVec2 position, bool highlighted, std::string_view label);

void DrawCitySearch(CitySearchState& state, model::SunSettings& sun, bool editable, bool& committed);

// The equirectangular map shows latitudes 84° N to 58° S.
float WorldMapHeight(float width);
ImVec2 MapPoint(ImVec2 top_left, ImVec2 size, double latitude, double longitude);
// What the map draws that stays the same from frame to frame: the land placed for the map's size, and the night's
// shade (0 to 1 per grid point) for the sun's place overhead.
struct WorldMapCache {
  ImVec2 land_size{-1.0f, -1.0f};
  std::vector<ImVec2> land;  // from the map's top-left corner
  std::optional<application::EarthPoint> night_subsolar;
  std::vector<float> night;
};
bool DrawWorldMap(model::SunSettings& sun, bool editable, float width, WorldMapCache& cache);

struct SunPathPoint {
  double hour = -1.0;  // -1 while the sun is below the horizon
  ImVec2 position;
};
ImVec2 SkyPosition(ImVec2 centre, float radius, double azimuth, double elevation);
std::vector<SunPathPoint> ComputeSunPath(ImVec2 centre, float radius, model::SunSettings sun, int steps);
// The chart's paths on a chart of radius 1 centred at the origin, kept while the site and the day stay the same: the
// two solstices' and the day's.
struct SkyPathCache {
  std::optional<model::SunSettings> day;  // the settings they were computed for, hour and angles left out
  std::array<std::vector<SunPathPoint>, 2> solstices;
  std::vector<SunPathPoint> path;
};
// Computes the paths again only when the site or the day differ from the cached ones; true when it did.
bool RefreshSkyPaths(SkyPathCache& cache, const model::SunSettings& sun);
bool DrawSkyChart(model::SunSettings& sun, bool editable, float side, SkyPathCache& cache);

// The azimuth a dial gives for a pointer offset from its centre (screen y down): up is north, right is east.
double DialAzimuth(float dx, float dy);
// The elevation an arc gives for a pointer offset from its observer, kept from 2 to 90 degrees.
double ArcElevation(float dx, float dy);
bool DrawSunDials(model::SunSettings& sun, bool editable);

void SetDayOfYear(model::SunSettings& sun, int day_of_year);
int DayOfYear(const model::SunSettings& sun);
int DaysInYear(int year);
bool DrawDateTrack(model::SunSettings& sun, bool editable, bool& committed);
// The hour a time track gives at a fraction of its width: steps of 5 minutes, at most 23:59.
double TrackHour(float fraction);
bool DrawTimeTrack(model::SunSettings& sun, bool editable, bool& committed);

}  // namespace gui::detail
