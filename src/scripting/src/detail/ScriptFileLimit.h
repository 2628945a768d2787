// The largest script or module file read from disk.
#pragma once

#include <cstdint>

namespace scripting::detail {

// As large as a plugin's files may be together: no script a plugin could ship is refused, and a sparse or runaway
// file can't make the engine allocate without bound.
inline constexpr uint64_t kMaxScriptFileBytes = 268'435'456;

}  // namespace scripting::detail
