// The extensions a glTF file requires, read before the importer is given it, so that a file needing one it does not
// read is refused with that reason rather than read wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace interchange::detail {

// The first extension the file's extensionsRequired names that the import does not read, for a glTF text or a
// binary glTF's JSON chunk. Nothing when it requires none, or when its JSON cannot be reached (the importer then
// says what is wrong with the file).
std::optional<std::string> UnreadRequiredGltfExtension(std::span<const uint8_t> file);

}  // namespace interchange::detail
