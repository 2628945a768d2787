// Reading the update service's answer: the newest release and the links the user may open.
#include <nlohmann/json.hpp>

#include "foundation/http/BrowsableAddress.h"
#include "services/updates/UpdateService.h"

namespace updates {
namespace {

// Turns the service's JSON into a Release, or into a message that HandleResult puts its own prefix
// before. A member that is missing or not a string reads as empty, so it goes through the same
// checks as a bad value.
std::string StringMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::expected<Release, std::string> ParseReleaseAnswer(std::span<const uint8_t> body) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which is no
  // object and fails the next check.
  const nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (!answer.is_object()) return std::unexpected(std::string("the update service sent an answer Quarvel can't read"));
  Release release{StringMember(answer, "version"), StringMember(answer, "download_url"),
                  StringMember(answer, "notes_url")};
  if (!ParseVersion(release.version)) {
    return std::unexpected(std::string("the update service sent an unknown version number"));
  }
  if (!http::IsBrowsableAddress(release.download_url)) {
    return std::unexpected(std::string("the update service sent no download link"));
  }
  // Notes are optional: a link that fails the check is dropped and the release kept.
  if (!http::IsBrowsableAddress(release.notes_url)) release.notes_url.clear();
  return release;
}

}  // namespace updates
