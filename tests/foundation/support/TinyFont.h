// Tiny font files the font tests build byte by byte: a table directory over tables of the test's choosing, and the
// few tables a face needs, each small enough to bend into every refusal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fonts::test {

using ByteList = std::vector<uint8_t>;

void PutU16(ByteList& out, uint32_t value);
void PutU32(ByteList& out, uint32_t value);
void SetU16(ByteList& bytes, size_t at, uint32_t value);
void SetU32(ByteList& bytes, size_t at, uint32_t value);

struct FontTable {
  std::string tag;  // four characters
  ByteList data;
  bool zero_offset = false;  // written with offset 0, which readers take for a missing table
};

// One face: the offset table, the records in the given order and the tables after them, each on 4 bytes.
// `base` is where the face starts in the file it will be part of.
ByteList BuildFace(const std::vector<FontTable>& tables, uint32_t version = 0x00010000, uint32_t base = 0);
// A collection of the given faces, each built for its place in the file.
ByteList BuildCollection(const std::vector<std::vector<FontTable>>& faces);

// A simple glyph of one triangle, all points on the curve.
ByteList TriangleGlyph();
// A composite glyph naming `components`, each placed at a zero offset given in bytes.
ByteList CompositeGlyph(const std::vector<uint32_t>& components);

// The tables of a valid TrueType face with these glyphs and the name table of `family` and `style` (Windows,
// English (United States)); `style` may be empty to leave it out.
std::vector<FontTable> TrueTypeTables(const std::vector<ByteList>& glyphs, const std::string& family = "Tiny",
                                      const std::string& style = "Regular");
ByteList NameTable(const std::vector<std::pair<std::vector<uint32_t>, ByteList>>& records);
// A name record's text as UTF-16BE.
ByteList Utf16(const std::string& ascii);
ByteList& TableData(std::vector<FontTable>& tables, const std::string& tag);

struct OutlinePoint {
  int x;
  int y;
  bool on = true;
};
using Outline = std::vector<std::vector<OutlinePoint>>;

// A simple glyph with 16-bit coordinates.
ByteList Glyph(const Outline& contours);

struct TinyGlyph {
  Outline outline;
  int advance = 0;
  int character = -1;  // the byte-range character mapped to it, if any
};

struct KernPair {
  int left, right, value;
};

// A face of the test's glyphs, advances, kerning and line metrics.
struct FaceSpec {
  std::vector<TinyGlyph> glyphs;
  std::vector<KernPair> kerning;  // sorted by (left, right)
  int ascent = 800, descent = -200, lineGap = 0;
  std::string family = "Tiny";
};

// The tables of the face: a format-0 cmap, hmtx advances, hhea metrics and, with pairs, a format-0 kern table.
std::vector<FontTable> TinyFaceTables(const FaceSpec& spec);
ByteList BuildTinyFace(const FaceSpec& spec);

// A CFF INDEX of the items with offsets of `offset_size` bytes; two zero bytes when there are none.
ByteList CffIndex(const std::vector<ByteList>& items, uint32_t offset_size = 1);

}  // namespace fonts::test
