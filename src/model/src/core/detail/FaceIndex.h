// The topology code's cached face index of one drawing context, valid while the stamps it recorded hold.
#pragma once

#include <cstdint>

namespace model::detail {

struct FaceIndex {
  bool valid = false;                // built at least once
  uint64_t recorded_stamp = 0;       // the context's query-index stamp when built
  uint64_t recorded_edit_stamp = 0;  // the model state's edit stamp when built
};

}  // namespace model::detail
