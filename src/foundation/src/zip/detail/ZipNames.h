// Names of zip entries: which paths may be unpacked, and names stored in IBM code page 437.
#pragma once

#include <string>
#include <string_view>

namespace zip {

// False for an empty name, a leading '/', any '\', ':' or NUL byte, and (after dropping one trailing '/') an empty,
// "." or ".." component: such names would leave the folder the archive is unpacked into.
bool IsSafeRelativePath(std::string_view name);

// The bytes read as IBM code page 437, as UTF-8: bytes below 0x80 are copied, the upper half becomes the code page's
// characters (0x80 is U+00C7, 0xFF is U+00A0).
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace zip
