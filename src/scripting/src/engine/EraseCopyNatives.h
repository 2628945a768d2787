// The natives that erase, move and copy what a drawing context holds.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value Erase(Call& call);
Value EraseEdges(Call& call);
// As EraseEdges, but a refusal of the kernel answers false and leaves the script's operation open.
Value TryEraseEdges(Call& call);
Value TransformEntities(Call& call);
Value CopyEntities(Call& call);

}  // namespace scripting::detail
