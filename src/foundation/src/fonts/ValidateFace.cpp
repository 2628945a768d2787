// The checks of a font face against every read stb_truetype makes of it, so that a damaged or hostile font file is
// refused before the library trusts it.
#include <algorithm>
#include <map>
#include <vector>

#include "fonts/detail/BigEndian.h"
#include "foundation/fonts/FontReader.h"

namespace fonts {
namespace {

using detail::ReadBe;
using detail::ReadS16;
using detail::ReadU16;
using detail::ReadU32;
using Bytes = std::span<const uint8_t>;

// A range that ReadDirectory has already checked to end inside the file. The fields are 64 bits
// wide so that adding two 32-bit values from the file cannot wrap.
struct TableRecord {
  uint64_t offset = 0;
  uint64_t length = 0;
};
using TableDirectory = std::map<uint32_t, TableRecord>;

// Packs four characters into the big-endian number that ReadU32 yields for a tag, so "cmap"
// becomes 0x636D6170. The casts to uint8_t keep a negative char from spreading its sign into the
// higher bytes.
constexpr uint32_t Tag(const char (&text)[5]) {
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
         uint32_t(uint8_t(text[3]));
}

// The depth limit also bounds the recursion of MeasureComponentTree. The reference limit is needed
// besides, because a shallow graph can still expand hugely: composites that each name the next one
// twice reach 131071 glyphs at depth 16.
constexpr uint32_t kMaxComponentDepth = 16;
constexpr uint64_t kMaxComponentReferences = 65'536;

// A record whose offset is 0 counts as missing.
std::optional<TableRecord> FindTable(const TableDirectory& directory, uint32_t tag) {
  const auto found = directory.find(tag);
  if (found == directory.end() || found->second.offset == 0) return std::nullopt;
  return found->second;
}

// The table must come from ReadDirectory, since subspan does no bounds check of its own.
Bytes TableBytes(Bytes file, const TableRecord& table) {
  return file.subspan(table.offset, table.length);
}

// Takes the subtable with everything after it up to the end of the cmap table. The declared length
// must fit in that rest, and the segment arrays and glyph index reads must then stay within the
// declared length.
bool CheckFormat4(Bytes sub, uint64_t available) {
  const auto length = ReadU16(sub, 2), seg_x2 = ReadU16(sub, 6), search_range = ReadU16(sub, 8),
             entry_selector = ReadU16(sub, 10), range_shift = ReadU16(sub, 12);
  if (!length || !seg_x2 || !search_range || !entry_selector || !range_shift) return false;
  const uint64_t seg_count = *seg_x2 / 2;
  // The 16 bytes are the 14-byte header and the padding word, and each segment adds four 16-bit
  // values. The cap on the entry selector keeps the shift below smaller than the width of the
  // shifted number, beyond which it would be undefined.
  if (*length > available || seg_count < 1 || 16 + 8 * seg_count > *length || *entry_selector > 16) return false;
  // The binary search of the character lookup is driven by these three fields; it must stay among the segments.
  uint64_t reach = *range_shift / 2;
  // Sums the search as if each step moved forward, giving the furthest segment it can touch. With
  // 5 segments, a search range of 8, a selector of 2 and a range shift of 2, that is 1 + 2 + 1 =
  // 4, the last valid index.
  for (uint32_t k = 1; k <= *entry_selector; ++k) reach += (*search_range / 2) >> k;
  if (reach >= seg_count) return false;
  for (uint64_t segment = 0; segment < seg_count; ++segment) {
    const auto end_code = ReadU16(sub, 14 + 2 * segment);
    const auto start_code = ReadU16(sub, 16 + 2 * seg_count + 2 * segment);
    const uint64_t range_offset_at = 16 + 6 * seg_count + 2 * segment;
    const auto range_offset = ReadU16(sub, range_offset_at);
    if (!end_code || !start_code || !range_offset) return false;
    if (*range_offset == 0 || *end_code < *start_code) continue;
    // A range offset counts from its own position in the subtable. With 2 segments, the first
    // one's field is at 28; an offset of 4 and codes 65 to 67 read bytes 32 to 37, so the length
    // must be at least 38.
    if (range_offset_at + *range_offset + 2 * uint64_t(*end_code - *start_code) + 2 > *length) return false;
  }
  return true;
}

// The subtable stb_truetype looks characters up in is the last Windows Unicode or Unicode-platform one; it stops the
// program on formats other than these, so such a face is refused.
bool IsLookupFormat(uint32_t format) {
  return format == 0 || format == 4 || format == 6 || format == 12 || format == 13;
}

// Checks the subtable behind each encoding record, including those not used for lookup. The size
// check on the record array comes first because the platform and encoding reads are dereferenced
// untested.
bool CheckCmap(Bytes cmap) {
  const auto table_count = ReadU16(cmap, 2);
  if (!table_count || 4 + 8 * uint64_t(*table_count) > cmap.size()) return false;
  std::optional<uint32_t> lookup_format;
  for (uint64_t record = 0; record < *table_count; ++record) {
    const uint32_t platform = *ReadU16(cmap, 4 + 8 * record), encoding = *ReadU16(cmap, 4 + 8 * record + 2);
    const auto offset = ReadU32(cmap, 4 + 8 * record + 4);
    if (!offset || uint64_t(*offset) + 2 > cmap.size()) return false;
    const Bytes sub = cmap.subspan(*offset);
    const uint64_t available = sub.size();
    const uint32_t format = *ReadU16(sub, 0);
    // Overwritten by each later match, so that the last one decides, as in the library.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) lookup_format = format;
    if (format == 0) {
      const auto length = ReadU16(sub, 2);
      if (!length || *length > available) return false;
    } else if (format == 4) {
      if (!CheckFormat4(sub, available)) return false;
    } else if (format == 6) {
      const auto entry_count = ReadU16(sub, 8);
      if (!entry_count || 10 + 2 * uint64_t(*entry_count) > available) return false;
    } else if (format == 12 || format == 13) {
      const auto length = ReadU32(sub, 4), groups = ReadU32(sub, 12);
      if (!length || !groups || *length > available || 16 + 12 * uint64_t(*groups) > *length) return false;
    }
  }
  // An unknown format is tolerated in a subtable that isn't used for lookup.
  return !lookup_format || IsLookupFormat(*lookup_format);
}

// Walks the flags as the outline reader does, adding up the coordinate bytes they imply, and
// finally checks that flags and coordinates both fit. Needs at least one contour, because the
// point count comes from the last contour's end point.
bool CheckSimpleGlyph(Bytes glyph, uint32_t contours) {
  const uint64_t size = glyph.size();
  if (12 + 2 * uint64_t(contours) > size) return false;
  const uint32_t points = *ReadU16(glyph, 10 + 2 * uint64_t(contours - 1)) + 1;
  // Flags start after the 10-byte header, the contour ends, the 2-byte instruction length and the
  // instructions. An instruction length past the glyph's end is caught by the first flag read.
  uint64_t at = 12 + 2 * uint64_t(contours) + *ReadU16(glyph, 10 + 2 * uint64_t(contours));
  uint64_t coordinate_bytes = 0;
  uint64_t contour = 0;
  uint32_t contour_end = 0;
  uint32_t flags = 0;
  uint32_t repeat = 0;
  for (uint32_t point = 0; point < points; ++point) {
    const bool starts_contour = point == 0 || point == contour_end + 1;
    if (starts_contour) {
      if (point != 0) ++contour;
      // The end points aren't required to ascend, so the contour number may run past the declared
      // count; this keeps the read inside the glyph even then.
      if (12 + 2 * contour > size) return false;
      contour_end = *ReadU16(glyph, 10 + 2 * contour);
    }
    if (repeat == 0) {
      if (at + 1 > size) return false;
      flags = glyph[at++];
      // The byte after such a flag says how many further points share it: 0x09 followed by 3
      // covers four points with two bytes.
      if ((flags & 0x08) != 0) {
        if (at + 1 > size) return false;
        repeat = glyph[at++];
      }
    } else {
      --repeat;
    }
    // The outline reader looks one point ahead from a contour that starts off the curve.
    if (starts_contour && point + 1 == points && (flags & 0x01) == 0) return false;
    // A short coordinate takes one byte, an unchanged one none and any other two. Flag 0x01 alone
    // thus costs 4 bytes for x and y, and 0x37 costs 2.
    coordinate_bytes += (flags & 0x02) != 0 ? 1 : (flags & 0x10) != 0 ? 0 : 2;
    coordinate_bytes += (flags & 0x04) != 0 ? 1 : (flags & 0x20) != 0 ? 0 : 2;
  }
  return at + coordinate_bytes <= size;
}

// The system's stb_truetype stops the program on a component placed by matching points (ARGS_ARE_XY_VALUES
// clear), so a face holding one is refused.
bool CheckCompositeGlyph(Bytes glyph, uint32_t glyph_count, std::vector<uint32_t>& components) {
  uint64_t at = 10;
  uint32_t flags = 0;
  do {
    if (at + 4 > glyph.size()) return false;
    // The bits tested below all lie in the low byte.
    flags = *ReadU16(glyph, at) & 0xFF;
    if ((flags & 0x02) == 0) return false;
    const uint32_t component = *ReadU16(glyph, at + 2);
    if (component >= glyph_count) return false;
    components.push_back(component);
    const uint64_t arguments = (flags & 0x01) != 0 ? 4 : 2;
    const uint64_t transform = (flags & 0x08) != 0 ? 2 : (flags & 0x40) != 0 ? 4 : (flags & 0x80) != 0 ? 8 : 0;
    // Steps over flags, glyph index, arguments and transform. Flags of 0x23 mean word arguments,
    // no transform and another component to come, so the step is 8 bytes.
    at += 4 + arguments + transform;
    if (at > glyph.size()) return false;
  } while ((flags & 0x20) != 0);
  return true;
}

// The cost of expanding a glyph: the levels of components below it, and the number of glyphs
// visited, itself included. The defaults describe a glyph without components.
struct TreeMeasure {
  uint64_t depth = 0;
  uint64_t size = 1;
};
constexpr TreeMeasure kOverLimits{kMaxComponentDepth + 1, kMaxComponentReferences + 1};

// Depth-first measure, with the memo making shared components cost one visit. A composite of two
// simple glyphs measures depth 1 and size 3.
TreeMeasure MeasureComponentTree(uint32_t glyph, uint32_t level,
                                 const std::map<uint32_t, std::vector<uint32_t>>& composites,
                                 std::map<uint32_t, TreeMeasure>& memo) {
  const auto composite = composites.find(glyph);
  if (composite == composites.end()) return {};
  if (const auto known = memo.find(glyph); known != memo.end()) return known->second;
  // Stops the recursion before a long chain can exhaust the call stack. The result isn't
  // remembered for this glyph, but it pushes each caller over the depth limit, so the face is
  // refused anyway.
  if (level > kMaxComponentDepth) return kOverLimits;
  memo[glyph] = kOverLimits;  // a cycle back to this glyph measures as over the limits
  TreeMeasure measure;
  for (const uint32_t component : composite->second) {
    const TreeMeasure part = MeasureComponentTree(component, level + 1, composites, memo);
    measure.depth = std::max(measure.depth, part.depth + 1);
    // Capping at one past the limit keeps the sum small while still marking it as too large.
    measure.size = std::min(measure.size + part.size, kMaxComponentReferences + 1);
  }
  memo[glyph] = measure;
  return measure;
}

// Starts from each composite, since any glyph may be the one asked for. One memo serves them all.
bool CheckComponentGraph(const std::map<uint32_t, std::vector<uint32_t>>& composites) {
  std::map<uint32_t, TreeMeasure> memo;
  return std::ranges::all_of(composites, [&](const auto& composite) {
    const TreeMeasure measure = MeasureComponentTree(composite.first, 0, composites, memo);
    return measure.depth <= kMaxComponentDepth && measure.size <= kMaxComponentReferences;
  });
}

// Glyph g occupies the bytes between location entries g and g + 1, hence one entry more than there
// are glyphs. Composites are gathered first and measured after the loop, because a component may
// have a higher number than the glyph using it.
bool CheckTrueTypeOutlines(Bytes file, const TableDirectory& directory, const TableRecord& head,
                           const TableRecord& glyf, uint32_t glyph_count) {
  const auto loca = FindTable(directory, Tag("loca"));
  const auto format = ReadS16(file, head.offset + 50);
  if (!loca || !format || (*format != 0 && *format != 1)) return false;
  const uint32_t entry_size = *format == 0 ? 2 : 4;
  if (loca->length < (uint64_t(glyph_count) + 1) * entry_size) return false;
  const Bytes locations = TableBytes(file, *loca);
  const Bytes glyphs = TableBytes(file, glyf);
  std::map<uint32_t, std::vector<uint32_t>> composites;
  uint64_t previous = 0;
  for (uint32_t entry = 0; entry <= glyph_count; ++entry) {
    // The short format stores half the offset: entries 0, 0, 40 describe an empty glyph 0 and an
    // 80-byte glyph 1.
    const uint64_t offset = *format == 0 ? uint64_t(*ReadU16(locations, 2 * uint64_t(entry))) * 2
                                         : *ReadU32(locations, 4 * uint64_t(entry));
    if ((entry > 0 && offset < previous) || offset > glyf.length) return false;
    // Equal offsets mean a glyph without an outline, which has no header to check.
    if (entry > 0 && offset > previous) {
      const Bytes glyph = glyphs.subspan(previous, offset - previous);
      if (glyph.size() < 10) return false;
      const int32_t contours = *ReadS16(glyph, 0);
      if (contours > 0 && !CheckSimpleGlyph(glyph, uint32_t(contours))) return false;
      if (contours < 0 && !CheckCompositeGlyph(glyph, glyph_count, composites[entry - 1])) return false;
    }
    previous = offset;
  }
  return CheckComponentGraph(composites);
}

// The framing of the Name, Top DICT, String and Global Subr INDEX structures.
bool CheckCff(Bytes file, const TableRecord& cff) {
  if (cff.length < 4) return false;
  const auto read = [&](uint64_t at, uint32_t size) { return ReadBe(file, cff.offset + at, size); };
  // The third header byte is the header's size, where the first INDEX begins.
  uint64_t at = file[cff.offset + 2];
  for (int index = 0; index < 4; ++index) {
    const auto count = read(at, 2);
    if (!count) return false;
    if (*count == 0) {
      at += 2;
      continue;
    }
    const auto offset_size = read(at + 2, 1);
    if (!offset_size || *offset_size < 1 || *offset_size > 4) return false;
    const auto last = read(at + 3 + uint64_t(*count) * *offset_size, *offset_size);
    if (!last || *last == 0) return false;
    // Offsets count from the byte before the data, so the last one is the data size plus 1. Two
    // entries with 1-byte offsets and a last offset of 5 take 2 + 3 + 5 = 10 bytes: 3 of header, 3
    // of offsets and 4 of data.
    at += 2 + (uint64_t(*count) + 1) * *offset_size + *last;
    if (at > cff.length) return false;
  }
  return true;
}

// The face's offset in the file: from the collection header, or 0 for a single face.
std::optional<uint64_t> LocateFace(Bytes file, uint32_t face_index) {
  if (file.size() >= 4 && ReadU32(file, 0) == Tag("ttcf")) {
    // The library takes the index as a signed int, so larger values would turn negative there.
    if (file.size() < 12 || face_index >= 0x80000000u || face_index >= *ReadU32(file, 8)) return std::nullopt;
    const auto offset = ReadU32(file, 12 + 4 * uint64_t(face_index));
    // The six bytes make the table count at offset 4 readable for ReadDirectory.
    if (!offset || uint64_t(*offset) + 6 > file.size()) return std::nullopt;
    return *offset;
  }
  if (face_index != 0 || file.size() < 6) return std::nullopt;
  return 0;
}

// Refuses the whole face if any record or table leaves the file, even a table that nothing here
// uses.
std::optional<TableDirectory> ReadDirectory(Bytes file, uint64_t face) {
  const auto table_count = ReadU16(file, face + 4);
  if (!table_count) return std::nullopt;
  TableDirectory directory;
  for (uint64_t record = 0; record < *table_count; ++record) {
    const uint64_t at = face + 12 + 16 * record;
    if (at + 16 > file.size()) return std::nullopt;
    const TableRecord table{*ReadU32(file, at + 8), *ReadU32(file, at + 12)};
    if (table.offset + table.length > file.size()) return std::nullopt;
    // Keeps the first of duplicate tags, the one the library's own search finds.
    directory.try_emplace(*ReadU32(file, at), table);
  }
  return directory;
}

}  // namespace

// Runs from the outside in: face offset, directory, required tables, then their contents. Each
// stage relies on the bounds proved before it, so the order matters.
std::optional<FaceInfo> ValidateFace(std::span<const uint8_t> file, uint32_t faceIndex) {
  const auto face = LocateFace(file, faceIndex);
  if (!face) return std::nullopt;
  const auto directory = ReadDirectory(file, *face);
  if (!directory) return std::nullopt;
  const auto head = FindTable(*directory, Tag("head")), hhea = FindTable(*directory, Tag("hhea")),
             hmtx = FindTable(*directory, Tag("hmtx")), maxp = FindTable(*directory, Tag("maxp")),
             cmap = FindTable(*directory, Tag("cmap"));
  // These minimum lengths are what allow the untested reads of the glyph count, the metric count
  // and the location format further on.
  if (!head || !hhea || !hmtx || !maxp || !cmap || head->length < 54 || hhea->length < 36 || maxp->length < 6) {
    return std::nullopt;
  }
  if (!CheckCmap(TableBytes(file, *cmap))) return std::nullopt;

  const uint32_t glyph_count = *ReadU16(file, maxp->offset + 4);
  const uint32_t metric_count = *ReadU16(file, hhea->offset + 34);
  // Full metrics take 4 bytes and the remaining glyphs 2 each: 10 glyphs with 4 metrics need 16 +
  // 12 = 28 bytes.
  if (glyph_count == 0 || metric_count == 0 || metric_count > glyph_count ||
      hmtx->length < 4 * uint64_t(metric_count) + 2 * uint64_t(glyph_count - metric_count)) {
    return std::nullopt;
  }

  FaceInfo info{.glyphCount = glyph_count};
  // A face with both kinds of outlines is checked and used as TrueType; its CFF table is then
  // ignored.
  if (const auto glyf = FindTable(*directory, Tag("glyf"))) {
    if (!CheckTrueTypeOutlines(file, *directory, *head, *glyf, glyph_count)) return std::nullopt;
  } else if (const auto cff = FindTable(*directory, Tag("CFF "))) {
    if (!CheckCff(file, *cff)) return std::nullopt;
    info.cff = TableBytes(file, *cff);
  } else {
    return std::nullopt;
  }
  if (const auto kern = FindTable(*directory, Tag("kern")); kern && kern->offset + 12 <= file.size()) {
    // Kerning is optional, so a table too short for its pairs only turns it off. Three pairs need
    // 18 + 18 = 36 bytes.
    info.hasKerning = 18 + 6 * uint64_t(*ReadU16(file, kern->offset + 10)) <= kern->length;
  }
  return info;
}

}  // namespace fonts
