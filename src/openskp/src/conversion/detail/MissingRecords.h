// What a file lost on the way in, gathered for the one warning that says the model is incomplete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/detail/RawGeometry.h"
#include "records/detail/Scenes.h"

namespace openskp {

// What one drawing context left out, and where it sits in the user's words ("in component 'Chair'", "at the model's
// top level").
struct PlaceLoss {
  std::string place;
  LostRecords lost;
};

struct MissingRecords {
  std::vector<PlaceLoss> places;  // the root first, then the definitions in the document's order
  uint64_t definitions = 0;
  SceneDamage scenes;
  uint64_t top_level_items = 0;  // items of the older format's archive, of no kind the reader could tell
};

// Places past this many are summed up: a file damaged in every definition still gets a message one can read.
inline constexpr size_t kMissingPlacesNamed = 5;

// "The model is incomplete: parts of the file couldn't be read and are missing: 1 placement at the model's top level;
// 2 edges and 1 face in component 'Brick'; the list of scenes." None when nothing is missing.
std::optional<std::string> MissingRecordsMessage(const MissingRecords& missing);

}  // namespace openskp
