// A glTF file's JSON as the screens before the importer's read scan it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace interchange::detail {

// The JSON text, the whole file or a binary glTF's first chunk when that is its JSON chunk (empty when it is not
// there), with what the importer's JSON parser takes and ours would stop at made plain: bytes of 0x80 and above
// (names in no valid UTF-8) become 'x' and escaped lone surrogates become "\u0078". Structure, keys, numbers and
// the position of each byte stay as they are.
std::string GltfJsonForScan(std::span<const uint8_t> file);

}  // namespace interchange::detail
