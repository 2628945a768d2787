// The contents of one definition built into a drawing context of the model.
#include "conversion/detail/GeometryBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "conversion/detail/AttributesJson.h"
#include "conversion/detail/DefinitionNesting.h"
#include "foundation/text/Utf8.h"
#include "model/ValueChecks.h"
#include "records/detail/Transforms.h"

namespace openskp {
namespace {

// Turns a planned definition into model content in a fixed order: vertices and edges, faces,
// instances, then annotations. The plan supplies the geometry as flat arrays, while the build
// context carries what the steps share: the builder, the layers made so far, the definitions
// already built and the tallies of what was lost. An error ends the build and is returned, but an
// instance that can't be placed is only counted. Layers are made when an element first needs them,
// so faces go in by runs.
constexpr std::string_view kDefaultLayer = "Layer0";
constexpr model::Color kNewLayerColor{0.78f, 0.78f, 0.78f, 1.0f};

// A definition has to be built before the ones that place it: an instance whose definition isn't
// in built_definitions yet is counted as lost.
std::optional<ImportError> AddInstances(SkpBuildContext& context, const SkpDefinition& definition,
                                        model::Entities target) {
  for (const SkpInstance& instance : definition.instances) {
    const SkpDefinition* record = FindPlacedDefinition(context.document, context.definitions_by_guid, instance);
    // The end iterator stands for both an unknown definition and one not built, so past the check
    // below record is never null.
    const auto built = record ? context.built_definitions.find(record->id) : context.built_definitions.end();
    const auto placement = SkpPlacement(instance.transform);
    if (built == context.built_definitions.end() || !placement) {
      ++context.lost->placements;
      continue;
    }
    auto material = ResolveSkpMaterial(context.materials, instance.material_id, "component instance", "a placement");
    if (!material) return material.error();
    const model::Entity added =
        record->is_group
            ? model::Entity(context.builder.AddGroup(target, RepairUtf8(instance.name), built->second, *placement,
                                                     *material, instance.hidden))
            : model::Entity(context.builder.AddComponentInstance(target, RepairUtf8(instance.name), built->second,
                                                                 *placement, *material, instance.hidden));
    if (auto error = AssignSkpLayer(context.layers, added, instance.layer)) return error;
    if (auto json = SkpAttributesToJson(instance.attributes)) {
      if (auto stored = context.builder.SetContainerPluginData(added, kSkpPluginId, std::move(*json)); !stored) {
        return ToImportError(stored.error());
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<cgmath::Affine3<double>> SkpPlacement(const std::vector<double>& values) {
  // Images of older files carry 12 values: no scale.
  if (values.size() != 12 && values.size() != 13 && values.size() != 16) return std::nullopt;
  const TransformList t = normalize_transform(values);
  // Only the translation is a length and is converted to metres; the nine linear entries have no
  // unit.
  const cgmath::Affine3<double> placement({t[0], t[3], t[6]}, {t[1], t[4], t[7]}, {t[2], t[5], t[8]},
                                          {t[9] * kMetresPerInch, t[10] * kMetresPerInch, t[11] * kMetresPerInch});
  if (!model::IsFiniteInvertible(placement)) return std::nullopt;
  return placement;
}

ImportError ToImportError(const model::ModelError& error) {
  // Codes 0 to 3 become 2 to 5, and any other becomes 1: 3 gives 5, while 4 and -1 give 1.
  return MakeImportError(error.code >= 0 && error.code < 4 ? error.code + 2 : 1, error.message);
}

// An empty optional means that no material was named, which is valid; an id missing from the map
// is an error.
std::expected<std::optional<model::Material>, ImportError> ResolveSkpMaterial(
    const std::unordered_map<int64_t, model::Material>& materials, std::optional<int64_t> id, std::string_view context,
    std::string_view element) {
  if (!id) return std::optional<model::Material>();
  const auto found = materials.find(*id);
  if (found == materials.end()) {
    return std::unexpected(MakeImportError(2, fmt::format("{} uses a material the file doesn't hold ({} references "
                                                          "missing material {})",
                                                          element, context, *id)));
  }
  return found->second;
}

bool NamesNoSkpLayer(std::string_view name) {
  return name.empty() || name == kDefaultLayer;
}

std::optional<ImportError> AssignSkpLayer(SkpLayerResolver& resolver, const model::Entity& element,
                                          const std::string& name) {
  if (NamesNoSkpLayer(name)) return std::nullopt;
  // The key is the name as the file holds it, the same one the planned faces are looked up by;
  // only the model gets the repaired text.
  auto layer = resolver.layers.find(name);
  if (layer == resolver.layers.end()) {
    layer = resolver.layers.emplace(name, resolver.builder.AddLayer(RepairUtf8(name), kNewLayerColor, true)).first;
  }
  if (auto assigned = resolver.builder.SetElementLayer(element, layer->second); !assigned) {
    return ToImportError(assigned.error());
  }
  return std::nullopt;
}

std::optional<ImportError> BuildSkpGeometry(SkpBuildContext& context, const SkpDefinition& definition,
                                            SkpGeometryPlan& plan, model::Entities target) {
  // Returned before anything is added or tallied, so a failed plan leaves the context as it was.
  if (plan.error) return plan.error;
  *context.lost += plan.unreadable;
  context.short_edges_merged += plan.short_edges_merged;
  model::ModelBuilder& builder = context.builder;
  const model::ContentIds ids = builder.AddVerticesAndEdges(target, plan.vertices, plan.edges);
  context.built_ranges.push_back({.context = target.GetContext(),
                                  .first_vertex = ids.first_vertex.GetValue(),
                                  .vertices = plan.vertices.size(),
                                  .first_edge = ids.first_edge.GetValue(),
                                  .edges = ids.edge_count});
  // The faces go in runs, each ending at a face whose layer is still to be made: the layer's record follows it.
  const std::span<const uint32_t> use_counts = plan.use_counts;
  const std::span<const model::ContentEdgeUse> edge_uses = plan.edge_uses;
  const std::span<const model::ContentFace> faces = plan.faces;
  // Cursors into three nested arrays: a face takes loop_count entries of use_counts, and each of
  // those says how many entries of edge_uses its loop takes.
  size_t face = 0, loop = 0, use = 0;
  // With five faces where 1 and 3 name the same unmade layer, the first run is faces 0 and 1; the
  // layer is then made, so the second run finds it for face 3 and takes 2 to 4.
  while (face < faces.size()) {
    size_t end = face, loops_end = loop;
    const std::string* new_layer = nullptr;
    while (end < faces.size() && !new_layer) {
      loops_end += faces[end].loop_count;
      if (const std::string* name = plan.layers_to_find[end]) {
        if (const auto layer = context.layers.layers.find(*name); layer != context.layers.layers.end()) {
          // The faces span views this same storage, so the layer is in place when the run is
          // added.
          plan.faces[end].layer = layer->second;
        } else {
          new_layer = name;
        }
      }
      // Also steps past the face that needs a new layer, making it the last of its run and the one
      // whose id comes back.
      ++end;
    }
    size_t uses_end = use;
    for (size_t l = loop; l < loops_end; ++l) uses_end += use_counts[l];
    const model::EntityId last =
        builder.AddFacesWithLoops(target, ids, use_counts.subspan(loop, loops_end - loop),
                                  edge_uses.subspan(use, uses_end - use), faces.subspan(face, end - face));
    if (new_layer) {
      if (auto error = AssignSkpLayer(context.layers, model::Face(target.GetState(), last), *new_layer)) return error;
    }
    face = end;
    loop = loops_end;
    use = uses_end;
  }
  // The spans above view the plan's arrays and mustn't be read from here on.
  plan = {};

  if (auto error = AddInstances(context, definition, target)) return error;
  return BuildSkpAnnotations(context, definition, target);
}

}  // namespace openskp
