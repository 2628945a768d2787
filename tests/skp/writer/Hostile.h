// SKP files whose contents a project file could not hold as they stand: an edge shorter than the model's tolerance,
// names that are not UTF-8, definitions nested deeper than a project allows, damaged records among sound ones.
#pragma once

#include <cstdint>
#include <string_view>

#include "writer/Pieces.h"

namespace skpwriter {

// The model data of a square face on the ground, with its material and layer named, plus the given records in the
// root; the square's records take ids below 100.
Bytes SquareWith(const Bytes& extra_root, std::string_view material_name = "Brick",
                 std::string_view layer_name = "Walls", const Bytes& scenes = {});
// The whole file around model data, with a material XML (in a folder of its own name) naming `material_name`.
Bytes FileAround(const Bytes& model, std::string_view material_name = "Brick");
// A chain of `depth` component definitions, each holding one instance of the next; the root holds the first.
Bytes DefinitionChainFile(uint32_t depth);

}  // namespace skpwriter
