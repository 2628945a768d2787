// The contents of one definition built into a drawing context of the model.
#include "conversion/detail/GeometryBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "conversion/detail/AttributesJson.h"
#include "conversion/detail/DefinitionNesting.h"
#include "conversion/detail/FaceTexturePlacement.h"
#include "conversion/detail/MergedVertices.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/text/Utf8.h"
#include "model/ValueChecks.h"
#include "records/detail/Transforms.h"

namespace openskp {
namespace {

// Builds a definition in dependency order: vertices, the edges between them, faces over those
// edges, then placed instances and annotations. MergedVertices maps each vertex id to the one that
// stays, and edges and faces work with those kept ids. Elements that can't be read are counted in
// the context and left out, while a missing material or a refusal by the builder ends the build
// with an error. Layers are created when an element first names them.
constexpr std::string_view kDefaultLayer = "Layer0";
constexpr model::Color kNewLayerColor{0.78f, 0.78f, 0.78f, 1.0f};

// The placement of a transform list with its scale applied; the translation in metres.
std::optional<cgmath::Affine3<double>> Placement(const std::vector<double>& values) {
  const TransformList t = normalize_transform(values);
  const cgmath::Affine3<double> placement({t[0], t[3], t[6]}, {t[1], t[4], t[7]}, {t[2], t[5], t[8]},
                                          {t[9] * kMetresPerInch, t[10] * kMetresPerInch, t[11] * kMetresPerInch});
  // Without a usable placement AddInstances counts the instance as unreadable and leaves it out.
  if (!model::IsFiniteInvertible(placement)) return std::nullopt;
  return placement;
}

// What the builder made of a definition's vertices or edges, by their ids in the file, added in ascending id order.
template <typename Made>
class BuiltById {
 public:
  // Reserving the full count keeps Add from reallocating while no more than that many are added.
  // FaceLoops holds pointers into made_, so all edges must be added before faces are read.
  explicit BuiltById(size_t count) {
    ids_.reserve(count);
    made_.reserve(count);
  }
  void Add(int64_t id, const Made& made) {
    ids_.push_back(id);
    made_.push_back(made);
  }
  const Made* Find(int64_t id) const {
    // The binary search relies on ascending ids; the position found in ids_ is also the position
    // in made_.
    const auto at = std::ranges::lower_bound(ids_, id);
    return at == ids_.end() || *at != id ? nullptr : &made_[static_cast<size_t>(at - ids_.begin())];
  }

 private:
  std::vector<int64_t> ids_;
  std::vector<Made> made_;
};

// An edge the builder made, with the kept vertices it joins.
struct KeptEdge {
  model::Edge edge;
  int64_t start = 0;
  int64_t end = 0;
};

// A face's loops as edges of the builder and their directions, once they are found sound: every edge known, each
// loop closed and connected through at least three corners, the outer loop giving a normal. A use of an edge that
// merged away is left out; its neighbours meet at the vertex that stays.
class FaceLoops {
 public:
  using Use = std::pair<const model::Edge*, bool>;  // the edge, reversed

  // Fills loops for one face and replaces those of the face before. After a false result they may
  // be half filled and must not be used.
  bool Read(const SkpFace& face, const BuiltById<KeptEdge>& edges, const MergedVertices& merged,
            const SkpDefinition& definition) {
    loops.resize(face.loops.size());
    for (size_t l = 0; l < face.loops.size(); ++l) {
      std::vector<Use>& loop = loops[l];
      loop.clear();
      starts_.clear();
      int64_t previous_end = 0;
      for (const RawEdgeUse& use : face.loops[l]) {
        if (use.direction != 1 && use.direction != -1) return false;
        const KeptEdge* edge = edges.Find(use.edge_id);
        if (!edge) {
          // The skipped edge leaves previous_end alone. If vertex 5 merged into 4, edges 3-5 and
          // 5-6 were kept as 3-4 and 4-6, so they still connect without edge 4-5.
          if (MergedAway(use.edge_id, merged, definition)) continue;
          return false;
        }
        const bool reversed = use.direction == -1;
        const int64_t start = reversed ? edge->end : edge->start;
        // Each use must start where the last one ended. Edges 1-2, 2-3 and 1-3, the last reversed,
        // start at 1, 2, 3 and end at 2, 3, 1.
        if (!starts_.empty() && start != previous_end) return false;
        previous_end = reversed ? edge->start : edge->end;
        starts_.push_back(start);
        loop.emplace_back(&edge->edge, reversed);
      }
      // The size test comes first, so front() is never called on an empty list.
      if (starts_.size() < 3 || previous_end != starts_.front()) return false;
      // The normal needs the corners in loop order, so this must run before the sort below. Only
      // the first loop, the outer one, is tested.
      if (l == 0 && !HasNormal(definition)) return false;
      std::ranges::sort(starts_);
      // Counts distinct corners: a loop running 1, 2, 1, 2 and back to 1 is closed and has four
      // starts, but only two corners.
      if (std::ranges::unique(starts_).begin() - starts_.begin() < 3) return false;
    }
    return !loops.empty();
  }

  std::vector<std::vector<Use>> loops;

 private:
  static bool MergedAway(int64_t id, const MergedVertices& merged, const SkpDefinition& definition) {
    const auto edge = definition.edges.find(id);
    // The start vertex must exist too: an edge whose ends both name the same absent vertex fails
    // the face instead of being skipped as merged.
    return edge != definition.edges.end() && merged.Kept(edge->second.start) == merged.Kept(edge->second.end) &&
           definition.vertices.contains(edge->second.start);
  }

  // The project file keeps no face whose outer loop gives no normal.
  bool HasNormal(const SkpDefinition& definition) {
    corners_.clear();
    // The starts are ids of vertices that were built from this definition, so at() finds each of
    // them.
    for (const int64_t start : starts_) corners_.push_back(Metres(definition.vertices.at(start).position));
    return geometry::PolygonNormal(corners_).has_value();
  }

  std::vector<int64_t> starts_;
  std::vector<cgmath::Point3<double>> corners_;
};

std::optional<ImportError> AddInstances(SkpBuildContext& context, const SkpDefinition& definition,
                                        model::Entities target) {
  for (const SkpInstance& instance : definition.instances) {
    const SkpDefinition* record = FindPlacedDefinition(context.document, context.definitions_by_guid, instance);
    // Only definitions already in built_definitions can be placed, so a nested definition must be
    // built before the one that contains it.
    const auto built = record ? context.built_definitions.find(record->id) : context.built_definitions.end();
    // Images of older files carry 12 values: no scale.
    const size_t size = instance.transform.size();
    const auto placement = size == 12 || size == 13 || size == 16 ? Placement(instance.transform) : std::nullopt;
    if (built == context.built_definitions.end() || !placement) {
      ++context.unreadable_elements;
      continue;
    }
    auto material = ResolveSkpMaterial(context.materials, instance.material_id, "component instance");
    if (!material) return material.error();
    const model::Entity added =
        record->is_group
            ? model::Entity(context.builder.AddGroup(target, RepairUtf8(instance.name), built->second, *placement,
                                                     *material, instance.hidden))
            : model::Entity(context.builder.AddComponentInstance(target, RepairUtf8(instance.name), built->second,
                                                                 *placement, *material, instance.hidden));
    // From here on the instance is already in the model, and a failure ends the whole build
    // instead of adding to the unreadable count.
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
  // Model codes 0 to 3 become import codes 2 to 5, and any other code becomes 1: 2 gives 4, 7
  // gives 1.
  return MakeImportError(error.code >= 0 && error.code < 4 ? error.code + 2 : 1, error.message);
}

// Having no id is valid and gives an empty material; an id that isn't in the table is an error.
// Callers must therefore test the expected first and the optional inside it second.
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
  // Elements with no layer name or the default one get no layer call at all.
  if (name.empty() || name == kDefaultLayer) return std::nullopt;
  auto layer = resolver.layers.find(name);
  if (layer == resolver.layers.end()) {
    // The table is keyed by the name as the file has it, and only the builder gets the repaired
    // text, so later elements with the same name find this layer.
    layer = resolver.layers.emplace(name, resolver.builder.AddLayer(RepairUtf8(name), kNewLayerColor, true)).first;
  }
  if (auto assigned = resolver.builder.SetElementLayer(element, layer->second); !assigned) {
    return ToImportError(assigned.error());
  }
  return std::nullopt;
}

std::optional<ImportError> BuildSkpGeometry(SkpBuildContext& context, const SkpDefinition& definition,
                                            model::Entities target) {
  model::ModelBuilder& builder = context.builder;
  const MergedVertices merged(definition);
  BuiltById<model::Vertex> vertices(definition.vertices.size());
  for (const auto& [id, vertex] : definition.vertices) {
    // A vertex that merged into another is not built; Find gives nothing for its id, so lookups
    // must go through Kept first.
    if (merged.Kept(id) == id) vertices.Add(id, builder.AddVertex(target, Metres(vertex.position)));
  }

  BuiltById<KeptEdge> edges(definition.edges.size());
  for (const auto& [id, edge] : definition.edges) {
    const int64_t start = merged.Kept(edge.start), end = merged.Kept(edge.end);
    const model::Vertex* start_vertex = vertices.Find(start);
    const model::Vertex* end_vertex = vertices.Find(end);
    // Tested before the merge case, so an edge with an absent vertex counts as unreadable and not
    // as a short edge.
    if (!start_vertex || !end_vertex) {
      ++context.unreadable_elements;
      continue;
    }
    // Both ends merged into one vertex, so no edge is left to build. Faces that use it skip it in
    // FaceLoops::Read.
    if (start == end) {
      ++context.short_edges_merged;
      continue;
    }
    edges.Add(id,
              {builder.AddEdge(target, *start_vertex, *end_vertex, std::nullopt, edge.soft, edge.smooth, edge.hidden),
               start, end});
  }

  FaceLoops face_loops;
  std::vector<model::Loop> loops;
  std::vector<model::EdgeUse> uses;
  for (const auto& [id, face] : definition.faces) {
    if (!face_loops.Read(face, edges, merged, definition)) {
      ++context.unreadable_elements;
      continue;
    }
    const auto front = ResolveSkpMaterial(context.materials, face.front_material_id, "face front");
    if (!front) return front.error();
    // Resolved even when the front material wins, so a missing back material also ends the build.
    const auto back = ResolveSkpMaterial(context.materials, face.back_material_id, "face back");
    if (!back) return back.error();
    loops.clear();
    for (const auto& loop : face_loops.loops) {
      uses.clear();
      for (const auto& [edge, reversed] : loop) uses.push_back(builder.AddEdgeUse(target, *edge, reversed));
      loops.push_back(builder.AddLoop(target, uses));
    }
    std::optional<model::Material> material = *front;
    const std::optional<std::array<double, 9>>* matrix = &face.front_texture_matrix;
    // The face gets one material: the front, or the back when the front has none. The texture
    // matrix must switch along with it, since each side has its own.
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
