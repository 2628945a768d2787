#include <gtest/gtest.h>

#include <map>

#include "app/KeyTranslation.h"

namespace app {
namespace {

// A German layout's unshifted characters of the keys that differ from a US one.
uint32_t German(int32_t key) {
  static const std::map<int32_t, uint32_t> characters{{'Y', 'z'},  {'Z', 'y'},  {';', 0xF6}, {'[', 0xFC}, {'\'', 0xE4},
                                                      {'-', 0xDF}, {'=', 0xB4}, {']', '+'},  {'/', '-'},  {'Q', 'q'}};
  auto found = characters.find(key);
  // Zero means the layout offers no character. 'A' takes this path and keeps its code.
  return found != characters.end() ? found->second : 0;
}

platform::WindowEvent Key(platform::EventType type, int32_t key) {
  platform::WindowEvent event;
  event.type = type;
  event.key_code = key;
  return event;
}

TEST(KeyTranslation, KeysFollowTheCharactersOfTheLayout) {
  struct Case {
    int32_t physical;
    int32_t translated;
  };
  // The key at US 'Y' types 'z', so its code becomes the capital 'Z'. The key at ']' types '+',
  // which is reported as '=', the key that carries plus on a US layout. The keys at ';' and '='
  // type 0xF6 and 0xB4, which have no key code here, so they become 0.
  for (const Case& c : {Case{'Y', 'Z'}, Case{'Z', 'Y'}, Case{'Q', 'Q'}, Case{']', '='}, Case{'/', '-'}, Case{';', 0},
                        Case{'=', 0}, Case{'A', 'A'}}) {
    for (auto type : {platform::EventType::kKeyDown, platform::EventType::kKeyUp}) {
      EXPECT_EQ(TranslateKeyEvent(Key(type, c.physical), German).key_code, c.translated) << char(c.physical);
    }
  }
}

TEST(KeyTranslation, DigitsOtherKeysAndOtherEventsStayAsTheyAre) {
  constexpr int32_t kEscape = 256;
  EXPECT_EQ(TranslateKeyEvent(Key(platform::EventType::kKeyDown, '1'), German).key_code, '1');
  EXPECT_EQ(TranslateKeyEvent(Key(platform::EventType::kKeyDown, kEscape), German).key_code, kEscape);
  // Key code and character disagree on purpose: were character events translated too, 'Y' would
  // turn into 'Z' here.
  platform::WindowEvent typed = Key(platform::EventType::kChar, 'Y');
  typed.char_code = 'z';
  EXPECT_EQ(TranslateKeyEvent(typed, German).key_code, 'Y');
}

}  // namespace
}  // namespace app
