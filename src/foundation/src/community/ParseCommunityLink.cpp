// Reading the community endpoint's answer.
#include "foundation/community/ParseCommunityLink.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

namespace community {
namespace {

// The short invite form and the main site's invite path; both https only.
constexpr std::array<std::string_view, 2> kInvitePrefixes = {"https://discord.gg/", "https://discord.com/invite/"};

// The set leaves out '/', '?' and '#', so a link with a further path, query or fragment after its
// code is refused.
bool IsInviteCode(std::string_view code) {
  if (code.size() < 2 || code.size() > 64) return false;
  return std::ranges::all_of(code, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

std::string ParseCommunityLink(std::span<const uint8_t> body) {
  // With exceptions off, malformed JSON gives a discarded value, which is no object, so the next
  // check turns it away too.
  const nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return {};
  const auto member = answer.find("discord_url");
  if (member == answer.end() || !member->is_string()) return {};
  const std::string& link = member->get_ref<const std::string&>();
  for (std::string_view prefix : kInvitePrefixes) {
    // The code is whatever follows the prefix: ab-1 passes and the whole link is returned, while a
    // (too short) or ab/c ends in the empty string.
    if (link.starts_with(prefix) && IsInviteCode(std::string_view(link).substr(prefix.size()))) return link;
  }
  return {};
}

}  // namespace community
