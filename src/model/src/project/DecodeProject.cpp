// Decoding a project file: size, structure and contents are checked before the model builder sees anything.
#include "model/project/DecodeProject.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "builder/detail/BulkContextBuild.h"
#include "core/detail/StageScope.h"
#include "model/ModelBuilder.h"
#include "project/detail/BuildModelFromProject.h"
#include "project/detail/DecodeProjectBytes.h"
#include "project/detail/ProjectTableReaders.h"
#include "project/detail/ProjectValidation.h"
#include "project/detail/ProjectVerifier.h"

namespace model::project {

namespace {

using Decoded = std::expected<DecodedProject, std::string>;

// The size check runs before the prefix is read, so this lower bound also guarantees the four
// bytes that HasExactSizePrefix copies.
constexpr uint64_t kMinFileSize = 12;
// Equal to 2^31 - 2, so an accepted size also fits a signed 32-bit integer.
constexpr uint64_t kMaxFileSize = 2'147'483'646;

bool HasExactSizePrefix(std::span<const uint8_t> bytes) {
  // Copied with memcpy because the caller's bytes may be unaligned; the aligned copy is made only
  // later. The prefix is stored little-endian and is swapped on big-endian machines.
  uint32_t prefix = 0;
  std::memcpy(&prefix, bytes.data(), sizeof(prefix));
  if constexpr (std::endian::native == std::endian::big) prefix = std::byteswap(prefix);
  // The prefix does not count its own four bytes: a file of 1000 bytes must store 996. Both
  // missing and surplus bytes are refused. With fewer than four bytes the subtraction would wrap.
  return prefix == bytes.size() - 4;
}

// Model-wide settings, materials and layers; the builder's message when it refuses a step.
std::expected<void, std::string> AddSettings(model::ModelBuilder& builder, const Project& project,
                                             ProjectHandles& handles) {
  // Takes the message out of the builder's error, since decoding reports plain strings.
  const auto refused = [](model::ModelError&& error) { return std::unexpected(std::move(error.message)); };
  if (auto done = builder.SetUnitSettings({project.length_unit(), project.decimals(), project.show_unit_suffix()});
      !done)
    return refused(std::move(done.error()));
  // The transition and the sun are set even when the file has none, from defaults chosen here, so
  // the result does not hang on what the builder starts with.
  const model::SceneTransition transition = project.scene_transition() == nullptr
                                                ? model::SceneTransition{0, 1.0, 1.0}
                                                : ReadSceneTransition(*project.scene_transition());
  if (auto done = builder.SetSceneTransition(transition); !done) return refused(std::move(done.error()));
  if (auto done = builder.SetSun(project.sun() == nullptr ? model::SunSettings{} : ReadSun(*project.sun())); !done)
    return refused(std::move(done.error()));
  if (project.plugin_data() != nullptr) {
    for (const KeyValue* entry : *project.plugin_data()) {
      if (auto done = builder.SetPluginData(entry->key()->str(), entry->value()->str()); !done)
        return refused(std::move(done.error()));
    }
  }

  handles.materials.reserve(project.materials()->size());
  for (const Material* material : *project.materials()) {
    std::optional<model::ImageTexture> texture;
    if (const auto* image = material->texture_image(); image != nullptr)
      texture =
          model::ImageTexture{{image->begin(), image->end()}, material->texture_width(), material->texture_height()};
    // Handles are pushed in file order, so that a material index in the file is also its index in
    // this list. The same holds for layers and definitions.
    const model::Material made =
        builder.AddMaterial(material->name()->str(), ToColor(*material->color()), std::move(texture));
    handles.materials.push_back(made);
    if (auto done = builder.SetMaterialFinish(made, material->metallic(), material->roughness()); !done)
      return refused(std::move(done.error()));
    // The position in this array is the slot number given to the builder: 0 metallic, 1 roughness,
    // 2 normal, 3 opacity. An absent map skips its slot without shifting the later ones.
    const flatbuffers::Vector<uint8_t>* maps[] = {material->metallic_map(), material->roughness_map(),
                                                  material->normal_map(), material->opacity_map()};
    for (uint32_t slot = 0; slot < 4; ++slot) {
      if (maps[slot] == nullptr) continue;
      if (auto done = builder.SetMaterialMap(made, slot, std::vector<uint8_t>(maps[slot]->begin(), maps[slot]->end()));
          !done)
        return refused(std::move(done.error()));
    }
    if (material->plugin_data() != nullptr) {
      for (const KeyValue* entry : *material->plugin_data()) {
        if (auto done = builder.SetMaterialPluginData(made, entry->key()->str(), entry->value()->str()); !done)
          return refused(std::move(done.error()));
      }
    }
  }

  // A file may have no layer list; the handles then stay empty. The file stores whether a layer is
  // hidden while the builder is told whether it is visible, hence the negation in the loop.
  if (project.layers() != nullptr) {
    handles.layers.reserve(project.layers()->size());
    for (const Layer* layer : *project.layers())
      handles.layers.push_back(builder.AddLayer(layer->name()->str(), ToColor(*layer->color()), !layer->hidden()));
  }
  return {};
}

std::expected<void, std::string> AddDefinitions(model::ModelBuilder& builder, const Project& project,
                                                ProjectHandles& handles) {
  handles.definitions.reserve(project.definitions()->size());
  for (const ComponentDefinition* definition : *project.definitions()) {
    // Only the shell is made here, with its element counts given in advance. The contents follow
    // in DecodeVerified, once every definition has a handle.
    const model::ComponentDefinition made =
        builder.AddComponentDefinition(definition->name()->str(), ContentCounts(*definition->entities()));
    handles.definitions.push_back(made);
    builder.SetDefinitionFacingCamera(made, definition->facing_camera());
    if (definition->plugin_data() == nullptr) continue;
    for (const KeyValue* entry : *definition->plugin_data()) {
      if (auto done = builder.SetDefinitionPluginData(made, entry->key()->str(), entry->value()->str()); !done)
        return std::unexpected(std::move(done.error().message));
    }
  }
  return {};
}

// The scenes with their saved layer and section states, which name the layers and section planes built before.
std::vector<model::Scene> ReadScenes(const Project& project, const ProjectHandles& handles) {
  std::vector<model::Scene> scenes;
  if (project.scenes() == nullptr) return scenes;
  scenes.reserve(project.scenes()->size());
  for (const Scene* stored : *project.scenes()) {
    model::Scene& scene = scenes.emplace_back(ReadScene(*stored));
    // An empty list and no list mean different things. With saves_layers set and no stored
    // indices, the scene holds an empty list: it saves that no layer is hidden. Without the flag
    // the field stays unset.
    if (stored->saves_layers()) {
      scene.hidden_layers.emplace();
      if (stored->hidden_layers() != nullptr) {
        for (const int32_t layer : *stored->hidden_layers())
          scene.hidden_layers->push_back(handles.layers[static_cast<size_t>(layer)].GetId());
      }
    }
    if (const SceneSections* sections = stored->sections(); sections != nullptr) {
      model::SceneSections& state = scene.sections.emplace();
      state.show_section_planes = sections->show_section_planes();
      state.show_section_cuts = sections->show_section_cuts();
      state.show_section_fill = sections->show_section_fill();
      if (sections->section_planes() != nullptr) {
        // These are project-wide plane numbers, so the handles are complete only after the root
        // context has been built.
        for (const uint32_t plane : *sections->section_planes())
          state.active_planes.push_back(handles.section_planes[plane].GetId());
      }
    }
  }
  return scenes;
}

// Validates first, then fills the builder in dependency order: settings, materials and layers,
// empty definitions, their contents, the root, and finally the scenes. Each failure returns a
// message and drops the partly filled builder.
Decoded DecodeVerified(const Project& project, ElementChecks checked, const std::function<void()>& done_reading) {
  KeptLoopPlaces loop_places;
  if (auto valid = ValidateProject(project, checked, &loop_places); !valid)
    return std::unexpected(std::move(valid.error()));
  detail::MarkStage("validate file");

  // Read into a value of its own now, because the file's tables may be gone by the time the result
  // is put together.
  std::optional<camera::Camera> camera;
  if (project.camera() != nullptr) camera = ReadCamera(*project.camera());
  model::ModelBuilder builder(project.length_unit(), project.definitions()->size(), project.materials()->size(), 0,
                              ContentCounts(*project.root_entities()));
  ProjectHandles handles;
  if (auto done = AddSettings(builder, project, handles); !done) return std::unexpected(std::move(done.error()));
  if (auto done = AddDefinitions(builder, project, handles); !done) return std::unexpected(std::move(done.error()));

  // Every definition exists before any contents, so a container may place any of them. Definitions first and the
  // root last numbers the section planes project-wide.
  handles.section_planes.reserve(CountSectionPlanes(project));
  // Places are matched by the address of the entities table, so they fit only the very buffer that
  // was validated. A null result means none were kept for that context. The pointer leads into
  // loop_places, which must not change until the root is built.
  const auto places_of = [&](const Entities& entities) -> const LoopPlaces* {
    const auto found = std::ranges::find(loop_places, &entities, &LoopPlaces::entities);
    return found == loop_places.end() ? nullptr : &*found;
  };
  for (uint32_t i = 0; i < handles.definitions.size(); ++i) {
    const Entities& entities = *project.definitions()->Get(i)->entities();
    BuildModelFromProject(builder, handles.definitions[i].GetEntities(), entities, handles, places_of(entities));
  }
  BuildModelFromProject(builder, builder.RootEntities(), *project.root_entities(), handles,
                        places_of(*project.root_entities()));
  // Frees the kept places, which nothing reads after the last context, before the remaining work
  // needs memory.
  loop_places = {};
  // ValidateProject has checked every reference and position the bulk steps placed.
  detail::BulkContextBuild::TrustCheckedGeometry(builder);
  detail::MarkStage("build records");

  // The last step that reads the project's tables. It needs the layer and section plane handles
  // gathered above.
  if (auto done = builder.SetScenes(ReadScenes(project, handles)); !done)
    return std::unexpected(std::move(done.error().message));
  // From here on the caller may release the file's bytes, so neither `project` nor anything
  // pointing into it may be used below. Build() works from what the builder holds. On an earlier
  // failure the callback is not called.
  done_reading();
  detail::MarkStage("free file bytes");
  std::expected<model::Model, model::ModelError> built = builder.Build();
  if (!built) return std::unexpected("Invalid project geometry: " + built.error().message);
  return DecodedProject{std::move(*built), camera};
}

}  // namespace

Decoded DecodeProject(std::span<const uint8_t> bytes) {
  return DecodeProject(bytes, [] {});
}

Decoded DecodeProject(std::span<const uint8_t> bytes, const std::function<void()>& done_reading) {
  // The order of the tests counts: the size limits must hold before the prefix is read.
  if (bytes.size() < kMinFileSize || bytes.size() > kMaxFileSize || !HasExactSizePrefix(bytes))
    return std::unexpected("Invalid project size; the file may be truncated");
  // The buffer's numbers are read in place and need their natural alignment; a copy provides it when the
  // caller's bytes lack it.
  std::vector<uint8_t> aligned;
  // The copy has to outlive decoding, since the verified project points into `bytes`; that is why
  // `aligned` is declared outside this block. The verifier must run after the switch, or its
  // pointers would lead into the unaligned original.
  if (reinterpret_cast<uintptr_t>(bytes.data()) % 8 != 0) {
    aligned.assign(bytes.begin(), bytes.end());
    bytes = aligned;
  }
  const VerifiedProject verified = VerifyProjectFileCheckingElements(bytes, true);
  // A null project is the verifier's only sign of failure used here. Whether edges and loops
  // passed is handed on separately, so that validation knows which element checks are already
  // done.
  if (verified.project == nullptr) return std::unexpected("Invalid QRVL project structure or identifier");
  detail::MarkStage("verify structure");
  return DecodeVerified(*verified.project,
                        verified.edges_and_loops_passed ? ElementChecks::kEdgesAndLoopsPassed : ElementChecks::kNone,
                        done_reading);
}

}  // namespace model::project
