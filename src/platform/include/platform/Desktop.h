// What the desktop tells the program about its user: the theme, the interface language and the local data
// folder. Everything reads the environment through a lookup, so a caller (or a test) can supply its own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// getenv's contract: the value of a variable, null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;
// The process environment.
const char* ProcessEnvironment(const char* name);

// Whether the user's applications should be dark; no answer when the desktop does not say (the "system" theme
// then resolves to dark).
std::optional<bool> ReadSystemDarkMode();

// A language tag such as fr-FR, sr-Latn-RS or "en" from LC_ALL, LC_MESSAGES, LANG and LANGUAGE; never empty.
std::string UserUiLanguage(const EnvironmentLookup& environment = ProcessEnvironment);
// The tag of the locale, unless a "C" locale forces "en"; else the first entry of the language list, else the
// locale's tag. Possibly empty.
std::string SelectUiLanguage(std::optional<std::string_view> locale, std::optional<std::string_view> languages);
// "sr_RS.UTF-8@latin" gives "sr-Latn-RS"; "C", "POSIX" and an empty base give "".
std::string LocaleToLanguageTag(std::string_view locale);

// The base folder of per-user application data: XDG_DATA_HOME, else HOME/.local/share (empty values count as
// unset); none when neither is set.
std::optional<std::filesystem::path> LocalDataBaseFolder(const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace platform
