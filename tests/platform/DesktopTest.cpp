/*
 * Checks, with tables of inputs and expected answers, how the platform layer turns environment
 * variables into a language tag, a UI language and a data folder. The lookups read from a map
 * instead of the process environment, so the machine's own settings cannot change those results.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Desktop.h"

namespace {

// An environment of the given variables only.
platform::EnvironmentLookup Environment(const std::map<std::string, std::string>& variables) {
  // The map is captured by value because the argument may be a temporary. Returned pointers point
  // into that captured copy and last only as long as the lookup does; a missing variable gives
  // null, unlike an empty one.
  return [variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(LocaleToLanguageTag, CutsTheCodeSetAndPlacesTheScript) {
  // Matching is case-sensitive: "c" passes through as a language, and the modifier "Latin" is
  // dropped where "latin" selects a script.
  const std::pair<std::string, std::string> cases[] = {
      {"de_DE.UTF-8", "de-DE"},
      {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
      {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
      {"de_DE@euro", "de-DE"},
      {"sa@devanagari", "sa-Deva"},
      {"fr", "fr"},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"", ""},
      {".UTF-8", ""},
      {"c", "c"},
      {"zh_Hant_TW", "zh-Hant-TW"},
      {"sr_RS@Latin", "sr-RS"},
  };
  for (const auto& [locale, tag] : cases) EXPECT_EQ(platform::LocaleToLanguageTag(locale), tag) << locale;
}

TEST(UserUiLanguage, TakesTheFirstLocaleVariableAndTheLanguageList) {
  // A "C" locale yields "en" even with LANGUAGE set, while LANGUAGE alone is honoured. In "C:fr"
  // the first item has no tag, and the answer falls back to LANG, not to "fr".
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, "en"},
      {{{"LANG", "pt_BR.UTF-8"}, {"LANGUAGE", "es:fr"}}, "es"},
      {{{"LC_ALL", "it_IT"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "it-IT"},
      // An empty value counts as unset.
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "fr-FR"},
      {{{"LANGUAGE", "nl_BE:fr"}}, "nl-BE"},
      {{{"LANG", "sv_SE"}, {"LANGUAGE", "C:fr"}}, "sv-SE"},
      {{{"LANG", "POSIX"}}, "en"},
      {{}, "en"},
      {{{"LANGUAGE", ""}}, "en"},
  };
  for (const auto& [variables, tag] : cases) {
    EXPECT_EQ(platform::UserUiLanguage(Environment(variables)), tag) << testing::PrintToString(variables);
  }
}

TEST(LocalDataBaseFolder, PrefersXdgDataHomeThenHome) {
  using Folder = std::optional<std::filesystem::path>;
  // An empty HOME gives no folder at all, not a path relative to nothing.
  const std::pair<std::map<std::string, std::string>, Folder> cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ann"}}, "/data"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}, "/home/ann/.local/share"},
      {{{"HOME", "/home/ann"}}, "/home/ann/.local/share"},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [variables, folder] : cases) {
    EXPECT_EQ(platform::LocalDataBaseFolder(Environment(variables)), folder) << testing::PrintToString(variables);
  }
}

TEST(ReadSystemDarkMode, GivesNoAnswer) {
  EXPECT_EQ(platform::ReadSystemDarkMode(), std::nullopt);
}

}  // namespace
