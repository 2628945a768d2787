// A glTF file's JSON for the screens: found in a binary container, and made readable to a strict parser.
#include "detail/GltfJsonText.h"

#include <string_view>

namespace interchange::detail {
namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;       // "glTF"
constexpr uint32_t kJsonChunkType = 0x4E4F534A;  // "JSON"
constexpr uint32_t kJsonFormatVersion1 = 0;
constexpr size_t kGlbHeaderBytes = 20;  // the file header and the first chunk's

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// Both versions of the container keep the JSON's length at byte 12 and the JSON from byte 20 on; what byte 16 holds
// says it is JSON, as a chunk's type in version 2 and as the content's format, 0, in version 1.
std::span<const uint8_t> JsonText(std::span<const uint8_t> file) {
  if (file.size() < 4 || ReadU32(file, 0) != kGlbMagic) return file;
  if (file.size() < kGlbHeaderBytes) return {};
  const uint32_t json_mark = ReadU32(file, 4) == 1 ? kJsonFormatVersion1 : kJsonChunkType;
  if (ReadU32(file, 16) != json_mark) return {};
  const size_t length = ReadU32(file, 12);
  if (length > file.size() - kGlbHeaderBytes) return {};
  return file.subspan(kGlbHeaderBytes, length);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` at `at` is "\uXXXX" naming a UTF-16 surrogate.
bool IsSurrogateEscape(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at + 1] != 'u') return false;
  int value = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  return value >= 0xD800 && value <= 0xDFFF;
}

}  // namespace

std::string GltfJsonForScan(std::span<const uint8_t> file) {
  const std::span<const uint8_t> json = JsonText(file);
  std::string text(json.begin(), json.end());
  // A byte-order mark is left for the parser, which skips it.
  const size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bool in_string = false;
  for (size_t at = start; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      text[at] = 'x';
    } else if (c == '"') {
      in_string = !in_string;
    } else if (in_string && c == '\\') {
      // A pair of surrogates becomes two plain characters too: only the structure is read.
      if (IsSurrogateEscape(text, at)) text.replace(at, 6, "\\u0078");
      // The escaped character, or the escape's letter, is no quote that ends the string.
      if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0x80) ++at;
    }
  }
  return text;
}

}  // namespace interchange::detail
