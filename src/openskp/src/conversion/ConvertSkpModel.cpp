// The assembled document built into a new model.
#include "conversion/detail/ConvertSkpModel.h"

#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>
#include <unordered_map>

#include "assembly/detail/Assembly.h"
#include "conversion/detail/AttributesJson.h"
#include "conversion/detail/DefinitionNesting.h"
#include "conversion/detail/GeometryBuild.h"
#include "conversion/detail/MissingRecords.h"
#include "conversion/detail/PageCameras.h"
#include "conversion/detail/RootOffset.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/ReleaseLater.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/text/AsciiCase.h"
#include "foundation/text/Utf8.h"
#include "interchange/ImportOffset.h"
#include "model/StopCheck.h"
#include "openskp/ImportSkpFile.h"
#include "openskp/ParseError.h"
#include "openskp/ReadSkpFile.h"

namespace openskp {
namespace {

// The model holds no texture image larger than this.
constexpr uint64_t kMaxTextureBytes = uint64_t{32} << 20;
constexpr int32_t kFirstModernVersion = 21;

model::ContextCapacity CapacityOf(const SkpDefinition& definition) {
  model::ContextCapacity capacity{.vertices = definition.vertices.size(),
                                  .edges = definition.edges.size(),
                                  .faces = definition.faces.size(),
                                  .instances = definition.instances.size()};
  for (const auto& [id, face] : definition.faces) {
    capacity.loops += face.loops.size();
    for (const auto& loop : face.loops) capacity.edge_uses += loop.size();
  }
  return capacity;
}

double RepeatSize(double inches) {
  return std::isfinite(inches) && inches > 0.0 ? inches * kMetresPerInch : kMetresPerInch;
}

// A conversion error with the place it sits in: "in component 'Window': the back of a face uses a material the file
// doesn't hold (face back references missing material 6)".
ImportError InPlace(ImportError error, std::string_view place) {
  error.message = fmt::format("{}: {}", place, error.message);
  return error;
}

// Definitions whose geometry is planned side by side before the builder takes it.
constexpr size_t kPlanBatch = 64;

// Where a definition's contents sit, for an error: "the model's top level", "component 'Window'".
std::string PlaceOf(const SkpDefinition& definition, bool root) {
  if (root) return "the model's top level";
  return fmt::format("{} '{}'", definition.is_group ? "group" : "component", RepairUtf8(definition.name));
}

std::string Count(uint64_t n) {
  return std::to_string(n);
}

// The root's capacity and then each definition's in the document's order: each walks all its faces' loops, so they
// are counted side by side.
std::vector<model::ContextCapacity> CapacitiesOf(const SkpDocument& document) {
  std::vector<const SkpDefinition*> sources{&document.root};
  for (const auto& [id, definition] : document.definitions) sources.push_back(&definition);
  std::vector<model::ContextCapacity> capacities(sources.size());
  parallel::ParallelFor(sources.size(), 1, [&](size_t first, size_t last) {
    for (size_t i = first; i < last && !model::StopRequested(); ++i) capacities[i] = CapacityOf(*sources[i]);
  });
  return capacities;
}

// The records a definition's contents will make, for reserving the builder's tables.
uint64_t EstimateSkpRecordCount(const SkpDefinition& definition, const model::ContextCapacity& capacity) {
  return capacity.vertices + capacity.edges + capacity.faces + capacity.loops + capacity.edge_uses +
         capacity.instances + definition.texts.size() + definition.dimensions.size();
}

// A refusal of the built model that names a record by its number gets the element's kind and place beside it: "a
// vertex in component 'Chair' is damaged (entity 12 has a non-finite position)".
ImportError InUsersWords(const model::ModelError& error, const std::vector<SkpBuiltRange>& ranges,
                         const std::vector<std::pair<const SkpDefinition*, model::Entities>>& sources) {
  ImportError refusal = ToImportError(error);
  if (error.entity_ids.empty() || error.context_ids.empty() || error.message.find("entity ") == std::string::npos) {
    return refusal;
  }
  const uint64_t entity = error.entity_ids.front(), in = error.context_ids.front();
  std::string_view kind = "an element";
  for (const SkpBuiltRange& range : ranges) {
    if (range.context != in) continue;
    if (entity >= range.first_vertex && entity - range.first_vertex < range.vertices) kind = "a vertex";
    if (entity >= range.first_edge && entity - range.first_edge < range.edges) kind = "an edge";
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].second.GetContext() != in) continue;
    refusal.message = fmt::format("{} {} {} is damaged ({})", kind, i == 0 ? "at" : "in",
                                  PlaceOf(*sources[i].first, i == 0), error.message);
  }
  return refusal;
}

}  // namespace

ImportError MakeImportError(int32_t kind, std::string message) {
  return {kind, std::move(message)};
}

uint32_t SkpLengthUnit(const std::optional<std::string>& units) {
  if (!units) return 0;
  const std::string text = AsciiLower(*units);
  const auto holds = [&](size_t least, std::string_view word) {
    return text.size() >= least && text.find(word) != std::string::npos;
  };
  if (holds(10, "millimeter")) return 2;
  if (holds(10, "centimeter")) return 3;
  if (holds(5, "meter")) return 4;
  if (holds(4, "feet") || holds(4, "foot")) return 1;
  if (holds(4, "yard")) return 5;
  return 0;
}

bool IsLegacySkpVersion(std::string_view version) {
  if (!version.starts_with('{')) return false;
  const size_t dot = version.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view number = version.substr(1, dot - 1);
  int32_t major = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), major);
  if (error != std::errc() || end != number.data() + number.size()) return false;
  return major < kFirstModernVersion;
}

SkpMaterialValues ConvertSkpMaterial(const SkpMaterial& material) {
  const double opacity = std::clamp(material.opacity, 0.0, 1.0);
  SkpMaterialValues values{.color = {material.color.red / 255.0f, material.color.green / 255.0f,
                                     material.color.blue / 255.0f,
                                     static_cast<float>(material.color.alpha * opacity / 255.0)}};
  if (!std::isfinite(material.opacity)) values.color.alpha = material.color.alpha / 255.0f;
  if (material.texture && material.texture->data && !material.texture->data->empty()) {
    if (material.texture->data->size() > kMaxTextureBytes) {
      values.texture_too_large = true;
      return values;
    }
    values.texture = model::ImageTexture{.image = *material.texture->data,
                                         .width = RepeatSize(material.texture->x_scale),
                                         .height = RepeatSize(material.texture->y_scale)};
    if (!material.colorized) values.color.red = values.color.green = values.color.blue = 1.0f;
  }
  return values;
}

std::expected<ImportedModel, ImportError> ConvertSkpModel(const SkpDocument& document) {
  std::unordered_map<std::string, const SkpDefinition*> definitions_by_guid;
  const std::vector<model::ContextCapacity> capacities = CapacitiesOf(document);
  uint64_t estimate = EstimateSkpRecordCount(document.root, capacities[0]);
  size_t index = 1;
  for (const auto& [id, definition] : document.definitions) {
    definitions_by_guid[definition.guid] = &definition;
    estimate += EstimateSkpRecordCount(definition, capacities[index++]);
  }
  if (auto error = CheckSkpNesting(document, definitions_by_guid)) return std::unexpected(std::move(*error));
  if (auto error = CheckSkpExpansion(document, definitions_by_guid)) return std::unexpected(std::move(*error));
  model::ModelBuilder builder(SkpLengthUnit(document.units), document.definitions.size(), document.materials.size(),
                              estimate, capacities[0]);
  if (auto json = SkpAttributesToJson(document.model_attributes)) {
    if (auto stored = builder.SetPluginData(kSkpPluginId, std::move(*json)); !stored) {
      return std::unexpected(ToImportError(stored.error()));
    }
  }
  SkpScenes scenes = MakeSkpScenes(document.scenes);

  std::unordered_map<int64_t, model::Material> materials;
  uint64_t textures_left_out = 0;
  for (const SkpMaterial& material : document.materials) {
    SkpMaterialValues values = ConvertSkpMaterial(material);
    if (values.texture_too_large) ++textures_left_out;
    const model::Material added =
        builder.AddMaterial(RepairUtf8(material.name), values.color, std::move(values.texture));
    if (material.id) materials.try_emplace(*material.id, added);
  }

  std::unordered_map<std::string, model::Layer> layers;
  for (const SkpLayer& layer : document.layers) {
    if (layer.name.empty() || layer.name == "Layer0" || layers.contains(layer.name)) continue;
    const model::Color color{layer.color.red / 255.0f, layer.color.green / 255.0f, layer.color.blue / 255.0f, 1.0f};
    layers.emplace(layer.name, builder.AddLayer(RepairUtf8(layer.name), color, !layer.hidden));
  }

  std::map<int64_t, model::ComponentDefinition> built;
  index = 1;
  for (const auto& [id, definition] : document.definitions) {
    const model::ComponentDefinition added = builder.AddComponentDefinition(
        definition.is_group ? std::string() : RepairUtf8(definition.name), capacities[index++]);
    builder.SetDefinitionFacingCamera(added, definition.faces_camera);
    built.emplace(id, added);
  }

  uint64_t texts_without_position = 0, dimensions_without_position = 0, short_edges_merged = 0;
  MissingRecords missing{.definitions = document.lost_definitions,
                         .scenes = document.scene_damage,
                         .top_level_items = document.unreadable_item_count};
  SkpBuildContext context{.builder = builder,
                          .materials = materials,
                          .layers = {layers, builder},
                          .document = document,
                          .definitions_by_guid = definitions_by_guid,
                          .built_definitions = built,
                          .texts_without_position = texts_without_position,
                          .dimensions_without_position = dimensions_without_position,
                          .short_edges_merged = short_edges_merged,
                          .legacy_format = IsLegacySkpVersion(document.version)};
  // The definitions' geometry is worked out on the workers, a batch side by side, and the builder takes each batch
  // in order while the next one is worked out; a batch at a time, the plans take little memory beside the document
  // and the model. A batch planned beside the builder knows the layers made before it: a face on a layer made
  // meanwhile finds it as it is built.
  std::vector<std::pair<const SkpDefinition*, model::Entities>> sources{{&document.root, builder.RootEntities()}};
  for (const auto& [id, definition] : document.definitions)
    sources.emplace_back(&definition, built.at(id).GetEntities());
  const auto plan_batch = [&](size_t batch, const std::unordered_map<std::string, model::Layer>& known,
                              std::vector<SkpGeometryPlan>& planned) {
    planned.resize(std::min(kPlanBatch, sources.size() - batch));
    parallel::ParallelFor(planned.size(), 1, [&](size_t first, size_t last) {
      for (size_t i = first; i < last && !model::StopRequested(); ++i) {
        planned[i] = PlanSkpGeometry(*sources[batch + i].first, materials, known);
      }
    });
  };
  parallel::StopToken* const stop = parallel::CurrentStopToken();
  std::vector<SkpGeometryPlan> plans, next_plans;
  plan_batch(0, layers, plans);
  for (size_t batch = 0; batch < sources.size(); batch += kPlanBatch) {
    if (model::StopRequested()) return std::unexpected(ToImportError(model::StoppedError()));
    const size_t next = batch + kPlanBatch;
    std::unordered_map<std::string, model::Layer> known;
    std::exception_ptr failure;
    // Joined before what it reads goes, on every way out.
    std::jthread planner;
    if (next < sources.size()) {
      known = layers;
      planner = std::jthread([&] {
        const parallel::StopScope scope(stop);
        try {
          plan_batch(next, known, next_plans);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    }
    for (size_t i = 0; i < plans.size(); ++i) {
      if (model::StopRequested()) return std::unexpected(ToImportError(model::StoppedError()));
      const auto& [definition, target] = sources[batch + i];
      const bool root = batch + i == 0;
      LostRecords lost = definition->lost;
      context.lost = &lost;
      if (auto error = BuildSkpGeometry(context, *definition, plans[i], target)) {
        return std::unexpected(InPlace(std::move(*error), (root ? "at " : "in ") + PlaceOf(*definition, root)));
      }
      if (lost.Any()) missing.places.push_back({(root ? "at " : "in ") + PlaceOf(*definition, root), lost});
    }
    if (planner.joinable()) planner.join();
    if (failure) std::rethrow_exception(failure);
    std::swap(plans, next_plans);
  }
  for (size_t i = 0; i < scenes.scenes.size(); ++i) {
    for (const std::string& name : scenes.pages[i]->layer_names) {
      if (const auto layer = layers.find(name); layer != layers.end()) {
        scenes.scenes[i].hidden_layers->push_back(layer->second.GetId());
      }
    }
  }
  if (auto set = builder.SetScenes(std::move(scenes.scenes)); !set) return std::unexpected(ToImportError(set.error()));
  auto normalized = builder.BuildWithNormalizedFaces();
  if (!normalized) return std::unexpected(InUsersWords(normalized.error(), context.built_ranges, sources));
  // A stop that came while the model was put together ends the conversion as one that came earlier does.
  if (model::StopRequested()) return std::unexpected(ToImportError(model::StoppedError()));

  ImportedModel imported{.model = std::move(normalized->model)};
  if (normalized->faces_normalized > 0) {
    imported.warnings.push_back({0, Count(normalized->faces_normalized) +
                                        " face(s) contained overlapping or nested holes; their hole interiors were "
                                        "merged during import."});
  }
  if (scenes.without_camera > 0) {
    imported.warnings.push_back(
        {1, Count(scenes.without_camera) + " scene(s) had no usable camera and were not imported."});
  }
  if (std::optional<std::string> message = MissingRecordsMessage(missing)) {
    imported.warnings.push_back({4, std::move(*message)});
  }
  if (texts_without_position > 0 || dimensions_without_position > 0) {
    imported.warnings.push_back({3, Count(texts_without_position) + " text label(s) and " +
                                        Count(dimensions_without_position) +
                                        " dimension(s) had no position Quarvel could read and were not imported."});
  }
  if (short_edges_merged > 0) {
    imported.warnings.push_back({2, Count(short_edges_merged) +
                                        " edge(s) shorter than the model's smallest distance were merged into a "
                                        "single point."});
  }
  if (textures_left_out > 0) {
    imported.warnings.push_back({5, Count(textures_left_out) + " texture(s) larger than 32 MiB were left out."});
  }
  for (const SkpScene& page : document.scenes) {
    if ((imported.camera = MakeSkpPageCamera(page))) break;
  }
  return imported;
}

namespace {

// The user reads the parser's message; where it stopped goes to the log.
ImportError ParseFailure(const std::string& shown, const SkpParseError& error) {
  return {.kind = 1, .message = fmt::format("failed to parse '{}': {}", shown, error.message), .details = error.what()};
}

// The definitions' millions of small records go side by side on the workers: one by one they held the load up.
void ReleaseDefinitions(SkpDocument& document) {
  std::vector<SkpDefinition*> definitions;
  definitions.reserve(document.definitions.size());
  for (auto& [id, definition] : document.definitions) definitions.push_back(&definition);
  parallel::ParallelFor(definitions.size(), 1, [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) *definitions[i] = SkpDefinition{};
  });
  document.definitions.clear();
}

// Reads the file into a model; as a component to place, with the root moved into the range where it lies beyond.
std::expected<ImportedModel, ImportError> ReadSkpModel(const std::filesystem::path& path, bool as_component) {
  const std::u8string utf8 = path.u8string();
  const std::string shown(utf8.begin(), utf8.end());
  std::vector<uint8_t> bytes;
  try {
    bytes = read_skp_file(path);
  } catch (const SkpParseError& error) {
    return std::unexpected(ParseFailure(shown, error));
  } catch (const std::exception& error) {
    return std::unexpected(MakeImportError(0, fmt::format("failed to read '{}': {}", shown, error.what())));
  }
  try {
    // The parse and the assembly make millions of small records that all go once the model is built. Made on a
    // thread of their own, they come from an allocator arena of their own and leave it whole when they go, instead
    // of staying behind as holes among the model's records, where every later reading of the heap's statistics
    // (the script engine reads them between steps) would walk each one.
    std::optional<SkpDocument> document;
    std::exception_ptr failure;
    parallel::StopToken* const stop = parallel::CurrentStopToken();
    std::thread([&] {
      // The run's stop reaches the parse's own thread and the workers it starts.
      const parallel::StopScope scope(stop);
      try {
        document.emplace(load_skp_document(std::move(bytes), {}));
      } catch (...) {
        failure = std::current_exception();
      }
    }).join();
    if (failure) std::rethrow_exception(failure);
    // A stopped assembly leaves definitions out; what was read goes on a thread of its own, so that the stop is
    // answered at once.
    if (model::StopRequested()) {
      parallel::ReleaseLater(std::move(*document));
      return std::unexpected(
          MakeImportError(1, fmt::format("failed to open '{}': {}", shown, model::StoppedError().message)));
    }
    std::optional<cgmath::Vector3<double>> offset;
    if (as_component) {
      const cgmath::BBox3<double> box = SkpRootBox(*document);
      offset = interchange::OffsetIntoRange(box);
      if (const std::optional<std::string> too_wide = offset ? std::nullopt : TooWideToMoveMessage(box)) {
        parallel::ReleaseLater(std::move(*document));
        return std::unexpected(MakeImportError(1, fmt::format("failed to open '{}': {}", shown, *too_wide)));
      }
    }
    if (offset) MoveSkpRoot(*document, *offset);
    auto converted = ConvertSkpModel(*document);
    if (!converted) {
      parallel::ReleaseLater(std::move(*document));
      converted.error().message = fmt::format("failed to open '{}': {}", shown, converted.error().message);
      return converted;
    }
    if (offset) converted->warnings.push_back({6, interchange::OffsetMessage(*offset)});
    ReleaseDefinitions(*document);
    document.reset();
    // The document's pages stay with its thread's allocator, which nothing allocates from again: they go back now,
    // before drawing the model takes as many again.
    malloc_trim(0);
    return converted;
  } catch (const SkpParseError& error) {
    return std::unexpected(ParseFailure(shown, error));
  } catch (const std::exception& error) {
    return std::unexpected(MakeImportError(1, fmt::format("failed to parse '{}': {}", shown, error.what())));
  }
}

}  // namespace

std::expected<ImportedModel, ImportError> ImportSkpFile(const std::filesystem::path& path) {
  return ReadSkpModel(path, false);
}

std::expected<ImportedModel, ImportError> ImportSkpAsComponent(const std::filesystem::path& path) {
  return ReadSkpModel(path, true);
}

}  // namespace openskp
