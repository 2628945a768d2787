// The data of the faces built into the program, by font id.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace fonts::detail {

// The font file of a built-in id ("" for the default face); nothing for any other id.
std::optional<std::span<const uint8_t>> BuiltInFontData(std::string_view id);

}  // namespace fonts::detail
