// How an outliner click changes the selection.
#pragma once

#include <cstdint>

namespace application {

enum class OutlinerSelectionMode : int32_t { kReplace = 0, kAdd = 1, kToggle = 2, kRemove = 3 };

}  // namespace application
