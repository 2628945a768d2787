// The instanced scene: one node per occurrence with its local matrix, one mesh per definition and effective colour.
#include "openskp/InstancedScene.h"

#include <fmt/format.h>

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

// The file's transform with (x, y, z) mapped to (x, z, −y) and inches to metres; a list of fewer than nine
// normalised values places nothing.
Matrix4 LocalMatrix(const TransformList& transform) {
  // Normalising first folds the scale into the linear part and the translation, so the matrix can
  // end in a plain 1.
  const TransformList m = normalize_transform(transform);
  if (m.size() < 9) return kIdentityMatrix;
  // A list of 9 to 11 values still gives its linear part; the translation values it lacks count as
  // zero.
  const auto at = [&m](size_t i) { return i < m.size() ? m[i] : 0.0; };
  // Stored by columns. Each column is the image of a new axis, itself put into the new axes: the
  // new y is the file's z, so column 1 takes (m2, m5, m8) and becomes (m2, m8, −m5). The new z is
  // the file's −y, hence the signs in column 2. The linear part has no unit, so only the
  // translation is converted: (0, 10, 0) inches gives (0, 0, −0.254).
  return {m[0],
          m[6],
          -m[3],
          0.0,  // column 0
          m[2],
          m[8],
          -m[5],
          0.0,  // column 1
          -m[1],
          -m[7],
          m[4],
          0.0,  // column 2
          kMetresPerInch * at(9),
          kMetresPerInch * at(11),
          -kMetresPerInch * at(10),
          1.0};
}

// The product p · n with both stored by columns: n acts on a point first, then p, so the parent
// goes on the left.
Matrix4 Multiply(const Matrix4& p, const Matrix4& n) {
  Matrix4 w{};
  for (size_t c = 0; c < 4; ++c) {
    for (size_t r = 0; r < 4; ++r) {
      w[c * 4 + r] = p[r] * n[c * 4] + p[4 + r] * n[c * 4 + 1] + p[8 + r] * n[c * 4 + 2] + p[12 + r] * n[c * 4 + 3];
    }
  }
  return w;
}

// BuildNodes and Place call each other down the occurrences, and BuildMesh supplies the mesh each
// one shows. The world transform carried along serves the reported positions only; the matrices
// stay local, which lets occurrences share a mesh.
class InstancedBuild : SceneWalk {
 public:
  InstancedBuild(const RawParsed& parsed, const ParseOptions& options, const SceneLimits& limits, InstancedScene& scene)
      : SceneWalk(parsed, options, limits), scene_(scene) {}

  std::vector<InstancedNode> BuildNodes(const GeometryBuilder& contents, const TransformList& parent_world,
                                        const std::string& inherited_layer,
                                        const std::optional<SceneColour>& inherited_colour) {
    std::vector<InstancedNode> nodes;
    for (const RawInstance& instance : contents.instances) {
      nodes.push_back(Place(instance, parent_world, inherited_layer, inherited_colour));
    }
    return nodes;
  }

  std::optional<std::string> BuildMesh(const GeometryBuilder& contents, const std::string& definition_name,
                                       std::optional<int64_t> definition_id, const std::optional<SceneColour>& colour,
                                       const std::string& layer) {
    if (contents.faces.empty()) return std::nullopt;
    const SceneColour effective = colour.value_or(layer_colour(parsed_, layer));
    // The colour is part of the key because unpainted faces take it: definition 12 placed in two
    // colours gives two meshes, placed twice in one colour it gives one. Contents without a
    // definition id use "ROOT".
    std::string key = fmt::format("{}|{},{},{},{}", definition_id ? std::to_string(*definition_id) : "ROOT",
                                  effective[0], effective[1], effective[2], effective[3]);
    // A repeated mesh returns here, before Primitive runs, so it is charged to the budget only
    // once.
    if (const auto cached = meshes_.find(key); cached != meshes_.end()) return scene_.meshes[cached->second].name;
    MeshMaterialSource source{
        .texture_index = [this](const std::shared_ptr<RawMaterial>& m) { return images_.index_of(m, scene_.images); },
        .default_colour = effective};
    std::vector<MeshPrimitive> primitives;
    for (const auto& [part_key, part] : build_material_meshes(parsed_, contents, source)) {
      if (!part.triangles.empty()) primitives.push_back(Primitive(part_key, part));
    }
    if (primitives.empty()) return std::nullopt;
    // Taken before the push, so the number in the name is the mesh's position in the list. Names
    // are therefore unique, which BoundsWalk relies on to find meshes by name.
    const uint64_t index = scene_.meshes.size();
    scene_.meshes.push_back({.name = fmt::format("mesh_{}", index),
                             .definition_id = definition_id,
                             .definition_name = definition_name,
                             .key = key,
                             .primitives = std::move(primitives)});
    // The key may be moved only now, since the mesh above took a copy of it.
    meshes_.emplace(std::move(key), index);
    return scene_.meshes.back().name;
  }

 private:
  MeshPrimitive Primitive(const MeshKey& key, const MeshPart& part) {
    budget_.add_mesh(part.positions.size(), part.triangles.size() * 3);
    MeshPrimitive primitive;
    store_vertices(
        primitive, part, [](const Vec3& p) { return p; },
        [](const Vec3& sum) {
          const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
          // A sum this short has no usable direction and becomes up, which is +y in this frame.
          // Otherwise it is made unit and its axes swapped: (0, 0, 2) also gives (0, 1, 0).
          if (length < 1e-6) return std::array<float, 3>{0.0F, 1.0F, 0.0F};
          return std::array<float, 3>{static_cast<float>(sum[0] / length), static_cast<float>(sum[2] / length),
                                      static_cast<float>(-sum[1] / length)};
        });
    // Not mirrored, whatever the occurrence's transform: the triangles are shared, and a mirroring
    // placement sits in the node's matrix.
    store_triangles(primitive.indices, part, false);
    primitive.material = materials_.index_of(key, scene_.materials);
    return primitive;
  }

  InstancedNode Place(const RawInstance& instance, const TransformList& parent_world,
                      const std::string& inherited_layer, const std::optional<SceneColour>& inherited_colour) {
    budget_.add_node();
    const TransformList world = compose_transforms(parent_world, instance.transform);
    InstancedNode node;
    // An unreadable layer id becomes the layer's name itself.
    node.layer = instance_layer(parsed_, options_, instance, inherited_layer, instance.layer);
    std::optional<SceneColour> colour = inherited_colour;
    // The instance's own material replaces the inherited colour; without one the inherited colour
    // goes on down to the children.
    if (auto painted = material_colour(material_by_id(parsed_, instance.material_id))) colour = painted;
    const RawDefinition* definition = placed_definition(parsed_, instance);
    const std::string definition_name = definition ? definition->name : std::string();
    if (std::optional<std::string> given = given_name(instance, definition_name)) {
      node.name = std::move(*given);
    } else {
      // An instance without a definition id becomes "Component_0".
      node.name = "Component_" + std::to_string(instance.definition_id.value_or(0));
      node.name_is_generated = true;
    }
    node.definition_guid = instance.definition_guid;
    node.matrix = LocalMatrix(instance.transform);
    node.world_position_mm = world_position_mm(world);
    node.dynamic_attributes = instance.dynamic_attributes;
    node.attributes = text_attributes(instance.attributes);
    // The body reads through the definition pointer, so it must run only when there is one. When
    // it does not run, the node keeps no definition name, mesh or children. The mesh comes before
    // the children, so a parent's new mesh is numbered ahead of theirs.
    descend(instance, definition, [&] {
      node.definition_name = definition_name;
      node.mesh = BuildMesh(definition->contents, definition_name, instance.definition_id, colour, node.layer);
      node.children = BuildNodes(definition->contents, world, node.layer, colour);
    });
    count_node();
    return node;
  }

  InstancedScene& scene_;
  std::map<std::string, uint64_t> meshes_;  // by key
};

// The scene's box in the Y-up metre frame: every drawn mesh's own box, its corners carried through the node's
// accumulated matrix; each mesh's box is computed once.
class BoundsWalk {
 public:
  explicit BoundsWalk(const InstancedScene& scene) : scene_(scene) {
    for (size_t i = 0; i < scene.meshes.size(); ++i) by_name_.emplace(scene.meshes[i].name, i);
  }

  void Add(const std::optional<std::string>& mesh, const Matrix4& world) {
    if (!mesh) return;
    const std::optional<SceneBounds> box = MeshBounds(*mesh);
    if (!box) return;
    // A rotation can bring any corner to the outside, so all eight are mapped. The result encloses
    // the mesh but may be looser than its exact extent.
    for (uint32_t corner = 0; corner < 8; ++corner) {
      // Each bit picks one axis: corner 5 is binary 101, giving the maximum x, the minimum y and
      // the maximum z.
      const std::array<double, 3> p{(corner & 1) ? box->max[0] : box->min[0], (corner & 2) ? box->max[1] : box->min[1],
                                    (corner & 4) ? box->max[2] : box->min[2]};
      for (size_t r = 0; r < 3; ++r) {
        const double mapped = world[r] * p[0] + world[4 + r] * p[1] + world[8 + r] * p[2] + world[12 + r];
        if (mapped < bounds_.min[r]) bounds_.min[r] = mapped;
        if (mapped > bounds_.max[r]) bounds_.max[r] = mapped;
      }
    }
    any_ = true;
  }

  void Accumulate(const InstancedNode& node, const Matrix4& parent) {
    const Matrix4 world = Multiply(parent, node.matrix);
    Add(node.mesh, world);
    for (const InstancedNode& child : node.children) Accumulate(child, world);
  }

  std::optional<SceneBounds> Result() const { return any_ ? std::optional(bounds_) : std::nullopt; }

 private:
  std::optional<SceneBounds> MeshBounds(const std::string& name) {
    if (const auto known = memo_.find(name); known != memo_.end()) return known->second;
    std::optional<SceneBounds> box;
    if (const auto index = by_name_.find(name); index != by_name_.end()) {
      constexpr double kInfinity = std::numeric_limits<double>::infinity();
      SceneBounds b{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
      for (const MeshPrimitive& primitive : scene_.meshes[index->second].primitives) {
        for (size_t i = 0; i + 2 < primitive.positions.size(); i += 3) {
          for (size_t axis = 0; axis < 3; ++axis) {
            b.min[axis] = std::min(b.min[axis], static_cast<double>(primitive.positions[i + axis]));
            b.max[axis] = std::max(b.max[axis], static_cast<double>(primitive.positions[i + axis]));
          }
        }
      }
      // Every vertex updates all three axes, so one axis is enough to tell that no vertex was
      // seen.
      if (!std::isinf(b.min[0])) box = b;
    }
    // Meshes without a box are remembered too, and are not scanned again.
    memo_.emplace(name, box);
    return box;
  }

  const InstancedScene& scene_;
  std::map<std::string, size_t> by_name_;
  std::map<std::string, std::optional<SceneBounds>> memo_;
  // Starts inside out, so the first mapped corner replaces both ends.
  SceneBounds bounds_{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::infinity()},
                      {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}};
  bool any_ = false;
};

}  // namespace

InstancedScene build_instanced_scene_limited(RawParsed&& parsed, const ParseOptions& options,
                                             const SceneLimits& limits) {
  // Read in place: the caller's parse is left as it was, to be freed when the caller is done with it.
  const RawParsed& model = parsed;
  InstancedScene scene;
  InstancedBuild build(model, options, limits, scene);
  // The root's mesh is built before any node's, so when it draws anything it is "mesh_0".
  scene.root_mesh = build.BuildMesh(model.root.contents, model.root.name, std::nullopt, std::nullopt, "");
  scene.nodes = build.BuildNodes(model.root.contents, {}, "", std::nullopt);
  // Must follow the building, since the constructor indexes the meshes present at that moment.
  BoundsWalk bounds(scene);
  // The root's own faces belong to no node, so they are added apart, without a placement.
  bounds.Add(scene.root_mesh, kIdentityMatrix);
  for (const InstancedNode& node : scene.nodes) bounds.Accumulate(node, kIdentityMatrix);
  scene.bounds = bounds.Result();
  return scene;
}

InstancedScene build_instanced_scene_raw(RawParsed&& parsed, const ParseOptions& options) {
  return build_instanced_scene_limited(std::move(parsed), options, SceneLimits{});
}

}  // namespace openskp
