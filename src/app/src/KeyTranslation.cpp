// Key events re-read through the user's keyboard layout, so shortcuts follow the printed characters.
#include "app/KeyTranslation.h"

#include <string_view>

#include "app/LayoutKey.h"

namespace app {
namespace {

// Window key codes are the characters of a US layout's unshifted keys.
bool FollowsLayout(int32_t key_code) {
  constexpr std::string_view kPunctuation = "',-./;=[\\]`";
  if (key_code >= 'A' && key_code <= 'Z') return true;
  return key_code > 0 && key_code < 128 && kPunctuation.find(static_cast<char>(key_code)) != std::string_view::npos;
}

}  // namespace

platform::WindowEvent TranslateKeyEvent(platform::WindowEvent event, const LayoutCharacter& layout) {
  const bool key_event = event.type == platform::EventType::kKeyDown || event.type == platform::EventType::kKeyUp;
  if (!key_event || !FollowsLayout(event.key_code)) return event;
  const uint32_t key = static_cast<uint32_t>(event.key_code);
  event.key_code = static_cast<int32_t>(MapLayoutKey(key, layout(event.key_code)));
  return event;
}

}  // namespace app
