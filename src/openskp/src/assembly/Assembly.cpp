// Turns one parse's raw tables into the document the conversion reads.
#include "assembly/detail/Assembly.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <set>
#include <unordered_map>

#include "container/detail/ParseSkp.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/ReleaseLater.h"
#include "foundation/parallel/StopToken.h"
#include "records/detail/Dimensions.h"

namespace openskp {
namespace {

// Keeps the lowest eight bits and does not clamp: 255 stays 255, 300 becomes 44 and -1 becomes
// 255. The unsigned step makes the masking the same for negative values.
uint8_t LowByte(int32_t value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

// Moves the value out but leaves its key in the table, so a second call for the same key finds a
// moved-from value. A missing key gives an empty value and adds nothing to the table.
template <typename Value>
Value Take(std::map<std::string, Value>& table, const std::string& key) {
  const auto found = table.find(key);
  return found == table.end() ? Value{} : std::move(found->second);
}

// Returns a copy, so the table stays usable and the result does not depend on its lifetime. The
// fallback answers only for a missing key, not for a stored empty value.
template <typename Key, typename Value>
Value Find(const std::map<Key, Value>& table, const Key& key, Value fallback = {}) {
  const auto found = table.find(key);
  return found == table.end() ? fallback : found->second;
}

// Uses up the raw instance: its texts, transform and attributes are moved out. The record's
// entity_id becomes stored_id, and definition_guid becomes guid.
SkpInstance AssembleInstance(RawInstance&& raw) {
  return {.name = std::move(raw.name),
          .definition_id = raw.definition_id,
          .guid = std::move(raw.definition_guid),
          .transform = std::move(raw.transform),
          .layer = std::move(raw.layer),
          .dynamic_attributes = std::move(raw.dynamic_attributes),
          .attributes = std::move(raw.attributes),
          .material_id = raw.material_id,
          .stored_id = raw.entity_id,
          .hidden = raw.hidden,
          .flag_bit5 = raw.flag_bit5,
          .flag_bit1 = raw.flag_bit1,
          .flag_bit2 = raw.flag_bit2};
}

// Layers come out in layer_order. The colour table decides which of them exist: a name without a
// colour entry is skipped, while any other missing detail falls back to an empty value, false or
// 0.
std::vector<SkpLayer> AssembleLayers(RawParsed& parsed) {
  std::vector<SkpLayer> layers;
  for (const std::string& name : parsed.layer_order) {
    const auto color = parsed.layer_colors.find(name);
    if (color == parsed.layer_colors.end()) continue;
    // A copy out of the set, so the layer's ids end up ascending and without duplicates.
    const std::set<int64_t> ids = Find(parsed.layer_id_sets, name);
    layers.push_back({.name = name,
                      .color = color->second,
                      .hidden = Find(parsed.layer_hidden, name, false),
                      .text_attributes = Find(parsed.layer_attributes, name),
                      .id = Find(parsed.layer_ids, name, int64_t{0}),
                      .folder = Find(parsed.layer_folders, name),
                      .attributes = Take(parsed.layer_typed_attributes, name),
                      .ids = {ids.begin(), ids.end()}});
  }
  return layers;
}

std::vector<SkpScene> AssembleScenes(RawParsed& parsed) {
  std::vector<SkpScene> scenes;
  for (RawPage& page : parsed.pages) {
    SkpScene scene{.name = std::move(page.name), .camera = page.camera, .selected = page.selected};
    // The names follow the order of the page's hidden_layer_ids. An id that parsed.layers lacks is
    // dropped silently, so the list can be shorter than the ids.
    for (const uint64_t id : page.hidden_layer_ids) {
      if (const auto layer = parsed.layers.find(static_cast<int64_t>(id)); layer != parsed.layers.end()) {
        scene.layer_names.push_back(layer->second);
      }
    }
    scenes.push_back(std::move(scene));
  }
  return scenes;
}

// Works in two passes. The first files each material of materials_by_name and notes its position
// by the address of its raw record; the second uses those addresses to tie the material ids to
// positions in document.materials.
void AssembleMaterials(RawParsed& parsed, SkpDocument& document) {
  std::unordered_map<const RawMaterial*, size_t> positions;
  for (const auto& [name, raw] : parsed.materials_by_name) {
    // Taken before the push_back below, so the current size is the index the material is about to
    // get.
    positions[raw.get()] = document.materials.size();
    SkpMaterial material{.name = raw->name,
                         .color = {LowByte(raw->red), LowByte(raw->green), LowByte(raw->blue), LowByte(raw->alpha)},
                         .opacity = raw->opacity,
                         .colorized = raw->colorized,
                         .colorize_type = raw->colorize_type,
                         .record_id = raw->id};
    if (raw->texture) {
      material.texture = RawTexture{
          .file_name = raw->texture->file_name, .x_scale = raw->texture->x_scale, .y_scale = raw->texture->y_scale};
      // The image bytes are moved, not copied, so the raw texture no longer holds them once this
      // pass is done.
      if (raw->texture->data) material.texture->data = std::move(raw->texture->data);
    }
    document.materials.push_back(std::move(material));
  }
  for (const auto& [id, name] : parsed.material_names) {
    // Find returns a temporary shared_ptr, but the table's own copy keeps the record alive, so the
    // plain pointer stays valid. A miss gives null, which leads to the lookup by folder.
    const RawMaterial* raw = Find(parsed.materials_by_name, name).get();
    if (!raw) raw = Find(parsed.materials_by_folder, name).get();
    const auto position = positions.find(raw);
    // Reached when neither table knows the name, or when the folder table leads to a record that
    // the first pass did not file. Such an id gets no entry in material_index.
    if (position == positions.end()) continue;
    SkpMaterial& material = document.materials[position->second];
    // Several ids may name one material. The first one met becomes its id, and later ones are
    // still entered in material_index with the same position.
    if (!material.id) material.id = id;
    document.material_index[id] = position->second;
  }
}

}  // namespace

// Skips leading white space, takes one optional sign and then needs a digit; text after the digits
// is ignored. " 42abc" gives 42 and "-5" gives -5, while "", "abc" and "+-5" give none.
std::optional<int64_t> LeadingInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  text.remove_prefix(at);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    // The sign is cut off here and only a minus is put back below, because from_chars does not
    // accept a leading plus.
    text.remove_prefix(1);
  }
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  // Read with the sign so that the smallest value fits.
  const std::string digits = (negative ? "-" : "") + std::string(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Digits that overflow int64_t end here, so they give none and not a clamped number.
  if (error != std::errc()) return std::nullopt;
  return value;
}

// Replaces a layer id written as text with the layer's name, in place. Text without a leading
// number is logged and kept; a number that parsed.layers lacks is kept without a log line. Run it
// once per reference: a resolved name such as "3 walls" would be read as id 3 on a second run.
void resolve_layer_reference(const RawParsed& parsed, const ParseOptions& options, std::string& reference) {
  if (reference.empty()) return;
  const auto id = LeadingInteger(reference);
  if (!id) {
    options.log(LogLevel::Warning, fmt::format("Failed to resolve layer id '{}' to a name", reference));
    return;
  }
  if (const auto layer = parsed.layers.find(*id); layer != parsed.layers.end()) reference = layer->second;
}

void resolve_definition_layers(const RawParsed& parsed, const ParseOptions& options, RawDefinition& definition) {
  GeometryBuilder& contents = definition.contents;
  const auto resolve = [&](auto& elements) {
    for (auto& element : elements) resolve_layer_reference(parsed, options, element.layer);
  };
  resolve(contents.instances);
  // Faces sit in a map, so the element is the second half of each pair and the generic loop above
  // does not fit.
  for (auto& [id, face] : contents.faces) resolve_layer_reference(parsed, options, face.layer);
  resolve(contents.section_planes);
  resolve(contents.guide_lines);
  resolve(contents.guide_points);
  resolve(contents.dimensions);
  resolve(contents.texts);
}

// Consumes the definition and leaves it empty. Layer references are copied as they stand, so
// resolve_definition_layers has to run first. The id passed in is the one the document files it
// under; the record's own id is kept as record_id.
SkpDefinition assemble_definition(RawDefinition&& definition, int64_t id) {
  GeometryBuilder& raw = definition.contents;
  // An entity without an entry in entity_ids gets 0 as its stored id.
  const auto stored_id = [&](int64_t entity) { return Find(raw.entity_ids, entity, int64_t{0}); };
  SkpDefinition assembled{.id = id,
                          .guid = std::move(definition.guid),
                          .name = std::move(definition.name),
                          .faces_camera = definition.faces_camera,
                          .flag_7006 = definition.flag_7006,
                          .kind_is_2 = definition.kind_is_2,
                          .is_group = definition.is_group,
                          .attributes = std::move(definition.attributes),
                          .record_id = definition.id,
                          .text_5503 = std::move(definition.text_5503),
                          .text_5504 = std::move(definition.text_5504),
                          .has_5507 = definition.has_5507};
  // Only the RawMarkings part of the builder is moved here. The vertices, edges, faces and other
  // tables read below must stay outside that part, or they would already be emptied.
  static_cast<RawMarkings&>(assembled) = std::move(raw);
  // Each table is filed in its raw table's order, so every entry goes at the end.
  for (const auto& [vertex, position] : raw.vertices) {
    assembled.vertices.emplace_hint(assembled.vertices.end(), vertex, SkpVertex{vertex, position, stored_id(vertex)});
  }
  for (const auto& [edge, ends] : raw.edges) {
    const int32_t flags = Find(raw.edge_flags, edge, kUnflaggedEdgeFlags);
    std::optional<int64_t> curve;
    if (const auto found = raw.edge_curves.find(edge); found != raw.edge_curves.end()) curve = found->second;
    AttributeDictionaries attributes;
    if (const auto found = raw.edge_attributes.find(edge); found != raw.edge_attributes.end()) {
      attributes = std::move(found->second);
    }
    // An end the record did not give becomes vertex id 0. The flags are single bits: 0x18, for
    // example, is 0x08 and 0x10, so the edge is soft and smooth but not hidden.
    assembled.edges.emplace_hint(assembled.edges.end(), edge,
                                 SkpEdge{.id = edge,
                                         .start = ends.has_start ? ends.start_vertex_id : 0,
                                         .end = ends.has_end ? ends.end_vertex_id : 0,
                                         .soft = (flags & 0x08) != 0,
                                         .smooth = (flags & 0x10) != 0,
                                         .hidden = (flags & 0x01) != 0,
                                         .curve_id = curve,
                                         .stored_id = stored_id(edge),
                                         .flag_bit5 = (flags & 0x20) != 0,
                                         .flag_bit1 = (flags & 0x02) != 0,
                                         .flag_bit2 = (flags & 0x04) != 0,
                                         .attributes = std::move(attributes)});
  }
  for (const auto& [curve, values] : raw.arc_curves) {
    assembled.arc_curves.emplace_hint(assembled.arc_curves.end(), curve, SkpArcCurve{values, stored_id(curve)});
  }
  for (auto& [face_id, face] : raw.faces) {
    assembled.faces.emplace_hint(assembled.faces.end(), face_id, SkpFace{std::move(face), face_id, stored_id(face_id)});
  }
  assembled.instances.reserve(raw.instances.size());
  for (RawInstance& instance : raw.instances) assembled.instances.push_back(AssembleInstance(std::move(instance)));
  // Drops what is left of the raw tables as soon as this definition is done, so a long pass does
  // not keep them all until its end. The reference raw now sees empty contents.
  definition = RawDefinition{};
  return assembled;
}

// Runs on worker threads, so warnings go into the given log and the caller's callback is not
// called from here. From parsed it reads the layer table, which must not change meanwhile.
SkpDefinition resolve_and_assemble_definition(const RawParsed& parsed, RawDefinition&& definition, int64_t id,
                                              AssemblyLog& log) {
  const ParseOptions logged{
      .log_callback = [&log](LogLevel level, std::string_view text) { log.emplace_back(level, text); }};
  resolve_definition_layers(parsed, logged, definition);
  return assemble_definition(std::move(definition), id);
}

namespace {

// The definitions are assembled side by side on the shared workers; what each logs is passed on in their order.
void AssembleDefinitions(RawParsed& parsed, const ParseOptions& options, SkpDocument& document) {
  std::vector<std::pair<const int64_t, RawDefinition>*> raw;
  raw.reserve(parsed.definitions.size());
  // Pointers to map entries stay valid as long as nothing is erased, so the map must be left alone
  // until the results are filed. They also give the workers access by index.
  for (auto& entry : parsed.definitions) raw.push_back(&entry);
  std::vector<SkpDefinition> assembled(raw.size());
  std::vector<AssemblyLog> logs(raw.size());
  // Each step touches only slot k of raw, assembled and logs, so the workers need no lock among
  // themselves.
  parallel::ParallelFor(raw.size(), 1, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) {
      // The caller asks the stop again once the pass is over and drops the document.
      if (parallel::StopRequested()) return;
      assembled[k] = resolve_and_assemble_definition(parsed, std::move(raw[k]->second), raw[k]->first, logs[k]);
    }
  });
  // A stopped pass leaves the raw definitions to the caller, which drops the whole read.
  if (parallel::StopRequested()) {
    parallel::ReleaseLater(std::move(assembled));
    return;
  }
  // Definitions that were already assembled during the parse go in first, and the rest are added
  // to them. The end position is only a hint, so the ids are still sorted; an id already present
  // keeps its earlier definition.
  document.definitions = std::move(parsed.assembled_definitions);
  for (size_t k = 0; k < raw.size(); ++k) {
    for (const auto& [level, text] : logs[k]) options.log(level, text);
    document.definitions.emplace_hint(document.definitions.end(), raw[k]->first, std::move(assembled[k]));
  }
  // Has to come last, since the loop above still reads the ids through the pointers in raw.
  parsed.definitions.clear();
}

}  // namespace

// Empties much of parsed on the way, so a parse can be assembled only once. parsed.layers must
// stay intact throughout, because definitions, root, scenes and annotations all look up names in
// it. Warnings reach the caller in that order too: definitions, then root, then annotations.
SkpDocument assemble_document(RawParsed& parsed, const ParseOptions& options) {
  SkpDocument document;
  document.version = std::move(parsed.version);
  document.units = std::move(parsed.units);
  document.model_attributes = std::move(parsed.model_attributes);
  AssembleDefinitions(parsed, options, document);
  resolve_definition_layers(parsed, options, parsed.root);
  // The top level is assembled like any definition, under id 0, but is kept in root and not among
  // the definitions.
  document.root = assemble_definition(std::move(parsed.root), 0);
  document.layers = AssembleLayers(parsed);
  document.scenes = AssembleScenes(parsed);
  document.camera = parsed.camera;
  document.unreadable_item_count = parsed.unreadable_item_count;
  document.lost_definitions = parsed.lost_definitions;
  document.scene_damage = parsed.scene_damage;
  // Annotations lie outside any definition, so resolve_definition_layers has not seen them and
  // their layer references are resolved one by one.
  for (const ScannedDimension& scanned : parsed.annotations) {
    RawDefinitionDimension dimension = to_definition_dimension(scanned);
    resolve_layer_reference(parsed, options, dimension.layer);
    document.annotations.push_back(std::move(dimension));
  }
  AssembleMaterials(parsed, document);
  document.styles = std::move(parsed.styles);
  return document;
}

// Parses into local tables and assembles the document from them. If a stop is requested during the
// parse the result is an empty document; if it comes during assembly, the document may lack its
// definitions.
SkpDocument load_skp_document(std::vector<uint8_t> bytes, const ParseOptions& options) {
  RawParsed parsed;
  parse_skp(parsed, bytes, options);
  // The file's bytes are given up before assembly, so nothing read from parsed after this may
  // point into them.
  bytes = {};
  // A stopped read is dropped unassembled; the caller asks the stop again and drops the document.
  if (parallel::StopRequested()) {
    parallel::ReleaseLater(std::move(parsed));
    return {};
  }
  SkpDocument document = assemble_document(parsed, options);
  if (parallel::StopRequested()) parallel::ReleaseLater(std::move(parsed));
  return document;
}

}  // namespace openskp
