// The family and style names of a face's name table.
#include <array>

#include "fonts/detail/BigEndian.h"
#include "foundation/fonts/FontReader.h"
#include "foundation/text/Utf8.h"

namespace fonts {
namespace {

using detail::ReadU16;

// Chooses a family and a style name from the records of a name table. One pass keeps, for each of
// four name slots, the decoded text with the lowest rank so far, and the typographic names are
// then preferred to the plain ones. This starting rank is above any that RecordRank returns, so
// the first usable record fills an empty slot. Unusable records are skipped one by one, and only a
// missing family or a table too short for its records gives no result.
constexpr uint32_t kUnranked = 100;

struct NameSlot {
  std::string text;
  uint32_t rank = kUnranked;
};

// 0 for English (United States) Windows records, 1 for other Windows Unicode ones, 2 for Macintosh Roman English,
// 3 for Unicode platform records; nothing for the rest.
std::optional<uint32_t> RecordRank(uint32_t platform, uint32_t encoding, uint32_t language) {
  if (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)) return language == 0x0409 ? 0 : 1;
  if (platform == 1 && encoding == 0 && language == 0) return 2;
  if (platform == 0) return 3;
  return std::nullopt;
}

// UTF-16BE with lone surrogates as U+FFFD and a trailing odd byte dropped, or bytes as code points (Macintosh).
std::string DecodeName(std::span<const uint8_t> bytes, bool utf16) {
  std::string out;
  if (!utf16) {
    for (const uint8_t byte : bytes) AppendUtf8(out, byte);
    return out;
  }
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const char32_t unit = char32_t(bytes[at] << 8 | bytes[at + 1]);
    // The pair D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = U+1F600. If the second unit is
    // not a low surrogate, only the first is replaced, and the second is decoded on its own in the
    // next pass.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = char32_t(bytes[at + 2] << 8 | bytes[at + 3]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return out;
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n\r") - first + 1);
}

}  // namespace

std::optional<FontNames> ReadFontNames(std::span<const uint8_t> nameTable) {
  const auto count = ReadU16(nameTable, 2);
  const auto string_offset = ReadU16(nameTable, 4);
  // Proves that the whole record array is present, so the unchecked dereferences in the loop hold:
  // 2 records need 6 + 24 = 30 bytes.
  if (!count || !string_offset || nameTable.size() < 6 + 12 * uint64_t(*count)) return std::nullopt;
  std::array<NameSlot, 4> slots;  // family, subfamily, typographic family, typographic subfamily
  for (uint64_t record = 0; record < *count; ++record) {
    const uint64_t at = 6 + 12 * record;
    const uint32_t platform = *ReadU16(nameTable, at), encoding = *ReadU16(nameTable, at + 2),
                   language = *ReadU16(nameTable, at + 4), name_id = *ReadU16(nameTable, at + 6),
                   length = *ReadU16(nameTable, at + 8), offset = *ReadU16(nameTable, at + 10);
    const int slot = name_id == 1 ? 0 : name_id == 2 ? 1 : name_id == 16 ? 2 : name_id == 17 ? 3 : -1;
    // The sum is taken before the subspan below, which requires its range to lie inside the table.
    if (slot < 0 || length == 0 || uint64_t(*string_offset) + offset + length > nameTable.size()) continue;
    const auto rank = RecordRank(platform, encoding, language);
    // Among records of equal rank the first one stays.
    if (!rank || *rank >= slots[slot].rank) continue;
    std::string text = TrimBlanks(DecodeName(nameTable.subspan(*string_offset + offset, length), platform != 1));
    // A blank name does not claim the slot, so a record of a worse rank can still fill it.
    if (text.empty()) continue;
    slots[slot] = NameSlot{std::move(text), *rank};
  }
  // Family and style are chosen separately, so a typographic family may be joined with a plain
  // style. A face with "Foo Light" and "Regular" as plain names, and "Foo" and "Light" as
  // typographic ones, is listed as "Foo" and "Light".
  FontNames names{.family = !slots[2].text.empty() ? slots[2].text : slots[0].text,
                  .style = !slots[3].text.empty() ? slots[3].text : slots[1].text};
  if (names.family.empty()) return std::nullopt;
  if (names.style.empty()) names.style = "Regular";
  return names;
}

}  // namespace fonts
