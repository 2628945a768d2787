// Loading and saving the preferences file, and noticing units another window saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "../foundation/support/EnforceFilePermissions.h"
#include "foundation/files/WholeFile.h"
#include "services/preferences/Preferences.h"

namespace {

namespace fs = std::filesystem;
using preferences::Backdrop;
using preferences::Setting;
using preferences::UserPreferences;

class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quarvel-preferences-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = folder_ / "preferences.json";
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(std::string_view bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

  fs::path folder_;
  fs::path path_;
};

TEST_F(PreferencesFileTest, MissingOrUnreadableFileLoadsAsNoSettings) {
  EXPECT_EQ(preferences::LoadPreferences(path_), UserPreferences{});
  fs::create_directory(path_);
  EXPECT_EQ(preferences::LoadPreferences(path_), UserPreferences{});
}

TEST_F(PreferencesFileTest, SaveCreatesTheFileAndLoadReadsItBack) {
  const UserPreferences record{.recoveryFiles = false, .theme = theme::ThemeMode::kSystem};
  ASSERT_TRUE(preferences::SavePreference(path_, record, Setting::kRecoveryFiles));
  ASSERT_TRUE(preferences::SavePreference(path_, record, Setting::kTheme));
  EXPECT_EQ(preferences::LoadPreferences(path_), record);
  EXPECT_EQ(ReadFileToString(path_), "{\n  \"recoveryFiles\": false,\n  \"theme\": \"system\"\n}\n");
}

// Each save reads the file again and writes one key, so what another window saved in between survives.
TEST_F(PreferencesFileTest, SaveWritesOneKeyIntoWhatTheFileHoldsNow) {
  ASSERT_TRUE(preferences::SavePreference(path_, {.theme = theme::ThemeMode::kLight}, Setting::kTheme));
  ASSERT_TRUE(preferences::SavePreference(path_, {.feedbackEmail = "other@example.org"}, Setting::kFeedbackEmail));
  ASSERT_TRUE(preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome));
  EXPECT_EQ(
      preferences::LoadPreferences(path_),
      (UserPreferences{.feedbackEmail = "other@example.org", .theme = theme::ThemeMode::kLight, .showWelcome = false}));

  // A setting the record lacks is removed.
  ASSERT_TRUE(preferences::SavePreference(path_, {}, Setting::kFeedbackEmail));
  EXPECT_EQ(preferences::LoadPreferences(path_).feedbackEmail, std::nullopt);
}

// A file written by hand or by a newer build: every known key holds a value this build cannot read (or reads only
// in part), beside keys it does not know. Saving one setting rewrites that key alone; every other key keeps its
// value exactly.
TEST_F(PreferencesFileTest, SavingOneSettingKeepsEveryOtherKeyAsItWas) {
  const std::string file = R"({
  "environment": {"backdrop": "aurora", "studioColor": "#102030", "shading": "raytraced"},
  "feedbackEmail": {"work": "a@b.c"},
  "fromNewerVersion": {"nested": [1, 2.5, "x", null, true]},
  "newModelUnits": {"length": "meters", "decimals": 9, "suffix": "auto", "fractions": 64},
  "recoveryFiles": "every 5 minutes",
  "shortcuts": {"edit.copy": ["Ctrl+C", "Ctrl+Insert"]},
  "showWelcome": 2,
  "theme": "sepia",
  "zLargeNumbers": [18446744073709551615, -9223372036854775808, 1e300, -0.0]
})";
  struct Case {
    const char* key;
    Setting setting;
    UserPreferences record;
    const char* written;  // the key's JSON value afterwards, or null when the key is removed
  };
  const Case cases[] = {
      {"newModelUnits",
       Setting::kNewModelUnits,
       {.newModelUnits = units::UnitSettings{1, 2, false}},
       R"({"length": "feet", "decimals": 2, "suffix": false})"},
      {"environment",
       Setting::kEnvironment,
       {.environment = preferences::Environment{.backdrop = Backdrop::kSky}},
       R"({"backdrop": "sky", "studioColor": "#C9CCCF"})"},
      {"feedbackEmail", Setting::kFeedbackEmail, {.feedbackEmail = "me@example.org"}, R"("me@example.org")"},
      {"shortcuts", Setting::kShortcuts, {}, nullptr},
      {"recoveryFiles", Setting::kRecoveryFiles, {.recoveryFiles = false}, "false"},
      {"theme", Setting::kTheme, {.theme = theme::ThemeMode::kDark}, R"("dark")"},
      {"showWelcome", Setting::kShowWelcome, {.showWelcome = true}, "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Put(file);
    ASSERT_TRUE(preferences::SavePreference(path_, c.record, c.setting));
    nlohmann::json expected = nlohmann::json::parse(file);
    expected.erase(c.key);
    if (c.written != nullptr) expected[c.key] = nlohmann::json::parse(c.written);
    EXPECT_EQ(nlohmann::json::parse(ReadFileToString(path_)), expected);
  }
}

TEST_F(PreferencesFileTest, BlankFileIsReplaced) {
  for (const char* blank : {"", " \r\n\t"}) {
    Put(blank);
    ASSERT_TRUE(preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome))
        << '"' << blank << '"';
    EXPECT_EQ(preferences::LoadPreferences(path_).showWelcome, false);
  }
}

// A file the user broke by hand still holds their settings; saving must not throw them away. It is kept as it is
// and the user is told (a number too large for any JSON reader counts as broken).
TEST_F(PreferencesFileTest, FileThatIsNotAnObjectIsKeptIntact) {
  const std::string deep = "{\"x\": " + std::string(1000, '[') + std::string(1000, ']') + "}";
  for (const std::string& content :
       {std::string(R"([{"theme": "light"}])"), std::string("{\"theme\": \"light\",\n\"shortcuts\": {\"a\": \"B\"}"),
        std::string("null"), std::string("\xff\xfe{}"), std::string(R"({"theme": "light", "x": 1e999})"), deep}) {
    Put(content);
    const auto saved = preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome);
    ASSERT_FALSE(saved) << content;
    EXPECT_EQ(saved.error(), "Preferences were not saved: '" + path_.string() +
                                 "' does not hold a JSON object and was left unchanged");
    EXPECT_EQ(ReadFileToString(path_), content);
    EXPECT_EQ(preferences::LoadPreferences(path_), UserPreferences{});
  }
}

// Preferences kept elsewhere and linked into the data folder stay there: the save writes the linked file.
TEST_F(PreferencesFileTest, SaveThroughALinkWritesTheLinkedFile) {
  fs::create_directories(folder_ / "dotfiles");
  std::ofstream(folder_ / "dotfiles" / "preferences.json") << R"({"theme": "light"})";
  fs::create_symlink("dotfiles/preferences.json", path_);
  ASSERT_TRUE(preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path_)));
  EXPECT_EQ(preferences::LoadPreferences(folder_ / "dotfiles" / "preferences.json"),
            (UserPreferences{.theme = theme::ThemeMode::kLight, .showWelcome = false}));
}

TEST_F(PreferencesFileTest, SaveFailsWithTheReason) {
  fs::create_directory(path_);
  const auto over_folder = preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome);
  ASSERT_FALSE(over_folder);
  EXPECT_EQ(over_folder.error(), "Preferences were not saved: Could not read '" + path_.string() + "'");

  const fs::path in_missing_folder = folder_ / "missing" / "preferences.json";
  const auto missing = preferences::SavePreference(in_missing_folder, {}, Setting::kTheme);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Preferences were not saved: Could not write '" + in_missing_folder.string() +
                                 "': creating a temporary file failed (No such file or directory)");
}

TEST_F(PreferencesFileTest, UnreadableFileIsNotOverwritten) {
  Put(R"({"theme": "light"})");
  fs::permissions(path_, fs::perms::none);
  EXPECT_EXIT(
      {
        test::EnforceFilePermissions();
        ::_exit(preferences::SavePreference(path_, {.showWelcome = false}, Setting::kShowWelcome) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFileToString(path_), R"({"theme": "light"})");
}

units::UnitSettings Units(uint32_t length_unit, uint32_t decimals) {
  return {.lengthUnit = length_unit, .decimals = decimals, .showSuffix = true};
}

TEST_F(PreferencesFileTest, WatcherReportsUnitsAnotherWindowSaved) {
  preferences::NewModelUnitsWatcher watcher(path_, Units(4, 3));
  EXPECT_EQ(watcher.Poll(), std::nullopt);  // no file yet: nothing to report

  ASSERT_TRUE(preferences::SavePreference(path_, {.newModelUnits = Units(4, 3)}, Setting::kNewModelUnits));
  EXPECT_EQ(watcher.Poll(), Units(4, 3));  // the file forgot them meanwhile, so they count as new
  EXPECT_EQ(watcher.Poll(), std::nullopt);

  ASSERT_TRUE(preferences::SavePreference(path_, {.newModelUnits = Units(0, 2)}, Setting::kNewModelUnits));
  EXPECT_EQ(watcher.Poll(), Units(0, 2));
  EXPECT_EQ(watcher.Poll(), std::nullopt);
}

TEST_F(PreferencesFileTest, WatcherIgnoresTheProgramsOwnSave) {
  preferences::NewModelUnitsWatcher watcher(path_, std::nullopt);
  ASSERT_TRUE(preferences::SavePreference(path_, {.newModelUnits = Units(1, 0)}, Setting::kNewModelUnits));
  watcher.Acknowledge(Units(1, 0));
  EXPECT_EQ(watcher.Poll(), std::nullopt);

  // Acknowledging units the file does not hold (another window saved others first) keeps those others news.
  ASSERT_TRUE(preferences::SavePreference(path_, {.newModelUnits = Units(5, 6)}, Setting::kNewModelUnits));
  watcher.Acknowledge(Units(2, 1));
  EXPECT_EQ(watcher.Poll(), Units(5, 6));
}

TEST(NewModelUnitsWatcherTest, EmptyPathReportsNothing) {
  preferences::NewModelUnitsWatcher watcher({}, std::nullopt);
  EXPECT_EQ(watcher.Poll(), std::nullopt);
}

}  // namespace
