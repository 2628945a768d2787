// Reading a plugin package from a folder, its plugin.json or a zip archive, and every refusal before anything of it
// is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/zip/WriteArchive.h"
#include "plugins/host/PluginInstall.h"
#include "plugins/host/PluginPackage.h"
#include "support/RawZip.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;
using testing::RawZipEntry;
using testing::StoredDeflateBlock;
using testing::WriteRawZip;

// It names no entry module, so a package built on it needs index.js beside it. The cases that
// leave index.js out depend on that default.
constexpr std::string_view kManifest = R"({"id": "demo", "name": "Demo", "version": "1.0.0", "apiVersion": 1})";

// Returns the least set of entries that reads as a plugin. The prefix is glued straight onto both
// names, so it must end in a slash: "top/" gives top/plugin.json and top/index.js, as when a whole
// folder was zipped.
std::vector<RawZipEntry> Minimal(std::string_view prefix = "") {
  return {{std::string(prefix) + "plugin.json", std::string(kManifest)},
          {std::string(prefix) + "index.js", "export function activate() {}"}};
}

// Both lists come in by value, so the base passed in is left unchanged. The extra entries go last,
// and that order shows in messages that name the later of two clashing entries, such as
// 'lib/util.js' after 'lib/Util.js'.
std::vector<RawZipEntry> With(std::vector<RawZipEntry> entries, std::vector<RawZipEntry> more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// Writes the entries just as given, so a test can build archives that an ordinary zip tool would
// not make, such as one with two entries of the same name or a false size.
std::expected<PluginPackage, std::string> ReadRaw(const std::vector<RawZipEntry>& entries) {
  return ReadPackageArchive(WriteRawZip(entries));
}

class PluginPackageTest : public ::testing::Test {
 protected:
  // The process id and test name keep runs side by side out of each other's folders. Removing the
  // folder first clears what a crashed run with the same id may have left, which would otherwise
  // show up as extra package files.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quarvel-plugin-package-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // bytes are there for the next read. Binary mode keeps them as given, which the digests rely on.
  void Put(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Writes four files: the manifest, the entry module, one in a subfolder and an empty one. The
  // entry "./src/../main.js" must be reduced to main.js to be found, since no src folder is made.
  fs::path WriteFolder(std::string_view name) {
    const fs::path folder = root_ / std::string(name);
    Put(folder / "plugin.json", R"({"id": "demo", "name": "Demo", "version": "1.0.0", "apiVersion": 1,
      "entry": "./src/../main.js"})");
    Put(folder / "main.js", "import './lib/util.js'; export function activate() {}");
    Put(folder / "lib/util.js", "export const x = 1;");
    Put(folder / "empty.txt", "");
    return folder;
  }
  // Runs the system's zip command from inside the folder, so entry names are relative to it. The
  // archive path must be absolute because of the cd, and no path or argument may hold a single
  // quote, which would end the shell's quoting. A failure is an EXPECT because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  std::string Zip(const fs::path& folder, const std::vector<std::string>& arguments, const fs::path& archive) {
    std::string command = "cd '" + folder.string() + "' && zip -q -r -X '" + archive.string() + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return archive.string();
  }

  fs::path root_;
};

// The digest must depend on the plugin's files alone and not on how they arrived. Otherwise an
// installed copy would seem changed when compared with the digest in its record.
TEST_F(PluginPackageTest, FolderZipsAndInstalledCopyGiveOneDigest) {
  const fs::path folder = WriteFolder("demo");
  // These three are left out of the package: version control data, the host's own install record
  // and the extra entries macOS puts in archives. The list of paths below would show any that
  // slipped through.
  Put(folder / ".git/config", "git");
  Put(folder / ".quarvel-install", "an old record");
  Put(folder / "__MACOSX/._main.js", "mac");
  const auto from_folder = ReadPluginPackage(folder);
  ASSERT_TRUE(from_folder) << from_folder.error();
  EXPECT_EQ(from_folder->manifest.id, "demo");
  std::vector<std::string> paths;
  for (const PackageFile& file : from_folder->files) paths.push_back(file.path);
  // The paths come sorted and relative to the plugin's folder, with forward slashes. A fixed order
  // is what lets lists from a folder and from an archive be compared element by element.
  EXPECT_EQ(paths, (std::vector<std::string>{"empty.txt", "lib/util.js", "main.js", "plugin.json"}));

  // Choosing the manifest stands for choosing the folder that holds it.
  const auto from_manifest = ReadPluginPackage(folder / "plugin.json");
  // Zipping "." puts plugin.json at the archive's root, while zipping "demo" from the parent puts
  // all of it under one top folder, which the reader strips. The odd spellings of the extension
  // check that its case doesn't matter.
  const auto flat = ReadPluginPackage(Zip(folder, {"."}, root_ / "flat.ZIP"));
  const auto nested = ReadPluginPackage(Zip(root_, {"demo"}, root_ / "nested.Zip"));
  // Pointers let the loop go over the results without copying whole packages.
  for (const auto* package : {&from_manifest, &flat, &nested}) {
    ASSERT_TRUE(*package) << package->error();
    EXPECT_EQ((*package)->digest, from_folder->digest);
    EXPECT_EQ((*package)->files, from_folder->files);
  }

  // Neither the target nor its parent "plugins" exists yet, so the install has to create both.
  const fs::path target = root_ / "plugins" / "demo";
  ASSERT_TRUE(InstallPackageFolder(*nested, target));
  // The listing skips the record that the install has just written, so the digest of the installed
  // folder still equals the package's.
  const auto installed = ListPackageFiles(target);
  ASSERT_TRUE(installed);
  EXPECT_EQ(ComputePackageDigest(*installed), from_folder->digest);
  std::ifstream record(target / ".quarvel-install", std::ios::binary);
  // The record holds the bare digest with no line end; a trailing newline would fail this
  // comparison.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), from_folder->digest);
}

// The path's name decides how it is read, before its contents matter: a .zip name is opened as an
// archive, plugin.json or a folder is read as a folder, and another name gets the general hint.
TEST_F(PluginPackageTest, ChoosesTheKindOfPackageByPath) {
  const fs::path folder = WriteFolder("demo");
  // The contents are valid, so the refusal can come from the name alone. Unlike the .zip
  // extension, the manifest's name is matched with its exact case.
  Put(root_ / "Plugin.JSON", kManifest);
  Put(root_ / "notes.txt", "");
  const struct {
    fs::path chosen;
    std::string message;
  } cases[] = {
      {root_ / "Plugin.JSON", "Choose a plugin's zip archive or its plugin.json"},
      {root_ / "notes.txt", "Choose a plugin's zip archive or its plugin.json"},
      {root_ / "missing", "Choose a plugin's zip archive or its plugin.json"},
      {root_ / "missing.zip", "Could not read " + (root_ / "missing.zip").string()},
      {root_ / "none" / "plugin.json", (root_ / "none").string() + " has no plugin.json"},
      {root_, root_.string() + " has no plugin.json"},
  };
  for (const auto& [chosen, message] : cases) {
    // Two missing paths give different errors: "missing" has no known kind and gets the hint,
    // while "missing.zip" counts as an archive and fails when it is read. For none/plugin.json the
    // message names the parent folder, since that is what gets read.
    const auto package = ReadPluginPackage(chosen);
    ASSERT_FALSE(package) << chosen;
    EXPECT_EQ(package.error(), message) << chosen;
  }
}

// Each folder breaks one rule, so the expected message shows which check refused it.
TEST_F(PluginPackageTest, RefusesFoldersThatCannotBeInstalledAsTheyAre) {
  const std::string hint(kPackageHint);
  const fs::path no_entry = root_ / "no-entry";
  Put(no_entry / "plugin.json", kManifest);
  const fs::path linked = WriteFolder("linked");
  // The link's target lies inside the plugin and is a normal file, and it is still refused: being
  // a link is enough, wherever it points.
  fs::create_symlink(linked / "main.js", linked / "again.js");
  const fs::path escaping = WriteFolder("escaping");
  fs::create_symlink("/etc/hostname", escaping / "host.txt");
  const fs::path many = WriteFolder("many");
  // WriteFolder already made 4 files, so 4093 more give 4097, one over the limit of 4096.
  for (int i = 0; i < 4093; ++i) Put(many / "f" / std::to_string(i), "");
  const fs::path large = WriteFolder("large");
  {
    // Sparse: the size is read before any byte is.
    std::ofstream(large / "big.bin").close();
    fs::resize_file(large / "big.bin", kMaxPackageBytes + 1);
  }
  const fs::path bad_json = root_ / "bad-json";
  // This is valid JSON of the wrong type, so the refusal comes from the check for an object and
  // not from the parser.
  Put(bad_json / "plugin.json", "[]");
  const struct {
    fs::path folder;
    std::string message;
  } cases[] = {
      {no_entry, no_entry.string() + " holds plugin.json but not its entry module 'index.js'. " + hint},
      {linked, "The plugin's 'again.js' is a link or special file, which plugins can't hold, reading " +
                   linked.string() + ". " + hint},
      {escaping, "The plugin's 'host.txt' is a link or special file, which plugins can't hold, reading " +
                     escaping.string() + ". " + hint},
      {many, "A plugin can't hold more than 4096 files, reading " + many.string() + ". " + hint},
      {large, "A plugin's files can't be larger than 256 MB together, reading " + large.string() + ". " + hint},
      {bad_json, "plugin.json is invalid: plugin.json is not a JSON object"},
  };
  for (const auto& [folder, message] : cases) {
    const auto package = ReadPluginPackage(folder);
    ASSERT_FALSE(package) << folder;
    EXPECT_EQ(package.error(), message) << folder;
  }
  // With one file fewer the folder holds exactly 4096, which shows that the limit itself is still
  // accepted.
  fs::remove(many / "f" / "0");
  EXPECT_TRUE(ReadPluginPackage(many)) << "4096 files are allowed";
}

// Most cases add one bad entry to a package that is otherwise valid, so that entry alone can cause
// the refusal. The messages are compared whole because they name the path at fault, and the user
// sees no other hint of where it is.
TEST(PluginPackageArchive, RefusesEveryHostileArchive) {
  const std::string entry_module = "export function activate() {}";
  // Names are compared without regard to case, since some file systems would merge them: 'Data' as
  // a file clashes with a folder 'data', and 'Lib' with 'lib' even though the files in them
  // differ. The entry module is matched exactly instead, so 'A/m.js' does not serve for 'a/m.js'.
  const struct {
    const char* what;
    // In the size cases the entry's declared size and its data disagree. 'grow.js' declares 10
    // bytes but unpacks to 100. 'big.bin' declares one byte over 256 MB while its data unpacks to
    // a single byte, so that refusal rests on the declared size and needs no large test data.
    std::vector<RawZipEntry> entries;
    std::string message;
  } cases[] = {
      {"parent", With(Minimal(), {{"../x.js", "1"}}), "The archive's path '../x.js' leaves its folder"},
      {"absolute", With(Minimal(), {{"/x.js", "1"}}), "The archive's path '/x.js' leaves its folder"},
      {"climbing", With(Minimal(), {{"a/../../x", "1"}}), "The archive's path 'a/../../x' leaves its folder"},
      {"link", With(Minimal(), {{"link.js", "index.js", 0, -1, 0120777}}),
       "The archive's 'link.js' is a symbolic link, which isn't supported"},
      {"twice", With(Minimal(), {{"a.js", "1"}, {"a.js", "2"}}), "The archive holds 'a.js' more than once"},
      {"case twice", With(Minimal(), {{"lib/Util.js", "1"}, {"lib/util.js", "2"}}),
       "The plugin holds 'lib/util.js' twice, in different case"},
      {"folders in two cases", With(Minimal(), {{"Lib/a.js", "1"}, {"lib/b.js", "2"}}),
       "The plugin holds the folders 'Lib' and 'lib', in different case"},
      {"file and folder", With(Minimal(), {{"Data", "1"}, {"data/x.json", "{}"}}),
       "The plugin's 'data' is both a file and a folder"},
      {"device name", With(Minimal(), {{"aux.js", "1"}}),
       "The plugin's 'aux.js' has a name that not every system allows"},
      {"COM1", With(Minimal(), {{"lib/COM1.txt", "1"}}),
       "The plugin's 'lib/COM1.txt' has a name that not every system allows"},
      {"trailing dot", With(Minimal(), {{"notes.", "1"}}),
       "The plugin's 'notes.' has a name that not every system allows"},
      {"trailing space", With(Minimal(), {{"dir /a.js", "1"}}),
       "The plugin's 'dir /a.js' has a name that not every system allows"},
      {"colon", With(Minimal(), {{"a:b.js", "1"}}), "The archive's path 'a:b.js' leaves its folder"},
      {"question mark", With(Minimal(), {{"a?b.js", "1"}}),
       "The plugin's 'a?b.js' has a name that not every system allows"},
      {"control byte", With(Minimal(), {{"a\tb.js", "1"}}),
       "The plugin's 'a\tb.js' has a name that not every system allows"},
      {"inflates past its size", With(Minimal(), {{"grow.js", StoredDeflateBlock(std::string(100, 'x')), 8, 10}}),
       "The archive's 'grow.js' is damaged: size mismatch (it declares 10 bytes)"},
      {"too many bytes", With(Minimal(), {{"big.bin", StoredDeflateBlock("x"), 8, int64_t{kMaxPackageBytes} + 1}}),
       "The archive unpacks to more than 256 MB"},
      {"two folders deep", Minimal("top/inner/"), "The archive has no plugin.json at its root or in a single folder"},
      {"second top folder", With(Minimal("top/"), {{"other/a.js", "1"}}),
       "The archive has no plugin.json at its root or in a single folder"},
      {"only ignored",
       {{".git/config", "1"}, {"__MACOSX/plugin.json", "{}"}},
       "The archive has no plugin.json at its root or in a single folder"},
      {"no entry module", {{"plugin.json", std::string(kManifest)}}, "The plugin has no entry module 'index.js'"},
      {"entry elsewhere",
       {{"plugin.json", R"({"id":"d","name":"D","version":"1","apiVersion":1,"entry":"a/m.js"})"},
        {"A/m.js", entry_module}},
       "The plugin has no entry module 'a/m.js'"},
      {"old api",
       {{"plugin.json", R"({"id":"d","name":"D","version":"1","apiVersion":0})"}, {"index.js", ""}},
       "This plugin was made for plugin API version 0, which this Quarvel no longer runs. Ask its author for an "
       "update."},
      {"not a zip", {}, "Not a zip archive"},
  };
  for (const auto& [what, entries, message] : cases) {
    // An empty entry list marks the case that isn't an archive. It is given two bytes, far too few
    // for the end record that a zip must have.
    const auto package = entries.empty() ? ReadPackageArchive(std::vector<uint8_t>{'P', 'K'}) : ReadRaw(entries);
    ASSERT_FALSE(package) << what;
    EXPECT_EQ(package.error(), message) << what;
  }
}

// The names come close to refused ones: com10, console and auxiliary begin like the device names
// COM1, CON and AUX but are not equal to them, so a check by prefix would wrongly refuse them. The
// accented letter shows that UTF-8 names pass.
TEST(PluginPackageArchive, AcceptsWhatEverySystemCanHoldAndDropsIgnoredEntries) {
  const auto package =
      ReadRaw(With(Minimal("top/"), {{"top/com10.js", "1"},
                                     {"top/console.js", "2"},
                                     {"top/auxiliary/caf\xc3\xa9.js", "3"},
                                     {"top/.git/config", "git"},
                                     {"top/.quarvel-install", "record"},
                                     {"__MACOSX/top/._index.js", "mac"},
                                     {"top/empty.txt", ""},
                                     {"top/packed.js", StoredDeflateBlock("packed"), 8, 6, 0100644, "packed"}}));
  ASSERT_TRUE(package) << package.error();
  // The prefix "top/" is gone from the paths. __MACOSX is a second top folder, yet it is dropped
  // before the single folder is looked for; if it counted, the archive would be refused like the
  // one with 'other/a.js'.
  std::vector<std::string> paths;
  for (const PackageFile& file : package->files) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"auxiliary/caf\xc3\xa9.js", "com10.js", "console.js", "empty.txt",
                                             "index.js", "packed.js", "plugin.json"}));
  // The digest stored in the package is the one that can be computed again from its files, which
  // is what later comparisons with an installed folder depend on.
  EXPECT_EQ(package->digest, ComputePackageDigest(package->files));
}

TEST(PluginPackageArchive, HoldsAtMostTheFileLimit) {
  std::vector<zip::Entry> entries = {{"plugin.json", {kManifest.begin(), kManifest.end()}}, {"index.js", {}}};
  // Counting starts at 2 because the manifest and the entry module are already in the list, so the
  // total is exactly kMaxPackageFiles. The entry module is empty, which is allowed: it only has to
  // exist.
  for (size_t i = 2; i < kMaxPackageFiles; ++i) entries.push_back({"f/" + std::to_string(i), {}});
  const auto full = ReadPackageArchive(*zip::WriteArchive(entries));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->files.size(), kMaxPackageFiles);
  // One more entry crosses the limit. The wording differs from the one for folders because the
  // archive's entries are counted here.
  entries.push_back({"one-more", {}});
  EXPECT_EQ(ReadPackageArchive(*zip::WriteArchive(entries)).error(), "The archive holds more than 4096 files");
}

}  // namespace
}  // namespace plugins
