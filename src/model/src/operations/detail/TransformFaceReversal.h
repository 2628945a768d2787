// Turning a face over inside an open writer: its front becomes its back.
#pragma once

#include "model/Id.h"

namespace model::detail {

class MutationWriter;

// Every loop of `face` runs the other way (the outer loop stays first), so its normal flips. The texture
// placement is left to the caller.
void ReverseFaceLoops(MutationWriter& writer, EntityId face);

}  // namespace model::detail
