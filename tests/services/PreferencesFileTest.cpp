// Loading and saving the preferences file, and noticing units another window saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/WholeFile.h"
#include "services/Preferences.h"

namespace {

namespace fs = std::filesystem;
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
  const UserPreferences record{.recoveryFiles = false, .theme = application::ThemeMode::kSystem};
  ASSERT_TRUE(preferences::SavePreferences(path_, record));
  EXPECT_EQ(preferences::LoadPreferences(path_), record);
  EXPECT_EQ(ReadFileToString(path_), "{\n  \"recoveryFiles\": false,\n  \"theme\": \"system\"\n}\n");
}

// Each save reads the file again, so what another window saved in between survives except for the keys written.
TEST_F(PreferencesFileTest, SaveMergesIntoWhatTheFileHoldsNow) {
  ASSERT_TRUE(preferences::SavePreferences(path_, {.theme = application::ThemeMode::kLight}));
  UserPreferences mine = preferences::LoadPreferences(path_);

  UserPreferences other = preferences::LoadPreferences(path_);
  other.feedbackEmail = "other@example.org";
  ASSERT_TRUE(preferences::SavePreferences(path_, other));

  mine.showWelcome = false;
  // Only the keys `mine` holds are written; it never saw the e-mail, which is therefore removed.
  ASSERT_TRUE(preferences::SavePreferences(path_, mine));
  EXPECT_EQ(preferences::LoadPreferences(path_),
            (UserPreferences{.theme = application::ThemeMode::kLight, .showWelcome = false}));

  Put(R"({"fromNewerVersion": 1, "theme": "dark"})");
  ASSERT_TRUE(preferences::SavePreferences(path_, {.showWelcome = true}));
  EXPECT_EQ(ReadFileToString(path_), "{\n  \"fromNewerVersion\": 1,\n  \"showWelcome\": true\n}\n");
}

TEST_F(PreferencesFileTest, BlankFileIsReplaced) {
  for (const char* blank : {"", " \r\n\t"}) {
    Put(blank);
    ASSERT_TRUE(preferences::SavePreferences(path_, {.showWelcome = false})) << '"' << blank << '"';
    EXPECT_EQ(preferences::LoadPreferences(path_).showWelcome, false);
  }
}

// A file the user broke by hand still holds their settings; saving must not throw them away.
TEST_F(PreferencesFileTest, FileThatIsNotAnObjectIsKeptIntact) {
  const std::string deep = "{\"x\": " + std::string(1000, '[') + std::string(1000, ']') + "}";
  for (const std::string& content :
       {std::string(R"([{"theme": "light"}])"), std::string("{\"theme\": \"light\",\n\"shortcuts\": {\"a\": \"B\"}"),
        std::string("null"), std::string("\xff\xfe{}"), deep}) {
    Put(content);
    const auto saved = preferences::SavePreferences(path_, {.showWelcome = false});
    ASSERT_FALSE(saved) << content;
    EXPECT_EQ(saved.error(), "'" + path_.string() + "' does not hold a JSON object and was left unchanged");
    EXPECT_EQ(ReadFileToString(path_), content);
    EXPECT_EQ(preferences::LoadPreferences(path_), UserPreferences{});
  }
}

TEST_F(PreferencesFileTest, SaveFailsWithTheReason) {
  fs::create_directory(path_);
  const auto over_folder = preferences::SavePreferences(path_, {.showWelcome = false});
  ASSERT_FALSE(over_folder);
  EXPECT_EQ(over_folder.error(), "Could not read '" + path_.string() + "'");

  const auto in_missing_folder = preferences::SavePreferences(folder_ / "missing" / "preferences.json", {});
  ASSERT_FALSE(in_missing_folder);
  EXPECT_NE(in_missing_folder.error().find("missing/preferences.json"), std::string::npos) << in_missing_folder.error();
}

TEST_F(PreferencesFileTest, UnreadableFileIsNotOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Put(R"({"theme": "light"})");
  fs::permissions(path_, fs::perms::none);
  EXPECT_FALSE(preferences::SavePreferences(path_, {.showWelcome = false}));
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFileToString(path_), R"({"theme": "light"})");
}

units::UnitSettings Units(uint32_t length_unit, uint32_t decimals) {
  return {.lengthUnit = length_unit, .decimals = decimals, .showSuffix = true};
}

TEST_F(PreferencesFileTest, WatcherReportsUnitsAnotherWindowSaved) {
  preferences::NewModelUnitsWatcher watcher(path_, Units(4, 3));
  EXPECT_EQ(watcher.Poll(), std::nullopt);  // no file yet: nothing to report

  ASSERT_TRUE(preferences::SavePreferences(path_, {.newModelUnits = Units(4, 3)}));
  EXPECT_EQ(watcher.Poll(), Units(4, 3));  // the file forgot them meanwhile, so they count as new
  EXPECT_EQ(watcher.Poll(), std::nullopt);

  ASSERT_TRUE(preferences::SavePreferences(path_, {.newModelUnits = Units(0, 2)}));
  EXPECT_EQ(watcher.Poll(), Units(0, 2));
  EXPECT_EQ(watcher.Poll(), std::nullopt);
}

TEST_F(PreferencesFileTest, WatcherIgnoresTheProgramsOwnSave) {
  preferences::NewModelUnitsWatcher watcher(path_, std::nullopt);
  ASSERT_TRUE(preferences::SavePreferences(path_, {.newModelUnits = Units(1, 0)}));
  watcher.Acknowledge(Units(1, 0));
  EXPECT_EQ(watcher.Poll(), std::nullopt);

  // Acknowledging units the file does not hold (another window saved others first) keeps those others news.
  ASSERT_TRUE(preferences::SavePreferences(path_, {.newModelUnits = Units(5, 6)}));
  watcher.Acknowledge(Units(2, 1));
  EXPECT_EQ(watcher.Poll(), Units(5, 6));
}

TEST(NewModelUnitsWatcherTest, EmptyPathReportsNothing) {
  preferences::NewModelUnitsWatcher watcher({}, std::nullopt);
  EXPECT_EQ(watcher.Poll(), std::nullopt);
}

}  // namespace
