// The whole-model validator: the structural invariants every drawing context must hold before a model is used.
#pragma once

#include <cstdint>
#include <optional>

#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// Returns the first violation over all drawing contexts, or nothing for a sound model. It checks that every listed
// id names a live record of its list's kind held by one context only, that positions, guides and annotations are
// finite, that references name live records of the right kind (geometry inside the referring record's own
// context), that edges, edge uses, loops, faces and curves agree with each other, that containers place live
// definitions through finite invertible transforms, and that no definition contains itself. `hole_mode` 1 also
// rejects overlapping or nested holes, 0 accepts them; the tests of holes against their face arrive with the face
// hole check of the derived-geometry code, so both modes accept every hole today. Long record lists are checked on
// worker threads that are joined before it returns; nothing may write the model meanwhile.
[[nodiscard]] std::optional<ModelError> ValidateModel(const ModelState& state, int32_t hole_mode);

}  // namespace model::detail
