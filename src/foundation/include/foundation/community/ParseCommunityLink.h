// Reading the community endpoint's answer: the chat service's invite link, when it is a well-formed one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace community {

// The "discord_url" member of a JSON object when it is an https invite link with a code of 2 to 64
// letters, digits or "-"; otherwise empty. Never fails.
[[nodiscard]] std::string ParseCommunityLink(std::span<const uint8_t> body);

}  // namespace community
