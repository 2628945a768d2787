// Reading the preferences record from the file's text and merging it back into that text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "services/preferences/Preferences.h"

namespace {

// Checks ParsePreferences and MergePreference on text alone, with no file involved.
// MergePreference handles one setting per call, so MergeEverySetting runs it over this list and
// feeds the text from each call into the next; the same helper prints a record when a comparison
// fails. A setting left out of this list would be neither merged nor shown in that output. The
// parse tests compare whole records, the merge tests compare whole texts, and one test joins the
// two by reading back what was written.
constexpr preferences::Setting kEverySetting[] = {
    preferences::Setting::kNewModelUnits, preferences::Setting::kEnvironment,   preferences::Setting::kFeedbackEmail,
    preferences::Setting::kShortcuts,     preferences::Setting::kRecoveryFiles, preferences::Setting::kTheme,
    preferences::Setting::kShowWelcome,
};

// The text with every setting of the record merged in, as saving each in turn leaves the file.
std::string MergeEverySetting(const preferences::UserPreferences& record, std::string text) {
  // Each pass starts from the previous result, so a key the record knows nothing of has to survive
  // every rewrite.
  for (const preferences::Setting setting : kEverySetting) text = preferences::MergePreference(record, setting, text);
  return text;
}

}  // namespace

namespace preferences {

// Failures show the record as the file would hold it.
void PrintTo(const UserPreferences& record, std::ostream* out) {
  *out << MergeEverySetting(record, "");
}

}  // namespace preferences

namespace {

using preferences::Backdrop;
using preferences::Environment;
using preferences::UserPreferences;
using ThemeMode = theme::ThemeMode;

// The length unit is an index: 0 inches, 1 feet, 2 millimeters, 3 centimeters, 4 meters, 5 yards.
// The cases below rely on these numbers, and 6 has no name in the file.
units::UnitSettings Units(uint32_t length_unit, uint32_t decimals, bool suffix) {
  return {.lengthUnit = length_unit, .decimals = decimals, .showSuffix = suffix};
}

struct ParseCase {
  const char* name;
  std::string text;
  UserPreferences expected;
};

// The brackets sit inside the object, so Nested(2) gives {"theme": "light", "x": [[]]}, three
// levels deep. The valid theme comes first on purpose: when the text is nested too deeply, even a
// setting read before the deep part must not be loaded.
std::string Nested(int depth) {
  return "{\"theme\": \"light\", \"x\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(ParsePreferencesTest, ReadsOnlyValidSettings) {
  // A bad value costs either its whole setting or just its own field. Units without a readable
  // length, or an environment without a known backdrop, are dropped entirely; bad decimals fall
  // back to 3, a bad suffix to true, and a bad color or shading to the default. Names are matched
  // with exact capitals, though hex digits may be lowercase. An empty email still counts as a set
  // value, unlike an absent one.
  const ParseCase cases[] = {
      ParseCase{"Empty", "", {}},
      ParseCase{"Array", R"([{"theme": "light"}])", {}},
      ParseCase{"SyntaxError", R"({"theme": "light",)", {}},
      ParseCase{"String", R"("theme")", {}},
      ParseCase{"NestedFarTooDeep", Nested(5000), {}},
      ParseCase{"NestedAsDeepAsAllowed", Nested(200), {.theme = ThemeMode::kLight}},
      ParseCase{"UnitNameInOtherCapitals", R"({"newModelUnits": {"length": "Meters"}})", {}},
      ParseCase{"UnitsWithoutLength", R"({"newModelUnits": {"decimals": 2}})", {}},
      ParseCase{"UnitsNotAnObject", R"({"newModelUnits": "meters"})", {}},
      ParseCase{"UnitDefaults", R"({"newModelUnits": {"length": "yards"}})", {.newModelUnits = Units(5, 3, true)}},
      ParseCase{"UnitsInFull",
                R"({"newModelUnits": {"length": "feet", "decimals": 6, "suffix": false}})",
                {.newModelUnits = Units(1, 6, false)}},
      ParseCase{"DecimalsAboveSix",
                R"({"newModelUnits": {"length": "meters", "decimals": 9}})",
                {.newModelUnits = Units(4, 3, true)}},
      ParseCase{"DecimalsNegative",
                R"({"newModelUnits": {"length": "inches", "decimals": -1}})",
                {.newModelUnits = Units(0, 3, true)}},
      // Would read as 2 if the value were cut to 32 bits before the range check.
      ParseCase{"DecimalsBeyond32Bits",
                R"({"newModelUnits": {"length": "inches", "decimals": 4294967298}})",
                {.newModelUnits = Units(0, 3, true)}},
      ParseCase{"DecimalsWithFraction",
                R"({"newModelUnits": {"length": "millimeters", "decimals": 2.0}})",
                {.newModelUnits = Units(2, 3, true)}},
      ParseCase{"DecimalsAndSuffixOfWrongType",
                R"({"newModelUnits": {"length": "centimeters", "decimals": "2", "suffix": 0}})",
                {.newModelUnits = Units(3, 3, true)}},
      ParseCase{"ShortStudioColor",
                R"({"environment": {"backdrop": "sky", "studioColor": "#C9CCC"}})",
                {.environment = Environment{.backdrop = Backdrop::kSky}}},
      ParseCase{"StudioColorNotHex",
                R"({"environment": {"backdrop": "plain", "studioColor": "#12345G"}})",
                {.environment = Environment{.backdrop = Backdrop::kPlain}}},
      ParseCase{"LowercaseStudioColorAndPbr",
                R"({"environment": {"backdrop": "studio", "studioColor": "#a0b1c2", "shading": "pbr"}})",
                {.environment = Environment{Backdrop::kStudio, {0xA0, 0xB1, 0xC2}, true}}},
      ParseCase{"ShadingInCapitals",
                R"({"environment": {"backdrop": "sky", "shading": "PBR"}})",
                {.environment = Environment{.backdrop = Backdrop::kSky}}},
      ParseCase{"UnknownBackdrop", R"({"environment": {"backdrop": "Sky", "shading": "pbr"}})", {}},
      ParseCase{"EmptyFeedbackEmail", R"({"feedbackEmail": ""})", {.feedbackEmail = ""}},
      ParseCase{"FeedbackEmailNotAString", R"({"feedbackEmail": 7})", {}},
      ParseCase{"ShortcutsFiltered",
                R"({"shortcuts": {"": "K", "edit.copy": "Ctrl+C", "edit.cut": "", "edit.paste": 5}})",
                {.shortcuts = {{"edit.copy", "Ctrl+C"}}}},
      ParseCase{"ShortcutsNotAnObject", R"({"shortcuts": ["edit.copy", "Ctrl+C"]})", {}},
      ParseCase{"RecoveryFilesAsString", R"({"recoveryFiles": "false"})", {}},
      ParseCase{"Booleans",
                R"({"recoveryFiles": false, "showWelcome": true})",
                {.recoveryFiles = false, .showWelcome = true}},
      ParseCase{"ThemeInCapitals", R"({"theme": "Dark"})", {}},
      ParseCase{"ThemeSystem", R"({"theme": "system"})", {.theme = ThemeMode::kSystem}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the trace names
    // the case.
    EXPECT_EQ(preferences::ParsePreferences(c.text), c.expected);
  }
}

// Every setting is present, with values that differ from the parser's fallbacks (1 decimal instead
// of 3, no suffix, pbr on), so a field lost on the way shows up. The color bytes 0x0A and 0x00
// need their leading zeros to come out as #0AFF00.
UserPreferences FullRecord() {
  return {.newModelUnits = Units(2, 1, false),
          .environment = Environment{Backdrop::kPlain, {0x0A, 0xFF, 0x00}, true},
          .feedbackEmail = "user@example.org",
          .shortcuts = {{"view.top", "T"}, {"edit.undo", "Ctrl+Z"}},
          .recoveryFiles = false,
          .theme = ThemeMode::kLight,
          .showWelcome = true};
}

TEST(MergePreferenceTest, WritesSortedKeysIndentedWithFinalNewline) {
  // Units are merged first, yet "environment" leads the text: order comes from the keys, not from
  // the order of saving. The same holds for the shortcuts, given with view.top first.
  EXPECT_EQ(MergeEverySetting(FullRecord(), ""),
            R"({
  "environment": {
    "backdrop": "plain",
    "shading": "pbr",
    "studioColor": "#0AFF00"
  },
  "feedbackEmail": "user@example.org",
  "newModelUnits": {
    "decimals": 1,
    "length": "millimeters",
    "suffix": false
  },
  "recoveryFiles": false,
  "shortcuts": {
    "edit.undo": "Ctrl+Z",
    "view.top": "T"
  },
  "showWelcome": true,
  "theme": "light"
}
)");
}

TEST(MergePreferenceTest, ReadsBackWhatItWrote) {
  EXPECT_EQ(preferences::ParsePreferences(MergeEverySetting(FullRecord(), "")), FullRecord());
  // A record with no settings must also survive the trip, without any default being written as if
  // the user had chosen it.
  EXPECT_EQ(preferences::ParsePreferences(MergeEverySetting({}, "")), UserPreferences{});
}

TEST(MergePreferenceTest, KeepsUnknownKeysAndRemovesAbsentSettings) {
  // The unknown key stands at the top level and is kept. The unknown "extra" inside "environment"
  // is not, because a known setting is written as a whole from the record; "PBR" reads as no pbr,
  // so "shading" goes too.
  const std::string current = R"({"fromNewerVersion": {"a": [1, 2]}, "theme": "dark", "shortcuts": {"x": "Y"},
    "environment": {"backdrop": "sky", "shading": "PBR", "studioColor": "#a0b1c2", "extra": 1}})";
  UserPreferences record = preferences::ParsePreferences(current);
  // An unset optional and an empty shortcut map both mean absent, and merging them removes the
  // key.
  record.theme.reset();
  record.shortcuts.clear();
  EXPECT_EQ(MergeEverySetting(record, current), R"({
  "environment": {
    "backdrop": "sky",
    "studioColor": "#A0B1C2"
  },
  "fromNewerVersion": {
    "a": [
      1,
      2
    ]
  }
}
)");
}

TEST(MergePreferenceTest, StartsAfreshFromTextThatIsNotAnObject) {
  // SavePreference refuses a file with such content, but this function replaces it, so a caller
  // that merges directly gets no protection for what the text held.
  for (const char* current : {"[1]", "{\"theme\":", "null", "\xff"}) {
    EXPECT_EQ(preferences::MergePreference({.showWelcome = false}, preferences::Setting::kShowWelcome, current),
              "{\n  \"showWelcome\": false\n}\n")
        << current;
  }
}

TEST(MergePreferenceTest, WritesTypedTextThatIsNotUtf8WithReplacementCharacters) {
  const std::string merged =
      preferences::MergePreference({.feedbackEmail = "a\xff@b"}, preferences::Setting::kFeedbackEmail, "");
  // The single byte 0xFF becomes the three bytes of U+FFFD. The '@' also ends the hex escape in
  // both literals; a hex digit such as 'b' directly after it would be taken as part of the escape.
  EXPECT_EQ(merged, "{\n  \"feedbackEmail\": \"a\xEF\xBF\xBD@b\"\n}\n");
}

TEST(MergePreferenceTest, LeavesOutSettingsTheFileCannotName) {
  const UserPreferences record{.newModelUnits = Units(6, 3, true),
                               .environment = Environment{.backdrop = static_cast<Backdrop>(3)},
                               .theme = static_cast<ThemeMode>(3)};
  // The starting text already names a theme and a unit, so the empty object shows that a value
  // without a name removes the old entry instead of leaving it in place.
  EXPECT_EQ(MergeEverySetting(record, R"({"theme": "dark", "newModelUnits": {"length": "feet"}})"), "{}\n");
}

}  // namespace
