// Where vertices and instances sit: the lookups that annotation anchors resolve through, keyed by the hexadecimal
// text of an entity's id bytes.
#pragma once

#include <map>
#include <string>

#include "records/detail/Definitions.h"
#include "records/detail/RawGeometry.h"
#include "records/detail/TlvTree.h"
#include "records/detail/Transforms.h"

namespace openskp {

using VertexPositions = std::map<std::string, Vec3>;
using InstanceTransforms = std::map<std::string, TransformList>;

// Every vertex of the tree with its stored position; a later one of the same key wins.
void scan_vertex_positions(const TlvNode& root, VertexPositions& positions);

// Every instance of the tree with its transform composed along the instance records enclosing it.
void scan_instance_transforms(const TlvNode& root, InstanceTransforms& transforms);

// Every instance reachable from the definition, with its transform relative to the definition; the placement found
// last in a depth-first walk wins, as if every path were walked. Each definition is walked once (again only when
// reached with more of the 64 levels left), and a definition already on the path is not entered again, so
// definitions that place themselves end the walk there.
void compose_instance_world(const RawDefinition& definition, const RawDefinitions& definitions,
                            InstanceTransforms& transforms);

}  // namespace openskp
