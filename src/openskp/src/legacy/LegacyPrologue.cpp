// The anchor, the slot-base candidates and their trials, and the prologue grammar.
#include "legacy/detail/LegacyPrologue.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "legacy/detail/LegacyPages.h"

namespace openskp {
namespace {

constexpr std::string_view kMaterialClass = "CMaterial";
constexpr std::string_view kLayerClass = "CLayer";
constexpr std::string_view kDefinitionClass = "CComponentDefinition";

// FF FF, any schema, the name's length and the name.
std::optional<uint64_t> FindDeclaration(ByteSpan bytes, std::string_view name) {
  // The schema word at p + 2 is not compared. For "CLayer" the word at p + 4 must be 6 and the
  // text starts at p + 6.
  for (uint64_t p = 0; p + 6 + name.size() < bytes.size(); ++p) {
    if (bytes[p] == 0xFF && bytes[p + 1] == 0xFF && read_u16(bytes, p + 4) == name.size() &&
        text_at(bytes, p + 6, name)) {
      return p;
    }
  }
  return std::nullopt;
}

bool DefinitionDeclarationAt(ByteSpan bytes, uint64_t pos) {
  return bytes_fit(bytes, pos, 2) && bytes[pos] == 0xFF && bytes[pos + 1] == 0xFF &&
         text_at(bytes, pos + 6, kDefinitionClass);
}

// A definition begins either with its class declaration or, once the class has a slot, with a
// short reference to that slot.
bool DefinitionStartsAt(const Archive& archive, uint64_t pos) {
  if (DefinitionDeclarationAt(archive.data(), pos)) return true;
  const auto slot = archive.class_slots.find(kDefinitionClass);
  return slot != archive.class_slots.end() && is_class_ref_to(archive.data(), pos, slot->second);
}

void SkipVersion17Byte(Archive& archive) {
  if (archive.version >= 17) {
    if (archive.cursor.remaining() == 0) throw std::out_of_range("legacy archive truncated");
    archive.cursor.pos += 1;
  }
}

uint32_t DefinitionCount(Archive& archive) {
  R& cursor = archive.cursor;
  uint32_t count = cursor.u32();
  // A plausible count is taken as it stands; the searches below run only when the word is too
  // large to be one.
  if (count <= kMaxDefinitionCount) return count;
  const uint64_t at = cursor.pos - 4;
  if (const auto found = find_list_count(archive, at, kMaxDefinitionCount)) {
    // The count found belongs to definitions only if one starts right behind it. Otherwise the
    // cursor goes back four bytes, so that RootEntityCount can read the same word as its own
    // count.
    if (DefinitionStartsAt(archive, cursor.pos)) return *found;
    cursor.pos -= 4;
    return 0;
  }
  if (const auto empty = find_empty_list(archive.data(), at)) {
    cursor.pos = *empty;
    return 0;
  }
  throw std::runtime_error("invalid definition count");
}

// Reads definitions that follow beyond the stated count. The first tag that doesn't start one ends
// the loop unread, because the root entity count has to begin there.
void ReadFurtherDefinitions(Archive& archive) {
  const auto slot = archive.class_slots.find(kDefinitionClass);
  const std::optional<uint64_t> class_slot =
      slot == archive.class_slots.end() ? std::nullopt : std::optional<uint64_t>(slot->second);
  while (archive.cursor.remaining() >= 2) {
    const uint64_t pos = archive.cursor.pos;
    const uint16_t tag = read_u16(archive.data(), pos);
    const bool declaration = tag == 0xFFFF && bytes_fit(archive.data(), pos + 6, kDefinitionClass.size()) &&
                             text_at(archive.data(), pos + 6, kDefinitionClass);
    // A short tag holds the slot in 15 bits: class slot 20 appears as 0x8014, and slots above
    // 0x7FFF can't appear in this form.
    const bool reference = class_slot && *class_slot <= 0x7FFF && tag == (*class_slot | 0x8000);
    if (!declaration && !reference) return;
    archive.read_object();
  }
}

uint32_t RootEntityCount(Archive& archive) {
  const uint32_t count = archive.cursor.u32();
  if (count <= kMaxEntityCount) return count;
  const auto found = find_list_count(archive, archive.cursor.pos - 4, kMaxEntityCount);
  if (!found) throw std::runtime_error("implausible root entity count");
  return *found;
}

}  // namespace

int32_t legacy_major_version(ByteSpan bytes) {
  return major_version_in_header(bytes, std::nullopt);
}

LegacyAnchor find_legacy_anchor(ByteSpan bytes, int32_t major_version) {
  // The material count is the word right before the declaration, so a declaration in the first
  // four bytes can't have one.
  if (const auto material = FindDeclaration(bytes, kMaterialClass); material && *material >= 4) {
    const uint32_t count = read_u32(bytes, *material - 4);
    if (count > kMaxMaterialCount) throw std::runtime_error("implausible material count");
    return {.position = *material, .material_count = count};
  }
  if (const auto layer = FindDeclaration(bytes, kLayerClass)) {
    // Two 32-bit words stand before the first layer, plus one byte from version 17. With the layer
    // at 100 the anchor is 91 for version 17 and 92 for version 16.
    const uint64_t before = major_version >= 17 ? 9 : 8;
    // A declaration too near the start to hold the bytes before it can't open the document data.
    if (*layer >= before) return {.position = *layer - before, .material_count = 0, .from_layers = true};
  }
  throw std::runtime_error("no CMaterial or CLayer class record found");
}

// Works out which slot number the first object at the anchor has in the file. The objects are read
// with a provisional base, and a reference holding a real number then shows how far off it is.
std::vector<uint64_t> slot_base_candidates(ByteSpan bytes, const LegacyAnchor& anchor, int32_t major_version) {
  Archive archive(bytes, anchor.position, major_version, kProvisionalSlotBase);
  if (anchor.material_count >= 2) {
    archive.read_object(kMaterialClass);
    // The second material refers back to the class that the first one declared, and that class
    // took the first slot. A tag of 0x8005 therefore gives the base 5, with no need for further
    // candidates.
    const uint16_t tag = read_u16(bytes, archive.cursor.pos);
    if (tag < 0x8000 || tag == 0xFFFF) throw std::runtime_error("cannot bootstrap the slot base");
    return {uint64_t{tag} & 0x7FFF};
  }
  if (anchor.material_count == 1) archive.read_object(kMaterialClass);
  archive.cursor.u32();
  SkipVersion17Byte(archive);
  uint32_t layer_count = 0;
  if (major_version >= 4) {
    layer_count = archive.cursor.u32();
    if (layer_count == 0 || layer_count > kMaxLayerCount) {
      throw std::runtime_error("implausible layer count in base probe");
    }
  }
  std::vector<uint64_t> layer_slots;
  for (uint32_t i = 0; i < layer_count; ++i) layer_slots.push_back(archive.read_object(kLayerClass).slot);
  archive.read_layer_run(&layer_slots, nullptr, true);
  const ArchiveObject anchor_object = archive.read_object();
  // The reference carries a real slot number, which the provisional numbering doesn't know as one
  // of its own objects. Any other result means the probe has lost its place.
  if (anchor_object.class_name != "premodel") {
    throw std::runtime_error("base probe: anchor resolved to " + std::string(anchor_object.class_name));
  }
  std::vector<uint64_t> candidates;
  for (const uint64_t slot : layer_slots) {
    // It isn't known which layer the reference means, so each one gives a candidate. If a layer
    // got the provisional base plus 3 and the reference says 12, the base is 9.
    const uint64_t candidate = anchor_object.slot + kProvisionalSlotBase - slot;
    // The arithmetic is unsigned, so a result below zero wraps to a huge number and fails the
    // upper limit.
    if (candidate >= 1 && candidate <= 0xFFFFF) candidates.push_back(candidate);
  }
  return candidates;
}

// The parts have no offsets of their own: each starts where the one before it ended, so the order
// of these reads can't change.
LegacyPrologue read_legacy_prologue(Archive& archive, uint32_t material_count) {
  LegacyPrologue prologue;
  R& cursor = archive.cursor;
  for (uint32_t i = 0; i < material_count; ++i) {
    prologue.materials.push_back(archive.read_object(kMaterialClass));
  }
  cursor.u32();
  SkipVersion17Byte(archive);
  // Before version 4 no count is stored. This limit is too high to matter, so the loop ends at the
  // first nonzero tag without the class bit.
  uint32_t layer_count = 0x4000'0000;
  if (archive.version >= 4) {
    layer_count = cursor.u32();
    if (layer_count > kMaxLayerCount) throw std::runtime_error("invalid layer count");
  }
  while (prologue.layers.size() < layer_count && cursor.remaining() >= 2) {
    const uint16_t tag = read_u16(cursor.data, cursor.pos);
    // Null tags between layers are stepped over and don't count towards layer_count.
    if (tag == 0) {
      cursor.pos += 2;
      continue;
    }
    // Without the class bit the tag refers to an existing object, so the run of new layers is
    // over.
    if (!(tag & 0x8000)) break;
    ArchiveObject layer = archive.read_object(kLayerClass);
    if (layer.object) prologue.layers.emplace_back(layer.slot, layer.object);
  }
  archive.read_layer_run(nullptr, &prologue.layers, false);
  // This also tests the slot base: with a wrong one the reference tends to land on something other
  // than a layer, and the trial ends here.
  if (archive.read_object().class_name != kLayerClass) throw std::runtime_error("definition anchor is not a layer");
  const uint32_t definition_count = DefinitionCount(archive);
  // The results aren't needed, since the records and slots stay in the archive.
  for (uint32_t i = 0; i < definition_count; ++i) archive.read_object(std::string(kDefinitionClass));
  ReadFurtherDefinitions(archive);
  prologue.roots = archive.read_object_list(RootEntityCount(archive), true);
  return prologue;
}

// Reads the prologue with one candidate after another and returns the first that gets through.
// Each trial has its own archive, so a failed one leaves no slots behind for the next.
LegacyTrial try_slot_bases(ByteSpan bytes, const LegacyAnchor& anchor, int32_t major_version,
                           std::span<const uint64_t> candidates, uint64_t budget) {
  std::exception_ptr retained;
  uint64_t retained_position = 0;
  uint64_t spent = 0;
  for (const uint64_t base : candidates) {
    // Checked only between trials, so the last one may go over the budget.
    if (spent >= budget) break;
    Archive archive(bytes, anchor.position, major_version, base);
    try {
      LegacyPrologue prologue = read_legacy_prologue(archive, anchor.material_count);
      // The archive goes along with the prologue, whose entries point to records the archive
      // holds.
      return {std::move(archive), std::move(prologue)};
    } catch (const std::exception&) {
      const uint64_t position = archive.cursor.pos;
      // Keeps the error of the trial that got furthest, as it says the most about the input; on a
      // tie the earlier one stays.
      if (!retained || position > retained_position) {
        retained = std::current_exception();
        retained_position = position;
      }
      // A trial costs the bytes it got through. The comparison keeps the unsigned difference from
      // wrapping when the cursor ends before the anchor.
      spent += position > anchor.position ? position - anchor.position : 0;
    }
  }
  if (retained) std::rethrow_exception(retained);
  throw std::runtime_error("no viable slot base candidate");
}

}  // namespace openskp
