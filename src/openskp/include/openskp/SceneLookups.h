// The questions the scene builders ask of a parse: which material an id names, what colour a material or a layer
// shows, and whether bytes are an image a scene can carry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace openskp {

struct RawParsed;
struct RawMaterial;

// Red, green, blue and alpha, each 0 to 255.
using SceneColour = std::array<int32_t, 4>;

// Through the material names by id, then the table by material name, then the one by entry name; null when any
// step misses.
std::shared_ptr<RawMaterial> material_by_id(const RawParsed& parsed, std::optional<int64_t> id);
// The colour with its alpha scaled by the opacity (both clamped first); none for a null material.
std::optional<SceneColour> material_colour(const std::shared_ptr<RawMaterial>& material);
// The layer's colour, opaque; grey (136, 136, 136) for a layer without one.
SceneColour layer_colour(const RawParsed& parsed, const std::string& layer);
// "image/jpeg" or "image/png" by the leading bytes; none for anything else.
std::optional<std::string> image_mime_type(const std::vector<uint8_t>& bytes);

}  // namespace openskp
