// The checks of a CFF table beyond its leading INDEX structures, following the reads stb_truetype makes while it
// opens a CFF face and outlines its glyphs, so that none of them leaves the table or trips the library's assertions.
#include <algorithm>
#include <vector>

#include "fonts/detail/BigEndian.h"
#include "fonts/detail/CffCharstrings.h"
#include "foundation/fonts/FontReader.h"

namespace fonts {
namespace {

using Bytes = std::span<const uint8_t>;
using detail::ReadBe;

// stb_truetype keeps sizes and offsets in an int, and asserts that a table is below 1 GiB.
constexpr uint64_t kMaxCffSize = 0x3FFFFFFF;

// Dictionary operators whose integer operands the library reads.
constexpr int kCharStrings = 17;
constexpr int kPrivate = 18;
constexpr int kSubrs = 19;
constexpr int kCharstringType = 0x100 | 6;
constexpr int kFdArray = 0x100 | 36;
constexpr int kFdSelect = 0x100 | 37;

// A byte reader that, like the library's, reads zero past the end and never moves beyond it.
struct Cursor {
  Bytes bytes;
  uint64_t at = 0;

  uint32_t Peek() const { return at < bytes.size() ? bytes[at] : 0; }
  uint32_t Get(uint32_t size) {
    uint32_t value = 0;
    for (uint32_t index = 0; index < size; ++index, at = std::min<uint64_t>(at + 1, bytes.size())) {
      value = (value << 8) | Peek();
    }
    return value;
  }
  void Skip(uint64_t count) { at = std::min<uint64_t>(at + count, bytes.size()); }
};

// The bytes of an INDEX at the cursor, which it moves past as the library does, every position clamped.
Bytes SkipIndex(Cursor& cursor) {
  const uint64_t start = cursor.at;
  const uint32_t count = cursor.Get(2);
  if (count != 0) {
    const uint32_t offset_size = std::clamp<uint32_t>(cursor.Get(1), 1, 4);
    cursor.Skip(uint64_t(offset_size) * count);
    const uint32_t last = cursor.Get(offset_size);
    if (last > 0) cursor.Skip(last - 1);
  }
  return cursor.bytes.subspan(start, cursor.at - start);
}

// The INDEX at `offset` of `cff`, when it passes the check.
std::optional<Bytes> IndexAt(Bytes cff, uint64_t offset) {
  if (!CheckCffIndex(cff, offset)) return std::nullopt;
  Cursor cursor{cff, offset};
  return SkipIndex(cursor);
}

// One operator of a DICT with its integer operands.
struct DictEntry {
  int op = 0;
  std::vector<uint32_t> operands;
  bool onlyIntegers = true;
};

// Reads every operator of a DICT. Nothing when an operand starts with a byte the library cannot read (31 or 255).
std::optional<std::vector<DictEntry>> ReadDict(Bytes dict) {
  std::vector<DictEntry> entries;
  Cursor cursor{dict};
  while (cursor.at < dict.size()) {
    DictEntry entry;
    while (cursor.Peek() >= 28) {
      const uint32_t b0 = cursor.Get(1);
      if (b0 == 30) {  // a real number: nibbles up to an end nibble
        entry.onlyIntegers = false;
        while (cursor.at < dict.size()) {
          const uint32_t nibbles = cursor.Get(1);
          if ((nibbles & 0xF) == 0xF || (nibbles >> 4) == 0xF) break;
        }
        continue;
      }
      if (b0 >= 32 && b0 <= 246) {
        entry.operands.push_back(b0 - 139);
      } else if (b0 >= 247 && b0 <= 250) {
        entry.operands.push_back((b0 - 247) * 256 + cursor.Get(1) + 108);
      } else if (b0 >= 251 && b0 <= 254) {
        entry.operands.push_back(uint32_t(-int64_t(b0 - 251) * 256 - cursor.Get(1) - 108));
      } else if (b0 == 28) {
        entry.operands.push_back(cursor.Get(2));
      } else if (b0 == 29) {
        entry.operands.push_back(cursor.Get(4));
      } else {
        return std::nullopt;
      }
    }
    entry.op = int(cursor.Get(1));
    if (entry.op == 12) entry.op = int(cursor.Get(1)) | 0x100;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The operands of `op` padded with zeros to `count`. Nothing when one is a real number, which the library cannot
// read as an integer.
std::optional<std::vector<uint32_t>> DictInts(const std::vector<DictEntry>& dict, int op, size_t count) {
  std::vector<uint32_t> values(count, 0);
  for (const DictEntry& entry : dict) {
    if (entry.op != op) continue;
    if (!entry.onlyIntegers) return std::nullopt;
    for (size_t index = 0; index < count && index < entry.operands.size(); ++index)
      values[index] = entry.operands[index];
    break;
  }
  return values;
}

// The local subroutines INDEX of a font DICT's Private DICT (empty when it names none), or nothing when the Private
// DICT or the INDEX leaves the table.
std::optional<Bytes> LocalSubrs(Bytes cff, const std::vector<DictEntry>& fontDict) {
  const auto location = DictInts(fontDict, kPrivate, 2);
  if (!location) return std::nullopt;
  const uint64_t size = (*location)[0], offset = (*location)[1];
  if (size == 0 || offset == 0) return Bytes{};
  if (offset + size > cff.size()) return std::nullopt;
  const auto privateDict = ReadDict(cff.subspan(offset, size));
  if (!privateDict) return std::nullopt;
  const auto subrs = DictInts(*privateDict, kSubrs, 1);
  if (!subrs) return std::nullopt;
  if ((*subrs)[0] == 0) return Bytes{};
  return IndexAt(cff, offset + (*subrs)[0]);
}

// The font DICT of each glyph below `glyphCount`, each below `fontDictCount`, or nothing: the library indexes the
// FDArray with the selector unchecked, and with -1 for a glyph no range covers.
std::optional<std::vector<uint8_t>> GlyphFontDicts(Bytes cff, uint64_t offset, uint32_t glyphCount,
                                                   uint32_t fontDictCount) {
  std::vector<uint8_t> selectors;
  Cursor cursor{cff, offset};
  const uint32_t format = cursor.Get(1);
  if (format == 0) {
    if (offset + 1 + uint64_t(glyphCount) > cff.size()) return std::nullopt;
    for (uint32_t glyph = 0; glyph < glyphCount; ++glyph) selectors.push_back(uint8_t(cursor.Get(1)));
  } else if (format == 3) {
    const uint64_t ranges = cursor.Get(2);
    if (offset + 5 + 3 * ranges > cff.size()) return std::nullopt;
    uint32_t start = cursor.Get(2);
    if (start != 0) return std::nullopt;
    for (uint64_t range = 0; range < ranges && start < glyphCount; ++range) {
      const uint32_t selector = cursor.Get(1), end = cursor.Get(2);
      if (end <= start) return std::nullopt;
      selectors.insert(selectors.end(), std::min(end, glyphCount) - start, uint8_t(selector));
      start = end;
    }
  }
  if (selectors.size() != glyphCount ||
      std::ranges::any_of(selectors, [&](uint8_t selector) { return selector >= fontDictCount; })) {
    return std::nullopt;
  }
  return selectors;
}

}  // namespace

std::optional<uint32_t> CheckCffIndex(std::span<const uint8_t> cff, uint64_t offset) {
  const auto count = ReadBe(cff, offset, 2);
  if (!count) return std::nullopt;
  if (*count == 0) return 0;
  const auto offset_size = ReadBe(cff, offset + 2, 1);
  if (!offset_size || *offset_size < 1 || *offset_size > 4) return std::nullopt;
  const uint64_t array_end = offset + 3 + uint64_t(*offset_size) * (*count + 1);
  if (array_end > cff.size()) return std::nullopt;
  const uint32_t last = *ReadBe(cff, array_end - *offset_size, *offset_size);
  if (last == 0 || offset + 2 + uint64_t(*offset_size) * (*count + 1) + last > cff.size()) return std::nullopt;
  return *count;
}

bool CheckCffOutlines(std::span<const uint8_t> cff, uint32_t glyphCount) {
  if (cff.size() > kMaxCffSize || cff.size() < 3) return false;
  Cursor cursor{cff, cff[2]};
  SkipIndex(cursor);  // the Name INDEX
  const auto top_count = CheckCffIndex(cff, cursor.at);
  if (!top_count || *top_count == 0) return false;
  const auto top_dict = ReadDict(detail::CffIndexEntry(SkipIndex(cursor), 0));
  if (!top_dict) return false;
  SkipIndex(cursor);  // the String INDEX
  const auto global_subrs = IndexAt(cff, cursor.at);
  if (!global_subrs) return false;

  const auto charstrings_at = DictInts(*top_dict, kCharStrings, 1);
  const auto fd_array = DictInts(*top_dict, kFdArray, 1);
  const auto fd_select = DictInts(*top_dict, kFdSelect, 1);
  if (!charstrings_at || !fd_array || !fd_select || !DictInts(*top_dict, kCharstringType, 1)) return false;
  const auto charstrings = IndexAt(cff, (*charstrings_at)[0]);
  if (!charstrings || *ReadBe(*charstrings, 0, 2) < glyphCount) return false;
  const auto local_subrs = LocalSubrs(cff, *top_dict);
  if (!local_subrs) return false;
  detail::CffPrograms programs{.charstrings = *charstrings, .globalSubrs = *global_subrs, .localSubrs = *local_subrs};

  if ((*fd_array)[0] != 0) {
    const auto font_dicts = IndexAt(cff, (*fd_array)[0]);
    if (!font_dicts || (*fd_select)[0] >= cff.size()) return false;
    const uint32_t count = *ReadBe(*font_dicts, 0, 2);
    for (uint32_t entry = 0; entry < count; ++entry) {
      const auto font_dict = ReadDict(detail::CffIndexEntry(*font_dicts, entry));
      const auto subrs = font_dict ? LocalSubrs(cff, *font_dict) : std::nullopt;
      if (!subrs) return false;
      programs.fontDictSubrs.push_back(*subrs);
    }
    auto selectors = GlyphFontDicts(cff, (*fd_select)[0], glyphCount, count);
    if (!selectors) return false;
    programs.glyphFontDicts = std::move(*selectors);
  }
  return detail::CharstringsRunSafely(programs, glyphCount);
}

}  // namespace fonts
