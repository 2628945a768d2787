// The field readers that object bodies share: entity header, drawing-element block, reals, attribute values, the
// texture block, references and the look-ahead probes.
#include <stdexcept>

#include "legacy/detail/Archive.h"

namespace openskp {
namespace {

// A 32-bit word whose absence counts as truncation rather than a fixed-width read past the end.
uint32_t Word(R& cursor) {
  cursor.skip(4);
  return read_u32(cursor.data, cursor.pos - 4);
}

}  // namespace

// The block is 5 bytes before version 4, 7 at version 4 and 8 from version 5. Older records keep
// their default flags and material, because their five bytes are stepped over unread.
void Archive::read_drawing_element(V& record) {
  const size_t size = version < 4 ? 5 : version == 4 ? 7 : 8;
  cursor.skip(size);
  const uint8_t* block = data().data() + cursor.pos - size;
  if (version >= 4) {
    // Low byte first: the bytes 34 12 give material 0x1234.
    record.material = static_cast<uint32_t>(block[0] | block[1] << 8);
    record.element_flag2 = block[2];
    record.element_flag3 = block[3] != 0;
    record.element_flag4 = block[4] != 0;
    record.element_flag5 = block[5];
    record.element_flag6 = block[6];
    // The size test comes first because the seven-byte block of version 4 has no block[7].
    record.element_flag7 = size == 8 && block[7] != 0;
  }
  const uint16_t tag = read_u16(data(), cursor.pos);
  // The tag is only peeked at here, since read_object has to consume it itself when the layer is
  // written inline. An inline layer leaves record.layer at 0, as a long reference below does.
  if (const uint64_t* layer = layer_class_slot(); layer && *layer <= 0x7FFF && tag == (*layer | kClassBit)) {
    read_object("CLayer");
    record.layer = 0;
    return;
  }
  cursor.pos += 2;
  if (tag == kLongTag) {
    if (cursor.u32() & kLongClassBit) throw std::runtime_error("drawbase layer: unexpected class");
    record.layer = 0;
    return;
  }
  record.layer = tag;
}

std::array<double, 4> Archive::read_plane() {
  std::array<double, 4> plane{};
  for (double& value : plane) value = cursor.f64();
  return plane;
}

std::vector<double> Archive::read_reals(size_t n) {
  std::vector<double> values;
  for (size_t i = 0; i < n; ++i) values.push_back(cursor.f64());
  return values;
}

// Calls itself for type 11, with depth counting the lists already open. Type 0 has no payload and
// returns the default value; an unknown type throws, because its length can't be known and the
// next field couldn't be found.
ParsedAttribute Archive::read_attribute_value(uint8_t type, uint32_t depth) {
  ParsedAttribute value;
  switch (type) {
    case 0:
      break;
    case 4:
      value.kind = ParsedAttribute::kInteger;
      // The cast keeps the sign: FF FF FF FF becomes -1. Type 9 below stores the word without it.
      value.int_value = static_cast<int32_t>(Word(cursor));
      break;
    case 6:
      value.kind = ParsedAttribute::kNumber;
      value.number = cursor.f64();
      break;
    case 7:
      value.kind = ParsedAttribute::kBoolean;
      value.int_value = cursor.byte() != 0 ? 1 : 0;
      break;
    case 9:
      value.kind = ParsedAttribute::kInteger;
      value.int_value = Word(cursor);
      break;
    case 10:
      value.kind = ParsedAttribute::kText;
      value.text = read_string_record(cursor);
      break;
    case 11: {
      // Checked before recursing, so that nested lists can't exhaust the call stack.
      if (depth >= kMaxAttributeArrayDepth)
        throw std::runtime_error("legacy attribute arrays nest deeper than 64 levels");
      const uint32_t count = cursor.u32();
      if (count > kMaxAttributeArrayCount) throw std::runtime_error("attr array too large");
      value.kind = ParsedAttribute::kList;
      // Items carry their own type byte, so one list may mix types.
      for (uint32_t i = 0; i < count; ++i) value.items.push_back(read_attribute_value(cursor.byte(), depth + 1));
      break;
    }
    case 12:
      value.kind = ParsedAttribute::kNumber7;
      value.number = cursor.f64();
      break;
    case 17:
    case 18:
      value.kind = ParsedAttribute::kPoint;
      value.point = read_point();
      break;
    default:
      throw std::runtime_error("unknown legacy attribute type");
  }
  return value;
}

// Expects the caller to have just read a 16-bit word, as Layer and Material do.
void Archive::read_texture_block(V& record) {
  VDetail& detail = record.detail();
  if (version > 5) {
    // Gives back the second byte of the caller's word, which is the first byte of the entity
    // header here.
    cursor.pos -= 1;
    read_entity_header(nullptr);
    detail.image_ref = read_object("CDib").slot;
  } else {
    cursor.skip(4);
    const uint32_t length = cursor.u32();
    if (length > data().size()) throw std::runtime_error("implausible dib length");
    detail.image_bytes = read_bytes(cursor, length);
    detail.has_image_bytes = true;
  }
  // Looks for the texture name's string prefix. The two reals of the size take 16 bytes; a
  // distance of 20 means four more bytes stand before them. Finding no prefix ends at 26 and
  // throws.
  uint64_t distance = 0;
  while (distance < 26 && !cursor.string_prefix_at(distance)) ++distance;
  if (distance != 16 && distance != 20) throw std::runtime_error("texture size block misaligned");
  if (distance == 20) cursor.skip(4);
  detail.texture_size = {cursor.f64(), cursor.f64()};
  detail.texture_name = read_string_record(cursor);
  const std::vector<uint8_t> colour = read_bytes(cursor, 9);
  detail.color.red = colour[5];
  detail.color.green = colour[6];
  detail.color.blue = colour[7];
  skip_string_record(cursor);
  const std::vector<uint8_t> flags = read_bytes(cursor, 8);
  detail.texture_flag = flags[0] == 2;
  detail.texture_flag2 = flags[4] == 1 ? 1 : 0;
  detail.transparency = cursor.f64();
  // The byte after the real says whether it applies, so the value has to be read before it can be
  // dropped.
  if (cursor.byte() == 0) detail.transparency = 0.0;
}

std::optional<uint64_t> Archive::read_reference(bool allow_inline) {
  const uint64_t start = cursor.pos;
  const uint16_t tag = cursor.u16();
  if (tag == 0) return std::nullopt;
  if (tag == kLongTag) {
    const uint32_t value = cursor.u32();
    // A long value without the class bit is a plain slot number; with the bit it falls through to
    // the inline case.
    if (!(value & kLongClassBit)) return value;
  } else if (!(tag & kClassBit)) {
    return tag;
  }
  if (!allow_inline) throw std::runtime_error("entity ref is a new object");
  // Back to the tag, because read_object reads it again.
  cursor.pos = start;
  return read_object().slot;
}

// Leaves the cursor alone. The caller decides through null_value whether a null tag counts as an
// object.
bool Archive::starts_new_object(uint64_t pos, bool null_value) const {
  if (!bytes_fit(data(), pos, 2)) return false;
  const uint16_t tag = read_u16(data(), pos);
  if (tag == 0) return null_value;
  // Matches both 0x7FFF and 0xFFFF; the slot table isn't asked for either.
  if ((tag & 0x7FFF) == 0x7FFF) return true;
  if (!(tag & kClassBit)) return false;
  const SlotEntry* found = slots.find(tag & 0x7FFF);
  return found && found->is_class;
}

void Archive::skip_zero_run() {
  const ByteSpan bytes = data();
  // Sixteen bytes to step over and two for the tag behind them.
  if (!bytes_fit(bytes, cursor.pos, 18)) return;
  for (uint64_t i = 0; i < 12; ++i) {
    if (bytes[cursor.pos + i] != 0) return;
  }
  if (is_layer_object_at(cursor.pos + 16, true)) cursor.pos += 16;
}

// Steps over one word when two object references stand where one is expected. With own_slot 12 and
// the words 7 and 9 both naming plain objects, the 7 is skipped; a first word of 12 stays.
void Archive::skip_reference_pad(uint64_t own_slot) {
  const ByteSpan bytes = data();
  if (!bytes_fit(bytes, cursor.pos, 4)) return;
  const uint16_t c = read_u16(bytes, cursor.pos);
  const uint16_t d = read_u16(bytes, cursor.pos + 2);
  const auto plain_object = [&](uint16_t slot) {
    // Zero is the null tag, and values from 0x7FFF up are long or class tags, so none of them can
    // name an object directly.
    if (slot < 1 || slot > 0x7FFE) return false;
    const SlotEntry* found = slots.find(slot);
    return found && !found->is_class && found->class_name != "CLayer";
  };
  if (c != own_slot && plain_object(c) && plain_object(d)) cursor.pos += 2;
}

}  // namespace openskp
