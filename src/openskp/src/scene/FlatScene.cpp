// The flattened scene: one walk down the occurrences, each placing its own copy of its definition's meshes.
#include "openskp/FlatScene.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "assembly/detail/Assembly.h"
#include "conversion/detail/Inches.h"
#include "openskp/MaterialMeshes.h"
#include "records/detail/RawParsed.h"
#include "scene/detail/ImageTable.h"
#include "scene/detail/InstanceNaming.h"
#include "scene/detail/SceneBuilds.h"
#include "scene/detail/SceneVertices.h"
#include "scene/detail/WalkTables.h"

namespace openskp {
namespace {

// "ROOT / Table / Leg 2" without its first component; "ROOT" and paths of one component as they are.
std::string LabelOf(const std::string& path) {
  if (path == "ROOT") return path;
  const size_t separator = path.find(" / ");
  return separator == std::string::npos ? path : path.substr(separator + 3);
}

// " / " becomes "__", spaces "_", and the result keeps its first 80 characters.
std::string BaseName(const std::string& path) {
  std::string base;
  for (size_t at = 0; at < path.size();) {
    if (path.compare(at, 3, " / ") == 0) {
      base += "__";
      at += 3;
    } else {
      base += path[at] == ' ' ? '_' : path[at];
      ++at;
    }
  }
  if (base.size() > 80) base.resize(80);
  return base;
}

// How many times the walk will reach each definition's contents: the top level once, each definition as often as the
// contents placing it, times the placements there. Definitions on a cycle never settle and count as many; the walk
// reports the cycle when it meets it.
std::map<int64_t, uint64_t> CountWalks(const RawParsed& parsed) {
  constexpr uint64_t kMany = std::numeric_limits<uint64_t>::max();
  const auto placements = [&parsed](const GeometryBuilder& contents, auto&& visit) {
    for (const RawInstance& instance : contents.instances) {
      if (instance.definition_id && parsed.definitions.contains(*instance.definition_id))
        visit(*instance.definition_id);
    }
  };
  std::map<int64_t, uint64_t> waiting;  // placing contents not yet counted
  for (const auto& [id, definition] : parsed.definitions) {
    placements(definition.contents, [&waiting](int64_t placed) { ++waiting[placed]; });
  }
  std::map<int64_t, uint64_t> walks;
  std::vector<int64_t> ready;
  const auto add = [&](int64_t placed, uint64_t times) {
    uint64_t& count = walks[placed];
    count = times > kMany - count ? kMany : count + times;
  };
  placements(parsed.root.contents, [&](int64_t placed) { add(placed, 1); });
  for (const auto& [id, definition] : parsed.definitions) {
    if (!waiting.contains(id)) ready.push_back(id);
  }
  while (!ready.empty()) {
    const int64_t id = ready.back();
    ready.pop_back();
    const uint64_t times = walks[id];
    placements(parsed.definitions.at(id).contents, [&](int64_t placed) {
      add(placed, times);
      if (--waiting[placed] == 0) ready.push_back(placed);
    });
  }
  for (const auto& [id, left] : waiting) {
    if (left > 0) walks[id] = kMany;
  }
  return walks;
}

class FlatWalk : SceneWalk {
 public:
  FlatWalk(const RawParsed& parsed, const ParseOptions& options, const SceneLimits& limits, Scene& scene)
      : SceneWalk(parsed, options, limits), scene_(scene) {
    walks_left_ = CountWalks(parsed);
  }

  std::vector<InstanceNode> Walk(const GeometryBuilder& geometry, const std::string& definition_name,
                                 std::optional<int64_t> definition_id, const TransformList& transform,
                                 const std::string& layer, const std::string& path,
                                 const std::optional<SceneColour>& colour) {
    AddMeshes(geometry, definition_name, transform, layer, path, colour);
    ForgetAfterLastWalk(geometry, definition_id);
    std::vector<InstanceNode> nodes;
    for (const RawInstance& instance : geometry.instances)
      nodes.push_back(Place(instance, transform, layer, path, colour));
    return nodes;
  }

 private:
  // The parts of one geometry depend on nothing but it and the colour its unpainted faces take, so every occurrence
  // of a definition in one colour shares them.
  const std::map<MeshKey, MeshPart>& PartsOf(const GeometryBuilder& geometry, const SceneColour& colour) {
    auto [cached, added] = parts_.try_emplace({&geometry, colour});
    if (added) {
      MeshMaterialSource source{
          .texture_index = [this](const std::shared_ptr<RawMaterial>& m) { return images_.index_of(m, scene_.images); },
          .default_colour = colour};
      cached->second = build_material_meshes(parsed_, geometry, source);
    }
    return cached->second;
  }

  // Parts are kept for the later walks of their geometry only, so that a model of definitions placed once never
  // holds more than one geometry's parts besides the scene.
  void ForgetAfterLastWalk(const GeometryBuilder& geometry, std::optional<int64_t> definition_id) {
    if (definition_id) {
      const auto walks = walks_left_.find(*definition_id);
      if (walks != walks_left_.end() && walks->second > 1) {
        if (walks->second != std::numeric_limits<uint64_t>::max()) --walks->second;
        return;
      }
    }
    auto part = parts_.lower_bound({&geometry, SceneColour{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}});
    while (part != parts_.end() && part->first.first == &geometry) part = parts_.erase(part);
  }

  void AddMeshes(const GeometryBuilder& geometry, const std::string& definition_name, const TransformList& transform,
                 const std::string& layer, const std::string& path, const std::optional<SceneColour>& colour) {
    const std::map<MeshKey, MeshPart>& parts = PartsOf(geometry, colour.value_or(layer_colour(parsed_, layer)));
    const PointMapper map_point(transform);
    const bool mirrored = transform_determinant(transform) < 0.0;
    for (const auto& [key, part] : parts) {
      if (part.triangles.empty()) continue;
      std::string name = fmt::format("mesh_{}_{}_{}", mesh_counter_++, BaseName(path), layer);
      if (parts.size() > 1) {
        name += fmt::format("_{}_{}_{}_{}_{}", key.colour[0], key.colour[1], key.colour[2], key.colour[3],
                            key.double_sided ? "ds" : "ss");
      }
      scene_.mesh_origins[name] = MeshOrigin{.label = LabelOf(path),
                                             .definition_name = definition_name,
                                             .layer = layer,
                                             .world_position_mm = world_position_mm(transform),
                                             .path = path};
      budget_.add_mesh(part.positions.size(), part.triangles.size() * 3);
      SceneMesh mesh{.material = materials_.index_of(key, scene_.materials), .name = std::move(name)};
      store_triangles(mesh.indices, part, mirrored);
      store_vertices(mesh, part, map_point, [&](const Vec3& sum) {
        const Vec3 n = WorldNormal(transform, sum);
        return std::array<float, 3>{static_cast<float>(n[0]), static_cast<float>(n[2]), static_cast<float>(-n[1])};
      });
      scene_.meshes.push_back(std::move(mesh));
    }
  }

  // The unit sum (up when it has no length), through the transform, unit again; a normal the transform flattens
  // keeps its direction. In the file's axes.
  static Vec3 WorldNormal(const TransformList& transform, const Vec3& sum) {
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const Vec3 n = length < 1e-6 ? Vec3{0.0, 0.0, 1.0} : Vec3{sum[0] / length, sum[1] / length, sum[2] / length};
    const Vec3 m = transform_normal(transform, n);
    const double mapped = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (mapped < 1e-6) return n;
    return {m[0] / mapped, m[1] / mapped, m[2] / mapped};
  }

  InstanceNode Place(const RawInstance& instance, const TransformList& transform, const std::string& inherited_layer,
                     const std::string& path, const std::optional<SceneColour>& inherited_colour) {
    budget_.add_node();
    InstanceNode node;
    // An unreadable layer id keeps the inherited layer.
    node.layer = instance_layer(parsed_, options_, instance, inherited_layer, inherited_layer);
    const RawDefinition* definition = placed_definition(parsed_, instance);
    if (definition) node.definition_name = definition->name;
    node.name = given_name(instance, node.definition_name)
                    .value_or("Component_" +
                              (instance.definition_id ? std::to_string(*instance.definition_id) : std::string()));
    const std::string child_path = path + " / " + node.name;
    const TransformList child_transform = compose_transforms(transform, instance.transform);
    std::optional<SceneColour> colour = material_colour(material_by_id(parsed_, instance.material_id));
    if (!colour) colour = inherited_colour;
    descend(instance, definition, [&] {
      node.children = Walk(definition->contents, definition->name, instance.definition_id, child_transform, node.layer,
                           child_path, colour);
    });
    node.attributes = text_attributes(instance.attributes);
    node.world_position_mm = world_position_mm(child_transform);
    node.dynamic_attributes = instance.dynamic_attributes;
    scene_.node_metadata[child_path] =
        NodeMetadata{.attributes = node.attributes, .name = node.name, .dynamic_attributes = node.dynamic_attributes};
    count_node();
    return node;
  }

  Scene& scene_;
  std::map<std::pair<const GeometryBuilder*, SceneColour>, std::map<MeshKey, MeshPart>> parts_;
  std::map<int64_t, uint64_t> walks_left_;  // by definition id
  uint64_t mesh_counter_ = 0;
};

}  // namespace

Scene build_scene_limited(RawParsed&& parsed, const ParseOptions& options, const SceneLimits& limits) {
  // Read in place: the caller's parse is left as it was, to be freed when the caller is done with it.
  const RawParsed& model = parsed;
  Scene scene;
  FlatWalk walk(model, options, limits, scene);
  scene.nodes = walk.Walk(model.root.contents, "ROOT_MODEL", std::nullopt, {}, "", "ROOT", std::nullopt);
  return scene;
}

Scene build_scene_raw(RawParsed&& parsed, const ParseOptions& options) {
  return build_scene_limited(std::move(parsed), options, SceneLimits{});
}

}  // namespace openskp
