// What one edge insertion put on its segment.
#pragma once

#include <vector>

#include "model/Edge.h"

namespace model {

struct EdgeInsertionResult {
  // The edges lying on the inserted segment, new and existing, from its start to its end.
  std::vector<Edge> edges;
  // Closed loops became faces.
  bool made_faces = false;
};

}  // namespace model
