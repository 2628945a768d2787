// UTF-8 helpers: counting code points, trimming white space, checking well-formedness, repairing, decoding and
// encoding it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The number of bytes that are not continuation bytes (0x80 to 0xBF): the code points of valid UTF-8. In malformed
// text a stray lead or ASCII byte counts as one, a stray continuation byte as none.
size_t CountUtf8CodePoints(std::string_view text);

// A copy of `text` without the Unicode white space at both ends (U+0009..U+000D, U+0020, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF; U+0085 and U+200B are kept). Malformed
// sequences are never white space and stop the trimming on their side.
std::string TrimUtf8WhiteSpace(std::string_view text);

// Whether `bytes` is well-formed UTF-8: complete sequences of two to four bytes with no overlong forms, surrogates or
// code points above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// `text` with each byte that does not start a well-formed sequence replaced by U+FFFD; valid text comes back
// unchanged.
std::string RepairUtf8(std::string_view text);

// The code point of the well-formed sequence at `at`, advancing `at` past it; where no well-formed sequence starts,
// U+FFFD and one byte, as `RepairUtf8` reads it. `at` must lie before the end.
char32_t NextUtf8CodePoint(std::string_view text, size_t& at);

// Appends the UTF-8 form of `code`; a surrogate or a value above U+10FFFF, which have none, appends U+FFFD.
void AppendUtf8(std::string& out, char32_t code);
