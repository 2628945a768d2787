// Project-wide checks of a project buffer: version, units, materials, layers, each context's contents, nesting of
// definitions, plugin data, camera, scenes, scene transition and sun.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail/SceneValidation.h"
#include "foundation/units/UnitSettings.h"
#include "model/ValueChecks.h"
#include "project/detail/ProjectTableReaders.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {

namespace {

std::unexpected<std::string> ProjectFailure(const char* message) {
  return std::unexpected<std::string>(message);
}

// Texture images and material maps: 1 byte to 32 MiB.
bool IsValidImageSize(const flatbuffers::Vector<uint8_t>& image) {
  return image.size() >= 1 && image.size() <= 33'554'432;
}

// Within 0 to 1; NaN fails and -0 counts as 0.
bool IsUnit(double value) {
  return value >= 0 && value <= 1;
}
bool IsValidColor(const Color& color) {
  return IsUnit(color.r()) && IsUnit(color.g()) && IsUnit(color.b()) && IsUnit(color.a());
}

ProjectCheck CheckMaterial(const Material& material) {
  if (!IsValidUtf8(*material.name())) return ProjectFailure("Project contains a material name with invalid UTF-8");
  if (!IsValidColor(*material.color())) return ProjectFailure("Project contains invalid material color");
  // Width and height matter just when there is an image; without one, whatever values are stored
  // pass.
  if (material.texture_image() != nullptr) {
    const bool usable_size = std::isfinite(material.texture_width()) && material.texture_width() > 0 &&
                             std::isfinite(material.texture_height()) && material.texture_height() > 0;
    if (!IsValidImageSize(*material.texture_image()) || !usable_size)
      return ProjectFailure("Project contains invalid material texture");
  }
  if (auto plugin_data = ValidatePluginData(material.plugin_data()); !plugin_data) return plugin_data;
  if (!IsUnit(material.metallic()) || !IsUnit(material.roughness()))
    return ProjectFailure("Project contains an invalid material finish");
  // A map may be absent, and one that is present must keep the same size limits as the texture
  // image.
  for (const flatbuffers::Vector<uint8_t>* map :
       {material.metallic_map(), material.roughness_map(), material.normal_map(), material.opacity_map()}) {
    if (map != nullptr && !IsValidImageSize(*map)) return ProjectFailure("Project contains an invalid material map");
  }
  return {};
}

// Both counts are exclusive upper bounds for the indices a scene holds. One message serves every
// failure, so it does not tell which part of the scene was wrong.
ProjectCheck CheckScene(const Scene& scene, uint64_t layer_count, uint64_t section_plane_count) {
  const std::unexpected<std::string> invalid = ProjectFailure("Project contains an invalid scene");
  const model::Scene values = ReadScene(scene);
  if (!IsValidUtf8(*scene.name()) || values.name.empty() || !model::IsValidSceneCamera(values)) return invalid;
  if (scene.hidden_layers() != nullptr) {
    for (const int32_t layer : *scene.hidden_layers()) {
      // Layer indices are signed, so the sign is tested before the cast. With 3 layers, 0 to 2
      // pass; in a project without layers the count is 0 and a scene can hide none.
      if (layer < 0 || static_cast<uint64_t>(layer) >= layer_count) return invalid;
    }
  }
  if (scene.sections() != nullptr && scene.sections()->section_planes() != nullptr) {
    for (const uint32_t plane : *scene.sections()->section_planes()) {
      if (plane >= section_plane_count) return invalid;
    }
  }
  return {};
}

}  // namespace

bool IsValidProjectCamera(const camera::Camera& camera) {
  if (!IsInCameraRange(camera.Eye()) || !IsInCameraRange(camera.Target()) || !IsFinite(camera.Up())) return false;
  const cgmath::Vector3<double> view = camera.Target() - camera.Eye();
  const double view_squared = LengthSquared(view);
  const double up_squared = LengthSquared(camera.Up());
  // The limits are on squared lengths, so 1e-20 asks for a length above 1e-10. The finite tests
  // catch finite coordinates whose squares overflow.
  if (!std::isfinite(view_squared) || !std::isfinite(up_squared) || !(view_squared > 1e-20) || !(up_squared > 1e-20))
    return false;
  // The squared cross product is the product of both squared lengths and the squared sine of the
  // angle between them. The test thus asks for a sine above about 1e-10 whatever the lengths, and
  // refuses an up vector nearly parallel to the view.
  const double cross_squared = LengthSquared(Cross(view, camera.Up()));
  if (!std::isfinite(cross_squared) || !(cross_squared > view_squared * 1e-20 * up_squared)) return false;
  return std::isfinite(camera.FieldOfView()) && camera.FieldOfView() > 0 && camera.FieldOfView() < 180;
}

// Walks the containers depth first with its own stack instead of recursion. A definition without
// containers has depth 1, others one more than their deepest child: if A holds B and B holds C,
// the depths are 3, 2 and 1. Container definition indices are used unchecked on visits and depths,
// so they must already be in range.
ProjectCheck ValidateDefinitionNesting(const Project& project) {
  constexpr uint64_t kMaxDepth = model::kMaxComponentNesting;
  const auto& definitions = *project.definitions();
  // kOnPath marks definitions still on the stack; meeting one again closes a cycle. kFinished
  // means the depth is final.
  enum class Visit : uint8_t { kNotVisited, kOnPath, kFinished };
  std::vector<Visit> visits(definitions.size(), Visit::kNotVisited);
  std::vector<uint64_t> depths(definitions.size(), 1);
  struct Step {
    uint32_t definition;
    // The container to look at when the walk comes back to this definition.
    uint32_t next_container;
  };
  std::vector<Step> stack;
  stack.reserve(kMaxDepth);
  const std::unexpected<std::string> too_deep(model::ProjectNestingMessage());

  for (uint32_t root = 0; root < definitions.size(); ++root) {
    if (visits[root] != Visit::kNotVisited) continue;
    visits[root] = Visit::kOnPath;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Step& top = stack.back();
      const auto& containers = *definitions.Get(top.definition)->entities()->containers();
      if (top.next_container == containers.size()) {
        // The children are all finished here, so their depths are final. This limit catches what
        // the stack's size misses: if a chain of kMaxDepth definitions was finished earlier, a new
        // definition holding its head has a stack of one but a depth one over the limit.
        uint64_t& depth = depths[top.definition];
        for (const Container* container : containers) depth = std::max(depth, depths[container->definition()] + 1);
        if (depth > kMaxDepth) return too_deep;
        visits[top.definition] = Visit::kFinished;
        stack.pop_back();
        continue;
      }
      // The position advances before the child is pushed, so the parent resumes at its next
      // container. The reference top is not used after push_back, which may move the steps.
      const uint32_t child = containers.Get(top.next_container++)->definition();
      if (visits[child] == Visit::kOnPath) return ProjectFailure("Project contains cyclic component definitions");
      // A definition shared by many parents is walked once; its stored depth still counts when the
      // parent finishes.
      if (visits[child] == Visit::kFinished) continue;
      if (stack.size() == kMaxDepth) return too_deep;
      visits[child] = Visit::kOnPath;
      stack.push_back({child, 0});
    }
  }
  return {};
}

// Stops at the first failure, so the order of the checks decides which message is reported.
// Required tables and lists are dereferenced without null tests, so the buffer must have passed
// the structural check first.
ProjectCheck ValidateProject(const Project& project, ElementChecks checked, KeptLoopPlaces* kept,
                             PassedRootLists passed_root) {
  // Tested first, so a file of another version gets this message and not one about contents read
  // by the wrong rules.
  if (project.version() != 1)
    return std::unexpected("Unsupported project version " + std::to_string(project.version()) + "; update Quarvel");
  const units::UnitSettings units{project.length_unit(), project.decimals(), project.show_unit_suffix()};
  if (!units.IsValid()) return ProjectFailure("Project contains invalid unit settings");
  for (const Material* material : *project.materials()) {
    if (auto result = CheckMaterial(*material); !result) return result;
  }
  if (project.layers() != nullptr) {
    for (const Layer* layer : *project.layers()) {
      if (!IsValidUtf8(*layer->name())) return ProjectFailure("Project contains a layer name with invalid UTF-8");
      if (!IsValidColor(*layer->color())) return ProjectFailure("Project contains invalid layer color");
    }
  }
  if (auto result = ValidateGeometry(*project.root_entities(), project, checked, kept, passed_root); !result)
    return result;
  for (const ComponentDefinition* definition : *project.definitions()) {
    if (!IsValidUtf8(*definition->name()))
      return ProjectFailure("Project contains a definition name with invalid UTF-8");
    // passed_root is left out here because it speaks of the root's lists alone; a definition's
    // lists must not be skipped on its account.
    if (auto result = ValidateGeometry(*definition->entities(), project, checked, kept); !result) return result;
    if (auto result = ValidatePluginData(definition->plugin_data()); !result) return result;
  }
  // Runs after the geometry checks of the root and all definitions, since it follows container
  // indices without testing them.
  if (auto result = ValidateDefinitionNesting(project); !result) return result;
  if (auto result = ValidatePluginData(project.plugin_data()); !result) return result;
  if (project.camera() != nullptr && !IsValidProjectCamera(ReadCamera(*project.camera())))
    return ProjectFailure("Project contains an invalid camera");
  if (project.scenes() != nullptr) {
    const uint64_t layer_count = project.layers() == nullptr ? 0 : project.layers()->size();
    // Counted once ahead of the loop, as the count goes through all definitions.
    const uint64_t section_plane_count = CountSectionPlanes(project);
    for (const Scene* scene : *project.scenes()) {
      if (auto result = CheckScene(*scene, layer_count, section_plane_count); !result) return result;
    }
  }
  if (const SceneTransition* transition = project.scene_transition(); transition != nullptr) {
    // The raw mode is tested as well because ReadSceneTransition turns unknown modes into 0, which
    // would hide a stored 2.
    if (transition->mode() > 1 || !model::detail::IsValidSceneTransition(ReadSceneTransition(*transition)))
      return ProjectFailure("Project contains an invalid scene transition");
  }
  if (project.sun() != nullptr && !ReadSun(*project.sun()).IsValid())
    return ProjectFailure("Project contains an invalid sun");
  return {};
}

}  // namespace model::project
