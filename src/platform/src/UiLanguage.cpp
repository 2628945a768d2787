// The interface language as a language tag, from the POSIX locale variables.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "detail/Environment.h"
#include "platform/Desktop.h"

namespace platform {

namespace {

// POSIX locale modifiers that name a script.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScriptModifiers{{
    {"latin", "Latn"},
    {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"},
}};

}  // namespace

// For example "sr_RS.UTF-8@latin" is cut to "sr_RS", becomes "sr-RS" and, with the script put
// before the region, "sr-Latn-RS". Modifiers outside the table, such as "@euro", are dropped.
std::string LocaleToLanguageTag(std::string_view locale) {
  const size_t at = locale.find('@');
  const std::string_view modifier = at == std::string_view::npos ? std::string_view() : locale.substr(at + 1);
  std::string base(locale.substr(0, locale.find_first_of(".@")));
  // Tested after the cut, so "C.UTF-8" also gives the empty tag, which means no language.
  if (base.empty() || base == "C" || base == "POSIX") return {};
  std::ranges::replace(base, '_', '-');
  for (const auto& [name, script] : kScriptModifiers) {
    if (at == std::string_view::npos || modifier != name) continue;
    const size_t dash = base.find('-');
    // Without a region the script goes at the end: "sr@latin" gives "sr-Latn".
    base.insert(dash == std::string::npos ? base.size() : dash, "-" + std::string(script));
  }
  return base;
}

std::string SelectUiLanguage(std::optional<std::string_view> locale, std::optional<std::string_view> languages) {
  const std::string locale_tag = locale ? LocaleToLanguageTag(*locale) : std::string();
  // A "C" locale means untranslated text, whatever the language list asks for.
  if (locale && locale_tag.empty()) return "en";
  // Only the list's first entry counts: "de:fr" gives "de". If that entry is empty or "C", the
  // locale's own tag is used, not the second entry.
  if (languages) {
    std::string first = LocaleToLanguageTag(languages->substr(0, languages->find(':')));
    if (!first.empty()) return first;
  }
  // Empty only when no locale was given, which UserUiLanguage turns into "en".
  return locale_tag;
}

std::string UserUiLanguage(const EnvironmentLookup& environment) {
  std::optional<std::string_view> locale;
  // The first variable that is not empty wins, in POSIX order of precedence: LC_ALL=C gives "en"
  // even when LANG is "de_DE".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = detail::NonEmptyVariable(environment, name);
    if (locale) break;
  }
  std::string language = SelectUiLanguage(locale, detail::NonEmptyVariable(environment, "LANGUAGE"));
  return language.empty() ? "en" : language;
}

}  // namespace platform
