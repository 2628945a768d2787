// The readers of a scene record's parts and the scanner that finds scene records by their byte pattern.
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "legacy/detail/LegacyPages.h"

namespace openskp {
namespace {

// Steps through the parts of a scene record for the list grammar, and searches byte by byte for
// scenes where that grammar cannot be used. The grammar's helpers track classes in PageClasses,
// while the scanner checks them against the archive's slot table and may add to it. A scanned
// scene is recognised by its name, an empty string and a flags word, then followed through camera
// and thumbnail to its hidden layers. An exception while reading a candidate drops that candidate
// alone.
constexpr size_t kVersionPrefix = 96;
// Matches what read_page_camera takes before its u16: nine doubles, two more, a byte, two doubles
// and 32 bytes, or 72 + 16 + 1 + 16 + 32 = 137.
constexpr uint64_t kCameraFixedPart = 137;
// Bit 0x20 is left out of the comparison because it tells whether hidden layers follow. Only
// 0x0C00 and 0x0C20 pass.
constexpr uint32_t kPageFlagsMask = ~uint32_t{0x20};
constexpr uint32_t kPageFlags = 0x0C00;

std::string ReadName(R& cursor, uint16_t length) {
  const std::vector<uint8_t> name = read_bytes(cursor, length);
  return {name.begin(), name.end()};
}

// The camera body the scanner steps over; its tail is shorter before major version 6.
void SkipCameraBody(R& cursor, int32_t major_version) {
  cursor.skip(kCameraFixedPart);
  cursor.u16();
  skip_string_record(cursor);
  cursor.skip(major_version < 6 ? 10 : 33);
}

// The run has no count; it ends at the first tag that does not name a filed layer object.
std::vector<uint64_t> HiddenLayersAt(R& cursor, const LegacySlotTable& table) {
  std::vector<uint64_t> hidden;
  while (true) {
    const uint16_t tag = cursor.u16();
    const SlotEntry* found = table.slots->find(tag);
    if (!found || found->is_class || found->class_name != "CLayer") {
      // The tag just read is the low half of the four-byte marker, so the cursor goes back to read
      // it whole.
      cursor.pos -= 2;
      if (cursor.u32() != 1) throw std::runtime_error("unexpected hidden-layers marker");
      return hidden;
    }
    hidden.push_back(tag);
  }
}

}  // namespace

// Dropping the zero bytes turns UTF-16 digits and braces into plain text, so "{8.0.1}" gives 8 in
// either encoding. A brace without digits and a dot behind it is passed over, but a number too
// large for int32_t throws at once.
int32_t major_version_in_header(ByteSpan bytes, std::optional<int32_t> missing) {
  std::string text;
  for (const uint8_t byte : bytes.first(std::min(bytes.size(), kVersionPrefix))) {
    if (byte != 0) text.push_back(static_cast<char>(byte));
  }
  for (size_t brace = text.find('{'); brace != std::string::npos; brace = text.find('{', brace + 1)) {
    size_t end = brace + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == brace + 1 || end >= text.size() || text[end] != '.') continue;
    int32_t value = 0;
    const auto [ptr, error] = std::from_chars(text.data() + brace + 1, text.data() + end, value);
    if (error != std::errc{} || ptr != text.data() + end) throw std::out_of_range("stoi argument out of range");
    return value;
  }
  if (!missing) throw std::invalid_argument("invalid stoi argument");
  return *missing;
}

// Runs body for a declaration or a class reference. A null or short back-reference has no body, so
// just its two bytes go by. After a throw the cursor may stand inside the record, so the caller
// must give it up.
void expect_class(LegacySlotTable& table, R& cursor, const std::string& expected, const std::function<void(R&)>& body) {
  if (cursor.remaining() < 2) throw std::out_of_range("legacy archive truncated");
  const uint16_t tag = read_u16(cursor.data, cursor.pos);
  if (tag == 0xFFFF) {
    cursor.pos += 2;
    const uint16_t schema = cursor.u16();
    const uint16_t length = cursor.u16();
    if (length > kMaxClassNameLength) throw std::runtime_error("implausible class name length");
    const std::string name = ReadName(cursor, length);
    if (name != expected) throw std::runtime_error("expected " + expected + " decl, got " + name);
    // A class declared again keeps its first slot; filing it twice would shift the numbers that
    // follow.
    if (!table.class_slots->contains(name)) {
      const std::string_view filed = file_class_slot(*table.class_slots, name, *table.next_slot);
      table.add_slot({.is_class = true, .class_name = filed, .schema = schema});
    }
    body(cursor);
    return;
  }
  if (tag & 0x8000) {
    const SlotEntry* found = table.slots->find(tag & 0x7FFF);
    if (!found || !found->is_class || found->class_name != expected) {
      throw std::runtime_error("unexpected " + expected + " class-ref");
    }
    cursor.pos += 2;
    body(cursor);
    return;
  }
  cursor.pos += 2;
}

void skip_dib(R& cursor) {
  cursor.u32();
  const uint32_t length = cursor.u32();
  if (length > cursor.data.size()) throw std::runtime_error("implausible dib length");
  cursor.skip(length);
}

// Needs kind 1 or 2. Declarations carry no slot number, so the first reference to a class fixes
// it: after one to slot 40, one to slot 41 throws. A reference before any declaration throws too,
// because the schema decides the body's layout.
int32_t expect_page_class(PageClasses& classes, R& cursor, int kind, uint64_t slot, const std::string& expected) {
  if (kind == 1) {
    const uint16_t schema = cursor.u16();
    const uint16_t length = cursor.u16();
    if (ReadName(cursor, length) != expected) throw PageError("expected a " + expected + " declaration");
    classes.schema_by_class[expected] = schema;
  } else if (const auto [known, inserted] = classes.slot_by_class.try_emplace(expected, slot);
             !inserted && known->second != slot) {
    throw PageError(expected + " class-ref to another slot");
  }
  const auto schema = classes.schema_by_class.find(expected);
  if (schema == classes.schema_by_class.end()) throw PageError(expected + " object of an unknown schema");
  return schema->second;
}

// The page is filled after the last read, so a truncated camera leaves it untouched.
void read_page_camera(R& cursor, RawPage& page) {
  std::array<double, 9> points{};
  for (double& value : points) value = cursor.f64();
  cursor.f64();
  cursor.f64();
  const uint8_t perspective = cursor.byte();
  const double field_of_view = cursor.f64();
  const double height = cursor.f64();
  cursor.skip(32);
  cursor.u16();
  skip_string_record(cursor);
  cursor.skip(33);
  page.camera.eye = {points[0], points[1], points[2]};
  page.camera.target = {points[3], points[4], points[5]};
  page.camera.up = {points[6], points[7], points[8]};
  page.camera.fov = field_of_view;
  page.camera.orthographic = perspective == 0;
  page.camera.ortho_height = height;
}

std::vector<uint64_t> read_back_refs(R& cursor, uint32_t count, uint64_t* damaged) {
  // Each reference takes at least two bytes, so a count the data cannot hold is refused before the
  // loop.
  if (cursor.remaining() / 2 < count) throw PageError("implausible ref count");
  std::vector<uint64_t> slots;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t tag = cursor.u16();
    const uint64_t slot = tag == 0x7FFF ? cursor.u32() : tag;
    // The class bit depends on the width: 0x9000 is a class reference as a short tag but a valid
    // slot after 0x7FFF.
    if (slot != 0 && !(slot & (tag == 0x7FFF ? 0x8000'0000u : 0x8000u))) {
      slots.push_back(slot);
    } else if (damaged) {
      ++*damaged;
    } else {
      throw PageError("expected a back-ref");
    }
  }
  return slots;
}

// The number of set bits is the number of bytes that follow: a mask of 0x05 skips two.
void skip_flagged_bytes(R& cursor) {
  cursor.skip(std::popcount(cursor.byte()));
}

// The camera is stepped over and not kept. Copying the table copies pointers, so classes filed for
// a candidate stay filed even if it is dropped later.
std::vector<RawPage> scan_pages_for_layers(ByteSpan bytes, uint64_t start, LegacySlotTable table) {
  const int32_t major_version = major_version_in_header(bytes, 99);
  std::vector<RawPage> pages;
  for (uint64_t k = start; bytes_fit(bytes, k, 3); ++k) {
    if (!string_prefix_at(bytes, k)) continue;
    if (!bytes_fit(bytes, k + 3, 1)) break;
    const uint64_t length = bytes[k + 3];
    // With a name of 3 units, the text is at k + 4, the empty string at k + 10, the flags at k +
    // 14 and the camera tag at k + 18.
    if (length < 1 || length > kMaxClassNameLength || !bytes_fit(bytes, k, 12 + 2 * length)) continue;
    if (!string_prefix_at(bytes, k + 4 + 2 * length) || bytes[k + 7 + 2 * length] != 0) continue;
    const uint32_t flags = read_u32(bytes, k + 8 + 2 * length);
    if ((flags & kPageFlagsMask) != kPageFlags) continue;
    try {
      RawPage page{.name = read_utf16_text(bytes, k + 4, length)};
      R cursor{bytes, k + 12 + 2 * length};
      expect_class(table, cursor, "CCamera", [&](R& at) { SkipCameraBody(at, major_version); });
      expect_class(table, cursor, "CDib", skip_dib);
      if (flags & 0x20) page.hidden_layer_ids = HiddenLayersAt(cursor, table);
      pages.push_back(std::move(page));
    } catch (const std::exception&) {
    }
  }
  return pages;
}

}  // namespace openskp
