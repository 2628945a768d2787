// The Import dialog's filter text over the formats the Import command reads (application/ImportFormats.h).
#pragma once

#include <span>
#include <string>

namespace gui {

// "Models{.skp,...},SketchUp{.skp},STL{.stl},...": every extension first, then one entry per format.
std::string ImportDialogFilter();
// ".gltf,.glb"; empty for no extensions.
std::string JoinFileExtensions(std::span<const std::string> extensions);

}  // namespace gui
