// Reading and writing the bytes of a .qvmat material file, in memory: nothing is opened and no image decoded.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "interchange/materialfile/MaterialFile.h"

namespace materialfile {

// The material, or a message for the user naming the first rule the file breaks.
[[nodiscard]] std::expected<MaterialFile, std::string> ReadMaterialFile(std::span<const uint8_t> bytes);

// The archive's bytes, or a message naming the first field that can't be written.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> WriteMaterialFile(const MaterialFile& file);

}  // namespace materialfile
