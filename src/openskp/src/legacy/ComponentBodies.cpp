// Bodies of texts, linear dimensions, fonts, section planes, guides, cameras, thumbnails, images, component
// definitions, instances and groups. Texts and definitions find parts of varying layout by fixed byte patterns.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "legacy/detail/EntityBodies.h"

namespace openskp::legacy {
namespace {

// How far behind the fixed part of a text its delimiter is looked for, in bytes.
constexpr uint64_t kTextSearchSpan = 512;
// The bytes straight before the delimiter: the text's point takes the first 24 and its kind the
// last four.
constexpr uint64_t kTextAnchorBlock = 52;
constexpr uint64_t kThumbnailSearchSpan = 96;
// A guide's end parameter of this size or more means that the guide has no end on that side.
constexpr double kUnboundedGuide = 1e20;

Vec3 PointAt(ByteSpan data, uint64_t pos) {
  return {read_f64(data, pos), read_f64(data, pos + 8), read_f64(data, pos + 16)};
}

// Matches 14 bytes, which the caller must have checked to exist: a 32-bit 1, two free bytes, a
// 32-bit style of at most 8, the leader flag at offset 10 and the prefix of the content string at
// 11.
bool IsTextDelimiter(ByteSpan d, uint64_t s) {
  return d[s] == 1 && d[s + 1] == 0 && d[s + 2] == 0 && d[s + 3] == 0 && d[s + 6] <= 8 && d[s + 7] == 0 &&
         d[s + 8] == 0 && d[s + 9] == 0 && d[s + 10] <= 1 && d[s + 11] == 0xFF && d[s + 12] == 0xFE &&
         d[s + 13] == 0xFF;
}

// The block before a text's delimiter: where the text stands, where it points and its leader's screen offset.
void ReadTextAnchor(ByteSpan data, uint64_t start, uint64_t delimiter, LegacyText& text) {
  // Needs the delimiter at least kTextAnchorBlock bytes behind start, or the subtraction would
  // leave the text's own bytes.
  const uint64_t p = delimiter - kTextAnchorBlock;
  text.text.kind = read_u32(data, delimiter - 4);
  text.text.style = read_u32(data, delimiter + 6);
  text.text.text_point = PointAt(data, p);
  // Slides byte by byte to the first believable anchor: a kind of 0 to 2, then a 4, then a point,
  // 32 bytes in all. Only that first match is used.
  for (uint64_t i = start; i + 32 <= p; ++i) {
    const uint32_t kind = read_u32(data, i);
    if (kind > 2 || read_u32(data, i + 4) != 4) continue;
    // The screen offset is the two doubles before the anchor, taken only if they lie behind start.
    if (i >= start + 16) text.text.screen_position = {{read_f64(data, i - 16), read_f64(data, i - 8)}};
    if (kind == 2) {
      const uint16_t tag = read_u16(data, i + 32);
      // An attached text names its entity by a short or long reference; any other tag leaves it
      // unattached.
      if (tag >= 1 && tag <= 0x7FFE) {
        text.attached = tag;
      } else if (tag == 0x7FFF && i + 38 <= p && !(read_u32(data, i + 34) & 0x8000'0000)) {
        text.attached = read_u32(data, i + 34);
      }
    } else {
      text.text.anchor_point = PointAt(data, i + 8);
    }
    return;
  }
}

void ReadDimensionEnd(Archive& archive, std::optional<Vec3>& point, std::optional<uint64_t>& attached) {
  const std::vector<uint8_t> block = read_bytes(archive.cursor, 32);
  // The point counts only when the block begins with a 1; it lies at offset 8, up to the block's
  // end.
  if (read_u32(block, 0) == 1) point = PointAt(block, 8);
  attached = archive.read_reference(true);
  // The point and attachment hold only for an end without connection paths. The paths must be read
  // in either case, or the cursor would stop in the middle of the record.
  if (!archive.connection_paths()) {
    point.reset();
    attached.reset();
  }
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Scaled(const Vec3& v, double factor) {
  return {v[0] * factor, v[1] * factor, v[2] * factor};
}

// The direction isn't normalised, so distance counts in lengths of it: 3 along (0, 0, 2) moves a
// point by 6.
Vec3 Along(const Vec3& point, const Vec3& direction, double distance) {
  return {point[0] + distance * direction[0], point[1] + distance * direction[1], point[2] + distance * direction[2]};
}

// How many bytes end every construction line of this archive, decided by what plausibly follows the first.
uint64_t GuideTailSize(const Archive& archive) {
  const uint64_t at = archive.cursor.pos;
  // The order matters because more than one size can look right; version 17 tries 7 bytes first,
  // other versions 4.
  const std::array<uint64_t, 3> preferred =
      archive.version == 17 ? std::array<uint64_t, 3>{7, 0, 4} : std::array<uint64_t, 3>{4, 0, 7};
  for (const uint64_t size : preferred) {
    if (archive.starts_new_object(at + size, false)) return size;
  }
  // Only when no size passes the first form of the test is the second one tried, and if that fails
  // too the tail is taken as 4 bytes.
  for (const uint64_t size : {4, 0, 7}) {
    if (archive.starts_new_object(at + size, true)) return size;
  }
  return 4;
}

uint32_t DefinitionEntityCount(Archive& archive) {
  R& cursor = archive.cursor;
  std::optional<uint32_t> count;
  // On success the probe has already put the cursor at the first entity; otherwise the count is
  // the second of two 32-bit values.
  if (archive.version >= 20) count = find_list_count(archive, cursor.pos, kMaxEntityCount);
  if (!count) {
    cursor.u32();
    count = cursor.u32();
  }
  // A count of 0 or one too large is checked by a probe from the count's own position. If the
  // probe finds nothing, 0 stands as an empty definition, while a count above the limit throws.
  if (*count == 0 || *count > kMaxEntityCount) {
    if (const auto found = find_list_count(archive, cursor.pos - 4, kMaxEntityCount)) count = found;
    if (*count > kMaxEntityCount) throw std::runtime_error("implausible def entities");
  }
  return *count;
}

// The definition's GUID should follow two bytes on; a few files put up to four more bytes before it.
void AlignDefinitionGuid(R& cursor) {
  // The name's string prefix, 16 bytes behind the GUID's start, gives the place away. With q at
  // 1000 the GUID belongs at 1002 and the prefix at 1018; a prefix at 1020 moves the GUID to 1004.
  // If none is found, the cursor stays at 1002.
  const uint64_t q = cursor.pos;
  cursor.skip(2);
  if (cursor.string_prefix_at(16)) return;
  for (uint64_t start = q + 19; start <= q + 22; ++start) {
    if (string_prefix_at(cursor.data, start)) {
      cursor.pos = start - 16;
      return;
    }
  }
}

uint64_t FindThumbnail(const Archive& archive) {
  const ByteSpan data = archive.data();
  const uint64_t c = archive.cursor.pos;
  const auto slot = archive.class_slots.find("CThumbnail");
  // Takes the first place that holds a declaration of the class, with its name length of 10 at
  // offset 4, or a reference to the slot it was declared in. The cursor doesn't move, so the
  // caller can still measure the gap.
  for (uint64_t j = 0; j < kThumbnailSearchSpan; ++j) {
    const uint64_t w = c + j;
    if (!bytes_fit(data, w, 26)) break;
    if (data[w] == 0xFF && data[w + 1] == 0xFF && data[w + 4] == 0x0A && data[w + 5] == 0 &&
        std::memcmp(data.data() + w + 6, "CThumbnail", 10) == 0) {
      return w;
    }
    if (slot != archive.class_slots.end() && is_class_ref_to(data, w, slot->second)) return w;
  }
  throw std::runtime_error("definition thumbnail not found");
}

}  // namespace

void Text(Archive& archive, V& record, uint64_t) {
  R& cursor = archive.cursor;
  const ByteSpan data = archive.data();
  archive.read_entity_header(&record);
  record.kind = "text";
  archive.read_drawing_element(record);
  archive.read_object("CSkFont");
  // Only some texts carry this block; its reference and paths are read for their length and their
  // slot numbers, and the results are dropped.
  if (has_text_connection(data, cursor.pos)) {
    cursor.skip(48);
    archive.read_reference(false);
    archive.connection_paths();
  }
  const uint64_t start = cursor.pos;
  const uint64_t limit = std::min<uint64_t>(start + kTextSearchSpan, data.size());
  uint64_t delimiter = start;
  while (delimiter + 14 <= limit && !IsTextDelimiter(data, delimiter)) ++delimiter;
  // Without the delimiter neither the content nor the end of the record can be found, so the text
  // fails as a whole.
  if (delimiter + 14 > limit) throw std::runtime_error("text delimiter not found");

  auto text = std::make_shared<LegacyText>();
  text->text.show_leader = data[delimiter + 10] != 0;
  // With less than a full anchor block before the delimiter, the points, kind and style keep their
  // defaults.
  if (delimiter >= start + kTextAnchorBlock) ReadTextAnchor(data, start, delimiter, *text);
  record.detail().legacy_text = std::move(text);
  // The delimiter ends in the content's own string prefix, so reading resumes at offset 11, not
  // behind the match.
  cursor.pos = delimiter + 11;
  record.detail().content = read_string_record(cursor);
  cursor.skip(5);
  // Passes over long back-references that trail the text, six bytes each: the bytes of 0x7FFF and
  // a 32-bit value without the class bit. A new object has that bit set and ends the loop.
  while (bytes_fit(data, cursor.pos, 6) && data[cursor.pos] == 0xFF && data[cursor.pos + 1] == 0x7F &&
         !(read_u32(data, cursor.pos + 2) & 0x8000'0000)) {
    cursor.pos += 6;
  }
}

void DimensionLinear(Archive& archive, V& record, uint64_t) {
  R& cursor = archive.cursor;
  archive.read_entity_header(&record);
  record.kind = "dimension";
  archive.read_drawing_element(record);
  record.detail().content = read_string_record(cursor);
  // Version 6 brought the font and the five bytes behind the content; reading either from an older
  // archive would shift everything after it.
  if (archive.version >= 6) archive.read_object("CSkFont");
  auto legacy = std::make_shared<LegacyDimension>();
  record.detail().legacy_dimension = legacy;
  if (archive.version >= 6) cursor.skip(5);
  ReadDimensionEnd(archive, legacy->dimension.start, legacy->start_attached);
  ReadDimensionEnd(archive, legacy->dimension.end, legacy->end_attached);
  // Two vectors, the mode and the distance fill the first 60 bytes; the rest is read only to reach
  // the record's end.
  const std::vector<uint8_t> block = read_bytes(cursor, archive.version < 6 ? 68 : 72);
  const Vec3 a = PointAt(block, 0);
  const Vec3 b = PointAt(block, 24);
  const uint32_t mode = read_u32(block, 48);
  const double distance = read_f64(block, 52);
  RawDefinitionDimension& dimension = legacy->dimension;
  // The first stored vector becomes vector_b and the second vector_a.
  dimension.vector_b = a;
  dimension.vector_a = b;
  dimension.offset = distance;
  // With a = (1, 0, 0), b = (0, 1, 0) and a distance of 5, mode 1 gives (0, 0, 5) and mode 2 gives
  // (0, -5, 0). Other modes leave the offset vector unset.
  if (mode == 1) dimension.offset_vector = Scaled(Cross(a, b), distance);
  if (mode == 2) dimension.offset_vector = Scaled(b, -distance);
}

void Font(Archive& archive, V&, uint64_t) {
  archive.read_object("CAttributeContainer");
  // Each bit set in the flag byte announces one more byte, so 0b101 skips two.
  if (archive.has_persistent_ids) archive.cursor.skip(std::popcount(archive.cursor.byte()));
  skip_string_record(archive.cursor);
  archive.cursor.skip(15);
}

void SectionPlane(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "sectionplane";
  archive.read_drawing_element(record);
  // A component of a unit normal can't exceed 1, so a larger first number means that an object
  // comes before the plane. The peek leaves the cursor in place for either reading.
  if (std::abs(read_f64(archive.data(), archive.cursor.pos)) > 1.0001) archive.read_object();
  record.plane = archive.read_plane();
  // The two names are optional but come as a pair, so the prefix of the first decides for both.
  if (archive.cursor.string_prefix_at()) {
    record.detail().name = read_string_record(archive.cursor);
    record.detail().extra_name = read_string_record(archive.cursor);
  }
}

void ConstructionLine(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "constructionline";
  archive.read_drawing_element(record);
  record.point = archive.read_point();
  record.detail().direction = archive.read_point();
  const double start = archive.cursor.f64();
  const double end = archive.cursor.f64();
  if (std::abs(start) < kUnboundedGuide)
    record.detail().start_point = Along(record.point, record.detail().direction, start);
  if (std::abs(end) < kUnboundedGuide) record.detail().end_point = Along(record.point, record.detail().direction, end);
  // Measured once, at the first guide, with the cursor exactly at the tail; later guides reuse the
  // size, so the two end parameters must be read before this.
  if (!archive.tail_size_known) {
    archive.tail_size = GuideTailSize(archive);
    archive.tail_size_known = true;
  }
  archive.cursor.skip(archive.tail_size);
}

void ConstructionPoint(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "constructionpoint";
  archive.read_drawing_element(record);
  record.point = archive.read_point();
  // A second point and a byte follow; they are read only to reach the end of the record.
  archive.read_point();
  archive.cursor.byte();
}

void Camera(Archive& archive, V& record, uint64_t) {
  // The block holds three points in its first 72 bytes, the perspective flag at 88, the field of
  // view at 89 and the height at 97. The doubles after the flag are unaligned, which is why they
  // are read by offset.
  const std::vector<uint8_t> block = read_bytes(archive.cursor, 137);
  LegacyCamera camera;
  for (size_t i = 0; i < 9; ++i) camera.points[i] = read_f64(block, 8 * i);
  camera.perspective = block[88] != 0;
  camera.field_of_view = read_f64(block, 89);
  camera.height = read_f64(block, 97);
  record.detail().camera = camera;
  archive.cursor.u16();
  skip_string_record(archive.cursor);
  archive.cursor.skip(archive.version < 6 ? 10 : 33);
}

void Thumbnail(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  // Up to version 3 a thumbnail is a run of fixed length, and its record gets no camera.
  if (archive.version <= 3) {
    archive.cursor.skip(129);
    return;
  }
  if (const ArchiveObject camera = archive.read_object("CCamera"); camera.object)
    record.detail().camera = camera.object->detail().camera;
  if (archive.version >= 6) archive.read_object("CDib");
}

void Image(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "image";
  archive.read_drawing_element(record);
  // The slot is kept, not the record, so a reference to a definition whose body is still being
  // read can be resolved later.
  record.detail().definition = archive.read_object().slot;
  record.detail().transform = archive.read_reals(12);
  archive.cursor.f64();
  skip_string_record(archive.cursor);
  record.detail().guid = guid_to_string(read_bytes(archive.cursor, 16));
}

// The parts come in a fixed order but with lengths that vary, so several steps search for the next
// part. Each step leaves the cursor where the following one starts, and none can be moved or left
// out.
void ComponentDefinition(Archive& archive, V& record, uint64_t) {
  VDetail& detail = record.detail();
  R& cursor = archive.cursor;
  record.attributes_ref = archive.read_entity_header(&record);
  record.kind = "definition";
  const int32_t v = archive.version;
  const std::vector<uint8_t> flags = read_bytes(cursor, v <= 3 ? 13 : v == 4 ? 19 : v <= 16 ? 20 : 22);
  if (v >= 4) record.element_flag2 = flags[2] != 0 ? 1 : 0;

  const uint32_t layer_count = cursor.u32();
  if (layer_count > kMaxDefinitionLayers) throw std::runtime_error("implausible def layers");
  // Null tags don't count as layers: with a count of 2, the sequence null, layer, null, layer is
  // read to its end.
  for (uint32_t read = 0; read < layer_count;) {
    if (cursor.remaining() >= 2 && read_u16(cursor.data, cursor.pos) == 0) {
      cursor.pos += 2;
      continue;
    }
    archive.read_object("CLayer");
    ++read;
  }
  if (v == 19 && layer_count != 0 && cursor.remaining() >= 2 && read_u16(cursor.data, cursor.pos) == 0) {
    cursor.pos += 2;
  }
  // 0x7FFF marks a long reference, whose 32-bit value has to be passed over too.
  if (cursor.u16() == 0x7FFF) cursor.u32();

  // The argument is evaluated first and puts the cursor at the first entity. The list may stop
  // short of its count when an annotation reserved slots, and the cursor then stands at the
  // relationship count.
  detail.entities = archive.read_object_list(DefinitionEntityCount(archive), false);

  uint32_t relationships = cursor.u32();
  // A count this large means that the cursor isn't at the count, so it is searched for from the
  // position just read; failing that, the definition is given up.
  if (relationships > kMaxRelationshipCount) {
    const auto found = find_list_count(archive, cursor.pos - 4, kMaxRelationshipCount);
    if (!found) throw std::runtime_error("definition list misaligned");
    relationships = *found;
  }
  for (uint32_t i = 0; i < relationships; ++i) archive.read_object("CRelationship");

  AlignDefinitionGuid(cursor);
  detail.guid = guid_to_string(read_bytes(cursor, 16));
  detail.name = read_string_record(cursor);
  detail.definition_text1 = read_string_record(cursor);
  detail.definition_text2 = read_string_record(cursor);
  detail.definition_number = static_cast<int32_t>(cursor.u32());

  const uint64_t thumbnail = FindThumbnail(archive);
  const uint64_t gap = thumbnail - cursor.pos;
  const ByteSpan data = archive.data();
  // The flags lie at fixed distances before the thumbnail, not behind the number. The gap must
  // cover them, or bytes already read as the number would be taken for flags: with a gap of 13,
  // the bits come from the fifth byte of it.
  if (gap >= 9) {
    const uint8_t bits = data[thumbnail - 9];
    detail.definition_bit0 = bits & 1;
    detail.definition_bit1 = (bits >> 1) & 1;
  }
  detail.thumbnail_gap_long = gap >= 4;
  detail.definition_word_flag = gap >= 4 && read_u32(data, thumbnail - 4) == 1;
  cursor.pos = thumbnail;
  // The definition takes over the camera of its thumbnail; a null thumbnail leaves it without one.
  if (const ArchiveObject object = archive.read_object("CThumbnail"); object.object) {
    detail.camera = object.object->detail().camera;
  }
}

void ComponentInstance(Archive& archive, V& record, uint64_t) {
  record.attributes_ref = archive.read_entity_header(&record);
  record.kind = "instance";
  archive.read_drawing_element(record);
  record.detail().definition = archive.read_object("CComponentDefinition").slot;
  record.detail().transform = archive.read_reals(13);
  // Before version 5 the name may be absent and is recognised by its prefix; from 5 on it must be
  // there, and a missing one throws.
  if (archive.version >= 5 || archive.cursor.string_prefix_at()) {
    record.detail().name = read_string_record(archive.cursor);
    if (archive.version >= 14) archive.cursor.skip(16);
  }
}

}  // namespace openskp::legacy
