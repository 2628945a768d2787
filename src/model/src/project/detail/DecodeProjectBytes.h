// Decoding for a caller that owns the project's bytes and may give their memory back early.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "model/project/DecodeProject.h"

namespace model::project {

// DecodeProject that calls `done_reading` once the bytes are no longer read, before the model's own tables are
// built: memory handed back then is taken again by those tables, which spares the system fresh pages.
[[nodiscard]] std::expected<DecodedProject, std::string> DecodeProject(std::span<const uint8_t> bytes,
                                                                       const std::function<void()>& done_reading);

}  // namespace model::project
