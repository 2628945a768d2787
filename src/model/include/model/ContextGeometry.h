// A drawing context's edges and faces read whole as plain values, for readers that go over every one of them.
// Reading through handles takes a counted model reference per element and per end; readers on several threads
// then spend their time passing that count between processors.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Id.h"

namespace model {

class Entities;

struct EdgeEnds {
  EntityId edge;
  EntityId start;
  EntityId end;
  cgmath::Point3<double> start_point;
  cgmath::Point3<double> end_point;
};

struct FacePolygons {
  EntityId face;
  // In the context's coordinates, the outer loop first.
  std::vector<std::vector<cgmath::Point3<double>>> loops;
};

// Calls `visit` for each edge or face of the context, in the order of `Entities::GetEdges` and
// `Entities::GetFaces`, and never for a context that is not live or a model that is gone. Values are handed over
// one by one so that a large context is never held twice; `visit` must not change the model.
void ForEachEdgeEnds(const Entities& context, const std::function<void(const EdgeEnds&)>& visit);
void ForEachFacePolygons(const Entities& context, const std::function<void(FacePolygons&&)>& visit);

// The lengths of the context's edge and face lists (none for a context that is not live), over which the readers
// below take positions.
struct ContextListSizes {
  size_t edges = 0;
  size_t faces = 0;
};
[[nodiscard]] ContextListSizes ListSizes(const Entities& context);
// The same as above for the list positions [begin, end) only, clamped to the lists: readers of separate ranges may
// run side by side, since they only read.
void ForEachEdgeEnds(const Entities& context, size_t begin, size_t end,
                     const std::function<void(const EdgeEnds&)>& visit);
void ForEachFacePolygons(const Entities& context, size_t begin, size_t end,
                         const std::function<void(FacePolygons&&)>& visit);

}  // namespace model
