// Turns the bytes of a ".qrvl" project file into a model and the camera it was saved with.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "foundation/camera/Camera.h"
#include "model/Model.h"

namespace model::project {

struct DecodedProject {
  model::Model model;
  std::optional<camera::Camera> camera;  // present when the file stores one
};

// Checks the size and identifier, verifies the buffer's structure, validates its contents and builds the model.
// The failure is a message for the user. The bytes are only read; any alignment is accepted. The model records
// the calling thread as its owner.
[[nodiscard]] std::expected<DecodedProject, std::string> DecodeProject(std::span<const uint8_t> bytes);

}  // namespace model::project
