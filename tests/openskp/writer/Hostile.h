// SKP files whose contents a project file could not hold as they stand: an edge shorter than the model's tolerance,
// names that are not UTF-8, definitions nested deeper than a project allows, damaged records among sound ones.
#pragma once

#include <cstdint>
#include <span>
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
// A chain of `copies.size()` component definitions, the last one empty: the root places the first `copies[0]`
// times, and each definition places the next `copies[i + 1]` times, so that a few hundred bytes expand to
// copies[0] * (1 + copies[1] * (1 + ...)) placements.
Bytes PlacementChainFile(std::span<const uint32_t> copies);

}  // namespace skpwriter
