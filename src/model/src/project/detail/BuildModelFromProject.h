// Creates the contents of one drawing context from a validated project buffer through the model builder.
#pragma once

#include <vector>

#include "model/ContextCapacity.h"
#include "model/ModelBuilder.h"
#include "project/detail/ProjectFile_generated.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {

// Handles of the project-wide lists, each indexed by the file's index. The decoder fills the first three before
// any contents are built; every context appends its section planes, which numbers them project-wide.
struct ProjectHandles {
  std::vector<model::Material> materials;
  std::vector<model::Layer> layers;
  std::vector<model::ComponentDefinition> definitions;
  std::vector<model::SectionPlane> section_planes;
};

// The capacity hints of a context: its vector lengths and its containers split into component instances and
// groups. The edge uses are left uncounted: the bulk steps size their lists exactly, and counting them would be a
// pass over every loop.
model::ContextCapacity ContentCounts(const Entities& entities);

// Fills `context` from `entities`, which validation has accepted: indices are in range and required fields present.
// Nothing fails here; a record the builder refuses becomes its pending error, which Build reports. `loop_places`,
// when given, are the places of the loops that validation kept for these contents.
void BuildModelFromProject(model::ModelBuilder& builder, const model::Entities& context, const Entities& entities,
                           ProjectHandles& handles, const LoopPlaces* loop_places = nullptr);

// The element's plugin data in stored order; a refused entry is dropped and the next one still applied.
void ApplyElementPluginData(model::ModelBuilder& builder, const model::Entity& element,
                            const flatbuffers::Vector<flatbuffers::Offset<KeyValue>>* entries);

}  // namespace model::project
