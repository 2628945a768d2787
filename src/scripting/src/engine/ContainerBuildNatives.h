// The natives that make and dissolve groups and component instances, remove what nothing uses, sweep a face along
// a path and round, chamfer or bevel edges.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value Explode(Call& call);
Value PurgeUnused(Call& call);
Value SweepFace(Call& call);
Value AddGroup(Call& call);
Value Bevel(Call& call);
Value AddComponent(Call& call);
Value AddInstance(Call& call);

}  // namespace scripting::detail
