// Turning a model into the bytes of a ".qrvl" project file.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "foundation/camera/Camera.h"
#include "model/Model.h"

namespace model::project {

// The whole file (size prefix, header and buffer), or a message. The output is checked as a reader checks it, so a
// model that could not be reopened (too large, nested too deep, invalid values) is refused here rather than saved.
// A sun location or time zone that is not valid UTF-8 is written with U+FFFD in place of each malformed byte.
// Reads the model only; nothing touches the disk.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodeProject(
    const model::Model& model, const std::optional<camera::Camera>& camera);

}  // namespace model::project
