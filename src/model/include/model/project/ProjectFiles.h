// Project files on disk: which paths name one, the path a save writes, reading a whole file, replacing one and saving a
// model into one.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "foundation/camera/Camera.h"
#include "foundation/files/AtomicFile.h"
#include "model/Model.h"
#include "model/project/DecodeProject.h"

namespace model::project {

// Whether the path's last component ends in ".qrvl", ASCII letters in any case. A name whose only dot is its
// first character, such as ".qrvl" alone, has no extension.
[[nodiscard]] bool HasProjectExtension(const std::filesystem::path& path);

// The path a save writes: ".qrvl" is appended to a name without an extension; an empty path, one that ends in a
// separator and one with another extension are refused with a message. Never touches the disk.
[[nodiscard]] std::expected<std::filesystem::path, std::string> NormalizeProjectPath(std::filesystem::path path);

// Reads the whole file (at most 2,147,483,646 bytes) and decodes it.
[[nodiscard]] std::expected<DecodedProject, std::string> ReadProjectFile(const std::filesystem::path& path);

// Normalizes the path, then replaces the file in one step (the file a symbolic link names, when the path is one):
// afterwards it holds either its old bytes or all of `bytes`. A target without write permission is left alone. The
// message of a failure gives the cause and says whether an existing file was preserved, or, when only the final
// flush of the folder failed, that the new file is in place but may not survive a crash. Tests pass calls that fail.
[[nodiscard]] std::expected<void, std::string> WriteProjectFile(
    const std::filesystem::path& path, std::span<const uint8_t> bytes,
    const files::FileCalls& calls = files::SystemFileCalls());

// Encodes the model and replaces the file with it as WriteProjectFile does, writing while the file is checked as
// EncodeProject checks it (and, for a large file and the system's write call, while most of it is still encoded):
// the bytes are EncodeProject's, and a model it refuses leaves the file as it was, with no temporary file beside it.
[[nodiscard]] std::expected<void, std::string> SaveProjectFile(
    const std::filesystem::path& path, const model::Model& model, const std::optional<camera::Camera>& camera,
    const files::FileCalls& calls = files::SystemFileCalls());

}  // namespace model::project
