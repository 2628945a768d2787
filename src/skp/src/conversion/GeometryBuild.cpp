// The contents of one definition built into a drawing context of the model.
#include "conversion/detail/GeometryBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "conversion/detail/AttributesJson.h"
#include "conversion/detail/FaceTexturePlacement.h"
#include "model/ValueChecks.h"
#include "records/detail/Transforms.h"

namespace openskp {
namespace {

constexpr std::string_view kDefaultLayer = "Layer0";
constexpr model::Color kNewLayerColor{0.78f, 0.78f, 0.78f, 1.0f};

cgmath::Point3<double> Metres(const Vec3& inches) {
  return {inches[0] * kMetresPerInch, inches[1] * kMetresPerInch, inches[2] * kMetresPerInch};
}

// The placement of a transform list with its scale applied; the translation in metres.
std::optional<cgmath::Affine3<double>> Placement(const std::vector<double>& values) {
  const TransformList t = normalize_transform(values);
  const cgmath::Affine3<double> placement({t[0], t[3], t[6]}, {t[1], t[4], t[7]}, {t[2], t[5], t[8]},
                                          {t[9] * kMetresPerInch, t[10] * kMetresPerInch, t[11] * kMetresPerInch});
  if (!model::IsFiniteInvertible(placement)) return std::nullopt;
  return placement;
}

// What the builder made of a definition's vertices or edges, by their ids in the file, added in ascending id order.
template <typename Made>
class BuiltById {
 public:
  explicit BuiltById(size_t count) {
    ids_.reserve(count);
    made_.reserve(count);
  }
  void Add(int64_t id, const Made& made) {
    ids_.push_back(id);
    made_.push_back(made);
  }
  const Made* Find(int64_t id) const {
    const auto at = std::ranges::lower_bound(ids_, id);
    return at == ids_.end() || *at != id ? nullptr : &made_[static_cast<size_t>(at - ids_.begin())];
  }

 private:
  std::vector<int64_t> ids_;
  std::vector<Made> made_;
};

const SkpDefinition* DefinitionOf(const SkpBuildContext& context, const SkpInstance& instance) {
  if (instance.definition_id) {
    if (const auto found = context.document.definitions.find(*instance.definition_id);
        found != context.document.definitions.end()) {
      return &found->second;
    }
  }
  const auto found = context.definitions_by_guid.find(instance.guid);
  return found == context.definitions_by_guid.end() ? nullptr : found->second;
}

std::optional<ImportError> AddInstances(SkpBuildContext& context, const SkpDefinition& definition,
                                        model::Entities target) {
  for (const SkpInstance& instance : definition.instances) {
    const SkpDefinition* record = DefinitionOf(context, instance);
    const auto built = record ? context.built_definitions.find(record->id) : context.built_definitions.end();
    if (built == context.built_definitions.end()) {
      return MakeImportError(2, fmt::format("instance '{}' references a missing definition", instance.name));
    }
    // Images of older files carry 12 values: no scale.
    if (const size_t size = instance.transform.size(); size != 12 && size != 13 && size != 16) {
      return MakeImportError(
          4, fmt::format("instance '{}' has a transform with {} values; expected 12, 13 or 16", instance.name, size));
    }
    const auto placement = Placement(instance.transform);
    if (!placement) {
      return MakeImportError(4, fmt::format("instance '{}' has a transform the model cannot place", instance.name));
    }
    auto material = ResolveSkpMaterial(context.materials, instance.material_id, "component instance");
    if (!material) return material.error();
    const model::Entity added =
        record->is_group ? model::Entity(context.builder.AddGroup(target, instance.name, built->second, *placement,
                                                                  *material, instance.hidden))
                         : model::Entity(context.builder.AddComponentInstance(target, instance.name, built->second,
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

ImportError ToImportError(const model::ModelError& error) {
  return MakeImportError(error.code >= 0 && error.code < 4 ? error.code + 2 : 1, error.message);
}

std::expected<std::optional<model::Material>, ImportError> ResolveSkpMaterial(
    const std::unordered_map<int64_t, model::Material>& materials, std::optional<int64_t> id,
    std::string_view context) {
  if (!id) return std::optional<model::Material>();
  const auto found = materials.find(*id);
  if (found == materials.end()) {
    return std::unexpected(MakeImportError(2, fmt::format("{} references missing material {}", context, *id)));
  }
  return found->second;
}

std::optional<ImportError> AssignSkpLayer(SkpLayerResolver& resolver, const model::Entity& element,
                                          const std::string& name) {
  if (name.empty() || name == kDefaultLayer) return std::nullopt;
  auto layer = resolver.layers.find(name);
  if (layer == resolver.layers.end()) {
    layer = resolver.layers.emplace(name, resolver.builder.AddLayer(name, kNewLayerColor, true)).first;
  }
  if (auto assigned = resolver.builder.SetElementLayer(element, layer->second); !assigned) {
    return ToImportError(assigned.error());
  }
  return std::nullopt;
}

std::optional<ImportError> BuildSkpGeometry(SkpBuildContext& context, const SkpDefinition& definition,
                                            model::Entities target) {
  model::ModelBuilder& builder = context.builder;
  BuiltById<model::Vertex> vertices(definition.vertices.size());
  for (const auto& [id, vertex] : definition.vertices)
    vertices.Add(id, builder.AddVertex(target, Metres(vertex.position)));

  BuiltById<model::Edge> edges(definition.edges.size());
  for (const auto& [id, edge] : definition.edges) {
    const model::Vertex* start = vertices.Find(edge.start);
    const model::Vertex* end = vertices.Find(edge.end);
    if (!start || !end) return MakeImportError(2, fmt::format("edge {} references a missing vertex", id));
    edges.Add(id, builder.AddEdge(target, *start, *end, std::nullopt, edge.soft, edge.smooth, edge.hidden));
  }

  std::vector<model::Loop> loops;
  std::vector<model::EdgeUse> uses;
  for (const auto& [id, face] : definition.faces) {
    loops.clear();
    for (const auto& loop : face.loops) {
      uses.clear();
      for (const RawEdgeUse& use : loop) {
        const model::Edge* edge = edges.Find(use.edge_id);
        if (!edge) return MakeImportError(2, fmt::format("face {} references a missing edge", id));
        if (use.direction != 1 && use.direction != -1) {
          return MakeImportError(3, fmt::format("face {} has an invalid edge orientation", id));
        }
        uses.push_back(builder.AddEdgeUse(target, *edge, use.direction == -1));
      }
      loops.push_back(builder.AddLoop(target, uses));
    }
    const auto front = ResolveSkpMaterial(context.materials, face.front_material_id, "face front");
    if (!front) return front.error();
    const auto back = ResolveSkpMaterial(context.materials, face.back_material_id, "face back");
    if (!back) return back.error();
    std::optional<model::Material> material = *front;
    const std::optional<std::array<double, 9>>* matrix = &face.front_texture_matrix;
    if (!material && *back) {
      material = *back;
      matrix = &face.back_texture_matrix;
    }
    const std::optional<model::UvTransform> placement = SkpFaceTexturePlacement(*matrix, face.normal);
    const model::Face added = builder.AddFace(target, loops, material, face.hidden, placement);
    if (auto error = AssignSkpLayer(context.layers, added, face.layer)) return error;
  }

  if (auto error = AddInstances(context, definition, target)) return error;
  return BuildSkpAnnotations(context, definition, target);
}

}  // namespace openskp
