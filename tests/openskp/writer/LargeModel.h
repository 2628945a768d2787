// A large SKP file for measuring: many component definitions, each a patch of square faces sharing their edges,
// each placed once; ten materials (two textured), five layers, five scenes and an attribute dictionary on every
// instance.
#pragma once

#include <cstdint>

#include "writer/SkpWriter.h"

namespace skpwriter {

// `instances` definitions of `side` by `side` faces, one instance each.
Bytes LargeModelFile(uint32_t instances, uint32_t side);

}  // namespace skpwriter
