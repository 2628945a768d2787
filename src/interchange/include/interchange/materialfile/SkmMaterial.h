// Reading a SketchUp material (.skm) into a material file record.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "interchange/materialfile/MaterialFile.h"

namespace materialfile {

// The material, or a message for the user. Malformed attributes fall back to their defaults; texts that are not
// UTF-8 (raw bytes, references to surrogates) come back with U+FFFD in their place.
[[nodiscard]] std::expected<MaterialFile, std::string> ReadSkmMaterial(std::span<const uint8_t> bytes);

}  // namespace materialfile
