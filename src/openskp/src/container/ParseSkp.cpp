// The parse driver.
#include "container/detail/ParseSkp.h"

#include <fmt/format.h>
#include <malloc.h>

#include "container/detail/Container.h"
#include "container/detail/Header.h"
#include "container/detail/MaterialXml.h"
#include "container/detail/StyleXml.h"
#include "foundation/parallel/StopToken.h"
#include "legacy/detail/WalkLegacyArchive.h"
#include "openskp/ParseError.h"
#include "records/detail/Annotations.h"
#include "records/detail/Dimensions.h"
#include "records/detail/ModelWalk.h"
#include "records/detail/SectionPlanes.h"

namespace openskp {
namespace {

// Fills the raw tables from a file's bytes. parse_skp checks the header, hands legacy files to
// their own walker, and otherwise reads materials and styles, walks the model, and then adds
// units, scenes, annotations and section planes. Materials come before the walk because the walk
// continues the layer visibility table they start; DeriveTables comes after it because it joins
// the ids the walk found to those materials. A failure in the container, materials, styles or walk
// ends the parse, while the later reading steps only log a warning.
constexpr std::string_view kLayerMaterialPrefix = "Layer_";
constexpr std::string_view kDefaultLayer = "Layer0";
constexpr Rgb8 kDefaultLayerColor{136, 136, 136};

// Runs an optional step; a failure leaves what it finished and logs the text.
template <typename Step>
void Optional(const ParseOptions& options, std::string_view failure, Step step) {
  try {
    step();
  } catch (...) {
    options.log(LogLevel::Warning, failure);
  }
}

void ReadMaterials(SkpContainer& container, RawParsed& result) {
  for (const std::string& name : container.entry_names) {
    // Unlike the lookup by name, this test is case-sensitive. "materials/Wood/material.xml" yields
    // the folder "Wood" below.
    if (!name.starts_with("materials/") || !name.ends_with("material.xml")) continue;
    const auto document = read_zip_entry(container, name);
    if (!document) continue;
    std::shared_ptr<RawMaterial> material = parse_material_xml(container, name, *document);
    if (!material) continue;
    const std::string_view rest = std::string_view(name).substr(std::string_view("materials/").size());
    const std::string folder(rest.substr(0, rest.find('/')));
    // Both tables share one RawMaterial, so an id set through either shows in both. A later
    // document with the same name or folder replaces the earlier entry.
    result.materials_by_name[material->name] = material;
    result.materials_by_folder[folder] = material;
    // A material named "Layer_Walls" carries the colour of the layer "Walls". On a repeat the
    // layer keeps its first place in layer_order but takes the newer colour, so the test must come
    // before the assignment. The casts keep the low eight bits: 300 becomes 44.
    if (material->name.starts_with(kLayerMaterialPrefix)) {
      const std::string layer = material->name.substr(kLayerMaterialPrefix.size());
      if (!result.layer_colors.contains(layer)) result.layer_order.push_back(layer);
      result.layer_colors[layer] = {static_cast<uint8_t>(material->red), static_cast<uint8_t>(material->green),
                                    static_cast<uint8_t>(material->blue)};
      result.layer_hidden[layer] = false;
    }
  }
}

std::string_view StripImagePath(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

void ReadStyles(SkpContainer& container, RawParsed& result) {
  constexpr size_t kFolderPrefix = std::string_view("styles/").size();
  constexpr size_t kFolderSuffix = std::string_view("/style.xml").size();
  for (const std::string& name : container.entry_names) {
    if (!name.starts_with("styles/") || !name.ends_with("style.xml")) continue;
    const auto document = read_zip_entry(container, name);
    if (!document) continue;
    std::optional<RawStyle> style = parse_style_xml(*document);
    if (!style) continue;
    // "styles/style.xml" passes the name test above but has 16 characters, fewer than the 18
    // needed here, and the subtraction would wrap. "styles/A/style.xml" has exactly 18, and 18 - 7
    // - 10 leaves the one character "A".
    if (name.size() >= kFolderPrefix + 1 + kFolderSuffix) {
      style->folder = name.substr(kFolderPrefix, name.size() - kFolderPrefix - kFolderSuffix);
    }
    for (RawScreenImage& image : style->screen_images) {
      const std::string path(StripImagePath(image.path));
      // The path is tried inside the style's own folder first, then from the container's root. If
      // neither has it, the image stays without data.
      image.data = read_zip_entry(container, "styles/" + style->folder + "/" + path);
      if (!image.data) image.data = read_zip_entry(container, path);
    }
    result.styles.push_back(std::move(*style));
  }
}

void MarkStyles(const StyleSelection& selection, std::vector<RawStyle>& styles) {
  for (RawStyle& style : styles) {
    // Without the emptiness test, a style with an empty folder would match an absent selection.
    style.active = !selection.current.empty() && selection.current == style.folder;
    style.active_flagged = style.active && selection.flag;
    style.selected = !selection.selected.empty() && selection.selected == style.folder;
  }
}

void DeriveTables(const ModelWalk& walk, RawParsed& result) {
  // A layer whose reference has no named record gets no entry in layer_folders.
  for (const auto& [layer, reference] : walk.layers.references) {
    if (const auto folder = walk.named_records.find(reference); folder != walk.named_records.end()) {
      result.layer_folders[layer] = folder->second;
    }
  }
  // Several ids can share one name: layer_ids keeps the last one visited, while layer_id_sets
  // gathers them all except 0.
  for (const auto& [id, name] : result.layers) {
    result.layer_ids[name] = id;
    if (id != 0) result.layer_id_sets[name].insert(id);
  }
  // The name from the model may be a material's own name or its folder in the container, so both
  // tables are tried. Names found in neither are passed over.
  for (const auto& [id, name] : result.material_names) {
    if (const auto found = result.materials_by_name.find(name); found != result.materials_by_name.end()) {
      found->second->id = id;
    }
    if (const auto found = result.materials_by_folder.find(name); found != result.materials_by_folder.end()) {
      found->second->id = id;
    }
  }
}

void SupplyDefaults(RawParsed& result) {
  // Fills gaps only: a layer already stored under id 1 keeps its name. Colour and layer_order are
  // added together, so the default layer is not listed twice.
  result.layers.try_emplace(1, kDefaultLayer);
  if (!result.layer_colors.contains(std::string(kDefaultLayer))) {
    result.layer_order.emplace_back(kDefaultLayer);
    result.layer_colors[std::string(kDefaultLayer)] = kDefaultLayerColor;
  }
  result.layer_hidden.try_emplace(std::string(kDefaultLayer), false);
}

}  // namespace

void parse_skp(RawParsed& result, ByteSpan bytes, const ParseOptions& options) {
  options.log(LogLevel::Info, fmt::format("Parsing buffer ({} bytes)", bytes.size()));
  if (!has_skp_header(bytes)) {
    throw SkpParseError("Not a valid SketchUp file (bad header magic)", ParseStage::header);
  }
  if (is_legacy_container(bytes)) {
    options.log(LogLevel::Warning, "Detected legacy archive container; routing to legacy walker");
    result = walk_legacy_archive(bytes, options, /*assembled=*/true);
    // The walk frees far more than it keeps, and only this thread's allocator could reuse that memory: the pages go
    // back before the conversion, on another thread, takes fresh ones.
    malloc_trim(0);
    return;
  }
  // Drops whatever the caller's tables held before, so nothing from an earlier parse mixes in.
  result = RawParsed{};
  result.version = read_version_text(bytes);
  SkpContainer container = open_container(bytes);
  ReadMaterials(container, result);
  ReadStyles(container, result);

  // Held in an optional so the bytes can be freed before the function ends. The entry is required:
  // without it the parse throws.
  std::optional<std::vector<uint8_t>> model = read_required_zip_entry(container, "model.dat");
  ModelWalk walk;
  // Lends the walk the table in which ReadMaterials marked its layers visible; it is moved back
  // after the walk. A stopped parse returns before that, leaving the layer tables incomplete.
  walk.layers.hidden = std::move(result.layer_hidden);
  walk_model(*model, result, walk, options);
  // What the walk left is dropped by the caller, which asks the stop again: the scans below would walk it all again.
  if (parallel::StopRequested()) return;
  result.layers = std::move(walk.layers.names_by_id);
  result.layer_hidden = std::move(walk.layers.hidden);
  MarkStyles(walk.style, result.styles);

  // Has its own handler instead of Optional because a failure must also clear the units.
  try {
    if (const auto meta = read_zip_entry(container, "meta/meta.dat"); meta && !meta->empty()) {
      result.units = read_meta_units(*meta);
    }
  } catch (...) {
    result.units.reset();
    options.log(LogLevel::Warning, "Failed to read units from meta/meta.dat");
  }
  Optional(options, "Failed to parse pages", [&] {
    const TlvNode* scenes = walk.scenes_record ? &*walk.scenes_record : nullptr;
    // Set before scanning, so a throw from scan_pages leaves the list marked as damaged. On
    // success the assignment two lines down replaces it.
    result.scene_damage.list = scenes != nullptr;  // until they are read
    result.pages = scan_pages(scenes);
    result.scene_damage = scene_damage(scenes);
  });
  Optional(options, "Failed to parse annotations", [&] {
    compose_instance_world(result.root, result.definitions, walk.transforms);
    // One search of the model data serves both scans.
    const std::vector<RecordCandidate> records = find_record_candidates(*model, kAnnotationKinds);
    result.annotations = scan_dimensions(*model, records, kAnnotationDimensionKind, walk.vertices, walk.transforms);
    scan_annotations(*model, records, walk.vertices, walk.transforms, result);
  });
  Optional(options, "Failed to parse section planes", [&] { scan_section_planes(*model, result); });
  DeriveTables(walk, result);
  // The section plane scan was the last user of the model bytes.
  model.reset();
  SupplyDefaults(result);
  options.log(LogLevel::Info, fmt::format("Parse complete: {} defs", result.definitions.size()));
}

}  // namespace openskp
