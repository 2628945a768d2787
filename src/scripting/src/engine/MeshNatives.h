// The native that adds a whole polygon mesh to a drawing context in one kernel call.
#pragma once

#include <cstdint>
#include <vector>

#include "scripting/Call.h"

namespace scripting::detail {

Value AddMesh(Call& call);
// One Uint32Array argument, copied; any other value is refused with the mesh's TypeError.
std::vector<uint32_t> ReadMeshUint32Array(const Call& call, size_t index);

}  // namespace scripting::detail
