/*
 * Assembles small TrueType fonts and collections in memory, big-endian throughout. TrueTypeTables
 * makes a minimal set of tables from finished glyph records; TinyFaceTables starts from that set
 * and overwrites its metrics and character map, adding kerning if there is any. BuildFace then
 * lays tables out behind a directory, and BuildCollection joins several such faces in one file.
 * Tests can change a table through TableData between these steps, as offsets and lengths are
 * worked out only when the face is built.
 */
#include "support/TinyFont.h"

#include <algorithm>

namespace fonts::test {

void PutU16(ByteList& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}
void PutU32(ByteList& out, uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}
// Overwrites two bytes that must already exist; nothing is appended.
void SetU16(ByteList& bytes, size_t at, uint32_t value) {
  bytes[at] = uint8_t(value >> 8);
  bytes[at + 1] = uint8_t(value);
}
void SetU32(ByteList& bytes, size_t at, uint32_t value) {
  SetU16(bytes, at, value >> 16);
  SetU16(bytes, at + 2, value & 0xFFFF);
}

// Table offsets count from the start of the file, so base is the position the face will have
// there: 0 on its own, its place in the file within a collection. With base 0 and one table, the
// first offset is 12 + 16 = 28.
ByteList BuildFace(const std::vector<FontTable>& tables, uint32_t version, uint32_t base) {
  ByteList face;
  PutU32(face, version);
  PutU16(face, uint32_t(tables.size()));
  PutU16(face, 0);
  PutU16(face, 0);
  PutU16(face, 0);
  ByteList body;
  uint32_t offset = base + 12 + 16 * uint32_t(tables.size());
  for (const FontTable& table : tables) {
    // Each tag must have exactly four letters, or the directory entries after it shift.
    for (const char letter : table.tag) face.push_back(uint8_t(letter));
    PutU32(face, 0);  // checksum, never read
    PutU32(face, table.zero_offset ? 0 : offset + uint32_t(body.size()));
    // The length leaves out the padding that follows, which only aligns the next table to 4 bytes.
    PutU32(face, uint32_t(table.data.size()));
    body.insert(body.end(), table.data.begin(), table.data.end());
    while (body.size() % 4 != 0) body.push_back(0);
  }
  face.insert(face.end(), body.begin(), body.end());
  return face;
}

ByteList BuildCollection(const std::vector<std::vector<FontTable>>& faces) {
  ByteList file{'t', 't', 'c', 'f'};
  PutU32(file, 0x00010000);
  PutU32(file, uint32_t(faces.size()));
  const size_t offsets_at = file.size();
  // Reserves the offset list. Each entry is filled in once the faces before it are in place and
  // its position is known.
  file.resize(file.size() + 4 * faces.size());
  for (size_t index = 0; index < faces.size(); ++index) {
    SetU32(file, offsets_at + 4 * index, uint32_t(file.size()));
    const ByteList face = BuildFace(faces[index], 0x00010000, uint32_t(file.size()));
    file.insert(file.end(), face.begin(), face.end());
  }
  return file;
}

ByteList TriangleGlyph() {
  ByteList glyph;
  PutU16(glyph, 1);                                          // one contour
  for (int index = 0; index < 4; ++index) PutU16(glyph, 0);  // bounding box
  PutU16(glyph, 2);                                          // last point
  PutU16(glyph, 0);                                          // no instructions
  // Each point is on the curve, with one-byte x and y steps that are both positive.
  for (int point = 0; point < 3; ++point) glyph.push_back(0x01 | 0x02 | 0x04 | 0x10 | 0x20);
  // These are steps from the previous point, not positions: the corners are (0, 0), (100, 0) and
  // (150, 100).
  for (const uint8_t x : {0, 100, 50}) glyph.push_back(x);
  for (const uint8_t y : {0, 0, 100}) glyph.push_back(y);
  return glyph;
}

ByteList CompositeGlyph(const std::vector<uint32_t>& components) {
  ByteList glyph;
  PutU16(glyph, 0xFFFF);  // -1 contours
  for (int index = 0; index < 4; ++index) PutU16(glyph, 0);
  for (size_t index = 0; index < components.size(); ++index) {
    // 0x02 says the two arguments are an offset; without bit 0x01 they are single bytes, so the
    // one 16-bit zero below holds both. 0x20 announces another component and must be missing on
    // the last.
    PutU16(glyph, 0x02 | (index + 1 < components.size() ? 0x20 : 0));  // byte offsets, then more
    PutU16(glyph, components[index]);
    PutU16(glyph, 0);
  }
  return glyph;
}

ByteList Utf16(const std::string& ascii) {
  ByteList out;
  for (const char letter : ascii) PutU16(out, uint8_t(letter));
  return out;
}

// The strings follow the 6-byte header and the 12-byte records, and each record gives its string's
// offset from the start of that storage. Every record needs exactly four fields, or the records no
// longer take 12 bytes.
ByteList NameTable(const std::vector<std::pair<std::vector<uint32_t>, ByteList>>& records) {
  ByteList table;
  PutU16(table, 0);
  PutU16(table, uint32_t(records.size()));
  PutU16(table, uint32_t(6 + 12 * records.size()));
  ByteList strings;
  for (const auto& [fields, text] : records) {
    for (const uint32_t field : fields) PutU16(table, field);  // platform, encoding, language, name id
    PutU16(table, uint32_t(text.size()));
    PutU16(table, uint32_t(strings.size()));
    strings.insert(strings.end(), text.begin(), text.end());
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

std::vector<FontTable> TrueTypeTables(const std::vector<ByteList>& glyphs, const std::string& family,
                                      const std::string& style) {
  const auto count = uint32_t(glyphs.size());
  ByteList head(54, 0);
  SetU32(head, 12, 0x5F0F3CF5);
  SetU16(head, 18, 1000);
  ByteList hhea(36, 0);
  // As many full metrics as glyphs, so hmtx has 4 bytes for each one. TinyFaceTables counts on
  // that when it sets the advances.
  SetU16(hhea, 34, count);
  ByteList maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, count);
  const ByteList hmtx(4 * count, 0);
  ByteList cmap;
  PutU16(cmap, 0);
  PutU16(cmap, 1);
  for (const uint32_t field : {3u, 1u}) PutU16(cmap, field);
  PutU32(cmap, 12);
  // Format 4 with the single closing segment, its search fields as conforming fonts write them.
  for (const uint32_t field : {4u, 24u, 0u, 2u, 2u, 0u, 0u, 0xFFFFu, 0u, 0xFFFFu, 1u, 0u}) PutU16(cmap, field);
  ByteList glyf, loca;
  for (const ByteList& glyph : glyphs) {
    // A glyph's length is the difference between its offset and the next, so an empty glyph simply
    // repeats the offset.
    PutU32(loca, uint32_t(glyf.size()));
    glyf.insert(glyf.end(), glyph.begin(), glyph.end());
  }
  // One offset more than there are glyphs, to give the end of the last one.
  PutU32(loca, uint32_t(glyf.size()));
  SetU16(head, 50, 1);  // long loca: glyphs need not be of even length
  std::vector<std::pair<std::vector<uint32_t>, ByteList>> names{{{3, 1, 0x0409, 1}, Utf16(family)}};
  if (!style.empty()) names.push_back({{3, 1, 0x0409, 2}, Utf16(style)});
  return {{"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
          {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}, {"name", NameTable(names)}};
}

// The tag must be present, as the result of the search is used unchecked. The reference holds only
// until the list of tables grows.
ByteList& TableData(std::vector<FontTable>& tables, const std::string& tag) {
  return std::ranges::find(tables, tag, &FontTable::tag)->data;
}

// Offsets start at 1, and there is one more than there are items: items of 2 and 3 bytes give 1, 3
// and 6. An empty index is its count alone, without an offset size.
ByteList CffIndex(const std::vector<ByteList>& items, uint32_t offset_size) {
  ByteList index;
  PutU16(index, uint32_t(items.size()));
  if (items.empty()) return index;
  index.push_back(uint8_t(offset_size));
  uint32_t offset = 1;
  const auto put_offset = [&](uint32_t value) {
    for (uint32_t byte = offset_size; byte-- > 0;) index.push_back(uint8_t(value >> (8 * byte)));
  };
  put_offset(offset);
  for (const ByteList& item : items) put_offset(offset += uint32_t(item.size()));
  for (const ByteList& item : items) index.insert(index.end(), item.begin(), item.end());
  return index;
}

// Writes every step in two bytes, with neither the short nor the repeat flags set, so any 16-bit
// distance works.
ByteList Glyph(const Outline& contours) {
  ByteList glyph;
  PutU16(glyph, uint32_t(contours.size()));
  for (int index = 0; index < 4; ++index) PutU16(glyph, 0);
  int last = -1;
  // Stores the number of each contour's last point, counted across the glyph: contours of 3 and 4
  // points give 2 and 6.
  for (const auto& contour : contours) PutU16(glyph, uint32_t(last += int(contour.size())));
  PutU16(glyph, 0);
  ByteList xs, ys;
  int x = 0, y = 0;
  for (const auto& contour : contours)
    for (const OutlinePoint& point : contour) {
      glyph.push_back(point.on ? 0x01 : 0x00);
      // Steps run on from one contour to the next, so x and y aren't reset. A negative step wraps
      // to two's complement, -5 to 0xFFFB.
      PutU16(xs, uint16_t(point.x - x));
      PutU16(ys, uint16_t(point.y - y));
      x = point.x;
      y = point.y;
    }
  glyph.insert(glyph.end(), xs.begin(), xs.end());
  glyph.insert(glyph.end(), ys.begin(), ys.end());
  return glyph;
}

std::vector<FontTable> TinyFaceTables(const FaceSpec& spec) {
  std::vector<ByteList> glyphs;
  // An empty outline becomes a glyph of no bytes, not one with a header and no contours.
  for (const TinyGlyph& glyph : spec.glyphs)
    glyphs.push_back(glyph.outline.empty() ? ByteList{} : Glyph(glyph.outline));
  std::vector<FontTable> tables = TrueTypeTables(glyphs, spec.family);
  ByteList& hhea = TableData(tables, "hhea");
  SetU16(hhea, 4, uint16_t(spec.ascent));
  SetU16(hhea, 6, uint16_t(spec.descent));
  SetU16(hhea, 8, uint16_t(spec.lineGap));
  ByteList& hmtx = TableData(tables, "hmtx");
  for (size_t index = 0; index < spec.glyphs.size(); ++index) SetU16(hmtx, 4 * index, spec.glyphs[index].advance);
  ByteList& cmap = TableData(tables, "cmap");
  // Keeps the header and the single encoding record, whose offset of 12 still fits, and replaces
  // the subtable behind them.
  cmap.resize(12);
  for (const uint32_t field : {0u, 262u, 0u}) PutU16(cmap, field);  // format 0: one byte per character
  cmap.resize(cmap.size() + 256, 0);
  // The 256-byte map starts at 12 + 6 = 18, so a character must be below 256. Negative ones stay
  // unmapped, and characters that no glyph claims lead to glyph 0.
  for (size_t index = 0; index < spec.glyphs.size(); ++index)
    if (spec.glyphs[index].character >= 0) cmap[18 + spec.glyphs[index].character] = uint8_t(index);
  if (!spec.kerning.empty()) {
    ByteList kern;
    // The subtable's length covers its 14 header bytes and 6 for each pair: two pairs give 26.
    for (const uint32_t field :
         {0u, 1u, 0u, uint32_t(14 + 6 * spec.kerning.size()), 1u, uint32_t(spec.kerning.size()), 0u, 0u, 0u})
      PutU16(kern, field);
    for (const KernPair& pair : spec.kerning) {
      PutU16(kern, pair.left);
      PutU16(kern, pair.right);
      PutU16(kern, uint16_t(pair.value));
    }
    // Adding a table may move the others, so the references taken above aren't used after this.
    tables.push_back({"kern", kern});
  }
  return tables;
}

ByteList BuildTinyFace(const FaceSpec& spec) {
  return BuildFace(TinyFaceTables(spec));
}

}  // namespace fonts::test
