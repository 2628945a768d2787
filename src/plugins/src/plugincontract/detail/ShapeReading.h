// The shapes and points that tool states and overlay drawings share. They throw Malformed, or the JSON library's
// own error for a member of the wrong type.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "application/plugincontract/PluginToolRecords.h"

namespace plugincontract {

// An array of two or three numbers; z is 0 when there are two.
cgmath::Point3<double> ParsePoint(const nlohmann::json& value);

// Appends the shapes of the object's "shapes" member.
void ParseShapes(const nlohmann::json& object, std::vector<PluginToolShape>& shapes);

// Appends the points of a pickable item's "segments" or "points".
void ReadItemPoints(const nlohmann::json& item, std::string_view key, std::vector<cgmath::Point3<double>>& points);

}  // namespace plugincontract
