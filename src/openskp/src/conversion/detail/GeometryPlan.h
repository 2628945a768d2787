// What a definition's vertices, edges and faces become in the model, worked out apart from the builder: each
// definition on a worker of its own, the builder then taking each one's lists whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assembly/detail/SkpDocument.h"
#include "conversion/detail/ImportRecords.h"
#include "foundation/cgmath/Point.h"
#include "model/ContextContents.h"
#include "model/Layer.h"
#include "model/Material.h"

namespace openskp {

// The records of one definition's geometry in the order the model makes them, positions pointing into the lists.
struct SkpGeometryPlan {
  std::vector<cgmath::Point3<double>> vertices;  // the kept ones, in id order
  std::vector<model::ContentEdge> edges;         // the kept ones, in id order
  std::vector<uint32_t> use_counts;              // per loop of the faces, in order
  std::vector<model::ContentEdgeUse> edge_uses;
  std::vector<model::ContentFace> faces;
  // Per face, the name of a layer the table did not have when planning began (still to be found or made), else null.
  std::vector<const std::string*> layers_to_find;
  // The first face that names a missing material; what follows it is not planned.
  std::optional<ImportError> error;
  LostRecords unreadable;  // edges and faces left out as they name what the file lacks
  uint64_t short_edges_merged = 0;
};

// Damaged edges and faces are counted and left out, edges shorter than the model's point tolerance counted and
// merged away. Reads only its arguments, so definitions may be planned side by side.
SkpGeometryPlan PlanSkpGeometry(const SkpDefinition& definition,
                                const std::unordered_map<int64_t, model::Material>& materials,
                                const std::unordered_map<std::string, model::Layer>& layers);

}  // namespace openskp
