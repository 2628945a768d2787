// Recognising an SKP file from its first bytes: the header magic, the version text and whether the older single-file
// format wrote it; and the units text of the newer format's meta entry. None of them throws.
#pragma once

#include <optional>
#include <string>

#include "records/detail/ByteReads.h"

namespace openskp {

// The first four bytes are FF FE FF 0E.
bool has_skp_header(ByteSpan bytes);
// The version text in braces, braces included ("{21.0.339}"), from the UTF-16 string record that follows the header
// within the first 512 bytes; "unknown" when there is none.
std::string read_version_text(ByteSpan bytes);
// A version whose major number is 20 or less: the older single-file format.
bool is_legacy_container(ByteSpan bytes);
// The payload of the first "6D00" record, searched through the first "6400" record of each level (64 levels at most).
std::optional<std::string> read_meta_units(ByteSpan bytes);

}  // namespace openskp
