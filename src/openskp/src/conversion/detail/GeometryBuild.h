// The contents of one definition (or the model's root) built into a drawing context of the model: vertices, edges,
// faces, groups and instances, then section planes, texts and dimensions. Inches become metres.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assembly/detail/SkpDocument.h"
#include "conversion/detail/GeometryPlan.h"
#include "conversion/detail/ImportRecords.h"
#include "conversion/detail/Inches.h"
#include "foundation/cgmath/Affine3.h"
#include "model/ComponentDefinition.h"
#include "model/Entities.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/ModelBuilder.h"

namespace openskp {

// A model error as an import error: codes 0 to 3 become kinds 2 to 5, any other code kind 1.
ImportError ToImportError(const model::ModelError& error);

// Layers by name, created on demand for names the layer table lacks.
struct SkpLayerResolver {
  std::unordered_map<std::string, model::Layer>& layers;
  model::ModelBuilder& builder;
};

// The ids the vertices and edges of one drawing context took, so that a refusal of the built model can name them.
struct SkpBuiltRange {
  uint64_t context = 0;
  uint64_t first_vertex = 0, vertices = 0;
  uint64_t first_edge = 0, edges = 0;
};

struct SkpBuildContext {
  model::ModelBuilder& builder;
  const std::unordered_map<int64_t, model::Material>& materials;
  SkpLayerResolver layers;
  const SkpDocument& document;
  const std::unordered_map<std::string, const SkpDefinition*>& definitions_by_guid;
  const std::map<int64_t, model::ComponentDefinition>& built_definitions;
  uint64_t& texts_without_position;
  uint64_t& dimensions_without_position;
  // What the definition being built leaves out: what the reader lost, then the edges, faces and placements that name
  // what the file lacks.
  LostRecords* lost = nullptr;
  uint64_t& short_edges_merged;  // edges whose ends lie within the model's point tolerance
  bool legacy_format = false;    // dimensions take their second direction vector
  std::vector<SkpBuiltRange> built_ranges;
};

// The placement an instance's transform list gives, its scale applied and its translation in metres; none for a
// list of another size than 12, 13 or 16 values, or one that is not finite and invertible.
std::optional<cgmath::Affine3<double>> SkpPlacement(const std::vector<double>& values);

// The material of the id; none without an id; for an unknown one kind 2 "<element> uses a material the file doesn't
// hold (<context> references missing material <id>)", the element in the user's words ("the back of a face").
std::expected<std::optional<model::Material>, ImportError> ResolveSkpMaterial(
    const std::unordered_map<int64_t, model::Material>& materials, std::optional<int64_t> id, std::string_view context,
    std::string_view element);

// "Layer0" and the empty name mean no layer.
bool NamesNoSkpLayer(std::string_view name);

// Puts the element on the named layer, made if the table lacks it.
std::optional<ImportError> AssignSkpLayer(SkpLayerResolver& resolver, const model::Entity& element,
                                          const std::string& name);

// The planned vertices, edges and faces (the plan is emptied), then the instances and annotations; damaged
// instances are counted and left out. The first error met, or none.
std::optional<ImportError> BuildSkpGeometry(SkpBuildContext& context, const SkpDefinition& definition,
                                            SkpGeometryPlan& plan, model::Entities target);

// Section planes, texts and dimensions; texts and dimensions without a usable position are counted and left out.
std::optional<ImportError> BuildSkpAnnotations(SkpBuildContext& context, const SkpDefinition& definition,
                                               model::Entities target);

}  // namespace openskp
