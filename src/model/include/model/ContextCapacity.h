// Expected sizes of a drawing context's member lists: hints that reserve capacity, never limits.
#pragma once

#include <cstdint>

namespace model {

struct ContextCapacity {
  uint64_t vertices = 0;
  uint64_t edges = 0;
  uint64_t curves = 0;
  uint64_t edge_uses = 0;
  uint64_t loops = 0;
  uint64_t faces = 0;
  uint64_t instances = 0;
  uint64_t groups = 0;
};

}  // namespace model
