// The warning that says what a file lost on the way in.
#include "conversion/detail/MissingRecords.h"

#include <fmt/format.h>

#include <string_view>

namespace openskp {
namespace {

std::string Counted(uint64_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

// "2 edges and 1 face": the kinds with a count, in a fixed order.
std::string Kinds(const LostRecords& lost) {
  std::vector<std::string> parts;
  if (lost.placements > 0) parts.push_back(Counted(lost.placements, "placement", "placements"));
  if (lost.faces > 0) parts.push_back(Counted(lost.faces, "face", "faces"));
  if (lost.edges > 0) parts.push_back(Counted(lost.edges, "edge", "edges"));
  if (lost.vertices > 0) parts.push_back(Counted(lost.vertices, "vertex", "vertices"));
  if (lost.scene_lists > 0) parts.push_back("the list of scenes");
  if (lost.others > 0) parts.push_back(Counted(lost.others, "other item", "other items"));
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The first part is tested before the last, so a lone part gets no "and". Three parts read "2
    // faces, 1 edge and 3 vertices".
    text += i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

}  // namespace

// Places come first, in the order given, then the pooled remainder, definitions, scenes and
// top-level items. With nothing lost the result is none, so a caller can tell a complete import
// from an empty text.
std::optional<std::string> MissingRecordsMessage(const MissingRecords& missing) {
  std::vector<std::string> items;
  LostRecords rest;
  size_t rest_places = 0, named = 0;
  for (const PlaceLoss& place : missing.places) {
    // Skipped before the limit is tested, so a place without losses neither uses up a named slot
    // nor counts among the others.
    if (!place.lost.Any()) continue;
    // Past the limit, losses are pooled in rest to keep the message short: 2 faces and 4 edges
    // over 2 places become "2 faces and 4 edges in 2 other components or groups".
    if (named == kMissingPlacesNamed) {
      rest += place.lost;
      ++rest_places;
      continue;
    }
    items.push_back(fmt::format("{} {}", Kinds(place.lost), place.place));
    ++named;
  }
  if (rest_places > 0) {
    items.push_back(fmt::format("{} in {} other {}", Kinds(rest), rest_places,
                                rest_places == 1 ? "component or group" : "components or groups"));
  }
  if (missing.definitions > 0) {
    items.push_back(
        Counted(missing.definitions, "definition of a component or group", "definitions of components or groups"));
  }
  // A lost list takes precedence: the count of single scenes is then not mentioned.
  if (missing.scenes.list) {
    items.push_back("the list of scenes");
  } else if (missing.scenes.scenes > 0) {
    items.push_back(Counted(missing.scenes.scenes, "scene", "scenes"));
  }
  if (missing.top_level_items > 0) {
    items.push_back(fmt::format("{} (geometry, components, groups, text or dimensions)",
                                Counted(missing.top_level_items, "top-level item", "top-level items")));
  }
  if (items.empty()) return std::nullopt;
  std::string text = "The model is incomplete: parts of the file couldn't be read and are missing: ";
  // Semicolons part the items because an item can itself hold commas and "and".
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : "; ") + items[i];
  return text + ".";
}

}  // namespace openskp
