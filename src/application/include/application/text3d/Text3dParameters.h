// The settings of one 3D text: what the 3D Text window edits, the actions carry and the definition stores.
#pragma once

#include <string>

namespace application {

// Lengths are metres. Valid when `height` is finite and above zero and `depth` finite and zero or more; the
// defaults are what an unreadable definition shows.
struct Text3dParameters {
  // UTF-8; a line feed starts a new line.
  std::string text;
  // From the descent line to the ascent line of one line of the face.
  double height = 0.5;
  // 0 leaves flat faces.
  double depth = 0.1;
  // False lays the text on the ground, extruded along +Z; true stands it up, extruded along +Y.
  bool upright = true;
  // A font id; empty for the default face.
  std::string font;
  // Lengths compare numerically, so a NaN never equals anything.
  friend bool operator==(const Text3dParameters&, const Text3dParameters&) = default;
};

}  // namespace application
