// UTF-8 helpers: counting code points, trimming white space, checking well-formedness, repairing, decoding and
// encoding it.
#include "foundation/text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The length of the sequence a lead byte starts, as the trimming reads it: any byte that is neither ASCII nor a
// two- or three-byte lead claims four bytes, so malformed text always fails to decode rather than being misread.
size_t TrimSequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  return 4;
}

// Decodes the sequence at `at` (overlong forms are accepted); nothing when it runs past the end or a following byte
// is not a continuation byte.
std::optional<char32_t> DecodeForTrim(std::string_view text, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = TrimSequenceLength(lead);
  if (length == 1) return lead;
  if (length > text.size() - at) return std::nullopt;
  char32_t c = lead & ((1u << (7 - length)) - 1);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
  }
  return c;
}

// The length of the well-formed sequence at `at` (one to four bytes, no overlong forms, surrogates or code points
// above U+10FFFF), or 0 when the byte there starts none.
size_t WellFormedLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (length > text.size() - at) return 0;
  char32_t c = lead & ((1u << (7 - length)) - 1);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    c = (c << 6) | (byte & 0x3F);
  }
  if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

}  // namespace

size_t CountUtf8CodePoints(std::string_view text) {
  return static_cast<size_t>(
      std::ranges::count_if(text, [](char byte) { return !IsContinuation(static_cast<unsigned char>(byte)); }));
}

std::string TrimUtf8WhiteSpace(std::string_view text) {
  size_t front = 0;
  while (front < text.size()) {
    size_t length = 0;
    const auto c = DecodeForTrim(text, front, length);
    if (!c || !IsWhiteSpace(*c)) break;
    front += length;
  }

  size_t end = text.size();
  while (end > front) {
    size_t start = end - 1;
    while (start > front && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
    size_t length = 0;
    const char32_t c = DecodeForTrim(text, start, length).value_or(kReplacement);
    if (start + length != end || !IsWhiteSpace(c)) break;
    end = start;
  }
  return std::string(text.substr(front, end - front));
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = WellFormedLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string RepairUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string repaired;
  repaired.reserve(text.size() + 8);
  for (size_t at = 0; at < text.size();) {
    const size_t length = WellFormedLength(text, at);
    if (length != 0) {
      repaired.append(text.substr(at, length));
      at += length;
    } else {
      repaired.append("\xEF\xBF\xBD");
      ++at;
    }
  }
  return repaired;
}

char32_t NextUtf8CodePoint(std::string_view text, size_t& at) {
  const size_t length = WellFormedLength(text, at);
  if (length == 0) {
    ++at;
    return kReplacement;
  }
  const auto lead = static_cast<unsigned char>(text[at]);
  char32_t c = length == 1 ? lead : lead & ((1u << (7 - length)) - 1);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return c;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}
