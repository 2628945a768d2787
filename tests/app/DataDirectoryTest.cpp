// Choosing, creating and probing the data folder.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/DataDirectory.h"
#include "foundation/files/WholeFile.h"

namespace {

namespace fs = std::filesystem;

class DataDirectoryTest : public app_test::ScratchFolderTest {};

// The order is the requested folder, QUARVEL_DATA_DIR, XDG_DATA_HOME, then HOME. A variable set to
// empty text counts as not set, so the search goes on. The first two are used exactly as given,
// while XDG_DATA_HOME gets "/quarvel" and HOME gets "/.local/share/quarvel" appended.
TEST_F(DataDirectoryTest, ChoosesTheFirstFolderGiven) {
  const std::string requested = (folder_ / "requested").string();
  const std::string from_variable = (folder_ / "variable").string();
  const std::string xdg = (folder_ / "xdg").string();
  const std::string home = (folder_ / "home").string();
  const struct {
    const char* name;
    fs::path requested;
    std::map<std::string, std::string> variables;
    fs::path chosen;
  } cases[] = {
      {"Requested", requested, {{"QUARVEL_DATA_DIR", from_variable}, {"XDG_DATA_HOME", xdg}}, requested},
      {"Variable", {}, {{"QUARVEL_DATA_DIR", from_variable}, {"XDG_DATA_HOME", xdg}}, from_variable},
      {"EmptyVariable", {}, {{"QUARVEL_DATA_DIR", ""}, {"XDG_DATA_HOME", xdg}, {"HOME", home}}, xdg + "/quarvel"},
      {"Home", {}, {{"XDG_DATA_HOME", ""}, {"HOME", home}}, home + "/.local/share/quarvel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto resolved = app::ResolveDataDirectory(c.requested, app_test::Environment(c.variables));
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(*resolved, c.chosen);
    // The test creates none of these folders, so this also shows that missing parents are made, as
    // in home/.local/share/quarvel.
    EXPECT_TRUE(fs::is_directory(c.chosen));
    // The probe file that tests for write access must not stay behind.
    EXPECT_FALSE(fs::exists(c.chosen / ".quarvel-write-test"));
  }
}

TEST_F(DataDirectoryTest, FailsWithAMessage) {
  EXPECT_EQ(app::ResolveDataDirectory({}, app_test::Environment({})).error(),
            "could not locate the local application data folder");

  const fs::path file = Put("file");
  const auto over_file = app::ResolveDataDirectory({}, app_test::Environment({{"QUARVEL_DATA_DIR", file.string()}}));
  ASSERT_FALSE(over_file);
  EXPECT_TRUE(over_file.error().starts_with("could not create the data directory " + file.string() + ": "))
      << over_file.error();
  // A text longer than the prefix means a reason follows the colon; its wording depends on the
  // system and is not compared.
  EXPECT_GT(over_file.error().size(), ("could not create the data directory " + file.string() + ": ").size());

  const auto below_file = app::ResolveDataDirectory(file / "data", app_test::Environment({}));
  ASSERT_FALSE(below_file);
  EXPECT_TRUE(below_file.error().starts_with("could not create the data directory ")) << below_file.error();

  const fs::path unwritable = Folder("unwritable");
  // A folder with the probe's name stops the probe from being opened as a file. Unlike removed
  // permission bits, this also works when the tests run as root.
  fs::create_directory(unwritable / ".quarvel-write-test");
  EXPECT_EQ(app::ResolveDataDirectory(unwritable, app_test::Environment({})).error(),
            "cannot write to the data directory " + unwritable.string());
}

// A probe file left over must neither block startup nor stay, and the folder's other files are
// left alone.
TEST_F(DataDirectoryTest, ProbeRemovesAFileOfItsName) {
  const fs::path data = Folder("data");
  Put("data/.quarvel-write-test", "left by an earlier run");
  Put("data/preferences.json", "{}");
  ASSERT_TRUE(app::ResolveDataDirectory(data, app_test::Environment({})));
  EXPECT_FALSE(fs::exists(data / ".quarvel-write-test"));
  EXPECT_EQ(ReadFileToString(data / "preferences.json"), "{}");
}

}  // namespace
