// The scene list that follows the model's entities, read by its own grammar, with the page scanner behind it.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "legacy/detail/LegacyPages.h"

namespace openskp {
namespace {

// Looks past the entities for the first scene declaration, reads the list it opens with a strict
// grammar, and falls back to a byte-pattern scan if that fails. The readers share one cursor, and
// the widths of skipped blocks depend on the record's schema or the file's major version, so one
// wrong width misaligns all that follows. A mismatch throws, and the entry function catches it, so
// a bad list costs scenes and not the whole parse. Class schemas and slots met on the way are kept
// for the length of one list.
constexpr uint32_t kMaxSceneCount = 10'000;
// Admits bits 0 to 8. ReadScene reads data for 0x01 to 0x40 only; the two bits above them pass
// without a block of their own.
constexpr uint32_t kMaxCaptureFlags = 512;

struct ObjectTag {
  int kind = 0;  // 0 none (null or back-reference), 1 declaration, 2 class reference
  uint64_t slot = 0;
};

// Folds the short and long forms together: 0x8005, and 0x7FFF followed by 0x80000005, both give
// kind 2 with slot 5. For a declaration the cursor is left at the schema, which expect_page_class
// reads next.
ObjectTag ReadObjectTag(R& cursor) {
  const uint16_t tag = cursor.u16();
  if (tag == 0xFFFF) return {.kind = 1};
  if (tag == 0x7FFF) {
    const uint32_t value = cursor.u32();
    if (value & 0x8000'0000) return {.kind = 2, .slot = value & 0x7FFF'FFFF};
    return {};
  }
  if (tag & 0x8000) return {.kind = 2, .slot = tag & 0x7FFFu};
  return {};
}

// The range check guards the table index. Version 18 with schema 15 takes 211 + 3 = 214 bytes.
uint64_t RenderingOptionsSize(int32_t major_version, int32_t schema) {
  if (major_version < 14 || major_version > 20) throw PageError("rendering options of an unknown version");
  constexpr uint64_t kSizes[] = {206, 206, 206, 206, 211, 212, 213};  // versions 14 to 20
  return kSizes[major_version - 14] + (schema >= 15 ? 3 : 0);
}

// An unknown type has to throw, because without its width the next value cannot be found.
uint64_t StyleValueSize(uint32_t type) {
  switch (type) {
    case 1:
      return 1;
    case 3:
      return 2;
    case 4:
    case 5:
    case 6:
      return 4;
    case 7:
      return 8;
    default:
      throw PageError("unknown style value type");
  }
}

void SkipStyle(PageClasses& classes, R& cursor, const ObjectTag& tag) {
  const int32_t schema = expect_page_class(classes, cursor, tag.kind, tag.slot, "CSkpStyle");
  if (cursor.u16() != 0) throw PageError("style with attributes");
  if (schema >= 2) skip_flagged_bytes(cursor);
  cursor.skip(16);
  skip_string_record(cursor);
  cursor.u32();
  skip_string_record(cursor);
  skip_string_record(cursor);
  // Neither count has a ceiling. Each value moves the cursor by at least five bytes, and skip
  // throws once the data runs out.
  const uint32_t groups = cursor.u32();
  for (uint32_t group = 0; group < groups; ++group) {
    cursor.u32();
    const uint32_t values = cursor.u32();
    for (uint32_t value = 0; value < values; ++value) cursor.skip(StyleValueSize(cursor.u32()));
  }
}

// Keeps the name, camera and hidden layers and steps over the rest. The flagged blocks lie in the
// order of their bits, so these tests cannot be reordered. Unlike ReadObjectTag, a null or
// back-reference is an error here, since a counted scene must have a body.
RawPage ReadScene(PageClasses& classes, R& cursor, int32_t major_version, uint64_t& damaged) {
  const uint16_t tag = cursor.u16();
  ObjectTag record;
  if (tag == 0xFFFF) {
    record.kind = 1;
  } else if (tag == 0x7FFF) {
    const uint32_t value = cursor.u32();
    if (!(value & 0x8000'0000)) throw PageError("expected a CViewPage record");
    record = {.kind = 2, .slot = value & 0x7FFF'FFFF};
  } else if (tag & 0x8000) {
    record = {.kind = 2, .slot = tag & 0x7FFFu};
  } else {
    throw PageError("expected a CViewPage record");
  }
  const int32_t schema = expect_page_class(classes, cursor, record.kind, record.slot, "CViewPage");
  if (cursor.u16() != 0) throw PageError("scene with attributes");
  if (schema >= 13) skip_flagged_bytes(cursor);
  RawPage page;
  page.name = read_string_record(cursor);
  skip_string_record(cursor);
  const uint32_t flags = cursor.u32();
  if (flags >= kMaxCaptureFlags) throw PageError("scene capture flags");
  // Before schema 15 the camera and thumbnail tags are present whatever the flags say, and either
  // may be null. From 15 on, bit 0x01 announces the camera, which must then have a body.
  if (schema < 15) {
    if (const ObjectTag camera = ReadObjectTag(cursor); camera.kind != 0) {
      expect_page_class(classes, cursor, camera.kind, camera.slot, "CCamera");
      read_page_camera(cursor, page);
    }
    if (const ObjectTag thumbnail = ReadObjectTag(cursor); thumbnail.kind != 0) {
      expect_page_class(classes, cursor, thumbnail.kind, thumbnail.slot, "CDib");
      skip_dib(cursor);
    }
    if (schema == 13 || schema == 14) cursor.skip(1);
  }
  if (schema >= 15 && (flags & 0x01)) {
    const ObjectTag camera = ReadObjectTag(cursor);
    if (camera.kind == 0) throw PageError("expected a camera");
    expect_page_class(classes, cursor, camera.kind, camera.slot, "CCamera");
    read_page_camera(cursor, page);
  }
  if (flags & 0x02) {
    cursor.skip(RenderingOptionsSize(major_version, schema));
    if (const ObjectTag style = ReadObjectTag(cursor); style.kind != 0) SkipStyle(classes, cursor, style);
  }
  if (flags & 0x04) {
    cursor.skip(schema >= 13 ? 3 : 2);
    cursor.u32();
    cursor.skip(1);
    skip_string_record(cursor);
    skip_string_record(cursor);
    cursor.skip(60);
  }
  if (flags & 0x08) cursor.skip(schema >= 13 ? 111 : 110);
  if (flags & 0x10) {
    cursor.skip(1);
    read_back_refs(cursor, cursor.u32());
  }
  // Only this list passes the damage counter: a bad layer reference is dropped and counted, while
  // one in the neighbouring lists fails the scene.
  if (flags & 0x20) page.hidden_layer_ids = read_back_refs(cursor, cursor.u32(), &damaged);
  if (flags & 0x40) read_back_refs(cursor, cursor.u32());
  if (schema < 15) {
    cursor.skip(22);
    const uint32_t thumbnail = cursor.u32();
    if (cursor.remaining() < thumbnail) throw PageError("implausible thumbnail length");
    cursor.skip(thumbnail);
  } else {
    cursor.skip(21);
  }
  return page;
}

// A null or back-reference must follow the last scene, which also shows that the list was read in
// step. The test of 0x8000 refuses a declaration too, as 0xFFFF has that bit.
void CheckSelectedScene(R& cursor) {
  const uint16_t tag = cursor.u16();
  if (tag == 0x7FFF) {
    if (cursor.u32() & 0x8000'0000) throw PageError("no selected-scene ref");
  } else if (tag & 0x8000) {
    throw PageError("no selected-scene ref");
  }
}

// The 15 bytes are the tag, schema and name length, two bytes each, and the nine letters. The
// result is the position of the tag.
std::optional<uint64_t> FindSceneList(ByteSpan bytes, uint64_t start) {
  for (uint64_t q = start; bytes_fit(bytes, q, 15); ++q) {
    if (bytes[q] == 0xFF && bytes[q + 1] == 0xFF && (bytes[q + 2] == 12 || bytes[q + 2] == 13 || bytes[q + 2] == 15) &&
        bytes[q + 3] == 0 && read_u16(bytes, q + 4) == 9 && text_at(bytes, q + 6, "CViewPage")) {
      return q;
    }
  }
  return std::nullopt;
}

// The count lies in the four bytes before the declaration, so list must be at least 4.
std::vector<RawPage> ReadSceneList(ByteSpan bytes, uint64_t list, int32_t major_version, Archive& archive) {
  const uint32_t count = read_u32(bytes, list - 4);
  if (count == 0 || count > kMaxSceneCount) throw PageError("implausible scene count");
  PageClasses classes;
  R cursor{bytes, list};
  std::vector<RawPage> pages;
  uint64_t damaged = 0;
  for (uint32_t i = 0; i < count; ++i) pages.push_back(ReadScene(classes, cursor, major_version, damaged));
  CheckSelectedScene(cursor);
  for (RawPage& page : pages) {
    damaged += std::erase_if(page.hidden_layer_ids, [&](uint64_t slot) {
      const SlotEntry* found = archive.slots.find(slot);
      return !found || found->is_class || found->class_name != "CLayer";
    });
  }
  // Added only after everything that can reject the list, so a failed attempt leaves the archive's
  // count as it was before the scan.
  archive.missing_count += damaged;
  return pages;
}

}  // namespace

std::vector<RawPage> read_legacy_scenes(ByteSpan bytes, uint64_t start, int32_t major_version, Archive& archive) {
  const std::optional<uint64_t> list = FindSceneList(bytes, start);
  if (list && *list >= 4) {
    try {
      return ReadSceneList(bytes, *list, major_version, archive);
    } catch (const std::exception&) {
    }
  } else if (!list) {
    // A start beyond the data is clamped, as subspan needs an offset within the span. If the class
    // name is nowhere in the rest, there are no scenes and the scan is spared.
    const uint64_t from = std::min<uint64_t>(start, bytes.size());
    const auto rest = bytes.subspan(from);
    constexpr std::string_view kName = "CViewPage";
    if (std::ranges::search(rest, kName, {}, {}, [](char c) { return static_cast<uint8_t>(c); }).empty()) return {};
  }
  try {
    // Also reached when a declaration lies too near the start to have a count before it. The table
    // holds pointers, so classes the scanner files enter the archive's own numbering.
    return scan_pages_for_layers(bytes, start, archive.slot_table());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace openskp
