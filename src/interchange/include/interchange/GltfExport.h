// Writing the model as glTF 2.0: a binary GLB file, or a ".gltf" text whose one buffer is a base64 data URI.
// Y is up in the file: a model point (x, y, z) is written as (x, z, -y).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/AtomicFile.h"

namespace model {
class Model;
}

namespace interchange {

// True when the extension, lower-cased (ASCII), is exactly ".gltf".
[[nodiscard]] bool IsGltfTextPath(const std::filesystem::path& path);

// The file's bytes, or a sentence for the user ("The model has no visible faces to export." ...). Names that are
// not valid UTF-8 are written with U+FFFD in place of the bad bytes.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> BuildGltfDocument(const model::Model& model,
                                                                                 bool text_form);

// Builds the document in the form the path's extension asks for, then replaces the file whole, so a failed write
// keeps what was there: "Could not write <file name>." The model is only read.
[[nodiscard]] std::expected<void, std::string> WriteGltfExport(
    const model::Model& model, const std::filesystem::path& path,
    const files::FileCalls& calls = files::SystemFileCalls());

}  // namespace interchange
