// The walk of an older file and the transfer of what the successful trial read into the parsed document.
#include "legacy/detail/WalkLegacyArchive.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "assembly/detail/Assembly.h"
#include "container/detail/Header.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StopToken.h"
#include "legacy/detail/Archive.h"
#include "legacy/detail/LegacyAssembly.h"
#include "legacy/detail/LegacyPages.h"
#include "legacy/detail/LegacyPrologue.h"
#include "openskp/ParseError.h"
#include "records/detail/AttributeText.h"

namespace openskp {
namespace {

// Reads an older file from its header to its scenes and copies the result into a RawParsed. The
// slot base is found by trial, and the winning trial supplies both the records and the slot table
// through which they refer to each other. Materials and layers are transferred first, then
// definitions, which may be resolved and assembled against them in parallel, then the root
// geometry and the scenes. The trial owns the records, so it has to outlive the transfers.
// Standard exceptions leave as SkpParseError.
constexpr std::string_view kLayer0Name = "Layer0";
constexpr Rgb8 kLayer0Color{136, 136, 136};

// The record's own bytes win; otherwise the image reference is followed one step. An empty slot,
// or one without an object, gives no bytes, and the texture is then kept without data.
std::optional<std::vector<uint8_t>> TextureBytes(const V& record, const SlotTable& slots) {
  if (record.detail().has_image_bytes) return record.detail().image_bytes;
  const SlotEntry* found = slots.find(record.detail().image_ref);
  if (!found || !found->object) return std::nullopt;
  return found->object->detail().image_bytes;
}

std::shared_ptr<RawMaterial> MakeMaterial(const V& record, const SlotTable& slots) {
  const VDetail& detail = record.detail();
  auto material = std::make_shared<RawMaterial>();
  material->name = detail.name;
  material->red = static_cast<int32_t>(detail.color.red);
  material->green = static_cast<int32_t>(detail.color.green);
  material->blue = static_cast<int32_t>(detail.color.blue);
  material->alpha = static_cast<int32_t>(detail.color.alpha);
  // A transparency of 0.25 gives 0.75, and 1.5 is held at 0.
  material->opacity = std::clamp(1.0 - detail.transparency, 0.0, 1.0);
  // NaN passes through clamp unchanged, since its comparisons are false, so it is replaced here by
  // full opacity.
  if (std::isnan(material->opacity)) material->opacity = 1.0;
  material->colorized = detail.texture_flag;
  material->colorize_type = detail.texture_flag2;
  material->id = static_cast<int64_t>(record.persistent_id);
  // Without a reference or bytes of its own the material is plain, even if a texture name or size
  // was read.
  if (detail.image_ref == 0 && !detail.has_image_bytes) return material;
  RawTexture texture{.file_name = detail.texture_name,
                     .x_scale = detail.texture_size[0],
                     .y_scale = detail.texture_size[1],
                     .data = TextureBytes(record, slots)};
  if (texture.file_name.empty()) {
    // 0x89 is the first byte of the PNG signature. A nameless texture of the material "Brick"
    // becomes "Brick.png", or "Brick.jpg" for other data or none.
    const bool png = texture.data && texture.data->size() >= 4 && texture.data->front() == 0x89;
    texture.file_name = detail.name + (png ? ".png" : ".jpg");
  }
  material->texture = std::move(texture);
  return material;
}

// A later material of an earlier one's name is filed under a key of its own, so each slot keeps its own material.
std::string MaterialKey(const RawParsed& result, const std::string& name, uint64_t slot) {
  // A second "Wood" in slot 57 is filed under "Wood", the separator byte and "57". Only the key
  // changes; the material's own name stays "Wood".
  if (!result.materials_by_name.contains(name)) return name;
  return fmt::format("{}\x1f{}", name, slot);
}

void TransferMaterials(const LegacyPrologue& prologue, const SlotTable& slots, RawParsed& result) {
  for (const ArchiveObject& element : prologue.materials) {
    if (!element.object) continue;
    std::shared_ptr<RawMaterial> material = MakeMaterial(*element.object, slots);
    // Made before the move below, which empties the pointer the name is read through. The slot is
    // then mapped to this key, not to the bare name, so lookups by slot find the right one of two
    // namesakes.
    const std::string key = MaterialKey(result, material->name, element.slot);
    result.materials_by_name[key] = std::move(material);
    result.material_names[static_cast<int64_t>(element.slot)] = key;
  }
}

// Results are keyed by name, so layers that share one merge: the later colour, visibility and
// attributes replace the earlier, while each slot still maps to the name and the nonzero ids
// gather in a set.
void TransferLayers(const LegacyPrologue& prologue, const SlotTable& slots, RawParsed& result) {
  for (const auto& [slot, record] : prologue.layers) {
    const std::string& name = record->detail().name;
    result.layer_ids[name] = static_cast<int64_t>(record->persistent_id);
    if (record->persistent_id != 0) result.layer_id_sets[name].insert(static_cast<int64_t>(record->persistent_id));
    result.layers[static_cast<int64_t>(slot)] = name;
    // layer_colors serves as the record of names already seen, so this test must come before the
    // colour is stored; otherwise no layer would enter the order.
    if (!result.layer_colors.contains(name)) result.layer_order.push_back(name);
    result.layer_colors[name] = {static_cast<uint8_t>(record->detail().color.red),
                                 static_cast<uint8_t>(record->detail().color.green),
                                 static_cast<uint8_t>(record->detail().color.blue)};
    result.layer_hidden[name] = record->element_flag2 != 0;
    AttributeDictionaries dictionaries = collect_attribute_dictionaries(record->attributes_ref, slots);
    // The text is made first because the next statement moves the dictionaries away.
    if (!dictionaries.empty()) result.layer_attributes[name] = attribute_dictionaries_to_text(dictionaries);
    result.layer_typed_attributes[name] = std::move(dictionaries);
  }
  // A file without a layer of this name gets one at the end of the order, in the default grey. The
  // visibility below is only filled in if missing, so a value read from the file stands.
  if (!result.layer_colors.contains(std::string(kLayer0Name))) {
    result.layer_order.emplace_back(kLayer0Name);
    result.layer_colors[std::string(kLayer0Name)] = kLayer0Color;
  }
  result.layer_hidden.try_emplace(std::string(kLayer0Name), false);
}

// Assembled, each definition is also resolved and assembled while its tables are still in the worker's cache; what
// each logs is passed on in their order.
void TransferDefinitions(const SlotTable& slots, const ParseOptions& options, bool assembled, RawParsed& result) {
  std::set<uint64_t> image_definitions;
  std::set<uint64_t> group_definitions;
  std::vector<std::pair<uint64_t, const V*>> definition_records;
  // This pass must finish before the definitions are built: whether one belongs to a group or an
  // image is known only from the objects that point to it, which may come in later slots.
  slots.for_each([&](uint64_t slot, const SlotEntry& entry) {
    if (entry.is_class || !entry.object) return;
    if (entry.class_name == "CImage") image_definitions.insert(entry.object->detail().definition);
    // Groups and component instances share one body; only the class tells a group's definition apart.
    if (entry.class_name == "CGroup") group_definitions.insert(entry.object->detail().definition);
    if (entry.class_name == "CComponentDefinition") definition_records.emplace_back(slot, entry.object);
  });
  // Each definition reads the shared records and fills only its own contents, so they assemble side by side.
  std::vector<RawDefinition> definitions(definition_records.size());
  std::vector<SkpDefinition> assembled_definitions(assembled ? definitions.size() : 0);
  std::vector<AssemblyLog> logs(assembled_definitions.size());
  parallel::ParallelFor(definitions.size(), 1, [&](size_t first, size_t last) {
    // After a stop the remaining elements stay empty, so the vectors are complete only if no stop
    // was asked for.
    for (size_t i = first; i < last; ++i) {
      // The caller asks the stop again once the walk is over and drops what it read.
      if (assembled && parallel::StopRequested()) return;
      const auto [slot, record] = definition_records[i];
      RawDefinition& definition = definitions[i];
      definition = {.guid = record->detail().guid,
                    .name = record->detail().name,
                    .is_group = group_definitions.contains(slot),
                    .attributes = collect_attribute_dictionaries(record->attributes_ref, slots),
                    .id = static_cast<int64_t>(slot),
                    .text_5503 = record->detail().definition_text1,
                    .text_5504 = record->detail().definition_text2};
      definition.kind_is_2 = image_definitions.contains(slot);
      assemble_legacy_geometry(definition.contents, record->detail().entities, slots);
      if (!assembled) continue;
      const int64_t id = definition.id;
      // All workers are handed the same result, so nothing may write to it during the loop.
      // Finished definitions and their logs wait in their own elements.
      assembled_definitions[i] = resolve_and_assemble_definition(result, std::move(definition), id, logs[i]);
    }
  });
  if (assembled) {
    // Back on the calling thread, logs and definitions are passed on in slot-table order,
    // whichever worker finished first.
    for (size_t i = 0; i < assembled_definitions.size(); ++i) {
      for (const auto& [level, text] : logs[i]) options.log(level, text);
      const int64_t id = assembled_definitions[i].record_id;
      result.assembled_definitions.insert_or_assign(id, std::move(assembled_definitions[i]));
    }
    return;
  }
  // Without assembly the raw definitions are kept, filed by slot number.
  for (RawDefinition& definition : definitions) result.definitions[definition.id] = std::move(definition);
}

RawParsed Walk(ByteSpan bytes, const ParseOptions& options, bool assembled) {
  options.log(LogLevel::Info, fmt::format("Parsing legacy archive container ({} bytes)", bytes.size()));
  RawParsed result;
  result.version = read_version_text(bytes);
  const int32_t major_version = legacy_major_version(bytes);
  const LegacyAnchor anchor = find_legacy_anchor(bytes, major_version);
  const std::vector<uint64_t> candidates = slot_base_candidates(bytes, anchor, major_version);
  // The budget grows with the file, but a small file still gets the minimum.
  const uint64_t budget = std::max(kTrialBudgetFactor * bytes.size(), kMinTrialBudget);
  LegacyTrial trial = try_slot_bases(bytes, anchor, major_version, candidates, budget);
  // A reference into trial, not a copy: the prologue's lists and the slot entries point to records
  // this archive owns.
  Archive& archive = trial.archive;
  // Materials and layers go first because each assembled definition is resolved against result.
  TransferMaterials(trial.prologue, archive.slots, result);
  TransferLayers(trial.prologue, archive.slots, result);
  TransferDefinitions(archive.slots, options, assembled, result);
  assemble_legacy_geometry(result.root.contents, trial.prologue.roots, archive.slots);
  // The search begins where the winning trial's cursor stopped. It may add dropped layer
  // references to missing_count, so the count is copied only afterwards.
  result.pages = read_legacy_scenes(bytes, archive.cursor.pos, major_version, archive);
  result.unreadable_item_count = archive.missing_count;
  // Only one of the two maps is filled, depending on assembled, so the sum is the number of
  // definitions either way.
  const size_t count = result.definitions.size() + result.assembled_definitions.size();
  options.report_progress(ParseStage::legacy_defs, count, count);
  options.log(LogLevel::Info, fmt::format("Parse complete: {} defs", count));
  return result;
}

// A class of the older format in words: "CComponentDefinition" is "component definition".
std::string ObjectKind(std::string_view class_name) {
  // The leading C goes only if a capital follows it, so a name such as "Curve" stays whole. The
  // casts to unsigned char matter because isupper and tolower are undefined for negative values.
  if (class_name.size() > 1 && class_name[0] == 'C' && std::isupper(static_cast<unsigned char>(class_name[1]))) {
    class_name.remove_prefix(1);
  }
  std::string words;
  for (const char c : class_name) {
    const auto byte = static_cast<unsigned char>(c);
    // Each capital after the first starts a word, so "CSkpStyle" becomes "skp style" and adjacent
    // capitals are split apart.
    if (std::isupper(byte) && !words.empty()) words += ' ';
    words += static_cast<char>(std::tolower(byte));
  }
  return words;
}

}  // namespace

// The order of the handlers matters. An SkpParseError passes through unwrapped, and
// LegacyObjectFailure must come before std::exception, its base, or the class and byte offset
// would be lost from the message. A failure in a CComponentDefinition at 4096 ends with "in the
// component definition at byte 4096". The original exception travels along as the cause.
RawParsed walk_legacy_archive(ByteSpan bytes, const ParseOptions& options, bool assembled) {
  try {
    return Walk(bytes, options, assembled);
  } catch (const SkpParseError&) {
    throw;
  } catch (const LegacyObjectFailure& failure) {
    throw SkpParseError(fmt::format("the older-format model data is damaged: {} in the {} at byte {}", failure.what(),
                                    ObjectKind(failure.class_name), failure.offset),
                        ParseStage::legacy_walk, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::current_exception());
  } catch (const std::exception& failure) {
    throw SkpParseError(fmt::format("the older-format model data is damaged: {}", failure.what()),
                        ParseStage::legacy_walk, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::current_exception());
  }
}

}  // namespace openskp
