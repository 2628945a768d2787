// Converting a scene Assimp read into a model: materials, nested groups, instanced shared meshes and faces.
#include "interchange/AssimpSceneConversion.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "detail/AssimpMaterials.h"
#include "detail/ImportedMeshBuild.h"
#include "foundation/parallel/ReleaseLater.h"
#include "interchange/ImportOffset.h"
#include "model/ExpandedElements.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"

namespace interchange {
namespace {

using Affine = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;
using Vector = cgmath::Vector3<double>;
using MeshList = std::vector<uint32_t>;

constexpr size_t kPolygonsReleasedApart = size_t{1} << 16;

ImportError FromModelError(const model::ModelError& error) {
  return {.kind = error.code >= 0 && error.code < 4 ? error.code + 2 : 1, .message = error.message};
}

// Assimp's row-major matrix: the linear part's columns are the images of the axes, the fourth column the shift.
Affine FromMatrix(const aiMatrix4x4& m) {
  return {{m.a1, m.b1, m.c1}, {m.a2, m.b2, m.c2}, {m.a3, m.b3, m.c3}, {m.a4, m.b4, m.c4}};
}

// The scene's nodes in depth-first pre-order, each with what the conversion needs to know of it. Walked with a stack
// of its own so that a deep tree cannot exhaust the thread's stack.
struct NodeEntry {
  const aiNode* node;
  size_t parent;  // index into the list; the root's is its own
  MeshList meshes;
  bool holds_geometry = false;
};

MeshList CollectNodeMeshes(const aiScene& scene, const aiNode& node) {
  MeshList list;
  if (node.mMeshes == nullptr || scene.mMeshes == nullptr) return list;
  for (unsigned i = 0; i < node.mNumMeshes; ++i) {
    const uint32_t index = node.mMeshes[i];
    if (index < scene.mNumMeshes && scene.mMeshes[index] != nullptr && scene.mMeshes[index]->mNumFaces > 0 &&
        scene.mMeshes[index]->mFaces != nullptr) {
      list.push_back(index);
    }
  }
  std::ranges::sort(list);
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

std::expected<std::vector<NodeEntry>, ImportError> ListNodes(const aiScene& scene) {
  std::vector<NodeEntry> nodes;
  std::vector<std::pair<const aiNode*, size_t>> stack{{scene.mRootNode, 0}};
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    if (nodes.size() >= kMaxImportNodes) return std::unexpected(ImportError{1, "the file holds too many nodes"});
    nodes.push_back({node, parent, CollectNodeMeshes(scene, *node)});
    if (node->mChildren == nullptr) continue;
    for (unsigned i = node->mNumChildren; i-- > 0;) {
      if (node->mChildren[i] != nullptr) stack.emplace_back(node->mChildren[i], nodes.size() - 1);
    }
  }
  for (size_t i = nodes.size(); i-- > 0;) {
    if (!nodes[i].meshes.empty()) nodes[i].holds_geometry = true;
    if (i > 0 && nodes[i].holds_geometry) nodes[nodes[i].parent].holds_geometry = true;
  }
  return nodes;
}

// Whether the definitions the conversion makes would nest deeper than a model holds: a wrapper component, a group per
// node that holds geometry below its converted parent, and a shared mesh's definition inside whatever shows it.
template <typename SharedMeshes>
bool NestsTooDeep(const std::vector<NodeEntry>& nodes, bool wrapped, const SharedMeshes& shared) {
  // Per node: the definitions around its contents, counted from the model's root.
  std::vector<uint64_t> depth(nodes.size(), 0);
  depth[0] = wrapped ? 1 : 0;
  uint64_t deepest = depth[0] + (shared.contains(nodes[0].meshes) ? 1 : 0);
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!nodes[i].holds_geometry) continue;
    const bool instance_only = shared.contains(nodes[i].meshes) && nodes[i].node->mNumChildren == 0;
    depth[i] = depth[nodes[i].parent] + 1;
    deepest = std::max(deepest, depth[i] + (!instance_only && shared.contains(nodes[i].meshes) ? 1 : 0));
  }
  return deepest > model::kMaxComponentNesting;
}

struct CornerCount {
  uint64_t total = 0;
  uint32_t largest_face = 0;
};

// Each node that holds geometry becomes an instance of a shared mesh, or a group (a placement and a definition of
// its own) which holds one more instance when it shows a shared mesh: every node counts, as Assimp has already
// expanded what the file placed more than once. A mesh is built once however many nodes show it, and what the file
// holds once is bounded by its corners.
template <typename SharedMeshes>
bool PlacesTooMany(const std::vector<NodeEntry>& nodes, const SharedMeshes& shared) {
  uint64_t copies = 0;
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!nodes[i].holds_geometry) continue;
    const bool instance_only = shared.contains(nodes[i].meshes) && nodes[i].node->mNumChildren == 0;
    copies += instance_only ? 1 : shared.contains(nodes[i].meshes) ? 3 : 2;
  }
  return copies > model::kMaxPlacedCopies;
}

CornerCount CountCorners(const aiScene& scene) {
  CornerCount count;
  for (unsigned m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr || mesh->mFaces == nullptr) continue;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      count.total += mesh->mFaces[f].mNumIndices;
      count.largest_face = std::max(count.largest_face, mesh->mFaces[f].mNumIndices);
    }
  }
  return count;
}

// The root's uniform scale, when its linear part is one times a rotation and not 1.
std::optional<double> UniformScale(const Affine& root) {
  const double s = std::cbrt(std::abs(root.Determinant()));
  if (!std::isfinite(s) || !(s > 0.0) || s == 1.0) return std::nullopt;
  const double s2 = s * s;
  const auto& u = root.XAxis();
  const auto& v = root.YAxis();
  const auto& w = root.ZAxis();
  const double lengths[] = {cgmath::Dot(u, u), cgmath::Dot(v, v), cgmath::Dot(w, w)};
  const double crosses[] = {cgmath::Dot(u, v), cgmath::Dot(u, w), cgmath::Dot(v, w)};
  for (double l : lengths) {
    if (!(std::abs(l / s2 - 1.0) <= 1e-6)) return std::nullopt;
  }
  for (double c : crosses) {
    if (!(std::abs(c) / s2 <= 1e-6)) return std::nullopt;
  }
  return s;
}

Affine Divided(const Affine& a, double s) {
  std::array<double, 12> values = a.ToArray();
  for (double& value : values) value /= s;
  return Affine::FromArray(values);
}

// Each mesh's vertices' box, in the file's units.
std::vector<Box> MeshBounds(const aiScene& scene) {
  std::vector<Box> bounds(scene.mMeshes != nullptr ? scene.mNumMeshes : 0);
  for (size_t m = 0; m < bounds.size(); ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr || mesh->mVertices == nullptr) continue;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      const aiVector3D& p = mesh->mVertices[v];
      bounds[m].Grow(cgmath::Point3<double>{p.x, p.y, p.z});
    }
  }
  return bounds;
}

Affine Shift(const Vector& by) {
  return Affine::Translation(by);
}

class SceneConversion {
 public:
  SceneConversion(const aiScene& scene, const Affine& conversion, const MeshImportOptions& options)
      : scene_(scene),
        options_(options),
        transform_(conversion),
        inverse_(conversion.Inverse()),
        builder_(4, 0, std::min<uint64_t>(scene.mMaterials == nullptr ? 0 : scene.mNumMaterials, 1u << 16)) {}

  std::expected<ImportedModel, ImportError> Run(bool use_file_normals, std::string_view component_name) {
    const CornerCount corners = CountCorners(scene_);
    if (corners.total > kMaxImportCorners) return std::unexpected(ImportError{1, "the file holds too many faces"});
    if (corners.largest_face > kMaxImportFaceCorners) {
      return std::unexpected(ImportError{1, "a face has " + std::to_string(corners.largest_face) +
                                                " corners, more than the " + std::to_string(kMaxImportFaceCorners) +
                                                " a face may have"});
    }
    auto nodes = ListNodes(scene_);
    if (!nodes) return std::unexpected(nodes.error());
    std::map<MeshList, uint32_t> uses;
    for (const NodeEntry& entry : *nodes) {
      if (!entry.meshes.empty()) ++uses[entry.meshes];
    }
    for (const auto& [list, count] : uses) {
      if (count >= 2) shared_.emplace(list, std::pair{std::nullopt, Vector{}});
    }
    if (PlacesTooMany(*nodes, shared_)) return std::unexpected(ImportError{1, model::PlacedCopiesMessage()});
    if (NestsTooDeep(*nodes, !component_name.empty(), shared_)) {
      return std::unexpected(ImportError{1, model::ComponentNestingMessage()});
    }
    materials_ = detail::AddSceneMaterials(scene_, builder_);
    Affine root = FromMatrix(scene_.mRootNode->mTransformation);
    if (const std::optional<double> s = UniformScale(root)) {
      transform_ = transform_.Compose(Affine::Scaling(*s, *s, *s));
      inverse_ = transform_.Inverse();
      root = Divided(root, *s);
    }
    mesh_bounds_ = MeshBounds(scene_);
    const std::optional<Vector> offset = OffsetIntoRange(PlacedBounds(*nodes, root));
    WalkNodes(*nodes, root, component_name, offset.value_or(Vector{}));
    auto faces = AddFaces(use_file_normals);
    if (!faces) return std::unexpected(faces.error());
    auto built = builder_.Build();
    if (!built) return std::unexpected(FromModelError(built.error()));
    ImportedModel result{.model = std::move(*built), .warnings = {}, .camera = std::nullopt};
    if (offset) result.warnings.push_back({6, OffsetMessage(*offset)});
    if (*faces > 0) {
      result.warnings.push_back({2, std::to_string(*faces) + " face(s) too thin or small to keep were left out."});
    }
    return result;
  }

 private:
  Affine Placement(const Affine& file_transform) const { return transform_.Compose(file_transform).Compose(inverse_); }

  // The meshes' box as the conversion places them in a context of its own.
  Box ConvertedBounds(const MeshList& list, const Affine& file_transform) const {
    Box box;
    const Affine to_model = transform_.Compose(file_transform);
    for (const uint32_t mesh : list) {
      if (!mesh_bounds_[mesh].IsEmpty()) box.Grow(to_model.TransformBox(mesh_bounds_[mesh]));
    }
    return box;
  }

  // The box of everything the nodes place, as the model will hold it (corners of each placed mesh's box).
  Box PlacedBounds(const std::vector<NodeEntry>& nodes, const Affine& root) const {
    std::vector<Affine> world(nodes.size());
    world[0] = root;
    Box box = ConvertedBounds(nodes[0].meshes, root);
    for (size_t i = 1; i < nodes.size(); ++i) {
      if (!nodes[i].holds_geometry) continue;
      world[i] = world[nodes[i].parent].Compose(FromMatrix(nodes[i].node->mTransformation));
      box.Grow(ConvertedBounds(nodes[i].meshes, world[i]));
    }
    return box;
  }

  // A shared mesh's definition, with the whole offset its own contents were moved by to lie in the range (zero
  // when they do as they stand): each placement of it adds the offset back.
  std::pair<model::ComponentDefinition, Vector> SharedDefinition(const MeshList& list) {
    auto& [slot, moved] = shared_.at(list);
    if (slot) return {*slot, moved};
    std::string name = detail::NameOf(scene_.mMeshes[list.front()]->mName);
    slot = builder_.AddComponentDefinition(name.empty() ? "Mesh" : std::move(name));
    moved = OffsetIntoRange(ConvertedBounds(list, Affine())).value_or(Vector{});
    batches_.push_back({.definition = slot, .meshes = list, .transform = Shift(-moved).Compose(transform_)});
    return {*slot, moved};
  }

  void AddSharedInstance(const model::Entities& context, const std::string& name, const MeshList& list,
                         const Affine& placement) {
    const auto [definition, moved] = SharedDefinition(list);
    builder_.AddComponentInstance(context, name, definition, placement.Compose(Shift(moved)), std::nullopt, false);
  }

  // Converts the nodes, moving what they place by `offset`: a placement that lies beyond the range only with the
  // offset left in takes it; otherwise the offset goes on into the group's contents (in its own axes), and a mesh's
  // faces or a shared mesh's placement take what reaches them.
  void WalkNodes(const std::vector<NodeEntry>& nodes, const Affine& root, std::string_view component_name,
                 const Vector& offset) {
    model::Entities top = builder_.RootEntities();
    std::optional<model::ComponentDefinition> wrapper;
    if (!component_name.empty()) {
      wrapper = builder_.AddComponentDefinition(std::string(component_name));
      builder_.AddComponentInstance(top, "", *wrapper, Affine(), std::nullopt, false);
      top = wrapper->GetEntities();
    }
    const NodeEntry& root_entry = nodes.front();
    if (root_entry.node->mNumMeshes != 0) {
      if (shared_.contains(root_entry.meshes)) {
        AddSharedInstance(top, detail::NameOf(root_entry.node->mName), root_entry.meshes,
                          Shift(-offset).Compose(transform_.Compose(root).Compose(inverse_)));
      } else {
        batches_.push_back({.definition = wrapper,
                            .meshes = root_entry.meshes,
                            .transform = Shift(-offset).Compose(transform_.Compose(root))});
      }
    }
    // The context each converted node's children go into, none for a node skipped or made an instance; and the
    // offset still to take off its contents.
    std::vector<std::optional<model::Entities>> contexts(nodes.size());
    std::vector<Vector> offsets(nodes.size());
    contexts[0] = top;
    offsets[0] = offset;
    for (size_t i = 1; i < nodes.size(); ++i) {
      const NodeEntry& entry = nodes[i];
      const std::optional<model::Entities>& parent = contexts[entry.parent];
      if (!parent || !entry.holds_geometry) continue;
      const Vector& inherited = offsets[entry.parent];
      const Affine local = FromMatrix(entry.node->mTransformation);
      Affine placement = Placement(entry.parent == 0 ? root.Compose(local) : local);
      const std::string name = detail::NameOf(entry.node->mName);
      const bool shared = shared_.contains(entry.meshes);
      if (shared && entry.node->mNumChildren == 0) {
        AddSharedInstance(*parent, name, entry.meshes, Shift(-inherited).Compose(placement));
        continue;
      }
      if (const Affine moved = Shift(-inherited).Compose(placement);
          !model::IsInCoordinateRange(placement) && model::IsInCoordinateRange(moved)) {
        placement = moved;
      } else {
        offsets[i] = placement.Inverse().TransformVector(inherited);
      }
      const model::ComponentDefinition group = builder_.AddComponentDefinition(name);
      builder_.AddGroup(*parent, name, group, placement, std::nullopt, false);
      if (shared) {
        AddSharedInstance(group.GetEntities(), "", entry.meshes, Shift(-offsets[i]));
      } else if (!entry.meshes.empty()) {
        batches_.push_back(
            {.definition = group, .meshes = entry.meshes, .transform = Shift(-offsets[i]).Compose(transform_)});
      }
      contexts[i] = group.GetEntities();
    }
  }

  // Adds every batch's faces; returns how many polygons were dropped.
  std::expected<uint64_t, ImportError> AddFaces(bool use_file_normals) {
    if (batches_.empty()) return std::unexpected(ImportError{1, "the file holds no faces"});
    detail::MeshBuildWorkspace workspace{
        .scene = &scene_, .materials = materials_, .use_file_normals = use_file_normals};
    detail::ImportedMesh mesh;
    uint64_t added = 0;
    uint64_t dropped = 0;
    for (const detail::MeshBatch& batch : batches_) {
      const model::Entities target = batch.definition ? batch.definition->GetEntities() : builder_.RootEntities();
      std::optional<model::ModelError> refusal;
      for (const bool fallback : {false, true}) {
        auto built = detail::BuildImportedMesh(workspace, batch, options_.merge_coplanar_faces, fallback, mesh);
        if (!built) return std::unexpected(FromModelError(built.error()));
        if (mesh.polygons.empty()) {
          dropped += mesh.dropped_polygons;
          refusal.reset();
          break;
        }
        const model::MeshSoftening softening{
            .smooth_angle = options_.soften_angle, .soft_edges = mesh.soft_edges, .polygon_flags = mesh.softening};
        auto faces = builder_.AddMesh(target, mesh.points, mesh.polygons, softening);
        if (faces) {
          added += mesh.polygons.size();
          dropped += mesh.dropped_polygons;
          refusal.reset();
          break;
        }
        refusal = std::move(faces.error());
      }
      if (refusal) return std::unexpected(FromModelError(*refusal));
    }
    // A large mesh's faces and points are freed on a thread of their own, as the builder frees its plans.
    if (mesh.polygons.size() >= kPolygonsReleasedApart) parallel::ReleaseLater(std::move(mesh));
    if (added == 0) return std::unexpected(ImportError{1, "the file holds no faces with an area"});
    return dropped;
  }

  const aiScene& scene_;
  const MeshImportOptions& options_;
  Affine transform_;
  Affine inverse_;
  model::ModelBuilder builder_;
  std::vector<std::optional<model::Material>> materials_;
  std::vector<Box> mesh_bounds_;
  // A shared mesh's definition once made, with the offset its contents were moved by.
  std::map<MeshList, std::pair<std::optional<model::ComponentDefinition>, Vector>> shared_;
  std::vector<detail::MeshBatch> batches_;
};

}  // namespace

std::expected<ImportedModel, ImportError> ConvertAssimpScene(const aiScene& scene, const Affine& conversion,
                                                             const MeshImportOptions& options, bool use_file_normals,
                                                             std::string_view component_name) {
  if (scene.mRootNode == nullptr) return std::unexpected(ImportError{1, "the file holds no faces"});
  return SceneConversion(scene, conversion, options).Run(use_file_normals, component_name);
}

}  // namespace interchange
