// A large SKP file for measuring: many component definitions, each a patch of square faces sharing their edges,
// each placed once; ten materials (two textured), five layers, five scenes and an attribute dictionary on every
// instance.
#pragma once

#include <cstdint>
#include <functional>

#include "writer/SkpWriter.h"

namespace skpwriter {

// `instances` definitions of `side` by `side` faces, one instance each; `edit` changes the model data before it is
// packed (a test damages it).
Bytes LargeModelFile(uint32_t instances, uint32_t side, const std::function<void(Bytes& model)>& edit = {});

}  // namespace skpwriter
