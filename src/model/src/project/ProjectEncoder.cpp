// Encoding a whole model: settings, materials, layers, definitions, scenes, sun and the root contents.
#include "project/detail/ProjectEncoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/detail/MemoryRegions.h"
#include "core/detail/StageScope.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/project/EncodeProject.h"
#include "project/detail/ProjectTableBounds.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {
namespace {

using model::EntityId;
using model::EntityType;
namespace detail = model::detail;

// Room kept beside every size check for the tables written between two checks and the finish.
constexpr uint64_t kTableRoom = 4096;
constexpr uint32_t kFormatVersion = 1;

std::vector<uint8_t> ZeroedBytes(size_t size) {
  std::vector<uint8_t> bytes;
  detail::ResizeMappedInParallel<uint8_t>(bytes, size, 0);
  return bytes;
}

Vec3 ToVec3(const cgmath::Point3<double>& p) {
  return Vec3(p.x, p.y, p.z);
}
Vec3 ToVec3(const cgmath::Vector3<double>& v) {
  return Vec3(v.x, v.y, v.z);
}
// Unqualified Color is the file's struct from this namespace; model::Color is the model's own type
// with the same four channels.
Color ToFileColor(const model::Color& c) {
  return Color(c.red, c.green, c.blue, c.alpha);
}

}  // namespace

// Binary search, so ids_ must be in ascending order. The position found is the file index: with
// ids 4, 9 and 12, looking for 9 gives 1, while looking for 10 stops at 12 and gives nullopt.
std::optional<int32_t> SortedIdIndex::Find(EntityId id) const {
  const auto at = std::ranges::lower_bound(ids_, id);
  if (at == ids_.end() || *at != id) return std::nullopt;
  return static_cast<int32_t>(at - ids_.begin());
}

// For references that must resolve: a missing id throws, and Build turns the exception into its
// error text. `kind` is a plural noun used in the message alone.
int32_t SortedIdIndex::At(EntityId id, std::string_view kind) const {
  if (const std::optional<int32_t> index = Find(id)) return *index;
  throw std::out_of_range(fmt::format("entity {} is not one of the model's {}", id.GetValue(), kind));
}

// Exactly one of the two stores is used for the allocator's lifetime. The vector can be handed out
// by Take; the plain array skips the zero fill and just has its pages mapped ahead of the writing.
// Either way, the pointer holds until the next allocation replaces the store.
uint8_t* FileAllocator::allocate(size_t size) {
  if (as_vector_) {
    vector_ = ZeroedBytes(size);
    return vector_.data();
  }
  unfilled_ = std::make_unique_for_overwrite<uint8_t[]>(size);
  parallel::MapPagesInParallel(unfilled_.get(), size);
  return unfilled_.get();
}

// Growth moves the whole buffer, so raw pointers taken into it before are stale afterwards;
// CheckFillsInPlace looks for exactly that.
uint8_t* FileAllocator::reallocate_downward(uint8_t* old_p, size_t old_size, size_t new_size, size_t in_use_back,
                                            size_t in_use_front) {
  // The old storage goes once its bytes are copied.
  const std::vector<uint8_t> old_vector = std::move(vector_);
  // Both stores are moved into locals because allocate overwrites the members, while old_p must
  // stay readable for the copy. Moving a vector or a unique_ptr keeps the address of its storage.
  const std::unique_ptr<uint8_t[]> old_unfilled = std::move(unfilled_);
  uint8_t* const grown = allocate(new_size);
  // The builder uses its buffer from both ends, so the bytes in use at the back go to the new back
  // and those at the front to the new front.
  memcpy_downward(old_p, old_size, grown, new_size, in_use_back, in_use_front);
  return grown;
}

// Moves `bytes` down to `front` within one allocation, in parallel where that pays. `bytes` must
// start at or above `front`, since the distance is taken as unsigned; source and target may
// overlap.
void MoveToFront(uint8_t* front, std::span<const uint8_t> bytes) {
  const auto shift = static_cast<size_t>(bytes.data() - front);
  const size_t size = bytes.size();
  constexpr size_t kChunk = size_t{1} << 20;
  const size_t chunks = (size + kChunk - 1) / kChunk;
  if (shift == 0) return;
  // One chunk, or none for empty input, has nothing to share out, and leaving here also keeps
  // chunks - 1 below from wrapping at zero. With a shift above half a chunk, the saved tails would
  // hold more than half of most chunks, so one plain move is used.
  if (chunks < 2 || 2 * shift > kChunk) {
    std::memmove(front, bytes.data(), size);
    return;
  }
  // Chunk k moves bytes [k C, (k + 1) C) to the same offsets from `front`, where chunk k + 1 lands on the last
  // `shift` bytes of chunk k's source: those are kept first, and each chunk takes its own from the copy.
  std::vector<uint8_t> tails((chunks - 1) * shift);
  for (size_t k = 0; k + 1 < chunks; ++k) {
    std::memcpy(tails.data() + k * shift, bytes.data() + (k + 1) * kChunk - shift, shift);
  }
  parallel::ParallelFor(size, [&](size_t begin, size_t end) {
    // A chunk belongs to the range that holds its first byte, so rounding up gives each chunk to
    // one thread. A range starting at 1.5 chunks begins with chunk 2; chunk 1 is done by the range
    // that holds its start.
    for (size_t k = (begin + kChunk - 1) / kChunk; k * kChunk < end; ++k) {
      const size_t first = k * kChunk;
      // The last chunk may be shorter, and no other chunk writes over the end of its source, so it
      // needs no saved tail.
      if (k + 1 == chunks) {
        std::memmove(front + first, bytes.data() + first, size - first);
      } else {
        // The bytes read here lie within the chunk's own target range, so no other thread touches
        // them. With a shift of 8, the chunk takes all but its last 8 bytes from the source and
        // those 8 from the tails.
        std::memmove(front + first, bytes.data() + first, kChunk - shift);
        std::memcpy(front + first + kChunk - shift, tails.data() + k * shift, shift);
      }
    }
  });
}

// `bytes` must be a view into vector_, so this works only for an allocator made with as_vector.
// Shrinking a vector does not reallocate, so the file is moved once and then handed over with its
// storage.
std::vector<uint8_t> FileAllocator::Take(std::span<const uint8_t> bytes) {
  MoveToFront(vector_.data(), bytes);
  vector_.resize(bytes.size());
  return std::move(vector_);
}

// The estimate also receives run_layouts_, in which WriteElements later looks up its lists. The
// builder starts at the estimated size, capped just above the file limit, so a huge model does not
// reserve more than a file may hold. It borrows allocator_, which must therefore outlive it. The
// index table gets a slot for each entity record.
ProjectEncoder::ProjectEncoder(const detail::ModelState& state, uint64_t max_file_bytes, bool as_vector)
    : state_(state),
      max_file_bytes_(max_file_bytes),
      estimated_bytes_(EstimatedProjectBytes(state, run_layouts_)),
      allocator_(as_vector),
      builder_(static_cast<size_t>(std::min(estimated_bytes_, max_file_bytes + kTableRoom)), &allocator_),
      context_indices_(state.entities.Count()) {}

// Called before a write with the size of its variable part; kTableRoom covers the small tables
// around it. With a limit of 10000 and 5000 bytes written, 904 more just pass (5000 + 904 + 4096)
// and 905 throw. For a run's own builder only that run's bytes are counted, as WriteElements has
// already checked the windows' total.
void ProjectEncoder::MakeRoomIn(const flatbuffers::FlatBufferBuilder& builder, uint64_t bytes) const {
  if (builder.GetSize() + bytes + kTableRoom > max_file_bytes_) {
    throw std::length_error(
        fmt::format("the model is too large for a project file, which holds at most {} bytes", max_file_bytes_));
  }
}

// Like vectors, strings must be finished before the table that refers to them is started, which is
// why the encoding methods create them first.
flatbuffers::Offset<flatbuffers::String> ProjectEncoder::String(std::string_view text) {
  MakeRoom(text.size());
  return builder_.CreateString(text.data(), text.size());
}

// Gives nullptr for a dead entity and for a live one of another type alike. Most callers skip such
// ids, and every pass that numbers entities must use this same filter for the numbers to match the
// tables.
const detail::EntityRecord* ProjectEncoder::Live(EntityId id, EntityType type) const {
  const detail::EntityRecord* record = state_.entities.FindLive(id);
  return record != nullptr && record->type == type ? record : nullptr;
}

// -1 is written for "no layer". A layer that is set but was not encoded throws, so EncodeLayers
// has to run before anything that carries a layer.
int32_t ProjectEncoder::LayerIndex(const detail::OptionalId& layer) const {
  return layer ? layers_.At(*layer, "layers") : -1;
}

// Follows the same rule as LayerIndex and depends on EncodeMaterials having run.
int32_t ProjectEncoder::MaterialIndex(const detail::OptionalId& material) const {
  return material ? materials_.At(*material, "materials") : -1;
}

// Takes the builder as a parameter because it serves both the encoder's buffer and the builders of
// parallel runs; being const, it leaves the encoder's shared state alone.
ProjectEncoder::KeyValuesOffset ProjectEncoder::KeyValuesInto(flatbuffers::FlatBufferBuilder& builder,
                                                              const detail::PluginDataMap& entries) const {
  // A zero offset makes the table that receives it leave the field out.
  if (entries.empty()) return 0;
  std::vector<flatbuffers::Offset<KeyValue>> tables;
  tables.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    MakeRoomIn(builder, value.size());
    const auto value_offset = builder.CreateString(value.data(), value.size());
    MakeRoomIn(builder, key.size());
    const auto key_offset = builder.CreateString(key.data(), key.size());
    tables.push_back(CreateKeyValue(builder, key_offset, value_offset));
  }
  MakeRoomIn(builder, tables.size() * sizeof(flatbuffers::Offset<KeyValue>));
  return builder.CreateVector(tables.data(), tables.size());
}

ProjectEncoder::KeyValuesOffset ProjectEncoder::EncodeKeyValues(const detail::PluginDataMap& entries) {
  return KeyValuesInto(builder_, entries);
}

// A null pointer counts as an empty map: both give a zero offset.
ProjectEncoder::KeyValuesOffset ProjectEncoder::EncodeKeyValues(const detail::SharedPluginData& entries) {
  return entries ? EncodeKeyValues(*entries) : 0;
}

// The vectors are structs stored inline in the table. CreateCamera copies them during the call, so
// pointers to locals are enough.
flatbuffers::Offset<Camera> ProjectEncoder::WriteCamera(const cgmath::Point3<double>& eye,
                                                        const cgmath::Point3<double>& target,
                                                        const cgmath::Vector3<double>& up, bool perspective,
                                                        double field_of_view) {
  MakeRoom(0);
  const Vec3 eye_value = ToVec3(eye);
  const Vec3 target_value = ToVec3(target);
  const Vec3 up_value = ToVec3(up);
  return CreateCamera(builder_, &eye_value, &target_value, &up_value, perspective, field_of_view);
}

// An id is added to materials_ for each table pushed to material_tables_, in the same order. That
// keeps the index MaterialIndex returns equal to the table's position, so dead materials must be
// skipped for both or for neither.
void ProjectEncoder::EncodeMaterials() {
  for (EntityId id : state_.materials) {
    const detail::EntityRecord* record = Live(id, EntityType::kMaterial);
    if (record == nullptr) continue;
    const auto& material = record->payload.Get<detail::MaterialRecord>();
    materials_.Add(id);
    const auto name = String(material.name);
    flatbuffers::Offset<flatbuffers::Vector<uint8_t>> texture_image = 0;
    if (material.texture) texture_image = Vector(std::span<const uint8_t>(material.texture->image));
    const auto plugin_data = EncodeKeyValues(material.plugin_data);
    std::array<flatbuffers::Offset<flatbuffers::Vector<uint8_t>>, model::kMaterialMapKindCount> maps{};
    // A kind without a map keeps its zero offset and is left out of the file.
    for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
      if (material.maps[kind]) maps[kind] = Vector(std::span<const uint8_t>(material.maps[kind]->image));
    }
    const Color color = ToFileColor(material.color);
    MakeRoom(0);
    // Without a texture, width and height are written as 1.0. The maps are passed one by one, so
    // another map kind would need its own argument here.
    material_tables_.push_back(
        CreateMaterial(builder_, name, &color, texture_image, material.texture ? material.texture->width : 1.0,
                       material.texture ? material.texture->height : 1.0, plugin_data, material.metallic,
                       material.roughness, maps[0], maps[1], maps[2], maps[3]));
  }
}

void ProjectEncoder::EncodeLayers() {
  for (EntityId id : state_.layers) {
    const detail::EntityRecord* record = Live(id, EntityType::kLayer);
    if (record == nullptr) continue;
    const auto& layer = record->payload.Get<detail::LayerRecord>();
    layers_.Add(id);
    const auto name = String(layer.name);
    const Color color = ToFileColor(layer.color);
    // The flag is stored inverted: a visible layer passes false.
    layer_tables_.push_back(CreateLayer(builder_, name, &color, !layer.visible));
  }
}

// Runs before any contents are encoded, because a container may refer to a definition whose table
// comes later, and scenes refer to section planes by number.
void ProjectEncoder::NumberDefinitionsAndSectionPlanes() {
  const auto number_planes = [&](uint64_t context) {
    for (EntityId id : state_.contexts[context].annotations) {
      if (Live(id, EntityType::kSectionPlane) != nullptr) {
        // Planes are numbered across all contexts, the definitions' first and the root's last.
        // With planes counted 2 and 1 in two definitions and 1 in the root, the numbers are 0 and
        // 1, then 2, then 3. An id met twice keeps its first number.
        section_planes_.emplace(id, static_cast<int32_t>(section_planes_.size()));
      }
    }
  };
  for (EntityId id : state_.definitions) {
    const detail::EntityRecord* record = Live(id, EntityType::kComponentDefinition);
    if (record == nullptr) continue;
    definitions_.Add(id);
    number_planes(record->payload.Get<detail::ComponentDefinitionRecord>().context);
  }
  number_planes(0);
}

// Walks the definitions with the same order and filter as NumberDefinitionsAndSectionPlanes, so
// the tables land at the indices already given out. Each definition's contents are complete before
// its own table starts.
void ProjectEncoder::EncodeDefinitions() {
  for (EntityId id : state_.definitions) {
    const detail::EntityRecord* record = Live(id, EntityType::kComponentDefinition);
    if (record == nullptr) continue;
    const auto& definition = record->payload.Get<detail::ComponentDefinitionRecord>();
    const auto name = String(definition.name);
    const auto entities = EncodeEntities(definition.context);
    const auto plugin_data = EncodeKeyValues(definition.plugin_data);
    definition_tables_.push_back(
        CreateComponentDefinition(builder_, name, entities, plugin_data, definition.facing_camera));
  }
}

flatbuffers::Offset<Scene> ProjectEncoder::EncodeScene(const model::Scene& scene) {
  const auto name = String(scene.name);
  const auto camera = WriteCamera(scene.camera.eye, scene.camera.target, scene.camera.up, scene.camera.perspective,
                                  scene.camera.field_of_view);
  // Whether the scene has a hidden-layer set at all goes into a flag of its own, so a scene with
  // an empty set stays distinct from a scene with none even though both leave the vector out.
  flatbuffers::Offset<flatbuffers::Vector<int32_t>> hidden_layers = 0;
  if (scene.hidden_layers) {
    std::vector<int32_t> indices;
    for (EntityId layer : *scene.hidden_layers) {
      // Find rather than At: a scene may still name a layer that is gone, and such a layer is
      // dropped instead of failing the whole file. Section planes below are treated alike.
      if (const std::optional<int32_t> index = layers_.Find(layer)) indices.push_back(*index);
    }
    std::ranges::sort(indices);
    if (!indices.empty()) hidden_layers = Vector(std::span<const int32_t>(indices));
  }
  flatbuffers::Offset<SceneSections> sections = 0;
  if (scene.sections) {
    std::vector<uint32_t> indices;
    for (EntityId plane : scene.sections->active_planes) {
      if (const auto found = section_planes_.find(plane); found != section_planes_.end()) {
        indices.push_back(static_cast<uint32_t>(found->second));
      }
    }
    std::ranges::sort(indices);
    flatbuffers::Offset<flatbuffers::Vector<uint32_t>> planes = 0;
    if (!indices.empty()) planes = Vector(std::span<const uint32_t>(indices));
    sections = CreateSceneSections(builder_, planes, scene.sections->show_section_planes,
                                   scene.sections->show_section_cuts, scene.sections->show_section_fill);
  }
  return CreateScene(builder_, name, camera, scene.hidden_layers.has_value(), hidden_layers, sections);
}

// Needs layers_ and section_planes_ filled, so it comes after both numbering steps.
void ProjectEncoder::EncodeScenes() {
  for (const model::Scene& scene : state_.scenes) scene_tables_.push_back(EncodeScene(scene));
}

flatbuffers::Offset<Sun> ProjectEncoder::EncodeSun() {
  const model::SunSettings& sun = state_.sun;
  const auto location = String(sun.location);
  const auto time_zone = String(sun.time_zone);
  return CreateSun(builder_, sun.shadows, sun.azimuth, sun.elevation, sun.real_sun, sun.latitude, sun.longitude,
                   sun.utc_offset, sun.year, sun.month, sun.day, sun.hour, location, time_zone);
}

// Returns a view into the builder's buffer, valid while the encoder lives and its buffer is left
// alone. When fills are deferred, the root's element tables in that view are still unwritten until
// RunFills has succeeded.
std::expected<std::span<const uint8_t>, std::string> ProjectEncoder::Build(
    const std::optional<camera::Camera>& camera) {
  // The encoder was made with the file's layout: the bounds of every table, from every record.
  detail::MarkStage("lay out the file");
  try {
    EncodeMaterials();
    EncodeLayers();
    NumberDefinitionsAndSectionPlanes();
    EncodeDefinitions();
    const auto root_entities = EncodeEntities(0);
    detail::MarkStage("encode records");
    flatbuffers::Offset<Camera> camera_table = 0;
    if (camera) {
      camera_table =
          WriteCamera(camera->Eye(), camera->Target(), camera->Up(), camera->IsPerspective(), camera->FieldOfView());
    }
    const auto plugin_data = EncodeKeyValues(state_.document_data);
    EncodeScenes();
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Scene>>> scenes = 0;
    // Scenes and layers are left out when there are none, while materials and definitions are
    // written even when empty.
    if (!scene_tables_.empty()) scenes = Vector(std::span<const flatbuffers::Offset<Scene>>(scene_tables_));
    const model::SceneTransition& transition = state_.scene_transition;
    // Any mode other than 1 is written as 0.
    const auto transition_table = CreateSceneTransition(builder_, transition.mode == 1 ? 1 : 0, transition.glide_time,
                                                        transition.second_duration);
    const auto sun = EncodeSun();
    const auto materials = Vector(std::span<const flatbuffers::Offset<Material>>(material_tables_));
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Layer>>> layers = 0;
    if (!layer_tables_.empty()) layers = Vector(std::span<const flatbuffers::Offset<Layer>>(layer_tables_));
    const auto definitions = Vector(std::span<const flatbuffers::Offset<ComponentDefinition>>(definition_tables_));
    const units::UnitSettings& units = state_.units;
    MakeRoom(0);
    const auto project =
        CreateProject(builder_, kFormatVersion, units.lengthUnit, units.decimals, units.showSuffix, materials,
                      definitions, root_entities, camera_table, plugin_data, scenes, layers, transition_table, sun);
    // The size prefix stands before the root offset, and CheckFile reads the buffer with the
    // matching size-prefixed accessor.
    FinishSizePrefixedProjectBuffer(builder_, project);
  } catch (const RunWindowOutgrown&) {
    // The flag sets a window that was too small apart from a failure caused by the model.
    outgrown_ = true;
    return std::unexpected(std::string("Could not encode project: a table outgrew the room laid out for it"));
  } catch (const std::exception& error) {
    // A fill left for later would have failed before this step.
    if (std::expected<void, std::string> filled = RunFills(nullptr); !filled) {
      return std::unexpected(std::move(filled.error()));
    }
    return std::unexpected(std::string("Could not encode project: ") + error.what());
  }
  const std::span<const uint8_t> file(builder_.GetBufferPointer(), builder_.GetSize());
  // The checks on the way compare an estimate that includes spare room; this one compares the
  // finished size, and a file of exactly the limit passes.
  if (file.size() > max_file_bytes_) {
    return std::unexpected(
        fmt::format("Could not encode project: the model is too large for a project file, which holds at most {} bytes",
                    max_file_bytes_));
  }
  detail::MarkStage("encode the rest");
  return file;
}

// Pending fills hold raw pointers into the buffer. A buffer end that differs from the one noted
// when they were queued means the buffer has moved, and running them would write to old storage.
void ProjectEncoder::CheckFillsInPlace() const {
  if (!pending_fills_.empty() && BufferEnd() != fills_end_) throw RunWindowOutgrown();
}

// Runs the remaining fills in queue order, with nobody to tell. A short window cannot be repaired
// at this point, because later data already lies below it, so it ends the encoding.
void ProjectEncoder::DrainFills() {
  CheckFillsInPlace();
  // Counted as run before running, so that a failure is not run again.
  while (filled_ < pending_fills_.size()) {
    if (!pending_fills_[filled_++].fill(nullptr, nullptr)) throw RunWindowOutgrown();
  }
}

// The offset in the file from which all bytes are final. The builder grows downward and fills run
// in queue order, so whatever lies above the next pending fill is done. With the front at address
// 1000 and that fill's upper end at 5000, the answer is 4000; with none pending it is 0.
size_t ProjectEncoder::FinalFrom() const {
  if (filled_ == pending_fills_.size()) return 0;
  return static_cast<size_t>(pending_fills_[filled_].high - builder_.GetCurrentBufferPointer());
}

// `finalized` gets offsets from the front of the file. During a fill it is called by the threads
// that write the runs, possibly at the same time and not in falling order, so it has to cope with
// both.
std::expected<void, std::string> ProjectEncoder::RunFills(const std::function<void(size_t final_from)>& finalized,
                                                          const TablesFinal& tables_final) {
  // A model refused before its first table has no buffer to point into.
  if (filled_ == pending_fills_.size()) return {};
  try {
    CheckFillsInPlace();
    const uint8_t* const front = builder_.GetCurrentBufferPointer();
    std::function<void(const uint8_t*)> partly;
    if (finalized) {
      partly = [&](const uint8_t* written_from) { finalized(static_cast<size_t>(written_from - front)); };
    }
    for (; filled_ < pending_fills_.size();) {
      if (!pending_fills_[filled_].fill(partly, tables_final ? &tables_final : nullptr)) throw RunWindowOutgrown();
      // Counted before the call below, since FinalFrom looks at the next fill still pending.
      ++filled_;
      if (finalized) finalized(FinalFrom());
    }
  } catch (const RunWindowOutgrown&) {
    outgrown_ = true;
    return std::unexpected(std::string("Could not encode project: a table outgrew the room laid out for it"));
  } catch (const std::exception& error) {
    return std::unexpected(std::string("Could not encode project: ") + error.what());
  }
  return {};
}

// Expects a finished file that starts at its size prefix, with all fills done, because the
// accessor follows the offsets stored in it.
std::expected<void, std::string> ProjectEncoder::CheckFile(std::span<const uint8_t> file) {
  return ValidateProject(*GetSizePrefixedProject(file.data()));
}

// Runs no pending fills itself, so it depends on deferring being off. An encoder serves one call:
// its table lists and id indices are not reset, and Take gives the storage away.
std::expected<std::vector<uint8_t>, std::string> ProjectEncoder::Encode(const std::optional<camera::Camera>& camera) {
  const std::expected<std::span<const uint8_t>, std::string> file = Build(camera);
  if (!file) return std::unexpected(file.error());
  if (std::expected<void, std::string> valid = CheckFile(*file); !valid)
    return std::unexpected(std::move(valid.error()));
  detail::MarkStage("validate file");
  std::vector<uint8_t> bytes = allocator_.Take(*file);
  detail::MarkStage("move to front");
  return bytes;
}

// The limit is a parameter so that callers can set one other than EncodeProject's. The encoder
// reads the model's state by reference, and the model has to stay unchanged during the call.
std::expected<std::vector<uint8_t>, std::string> EncodeProjectWithLimit(const model::Model& model,
                                                                        const std::optional<camera::Camera>& camera,
                                                                        uint64_t max_file_bytes) {
  if (model.GetState() == nullptr) return std::unexpected(std::string("Could not encode project: model is not valid"));
  return ProjectEncoder(*model.GetState(), max_file_bytes).Encode(camera);
}

std::expected<std::vector<uint8_t>, std::string> EncodeProject(const model::Model& model,
                                                               const std::optional<camera::Camera>& camera) {
  return EncodeProjectWithLimit(model, camera, kMaxProjectFileBytes);
}

}  // namespace model::project
