// The readers of the values materials, layers and texts take from scripts: colours, textures, map kinds and map
// images. Each throws the ScriptException that tells the script what was wrong with the argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/Color.h"
#include "model/ImageTexture.h"
#include "model/MaterialMap.h"
#include "scripting/Call.h"

namespace scripting::detail {

// Image data from scripts: 1 byte to 32 MiB of an encoded file.
inline constexpr size_t kMaxImageBytes = size_t{32} << 20;

// An array of four numbers from 0 to 1, narrowed to single precision.
model::Color ReadColor(const Call& call, size_t index);
// Image bytes at `index`, repeat width and height after it; none when the image argument is null.
std::optional<model::ImageTexture> ReadTextureArguments(const Call& call, size_t index);
// Argument 1 as one of the four map kinds, the number truncated toward zero.
model::MaterialMapKind ReadMaterialMapKind(const Call& call);
// Argument 2: the bytes of a map image, or none for null.
std::optional<std::vector<uint8_t>> ReadMapImage(const Call& call);
// Whether the bytes start with a PNG or JPEG signature and their header declares a size.
bool IsPngOrJpeg(std::span<const uint8_t> bytes);

}  // namespace scripting::detail
